/*
 * Gathers a window's bounds and the data of the display that matches them into one PageScreen and
 * hands it to the page's contents. Separately, an instance turns three display notifications into
 * runs of one closure. The closure gets no arguments, so whoever supplied it must itself call
 * Report again for its window; Report is static and needs no instance.
 */
#include "src/window/page_screen_reporter.h"

#include <utility>

#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/common/page_screen.h"
#include "src/window/host_window.h"

namespace vireo {

PageScreenReporter::PageScreenReporter(
    base::RepeatingClosure on_displays_changed)
    : on_displays_changed_(std::move(on_displays_changed)) {
  // The destructor undoes this registration. Neither checks GetScreen() for null, so the screen
  // must exist at both moments.
  display::Screen::GetScreen()->AddObserver(this);
}

PageScreenReporter::~PageScreenReporter() {
  display::Screen::GetScreen()->RemoveObserver(this);
}

// static
void PageScreenReporter::Report(const HostWindow* window,
                                content::WebContents* contents) {
  if (!window || !contents) {
    return;
  }
  content::PageScreen screen;
  screen.window_bounds = window->GetBounds();
  const display::Display display =
      display::Screen::GetScreen()->GetDisplayMatching(screen.window_bounds);
  // With an empty display rectangle the five display fields keep PageScreen's defaults, and the
  // window bounds are still sent.
  if (!display.bounds().IsEmpty()) {
    screen.screen_bounds = display.bounds();
    screen.work_area = display.work_area();
    screen.device_scale_factor = display.device_scale_factor();
    screen.color_depth = display.color_depth();
    screen.rotation = display.RotationAsDegree();
  }
  contents->SetWindowScreen(screen);
}

void PageScreenReporter::OnDisplayAdded(const display::Display& /*added*/) {
  on_displays_changed_.Run();
}

void PageScreenReporter::OnDisplaysRemoved(
    const std::vector<display::Display>& /*removed*/) {
  on_displays_changed_.Run();
}

void PageScreenReporter::OnDisplayMetricsChanged(
    const display::Display& /*display*/,
    uint32_t /*changed_metrics*/) {
  on_displays_changed_.Run();
}

}  // namespace vireo
