/*
 * Stands in for the shell's taskbar list by journaling calls and answering each with a result a
 * test can choose. A method builds a TaskbarListCall with NewCall, fills in copies of its
 * arguments and passes it to Record, which looks up the result and appends the call. Tab calls go
 * to an inner ITaskbarList instead and leave no entry here. Journal, results and live count are
 * shared by all lists and have no lock, which is why calls must stay on one thread.
 */
#include "platform/win/taskbar_list3.h"

#include <map>
#include <utility>

#include "platform/base/no_destructor.h"
#include "platform/win/icon_internal.h"

namespace {

using win::TaskbarListMethod;

struct TaskbarState {
  std::vector<win::TaskbarListCall> journal;
  std::map<TaskbarListMethod, HRESULT> results;
  int live = 0;
};

TaskbarState& State() {
  static base::NoDestructor<TaskbarState> state;
  return *state;
}

// Methods without an entry succeed.
HRESULT ResultOf(TaskbarListMethod method) {
  auto it = State().results.find(method);
  return it == State().results.end() ? S_OK : it->second;
}

std::optional<win::IconPixels> PixelsOf(HICON icon) {
  return icon ? win::internal::GetIconPixels(icon) : std::nullopt;
}

win::TaskbarListCall NewCall(TaskbarListMethod method, HWND hwnd) {
  win::TaskbarListCall call;
  call.method = method;
  call.hwnd = hwnd;
  return call;
}

// The result is looked up first because the call is moved into the journal next. Calls that are
// made to fail are journaled as well.
HRESULT Record(win::TaskbarListCall call) {
  const HRESULT result = ResultOf(call.method);
  State().journal.push_back(std::move(call));
  return result;
}

class TaskbarList3 final : public ITaskbarList3 {
 public:
  explicit TaskbarList3(ITaskbarList* tabs) : tabs_(tabs) { ++State().live; }

  HRESULT HrInit() override {
    return Record(NewCall(TaskbarListMethod::kHrInit, nullptr));
  }
  HRESULT AddTab(HWND hwnd) override { return tabs_->AddTab(hwnd); }
  HRESULT DeleteTab(HWND hwnd) override { return tabs_->DeleteTab(hwnd); }
  // There is no reference count: the first Release destroys the list, and the pointer must not be
  // used afterwards.
  ULONG Release() override {
    delete this;
    return 0;
  }

  HRESULT SetProgressValue(HWND hwnd,
                           uint64_t completed,
                           uint64_t total) override {
    win::TaskbarListCall call =
        NewCall(TaskbarListMethod::kSetProgressValue, hwnd);
    call.completed = completed;
    call.total = total;
    return Record(std::move(call));
  }
  HRESULT SetProgressState(HWND hwnd, int flags) override {
    win::TaskbarListCall call =
        NewCall(TaskbarListMethod::kSetProgressState, hwnd);
    call.progress_state = flags;
    return Record(std::move(call));
  }
  HRESULT ThumbBarAddButtons(HWND hwnd,
                             UINT count,
                             const THUMBBUTTON* buttons) override {
    return RecordButtons(TaskbarListMethod::kThumbBarAddButtons, hwnd, count,
                         buttons);
  }
  HRESULT ThumbBarUpdateButtons(HWND hwnd,
                                UINT count,
                                const THUMBBUTTON* buttons) override {
    return RecordButtons(TaskbarListMethod::kThumbBarUpdateButtons, hwnd, count,
                         buttons);
  }
  HRESULT SetOverlayIcon(HWND hwnd, HICON icon, LPCWSTR description) override {
    win::TaskbarListCall call =
        NewCall(TaskbarListMethod::kSetOverlayIcon, hwnd);
    // The pixels are copied now, so the entry does not depend on the icon handle later.
    call.overlay = PixelsOf(icon);
    SetText(&call, description);
    return Record(std::move(call));
  }
  HRESULT SetThumbnailTooltip(HWND hwnd, LPCWSTR tip) override {
    win::TaskbarListCall call =
        NewCall(TaskbarListMethod::kSetThumbnailTooltip, hwnd);
    SetText(&call, tip);
    return Record(std::move(call));
  }
  HRESULT SetThumbnailClip(HWND hwnd, const RECT* clip) override {
    win::TaskbarListCall call =
        NewCall(TaskbarListMethod::kSetThumbnailClip, hwnd);
    if (clip) {
      call.clip = *clip;
    }
    return Record(std::move(call));
  }

 private:
  // Private, so outside code has to end a list through Release, which also gives up the inner list
  // and keeps the live count right.
  ~TaskbarList3() override {
    tabs_->Release();
    --State().live;
  }

  static void SetText(win::TaskbarListCall* call, LPCWSTR text) {
    // Tells a null text from an empty one, as both leave `text` empty.
    call->has_text = text != nullptr;
    if (text) {
      call->text = text;
    }
  }

  static HRESULT RecordButtons(TaskbarListMethod method,
                               HWND hwnd,
                               UINT count,
                               const THUMBBUTTON* buttons) {
    // A toolbar takes 1 to 7 buttons. A count of 0 or 8 is refused before Record, so it leaves no
    // journal entry and ignores a scripted result.
    if (count == 0 || count > 7 || !buttons) {
      return E_INVALIDARG;
    }
    win::TaskbarListCall call = NewCall(method, hwnd);
    call.buttons.assign(buttons, buttons + count);
    // A button without THB_ICON in its mask does not have its hIcon read. It still gets an empty
    // entry, so button_icons[i] belongs to buttons[i].
    for (const THUMBBUTTON& button : call.buttons) {
      call.button_icons.push_back(
          button.dwMask & THB_ICON ? PixelsOf(button.hIcon) : std::nullopt);
    }
    return Record(std::move(call));
  }

  ITaskbarList* const tabs_;  // Owned; released with this list.
};

}  // namespace

HRESULT CreateTaskbarList3(ITaskbarList3** out) {
  if (!out) {
    return E_INVALIDARG;
  }
  *out = nullptr;
  // The attempt is journaled before anything is made, so a scripted failure shows in the journal
  // and leaves `*out` null.
  const HRESULT result = Record(NewCall(TaskbarListMethod::kCreate, nullptr));
  if (FAILED(result)) {
    return result;
  }
  ITaskbarList* tabs = nullptr;
  const HRESULT tabs_result = CreateTaskbarList(&tabs);
  if (FAILED(tabs_result)) {
    return tabs_result;
  }
  *out = new TaskbarList3(tabs);
  return S_OK;
}

namespace win {

#if defined(VIREO_TESTING)
// Returns the live journal, not a copy: later calls add to it and may move its elements, so
// references into it should not be kept across them.
const std::vector<TaskbarListCall>& TaskbarListJournalForTesting() {
  return State().journal;
}

void ClearTaskbarListJournalForTesting() {
  State().journal.clear();
}

void SetTaskbarListResultForTesting(TaskbarListMethod method, HRESULT result) {
  State().results[method] = result;
}

int LiveTaskbarListCountForTesting() {
  return State().live;
}

// The live count stays, since lists made earlier still have to be released and will lower it then.
void ResetTaskbarListForTesting() {
  State().journal.clear();
  State().results.clear();
}
#endif

}  // namespace win
