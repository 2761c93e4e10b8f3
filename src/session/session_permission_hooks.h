#ifndef SRC_SESSION_SESSION_PERMISSION_HOOKS_H_
#define SRC_SESSION_SESSION_PERMISSION_HOOKS_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

#include <cstdint>
#include <string_view>

namespace content {
class RenderFrameHost;
class WebContents;
struct MediaStreamRequest;
}  // namespace content

namespace vireo {

// How the hooks' bridges show a contents and a permission type to the
// script: the contents module, which sits above sessions, hands them over
// when it registers. Until then a hook sees null and "unknown".
struct PermissionHookConverters {
  v8::Local<v8::Value> (*web_contents)(v8::Isolate* isolate,
                                       content::WebContents* web_contents) =
      nullptr;
  v8::Local<v8::Value> (*permission_type)(v8::Isolate* isolate,
                                          const int32_t* type) = nullptr;
  // The display-media handler's request object.
  v8::Local<v8::Value> (*media_request)(
      v8::Isolate* isolate,
      const content::MediaStreamRequest& request) = nullptr;
  // A frame object's live host (null when gone); false for anything else.
  bool (*frame_host)(v8::Isolate* isolate,
                     v8::Local<v8::Value> value,
                     content::RenderFrameHost** out) = nullptr;
  // Defines `name` on `object` as the frame object of the frame with these
  // ids, read on first use (the pairing handler's frame).
  bool (*lazy_frame)(v8::Isolate* isolate,
                     v8::Local<v8::Object> object,
                     std::string_view name,
                     int render_process_id,
                     int routing_id) = nullptr;
};
void SetPermissionHookConverters(const PermissionHookConverters& converters);

}  // namespace vireo

#endif  // SRC_SESSION_SESSION_PERMISSION_HOOKS_H_
