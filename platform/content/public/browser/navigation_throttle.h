#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_NAVIGATION_THROTTLE_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_NAVIGATION_THROTTLE_H_

#include "platform/network/net/base/net_errors.h"

namespace content {

class NavigationHandle;

// A check the embedder adds to one navigation: asked when its request
// starts, at each redirect and when the response arrives. Owned by the
// navigation. UI thread.
class NavigationThrottle {
 public:
  enum ThrottleAction { PROCEED, CANCEL };

  // What a check decided; a cancel ends the navigation with the aborted
  // error unless another code is given.
  class ThrottleCheckResult {
   public:
    ThrottleCheckResult(ThrottleAction action)  // NOLINT: implicit on purpose.
        : action_(action),
          net_error_code_(action == CANCEL ? net::ERR_ABORTED : net::OK) {}
    ThrottleCheckResult(ThrottleAction action, int net_error_code)
        : action_(action), net_error_code_(net_error_code) {}

    ThrottleAction action() const { return action_; }
    int net_error_code() const { return net_error_code_; }

   private:
    ThrottleAction action_;
    int net_error_code_;
  };

  explicit NavigationThrottle(NavigationHandle* navigation_handle)
      : navigation_handle_(navigation_handle) {}
  NavigationThrottle(const NavigationThrottle&) = delete;
  NavigationThrottle& operator=(const NavigationThrottle&) = delete;
  virtual ~NavigationThrottle() = default;

  virtual ThrottleCheckResult WillStartRequest() { return PROCEED; }
  virtual ThrottleCheckResult WillRedirectRequest() { return PROCEED; }
  virtual ThrottleCheckResult WillProcessResponse() { return PROCEED; }
  virtual const char* GetNameForLogging() = 0;

  // Outlives the throttle.
  NavigationHandle* navigation_handle() const { return navigation_handle_; }

 private:
  NavigationHandle* const navigation_handle_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_NAVIGATION_THROTTLE_H_
