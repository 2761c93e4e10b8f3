#include "platform/content/public/browser/render_frame_host.h"

#include <map>

#include "platform/base/check.h"
#include "platform/base/no_destructor.h"

namespace content {
namespace {

// The live hosts by ids; touched only on the UI thread.
std::map<std::pair<int, int>, RenderFrameHost*>& GetFrames() {
  static base::NoDestructor<std::map<std::pair<int, int>, RenderFrameHost*>>
      frames;
  return *frames;
}

}  // namespace

RenderFrameHost::RenderFrameHost(int render_process_id, int routing_id)
    : listed_id_(render_process_id, routing_id),
      frame_token_(base::UnguessableToken::Create()) {
  const bool inserted = GetFrames().emplace(listed_id_, this).second;
  CHECK(inserted) << "two frames with ids " << render_process_id << ", "
                  << routing_id;
}

RenderFrameHost::~RenderFrameHost() {
  GetFrames().erase(listed_id_);
}

// static
RenderFrameHost* RenderFrameHost::FromID(int render_process_id,
                                         int routing_id) {
  auto it = GetFrames().find({render_process_id, routing_id});
  return it == GetFrames().end() ? nullptr : it->second;
}

// static
RenderFrameHost* RenderFrameHost::FromFrameToken(
    int render_process_id,
    const base::UnguessableToken& frame_token) {
  for (const auto& [id, frame] : GetFrames()) {
    if (id.first == render_process_id &&
        frame->GetFrameToken() == frame_token) {
      return frame;
    }
  }
  return nullptr;
}

const std::string& RenderFrameHost::GetFrameName() const {
  static const base::NoDestructor<std::string> empty;
  return *empty;
}

}  // namespace content
