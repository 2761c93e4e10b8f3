#ifndef SRC_BROWSER_APP_VIEWS_DELEGATE_H_
#define SRC_BROWSER_APP_VIEWS_DELEGATE_H_

#include "platform/base/memory/weak_ptr.h"
#include "platform/ui/views/widget.h"

namespace vireo {

// The toolkit's process-wide delegate in the browser process: gives every
// new widget its native widget. A widget with a parent (other than a menu
// or a tooltip) lives inside its parent's window; every other one gets a
// window of its own. Owned by the main parts; UI thread only.
class AppViewsDelegate : public views::ViewsDelegate {
 public:
  AppViewsDelegate();
  ~AppViewsDelegate() override;

  // views::ViewsDelegate:
  void OnBeforeWidgetInit(views::WidgetInitParams* params,
                          views::NativeWidgetDelegate* delegate) override;

 private:
  base::WeakPtrFactory<AppViewsDelegate> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_BROWSER_APP_VIEWS_DELEGATE_H_
