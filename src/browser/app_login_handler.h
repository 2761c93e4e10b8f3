#ifndef SRC_BROWSER_APP_LOGIN_HANDLER_H_
#define SRC_BROWSER_APP_LOGIN_HANDLER_H_

#include <cstdint>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/content/public/browser/login_delegate.h"
#include "platform/network/net/base/auth.h"
#include "platform/network/url/gurl.h"

namespace content {
class WebContents;
}  // namespace content

namespace gin {
class Arguments;
}  // namespace gin

namespace net {
class HttpResponseHeaders;
}  // namespace net

namespace vireo {

// The runtime's answer to one authentication challenge: the login event
// of the request's page, or of the application for a request without one,
// whose listener may answer with a user name and a password. Without a
// listener that prevents the event the challenge is cancelled. Owned by
// whoever asked; destroyed first, it never answers. UI thread.
class AppLoginHandler : public content::LoginDelegate {
 public:
  // Emits the event in a later task.
  AppLoginHandler(const net::AuthChallengeInfo& auth_info,
                  content::WebContents* web_contents,
                  bool is_request_for_main_frame,
                  bool is_request_for_navigation,
                  int32_t process_id,
                  const GURL& url,
                  scoped_refptr<net::HttpResponseHeaders> response_headers,
                  bool first_auth_attempt,
                  LoginAuthRequiredCallback auth_required_callback);
  AppLoginHandler(const AppLoginHandler&) = delete;
  AppLoginHandler& operator=(const AppLoginHandler&) = delete;
  ~AppLoginHandler() override;

 private:
  struct Details;

  void EmitEvent(const Details& details);
  // The script's answer: two strings are the credentials, anything else
  // cancels. Only the first answer counts.
  void OnAnswer(gin::Arguments* args);
  void Finish(const std::optional<net::AuthCredentials>& credentials);

  LoginAuthRequiredCallback auth_required_callback_;
  base::WeakPtrFactory<AppLoginHandler> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_BROWSER_APP_LOGIN_HANDLER_H_
