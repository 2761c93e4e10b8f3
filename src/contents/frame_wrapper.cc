#include "src/contents/frame_wrapper.h"

#include <map>

#include "platform/base/no_destructor.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"

namespace vireo {
namespace {

using FrameId = std::pair<int, int>;

std::map<FrameId, FrameWrapper*>& WrappersByFrame() {
  static base::NoDestructor<std::map<FrameId, FrameWrapper*>> wrappers;
  return *wrappers;
}

}  // namespace

gin::WrapperInfo FrameWrapper::kWrapperInfo = {};

// static
FrameWrapper::Created FrameWrapper::GetOrCreateFor(
    v8::Isolate* isolate,
    content::RenderFrameHost* frame_host) {
  if (!frame_host) {
    return {};
  }
  const FrameId id(frame_host->GetProcess()->GetID(),
                   frame_host->GetRoutingID());
  auto it = WrappersByFrame().find(id);
  FrameWrapper* wrapper = it == WrappersByFrame().end()
                              ? new FrameWrapper(id.first, id.second)
                              : it->second;
  v8::Local<v8::Object> object = wrapper->EnsureWrapper(isolate, &kWrapperInfo);
  if (object.IsEmpty()) {
    return {};
  }
  return {object, wrapper};
}

FrameWrapper::FrameWrapper(int render_process_id, int routing_id)
    : render_process_id_(render_process_id), routing_id_(routing_id) {
  WrappersByFrame()[{render_process_id, routing_id}] = this;
}

FrameWrapper::~FrameWrapper() {
  WrappersByFrame().erase({render_process_id_, routing_id_});
}

content::RenderFrameHost* FrameWrapper::LiveFrameHost() const {
  return content::RenderFrameHost::FromID(render_process_id_, routing_id_);
}

const char* FrameWrapper::GetTypeName() {
  return "Frame";
}

}  // namespace vireo
