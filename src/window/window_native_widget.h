#ifndef SRC_WINDOW_WINDOW_NATIVE_WIDGET_H_
#define SRC_WINDOW_WINDOW_NATIVE_WIDGET_H_

#include "platform/ui/views/widget.h"

namespace vireo {

class WidgetHostWindow;
class WindowTreeHostWin;

// The desktop native widget of every host window: it makes the window's
// tree host, names its content window and stores its activation delegate
// there, re-applies the thick frame once the window exists, and leaves no
// view focused in a window that lost activation. UI thread only.
class WindowNativeWidget : public views::DesktopNativeWidget {
 public:
  // The name of every window's content window.
  static constexpr char kContentWindowName[] =
      "WindowNativeWidgetContentWindow";

  WindowNativeWidget(WidgetHostWindow* window, views::Widget* widget);
  ~WindowNativeWidget() override;

  WindowTreeHostWin* window_tree_host() const { return tree_host_; }

  // views::DesktopNativeWidget:
  void InitNativeWidget(const views::WidgetInitParams& params) override;
  void OnActivationChanged(int reason,
                           views::NativeWindow* gained,
                           views::NativeWindow* lost) override;

 protected:
  void OnHostCreated() override;

 private:
  WidgetHostWindow* window_;  // Owns the widget and so this one.
  views::Widget* const widget_;
  // Handed to the base at initialisation, which owns it from then on.
  WindowTreeHostWin* tree_host_;
};

}  // namespace vireo

#endif  // SRC_WINDOW_WINDOW_NATIVE_WIDGET_H_
