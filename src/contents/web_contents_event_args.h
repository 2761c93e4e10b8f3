#ifndef SRC_CONTENTS_WEB_CONTENTS_EVENT_ARGS_H_
#define SRC_CONTENTS_WEB_CONTENTS_EVENT_ARGS_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/content/public/common/referrer.h"
#include "platform/network/public/cpp/resource_request_body.h"
#include "platform/network/url/gurl.h"
#include "platform/ui/gfx/geometry/rect.h"
#include "src/bridge/invoke_js_method.h"

// The argument lists of the web-contents events: each emitter converts its
// native values in order and calls the receiver's emit method with (name,
// event object, arguments...). They return the emit call's result (empty
// for none) and never look at it: the caller reads the event object. UI
// thread, on the browser isolate.

namespace vireo {

// The text of a window-open disposition; values outside 1 to 7 share one.
const char* WindowOpenDispositionText(int32_t disposition);

// A JS array of the URLs' texts in their order.
v8::Local<v8::Value> ConvertUrlListToV8(v8::Isolate* isolate,
                                        const std::set<std::string>& urls);

// (URL, same document, main frame, process id, routing id).
v8::Local<v8::Value> EmitNavigationEventArgs(v8::Isolate* isolate,
                                             v8::Local<v8::Object> receiver,
                                             std::string_view name,
                                             v8::Local<v8::Object> event,
                                             const GURL& url,
                                             bool same_document,
                                             bool main_frame,
                                             int32_t process_id,
                                             int32_t routing_id);

// A page asks to open a window, before anything is made: (URL, frame name,
// raw features, disposition, referrer, body).
v8::Local<v8::Value> EmitCreationOverrideArgs(
    v8::Isolate* isolate,
    v8::Local<v8::Object> receiver,
    std::string_view name,
    v8::Local<v8::Object> event,
    const GURL& url,
    const std::string& frame_name,
    const std::string& raw_features,
    int32_t disposition,
    const content::Referrer& referrer,
    const scoped_refptr<network::ResourceRequestBody>& body);

// The opener adopts a new contents: its twelve arguments in order.
struct NewContentsEventArgs {
  v8::Local<v8::Value> contents;
  int32_t disposition = 0;
  bool user_gesture = false;
  gfx::Rect bounds;
  GURL url;
  std::string frame_name;
  content::Referrer referrer;
  std::string raw_features;
  scoped_refptr<network::ResourceRequestBody> body;
};
v8::Local<v8::Value> EmitNewContentsArgs(v8::Isolate* isolate,
                                         v8::Local<v8::Object> receiver,
                                         std::string_view name,
                                         v8::Local<v8::Object> event,
                                         const NewContentsEventArgs& args);

// A URL to open elsewhere: (URL, frame name, disposition, raw features,
// referrer, body).
v8::Local<v8::Value> EmitNewWindowArgs(
    v8::Isolate* isolate,
    v8::Local<v8::Object> receiver,
    std::string_view name,
    v8::Local<v8::Object> event,
    const GURL& url,
    const std::string& frame_name,
    int32_t disposition,
    const std::string& raw_features,
    const content::Referrer& referrer,
    const scoped_refptr<network::ResourceRequestBody>& body);

// The icon URLs of the page: one sorted array.
v8::Local<v8::Value> EmitUrlListArgs(v8::Isolate* isolate,
                                     v8::Local<v8::Object> receiver,
                                     std::string_view name,
                                     v8::Local<v8::Object> event,
                                     const std::set<std::string>& urls);

// The theme colour as an RGB hex text, or null without one.
v8::Local<v8::Value> EmitThemeColorArgs(v8::Isolate* isolate,
                                        v8::Local<v8::Object> receiver,
                                        std::string_view name,
                                        v8::Local<v8::Object> event,
                                        const uint32_t* argb);

// A rectangle, for the page's bounds request.
v8::Local<v8::Value> EmitRectArgs(v8::Isolate* isolate,
                                  v8::Local<v8::Object> receiver,
                                  std::string_view name,
                                  v8::Local<v8::Object> event,
                                  const gfx::Rect& rect);

// A script function that answers a page's request: its first call with a
// boolean runs `answer` with it; later calls do nothing. A call without a
// boolean throws a TypeError and leaves the answer pending. An answer never
// given is dropped with the function.
v8::Local<v8::Function> ConvertBoolAnswerToV8(
    v8::Isolate* isolate,
    base::OnceCallback<void(bool)> answer);

// A page's request with an answer: (name, details, answer function); no
// event object.
v8::Local<v8::Value> EmitRequestWithAnswerArgs(
    v8::Isolate* isolate,
    v8::Local<v8::Object> receiver,
    std::string_view name,
    v8::Local<v8::Value> details,
    base::OnceCallback<void(bool)> answer);

// Any other list of plain values (texts, numbers, booleans, objects).
template <typename... Values>
v8::Local<v8::Value> EmitPlainArgs(v8::Isolate* isolate,
                                   v8::Local<v8::Object> receiver,
                                   std::string_view name,
                                   v8::Local<v8::Object> event,
                                   const Values&... values) {
  return EmitEventWithArgs(isolate, receiver, name, event, values...);
}

}  // namespace vireo

#endif  // SRC_CONTENTS_WEB_CONTENTS_EVENT_ARGS_H_
