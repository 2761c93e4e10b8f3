/*
 * Builds a window's tree host, hands it to the views base and adds steps to the base's own
 * handling. The constructor makes the host early, so the accessor can return it before
 * InitNativeWidget adds it to a copy of the caller's parameters. The two notice overrides let the
 * base act first and then do their extra work.
 */
#include "src/window/window_native_widget.h"

#include <string_view>

#include "platform/base/check.h"
#include "src/window/widget_host_window.h"
#include "src/window/window_tree_host_win.h"

namespace vireo {

WindowNativeWidget::WindowNativeWidget(WidgetHostWindow* window,
                                       views::Widget* widget)
    : views::DesktopNativeWidget(widget),
      window_(window),
      widget_(widget),
      tree_host_(new WindowTreeHostWin(window, widget, this)) {
  // The count leaves out the terminating null, so a content window name of another length stops
  // the build here.
  static_assert(std::string_view(kContentWindowName).size() == 31);
  content_window()->SetName(kContentWindowName);
  content_window()->SetProperty(views::kActivationDelegateProperty,
                                static_cast<views::ActivationDelegate*>(this));
}

WindowNativeWidget::~WindowNativeWidget() {
  // Not handed to the base when the widget was never initialised.
  if (tree_host_ && !tree_host()) {
    // tree_host() is the base's pointer. While it is null the base has not taken the host over, so
    // it must be freed here.
    delete tree_host_;
  }
  window_ = nullptr;
  tree_host_ = nullptr;
}

void WindowNativeWidget::InitNativeWidget(
    const views::WidgetInitParams& params) {
  CHECK(params.native_widget == this)
      << "a window's widget initialises its own native widget";
  views::WidgetInitParams own = params;
  own.desktop_window_tree_host = tree_host_;
  views::DesktopNativeWidget::InitNativeWidget(own);
}

void WindowNativeWidget::OnHostCreated() {
  views::DesktopNativeWidget::OnHostCreated();
  if (window_) {
    window_->UpdateThickFrame();
  }
}

void WindowNativeWidget::OnActivationChanged(int reason,
                                             views::NativeWindow* gained,
                                             views::NativeWindow* lost) {
  views::DesktopNativeWidget::OnActivationChanged(reason, gained, lost);
  // The window's focus client keeps no focused view in a window that is
  // not active.
  if (lost) {
    widget_->GetFocusManager()->ClearFocus();
  }
}

}  // namespace vireo
