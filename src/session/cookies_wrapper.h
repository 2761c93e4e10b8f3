#ifndef SRC_SESSION_COOKIES_WRAPPER_H_
#define SRC_SESSION_COOKIES_WRAPPER_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-promise.h>

#include <string>
#include <utility>

#include "platform/base/callback_list.h"
#include "platform/base/memory/raw_ptr.h"
#include "platform/base/time/time.h"
#include "platform/gin/wrapper_info.h"
#include "platform/network/net/cookies/canonical_cookie.h"
#include "platform/network/net/cookies/cookie_change_info.h"
#include "platform/network/net/cookies/cookie_inclusion_status.h"
#include "src/bridge/wrapped_object_base.h"

namespace gin {
class Arguments;
}

namespace vireo {

class AppBrowserContext;

// The cookies object of one session: reads, stores, removes and flushes
// the cookies of the context's default storage partition, and emits a
// change event for each change there. Lives on the UI thread.
class CookiesWrapper : public WrappedObjectBase {
 public:
  static gin::WrapperInfo kWrapperInfo;

  using Created = std::pair<v8::Local<v8::Object>, CookiesWrapper*>;

  // Both members empty when no wrapper could be made. `browser_context`
  // outlives the object.
  static Created Create(v8::Isolate* isolate,
                        AppBrowserContext* browser_context);

  CookiesWrapper(const CookiesWrapper&) = delete;
  CookiesWrapper& operator=(const CookiesWrapper&) = delete;

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

  // Script seconds since the Unix epoch to an engine time: NaN is the null
  // time, 0 the epoch itself, the rest saturates.
  static base::Time ScriptSecondsToTime(double seconds);
  static double TimeToScriptSeconds(base::Time time);
  static const char* SameSiteToText(net::CookieSameSite same_site);
  static const char* ChangeCauseToText(net::CookieChangeCause cause);
  // The text a rejected store gives for `status`.
  static std::string DescribeInclusionFailure(
      const net::CookieInclusionStatus& status);
  static v8::Local<v8::Object> CookieToScriptObject(
      v8::Isolate* isolate,
      const net::CanonicalCookie& cookie);

 private:
  explicit CookiesWrapper(AppBrowserContext* browser_context);
  ~CookiesWrapper() override;

  // Script methods.
  v8::Local<v8::Promise> QueryCookies(gin::Arguments* args);
  v8::Local<v8::Promise> RemoveCookie(gin::Arguments* args);
  v8::Local<v8::Promise> StoreCookie(gin::Arguments* args);
  v8::Local<v8::Promise> FlushToDisk(v8::Isolate* isolate);

  void HandleCookieChange(const net::CookieChangeInfo& change);

  base::CallbackListSubscription change_subscription_;
  raw_ptr<AppBrowserContext> browser_context_;
};

}  // namespace vireo

#endif  // SRC_SESSION_COOKIES_WRAPPER_H_
