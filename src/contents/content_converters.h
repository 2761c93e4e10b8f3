#ifndef SRC_CONTENTS_CONTENT_CONVERTERS_H_
#define SRC_CONTENTS_CONTENT_CONVERTERS_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/blink/public/common/messaging/cloneable_message.h"
#include "platform/content/public/common/referrer.h"
#include "platform/gin/converter.h"
#include "src/bridge/script_dictionary.h"

namespace content {
class RenderFrameHost;
class WebContents;
}  // namespace content

// Converters of web contents, frames, referrers, permissions and a few
// enumerations of the contents and session modules. Readers return false
// for a value of the wrong shape. All run on the UI thread in the isolate's
// current context.

namespace vireo {

// What the session module reports of a permission request.
struct PermissionRequestDetails {
  int render_process_id = 0;
  int render_frame_id = 0;
  std::string security_origin;
  bool is_main_frame = false;
  int32_t has_user_gesture = 0;
  int32_t requested_again = 0;
};

// Null for null.
v8::Local<v8::Value> ConvertWebContentsToV8(v8::Isolate* isolate,
                                            content::WebContents* web_contents);
// A live web-contents object only.
bool ConvertV8ToWebContents(v8::Isolate* isolate,
                            v8::Local<v8::Value> value,
                            content::WebContents** out);

// Null for null.
v8::Local<v8::Value> ConvertFrameToV8(v8::Isolate* isolate,
                                      content::RenderFrameHost* frame_host);
// Any frame object; `out` is null when its frame is gone.
bool ConvertV8ToFrameMain(v8::Isolate* isolate,
                          v8::Local<v8::Value> value,
                          content::RenderFrameHost** out);

// An opaque object that names a frame by its frame-tree node; null for
// null.
v8::Local<v8::Value> ConvertFrameHostToRoutingRef(
    v8::Isolate* isolate,
    content::RenderFrameHost* frame_host);
// A routing reference; `out` is the node's current host, or null with a
// process warning once the node is gone.
bool ConvertV8ToFrameRoutingArgs(v8::Isolate* isolate,
                                 v8::Local<v8::Value> value,
                                 content::RenderFrameHost** out);

v8::Local<v8::Value> ConvertUint32ToV8(v8::Isolate* isolate,
                                       const uint32_t* value);

// The policy's name; a fallback name outside 0 to 8.
v8::Local<v8::Value> ConvertReferrerPolicyToV8(v8::Isolate* isolate,
                                               const int32_t* policy);
// `{url, policy}`.
v8::Local<v8::Value> ConvertReferrerToV8(v8::Isolate* isolate,
                                         const content::Referrer& referrer);
v8::Local<v8::Value> ConvertWebContentsRecordToV8(
    v8::Isolate* isolate,
    const blink::mojom::Referrer& referrer);
// Both keys required; policy names in any letter case, "default" excepted.
bool ConvertV8ToReferrer(v8::Isolate* isolate,
                         v8::Local<v8::Value> value,
                         content::Referrer* out);
bool ReadReferrerPolicyProperty(const ScriptDictionary& dictionary,
                                std::string_view key,
                                int32_t* out);

// The type's name; a fallback name outside 1 to 50.
v8::Local<v8::Value> ConvertPermissionTypeToV8(v8::Isolate* isolate,
                                               const int32_t* type);
v8::Local<v8::Value> ConvertPermissionDetailsToV8(
    v8::Isolate* isolate,
    const PermissionRequestDetails& details);
// 1 for a falsy value, 0 for a truthy one; never fails.
bool ConvertV8ToInvertedBool(v8::Isolate* isolate,
                             v8::Local<v8::Value> value,
                             int32_t* out);

// Console levels 0 to 3; any other stops the process.
v8::Local<v8::Value> ConvertWebContentsEnumToV8(v8::Isolate* isolate,
                                                const int32_t* level);
// How a find in the page stops: exact names only.
bool ConvertV8ToWebContentsEnum(v8::Isolate* isolate,
                                v8::Local<v8::Value> value,
                                int32_t* out);

// Through the IPC value envelope; a value that cannot be cloned throws (a
// script error) and fails.
bool ConvertV8ToCloneableMessage(v8::Isolate* isolate,
                                 v8::Local<v8::Value> value,
                                 blink::CloneableMessage* out);
// Null for a message that does not read.
v8::Local<v8::Value> ConvertCloneableMessageToV8(
    v8::Isolate* isolate,
    const blink::CloneableMessage& message);

}  // namespace vireo

namespace gin {

template <>
struct Converter<content::Referrer> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate,
                                   const content::Referrer& val);
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> val,
                     content::Referrer* out);
};

template <>
struct Converter<content::WebContents*> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate,
                                   content::WebContents* const& val);
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> val,
                     content::WebContents** out);
};

template <>
struct Converter<content::RenderFrameHost*> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate,
                                   content::RenderFrameHost* const& val);
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> val,
                     content::RenderFrameHost** out);
};

}  // namespace gin

#endif  // SRC_CONTENTS_CONTENT_CONVERTERS_H_
