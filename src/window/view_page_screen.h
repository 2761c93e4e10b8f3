#ifndef SRC_WINDOW_VIEW_PAGE_SCREEN_H_
#define SRC_WINDOW_VIEW_PAGE_SCREEN_H_

#include <memory>

#include "platform/base/memory/weak_ptr.h"
#include "src/window/host_window_observer.h"

namespace content {
class WebContents;
}

namespace vireo {

class HostWindow;
class PageScreenReporter;

// Tells the page of a view inside a window where that window is and which
// display shows it, as a page window tells its own page: now, on each
// move and resize, and when the displays change. Ends with the window or
// when dropped. UI thread only.
class ViewPageScreen : public HostWindowObserver {
 public:
  ViewPageScreen(HostWindow* window, base::WeakPtr<content::WebContents> page);
  ViewPageScreen(const ViewPageScreen&) = delete;
  ViewPageScreen& operator=(const ViewPageScreen&) = delete;
  ~ViewPageScreen() override;

  void Report();

  // HostWindowObserver:
  void OnMove() override;
  void OnResize() override;
  void OnWindowDestroyed() override;

 private:
  base::WeakPtr<HostWindow> window_;
  base::WeakPtr<content::WebContents> page_;
  std::unique_ptr<PageScreenReporter> displays_;
};

}  // namespace vireo

#endif  // SRC_WINDOW_VIEW_PAGE_SCREEN_H_
