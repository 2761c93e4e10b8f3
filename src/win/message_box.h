#ifndef SRC_WIN_MESSAGE_BOX_H_
#define SRC_WIN_MESSAGE_BOX_H_

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/ui/gfx/image_skia.h"
#include "platform/win/window_world.h"
#include "platform/win/windows_types.h"
#include "src/win/message_box_request.h"

namespace vireo {

// The index of the button chosen (or the cancel id), and the checkbox.
using MessageBoxResult = std::pair<int, bool>;
using MessageBoxCallback = base::OnceCallback<void(int, bool)>;

// Where a box that can be closed by id stands, shared by the UI thread (the
// open-box table) and the box's dialog thread; either may outlive the other.
// Its value is read and written under one process-wide lock.
class DismissalCell : public base::RefCountedThreadSafe<DismissalCell> {
 public:
  DismissalCell() = default;

  // Dialog thread: the dialog's window now exists; posts WM_CLOSE to it at
  // once when a dismissal came first.
  void OnCreated(HWND dialog);
  // Dialog thread: the window is gone; later dismissals post nothing.
  void OnDestroyed();
  // UI thread: closes the dialog, or marks it to close as soon as it
  // exists. Nothing for a dialog already closed or marked.
  void Dismiss();

 private:
  friend class base::RefCountedThreadSafe<DismissalCell>;
  ~DismissalCell() = default;

  enum class State { kNotCreated, kCloseWhenCreated, kOpen, kClosed };
  State state_ = State::kNotCreated;  // Guarded by the process-wide lock.
  HWND dialog_ = nullptr;             // Guarded by the process-wide lock.
};

// One task dialog's contents, in the dialog's own text form.
struct TaskDialogParams {
  HWND parent = nullptr;
  int32_t type = 0;
  std::vector<std::u16string> buttons;
  int32_t default_id = -1;
  int32_t cancel_id = -1;
  bool no_link = false;
  std::u16string title;  // Empty: the application's name.
  std::u16string message;
  std::u16string detail;
  std::u16string checkbox_label;
  bool checkbox_checked = false;
  // Converted and destroyed by the dialog on the UI thread, where icon
  // handles live.
  gfx::ImageSkia icon;
  // Made on the UI thread beforehand, for a dialog on another thread; the
  // maker destroys it.
  HICON icon_handle = nullptr;
};

// Shows the dialog and blocks the calling thread until it closes. `cell`
// may be null (the box cannot be closed by id); a failing dialog answers
// (cancel id, false).
MessageBoxResult RunTaskDialog(const TaskDialogParams& params,
                               DismissalCell* cell);
// As `RunTaskDialog`; none when the dialog failed (was not shown).
std::optional<MessageBoxResult> ShowTaskDialog(const TaskDialogParams& params,
                                               DismissalCell* cell);
// `icon` (may be null) replaces the request's icon image.
MessageBoxResult RunMessageBoxOnThread(const MessageBoxRequest& request,
                                       HWND parent,
                                       DismissalCell* cell,
                                       HICON icon = nullptr);

// UI thread. Blocks in the dialog's modal loop; the id is not used.
MessageBoxResult ShowMessageBoxSync(const MessageBoxRequest& request);
// UI thread. Returns at once; `callback` runs on the UI thread when the box
// closes (or is destroyed unrun when the script environment ends first). A
// request with an id closes an open box of that id first.
void RunMessageBoxAsync(const MessageBoxRequest& request,
                        MessageBoxCallback callback);
// UI thread. Closes the open box with that id as if closed without a
// button; an id without an open box writes one error line.
void DismissMessageBox(int32_t id);
// UI thread. A box without owner captioned "Error": `title` as its main
// text, `content` below it. Blocks until closed. A box that cannot be shown
// writes `title` and `content` to standard error instead, each that is not
// empty on a line of its own.
void ShowErrorDialog(const std::u16string& title,
                     const std::u16string& content);

#if defined(VIREO_TESTING)
// How many ids the open-box table holds.
size_t OpenMessageBoxCountForTesting();
#endif

}  // namespace vireo

#endif  // SRC_WIN_MESSAGE_BOX_H_
