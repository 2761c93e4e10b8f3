/*
 * Holds the window and the page weakly and passes both to PageScreenReporter at construction, on a
 * window move or resize, and when its own reporter runs the bound callback.
 */
#include "src/window/view_page_screen.h"

#include "platform/base/functional/bind.h"
#include "platform/content/public/browser/web_contents.h"
#include "src/window/host_window.h"
#include "src/window/page_screen_reporter.h"

namespace vireo {

ViewPageScreen::ViewPageScreen(HostWindow* window,
                               base::WeakPtr<content::WebContents> page)
    : window_(window->GetWeakPtr()), page_(std::move(page)) {
  window->AddObserver(this);
  displays_ = std::make_unique<PageScreenReporter>(
      base::BindRepeating(&ViewPageScreen::Report, base::Unretained(this)));
  Report();
}

ViewPageScreen::~ViewPageScreen() {
  if (window_) {
    window_->RemoveObserver(this);
  }
}

void ViewPageScreen::Report() {
  PageScreenReporter::Report(window_.get(), page_.get());
}

void ViewPageScreen::OnMove() {
  Report();
}

void ViewPageScreen::OnResize() {
  Report();
}

// Detaches and clears the window here, so the destructor finds null and does not remove the
// observer again.
void ViewPageScreen::OnWindowDestroyed() {
  if (window_) {
    window_->RemoveObserver(this);
  }
  window_ = nullptr;
}

}  // namespace vireo
