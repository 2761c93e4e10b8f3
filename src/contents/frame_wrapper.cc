#include "src/contents/frame_wrapper.h"

#include <v8-container.h>
#include <v8-primitive.h>

#include <map>

#include "platform/base/no_destructor.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/gin/converter.h"

namespace vireo {
namespace {

using FrameId = std::pair<int, int>;

std::map<FrameId, FrameWrapper*>& WrappersByFrame() {
  static base::NoDestructor<std::map<FrameId, FrameWrapper*>> wrappers;
  return *wrappers;
}

void ResolveLazyFrame(v8::Local<v8::Name>,
                      const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> ids = info.Data().As<v8::Array>();
  v8::Local<v8::Value> process_id;
  v8::Local<v8::Value> routing_id;
  if (!ids->Get(context, 0).ToLocal(&process_id) ||
      !ids->Get(context, 1).ToLocal(&routing_id)) {
    return;
  }
  content::RenderFrameHost* frame_host = content::RenderFrameHost::FromID(
      process_id.As<v8::Int32>()->Value(), routing_id.As<v8::Int32>()->Value());
  FrameWrapper::Created created =
      FrameWrapper::GetOrCreateFor(isolate, frame_host);
  if (created.first.IsEmpty()) {
    info.GetReturnValue().SetNull();
    return;
  }
  info.GetReturnValue().Set(created.first);
}

}  // namespace

bool SetLazyFrameProperty(v8::Isolate* isolate,
                          v8::Local<v8::Object> object,
                          std::string_view name,
                          int render_process_id,
                          int routing_id) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> id_values[] = {
      v8::Integer::New(isolate, render_process_id),
      v8::Integer::New(isolate, routing_id)};
  v8::Local<v8::Array> ids = v8::Array::New(isolate, id_values, 2);
  return object
      ->SetLazyDataProperty(context, gin::StringToV8(isolate, name),
                            &ResolveLazyFrame, ids)
      .FromMaybe(false);
}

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
