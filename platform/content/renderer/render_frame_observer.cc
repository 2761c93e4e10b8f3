/*
 * Ties an observer's registration to its own lifetime: construction adds it to the frame,
 * destruction removes it, unless `RenderFrameGone` cleared the pointer first.
 */
#include "platform/content/public/renderer/render_frame_observer.h"

#include "platform/content/public/renderer/render_frame.h"

namespace content {

RenderFrameObserver::RenderFrameObserver(RenderFrame* render_frame)
    : render_frame_(render_frame) {
  if (render_frame_) {
    render_frame_->AddObserver(this);
  }
}

RenderFrameObserver::~RenderFrameObserver() {
  if (render_frame_) {
    render_frame_->RemoveObserver(this);
  }
}

// Needs an observer made with `new`; nothing may touch it afterwards.
void RenderFrameObserver::OnDestruct() {
  delete this;
}

void RenderFrameObserver::RenderFrameGone() {
  render_frame_ = nullptr;
}

}  // namespace content
