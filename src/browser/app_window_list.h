#ifndef SRC_BROWSER_APP_WINDOW_LIST_H_
#define SRC_BROWSER_APP_WINDOW_LIST_H_

#include <vector>

#include "platform/win/windows_types.h"

namespace vireo {

// The application's top-level windows as its lifecycle sees them. The
// window layer sits above the browser core: it hands the lifecycle this
// list at start-up and tells it when a close is cancelled and when the last
// window has gone. Lives on the UI thread.
class AppWindowList {
 public:
  virtual bool IsEmpty() const = 0;
  // Asks every window to close; a window may refuse.
  virtual void CloseAll() = 0;
  // Gives the focus to the first visible window, if any.
  virtual void FocusFirstVisible() = 0;
  // The native handles of the live windows, in the list's order.
  virtual std::vector<HWND> GetNativeWindows() const { return {}; }

 protected:
  virtual ~AppWindowList() = default;
};

}  // namespace vireo

#endif  // SRC_BROWSER_APP_WINDOW_LIST_H_
