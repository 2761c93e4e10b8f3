#ifndef SRC_WINDOW_PAGE_SCREEN_REPORTER_H_
#define SRC_WINDOW_PAGE_SCREEN_REPORTER_H_

#include <cstdint>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/ui/display/screen.h"

namespace content {
class WebContents;
}

namespace vireo {

class HostWindow;

// Tells a window's page where the window is and which display it is on.
// The window reports on each move and resize; a change of the displays
// runs `on_displays_changed`, for the window to report again. UI thread
// only.
class PageScreenReporter : public display::DisplayObserver {
 public:
  explicit PageScreenReporter(base::RepeatingClosure on_displays_changed);
  PageScreenReporter(const PageScreenReporter&) = delete;
  PageScreenReporter& operator=(const PageScreenReporter&) = delete;
  ~PageScreenReporter() override;

  // Tells `contents` the bounds of `window` and the display that shows
  // most of it; nothing when either is null.
  static void Report(const HostWindow* window, content::WebContents* contents);

  // display::DisplayObserver:
  void OnDisplayAdded(const display::Display& new_display) override;
  void OnDisplaysRemoved(const std::vector<display::Display>& removed) override;
  void OnDisplayMetricsChanged(const display::Display& display,
                               uint32_t changed_metrics) override;

 private:
  const base::RepeatingClosure on_displays_changed_;
};

}  // namespace vireo

#endif  // SRC_WINDOW_PAGE_SCREEN_REPORTER_H_
