/*
 * Adds to a web request's details object the frame, the contents and the contents id behind it.
 * The writer is handed to WebRequestWrapper as a function pointer, so nothing here runs until that
 * class calls it. Each failed lookup ends the writing early and leaves the keys set so far in
 * place.
 */
#include "src/contents/web_request_frame_details.h"

#include <v8-context.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/gin/converter.h"
#include "src/contents/frame_wrapper.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/net/web_request_names.h"
#include "src/net/web_request_wrapper.h"

namespace vireo {
namespace {

namespace names = web_request_names;

void WriteFrameDetails(v8::Isolate* isolate,
                       v8::Local<v8::Object> details,
                       int32_t render_process_id,
                       int32_t frame_routing_id) {
  content::RenderFrameHost* frame =
      content::RenderFrameHost::FromID(render_process_id, frame_routing_id);
  if (!frame) {
    return;
  }
  // Written before the contents lookup, so a frame whose contents has no wrapper still gets its
  // frame key.
  SetLazyFrameProperty(isolate, details, names::kFrameKey, render_process_id,
                       frame_routing_id);
  content::WebContents* contents =
      content::WebContents::FromRenderFrameHost(frame);
  WebContentsWrapper* wrapper =
      contents ? WebContentsWrapper::FindFor(contents) : nullptr;
  if (!wrapper) {
    return;
  }
  v8::Local<v8::Object> object =
      wrapper->EnsureWrapper(isolate, &WebContentsWrapper::kWrapperInfo);
  if (object.IsEmpty()) {
    return;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Check() ends the process when the set fails, so `details` must be an object that accepts plain
  // writes.
  details
      ->Set(context, gin::StringToSymbol(isolate, names::kWebContentsKey),
            object)
      .Check();
  details
      ->Set(context, gin::StringToSymbol(isolate, names::kWebContentsIdKey),
            v8::Integer::New(isolate, wrapper->id()))
      .Check();
}

}  // namespace

void InstallWebRequestFrameDetails() {
  WebRequestWrapper::SetFrameDetailsWriter(&WriteFrameDetails);
}

}  // namespace vireo
