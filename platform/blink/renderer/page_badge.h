#ifndef PLATFORM_BLINK_RENDERER_PAGE_BADGE_H_
#define PLATFORM_BLINK_RENDERER_PAGE_BADGE_H_

#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-persistent-handle.h>

#include <string_view>
#include <vector>

#include "platform/blink/public/common/badging/badge_service_ipc.h"
#include "platform/mojo/bindings/remote.h"

namespace blink {

class WebLocalFrame;

// Defines `setAppBadge` and `clearAppBadge` on the context's `navigator`
// (named `navigator_name` in errors), checking values as the web's rules
// say; each request calls `run` (see `InstallScriptMembers`), which hands
// its arguments to `SendBadgeRequest`. Needs the context entered.
bool InstallBadgeMembers(v8::Local<v8::Context> context,
                         std::string_view navigator_name,
                         void* owner,
                         v8::FunctionCallback run,
                         std::vector<v8::Global<v8::Object>>* cells);
void SendBadgeRequest(const v8::FunctionCallbackInfo<v8::Value>& info,
                      mojom::BadgeService* service);

// `navigator.setAppBadge` and `clearAppBadge` of one frame's main world,
// over the browser's badge interface, bound on first use. The values are
// checked here as the web's rules say; the browser decides what acts.
class PageBadge {
 public:
  explicit PageBadge(WebLocalFrame* frame);
  PageBadge(const PageBadge&) = delete;
  PageBadge& operator=(const PageBadge&) = delete;
  ~PageBadge();

  void Install(v8::Local<v8::Context> context);
  void Reset();

 private:
  static void Run(const v8::FunctionCallbackInfo<v8::Value>& info);

  WebLocalFrame* const frame_;
  mojo::Remote<mojom::BadgeService> service_;
  std::vector<v8::Global<v8::Object>> cells_;
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_BADGE_H_
