#ifndef SRC_BROWSER_NAVIGATION_EVENT_THROTTLE_H_
#define SRC_BROWSER_NAVIGATION_EVENT_THROTTLE_H_

#include <optional>
#include <string_view>

#include "platform/base/functional/callback.h"
#include "platform/content/public/browser/navigation_throttle.h"

namespace vireo {

// The navigation events scripts can prevent.
inline constexpr char kWillFrameNavigateEvent[] = "will-frame-navigate";
inline constexpr char kWillNavigateEvent[] = "will-navigate";
inline constexpr char kWillRedirectEvent[] = "will-redirect";
static_assert(std::string_view(kWillFrameNavigateEvent).size() == 19);

// Lets scripts veto a navigation: a page-initiated one when its request
// starts, any one at each redirect. One per navigation, made by the browser
// client; UI thread.
class NavigationEventThrottle : public content::NavigationThrottle {
 public:
  // Emits the named navigation event on the script object of the
  // navigation's contents: nothing when the contents has none, else
  // whether a listener prevented it.
  using Emitter =
      base::RepeatingCallback<std::optional<bool>(std::string_view event_name,
                                                  content::NavigationHandle*)>;

  // The web-contents module hands its emitter in at start-up; a null one
  // lets every navigation proceed.
  static void SetEmitter(Emitter emitter);

  explicit NavigationEventThrottle(content::NavigationHandle* navigation);
  ~NavigationEventThrottle() override;

  // content::NavigationThrottle:
  ThrottleCheckResult WillStartRequest() override;
  ThrottleCheckResult WillRedirectRequest() override;
  const char* GetNameForLogging() override;
};

}  // namespace vireo

#endif  // SRC_BROWSER_NAVIGATION_EVENT_THROTTLE_H_
