#ifndef PLATFORM_EXTENSIONS_NAVIGATION_THROTTLES_H_
#define PLATFORM_EXTENSIONS_NAVIGATION_THROTTLES_H_

#include <memory>

#include "platform/content/public/browser/navigation_throttle.h"

namespace extensions {

// The extension system's check of a navigation. The extension scheme's
// loader refuses a page the files it may not read, so every check
// proceeds.
class ExtensionNavigationThrottle : public content::NavigationThrottle {
 public:
  explicit ExtensionNavigationThrottle(content::NavigationHandle* navigation);
  const char* GetNameForLogging() override;
};

// The embedded viewer's check of a frame navigation: a frame that loads a
// document only the viewer shows. This build has no viewer, so every
// check proceeds.
class ViewerFrameNavigationThrottle : public content::NavigationThrottle {
 public:
  explicit ViewerFrameNavigationThrottle(content::NavigationHandle* navigation);
  const char* GetNameForLogging() override;
};

// What the embedded viewer's stream check asks of its embedder. It carries
// no state of the embedder's.
class ViewerStreamDelegate {
 public:
  virtual ~ViewerStreamDelegate() = default;
};

// The embedded viewer's check of a response it would take over as a
// stream; owns its delegate. With no viewer every check proceeds.
class ViewerStreamNavigationThrottle : public content::NavigationThrottle {
 public:
  ViewerStreamNavigationThrottle(
      content::NavigationHandle* navigation,
      std::unique_ptr<ViewerStreamDelegate> delegate);
  ~ViewerStreamNavigationThrottle() override;
  const char* GetNameForLogging() override;

  ViewerStreamDelegate* delegate() const { return delegate_.get(); }

 private:
  std::unique_ptr<ViewerStreamDelegate> delegate_;
};

}  // namespace extensions

#endif  // PLATFORM_EXTENSIONS_NAVIGATION_THROTTLES_H_
