#ifndef SRC_BROWSER_APP_VIEWS_DELEGATE_H_
#define SRC_BROWSER_APP_VIEWS_DELEGATE_H_

#include <map>

#include "platform/base/memory/weak_ptr.h"
#include "platform/ui/views/widget.h"

namespace vireo {

// The toolkit's process-wide delegate in the browser process: gives every
// new widget its native widget. A widget with a parent (other than a menu
// or a tooltip) lives inside its parent's window; every other one gets a
// window of its own. Windows get the executable's icon, and learn where
// auto-hiding taskbars sit. Owned by the main parts; UI thread only.
class AppViewsDelegate : public views::ViewsDelegate {
 public:
  AppViewsDelegate();
  ~AppViewsDelegate() override;

  // The executable's own icon resource 1; shared, not the caller's.
  static HICON GetAppIcon();
  // The edges of `monitor` where an auto-hiding taskbar sits, asked of the
  // shell; blocks, so it runs on a worker.
  static int QueryAutohideEdges(HMONITOR monitor);

  // views::ViewsDelegate:
  void OnBeforeWidgetInit(views::WidgetInitParams* params,
                          views::NativeWidgetDelegate* delegate) override;
  HICON GetDefaultWindowIcon() const override;
  HICON GetSmallWindowIcon() const override;
  // Unmeasured monitors have a taskbar at the bottom; the measured edges
  // arrive later, and `callback` runs when they differ from the answer.
  int GetAppbarAutohideEdges(HMONITOR monitor,
                             base::OnceClosure callback) override;

 private:
  void StoreAutohideEdges(HMONITOR monitor,
                          int returned,
                          base::OnceClosure callback,
                          int edges);

  std::map<HMONITOR, int> edges_;
  // Set while a change callback runs: its questions start no query.
  bool in_callback_ = false;
  base::WeakPtrFactory<AppViewsDelegate> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_BROWSER_APP_VIEWS_DELEGATE_H_
