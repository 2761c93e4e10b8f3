/*
 * Plays a task dialog without showing it: a call is journaled, given a dialog window, held until
 * something ends it, and its result handed back through the out parameters. Scripted outcomes,
 * journal and counters share one TaskDialogState, which the testing functions change through
 * ChangeDialogState, so another thread can answer a dialog that is blocking its own.
 * WaitForDialogChange tests its condition against that same state.
 */
#include "platform/win/task_dialog.h"

#include <deque>
#include <map>

#include "platform/base/no_destructor.h"
#include "platform/win/dialog_host.h"

namespace {

// Guarded by the dialog host's lock (`win::ChangeDialogState`).
struct TaskDialogState {
  // Taken from the front by whichever dialog waits next, while `answers` is keyed by the window it
  // is meant for.
  std::deque<win::TaskDialogOutcome> queued;
  std::map<HWND, win::TaskDialogOutcome> answers;
  bool hold_creation = false;
  std::optional<HRESULT> fail_next;
  std::vector<win::TaskDialogRecord> records;
  // Raised once per dialog that gets past the creation wait, with or without a callback.
  size_t created = 0;
};

TaskDialogState& State() {
  static base::NoDestructor<TaskDialogState> state;
  return *state;
}

// Keeps a null text (none) apart from an empty one.
std::optional<std::u16string> Copy(LPCWSTR text) {
  if (!text) {
    return std::nullopt;
  }
  return std::u16string(text);
}

win::TaskDialogRecord RecordOf(const TASKDIALOGCONFIG& config) {
  win::TaskDialogRecord record;
  record.size = config.cbSize;
  record.parent = config.hwndParent;
  record.instance = config.hInstance;
  record.flags = config.dwFlags;
  record.common_buttons = config.dwCommonButtons;
  record.title = Copy(config.pszWindowTitle);
  // Both icon members share a union, so the flag decides which one is read. The pointer is stored
  // as a number because it may be a resource id, which must not be read as text.
  if (config.dwFlags & TDF_USE_HICON_MAIN) {
    record.main_icon = config.hMainIcon;
  } else {
    record.main_icon_resource = reinterpret_cast<uintptr_t>(config.pszMainIcon);
  }
  record.main_instruction = Copy(config.pszMainInstruction);
  record.content = Copy(config.pszContent);
  // A null array records no buttons whatever cButtons says.
  for (UINT i = 0; i < config.cButtons && config.pButtons; ++i) {
    record.buttons.emplace_back(
        config.pButtons[i].nButtonID,
        Copy(config.pButtons[i].pszButtonText).value_or(u""));
  }
  record.default_button = config.nDefaultButton;
  record.verification_text = Copy(config.pszVerificationText);
  record.has_callback = config.pfCallback != nullptr;
  record.callback_data = config.lpCallbackData;
  record.width = config.cxWidth;
  record.thread = std::this_thread::get_id();
  return record;
}

// Blocks until the dialog's end: the pressed id and the checkbox's state.
std::pair<int, bool> WaitForOutcome(HWND dialog, bool checked) {
  std::optional<win::TaskDialogOutcome> outcome;
  bool closed = false;
  // The order of the checks sets precedence: an answer for this window, then a posted WM_CLOSE,
  // then the queue. A dialog that is closed therefore leaves the queued outcomes to later dialogs.
  win::WaitForDialogChange([&] {
    TaskDialogState& state = State();
    auto answer = state.answers.find(dialog);
    if (answer != state.answers.end()) {
      outcome = answer->second;
      state.answers.erase(answer);
      return true;
    }
    if (win::TakePostedDialogMessage(dialog, WM_CLOSE)) {
      closed = true;
      return true;
    }
    if (!state.queued.empty()) {
      outcome = state.queued.front();
      state.queued.pop_front();
      return true;
    }
    return false;
  });
  if (!outcome || closed) {
    // Closed by a message, or ended with the process.
    return {IDCANCEL, checked};
  }
  // A kButton outcome with id 6 and no checkbox, on a dialog that began checked, gives {6, true}.
  // Escape and the close box both give IDCANCEL.
  const bool final_checked = outcome->checkbox.value_or(checked);
  if (outcome->kind == win::TaskDialogOutcome::Kind::kButton) {
    return {outcome->button, final_checked};
  }
  return {IDCANCEL, final_checked};
}

}  // namespace

HINSTANCE GetModuleHandleW(LPCWSTR name) {
  // The address of this static serves as a handle that is non-null and the same on each call.
  static char executable_module;
  return name ? nullptr : reinterpret_cast<HINSTANCE>(&executable_module);
}

HRESULT TaskDialogIndirect(const TASKDIALOGCONFIG* config,
                           int* button,
                           int* radio_button,
                           BOOL* verification_checked) {
  // Cleared before the checks, so a failing call leaves zeros here; `verification_checked` is
  // written on success alone.
  if (button) {
    *button = 0;
  }
  if (radio_button) {
    *radio_button = 0;
  }
  if (!config || config->cbSize != sizeof(TASKDIALOGCONFIG)) {
    return E_INVALIDARG;
  }
  std::optional<HRESULT> failure;
  size_t index = 0;
  // Journaling and taking the failure happen in one state change, so a scripted failure hits
  // exactly one call, and that call still appears in the journal.
  win::ChangeDialogState([&] {
    TaskDialogState& state = State();
    index = state.records.size();
    state.records.push_back(RecordOf(*config));
    failure = state.fail_next;
    state.fail_next.reset();
  });
  if (failure) {
    return *failure;
  }
  if (!win::CanShowDialogs()) {
    return win::kDialogNotShown;
  }
  HWND dialog = win::CreateDialogWindow(config->hwndParent);
  win::ChangeDialogState([&] {
    // A test may have reset the records while this dialog was starting.
    if (index < State().records.size()) {
      State().records[index].dialog = dialog;
    }
  });
  // A false result means the wait ended while creation was still held. TDN_CREATED is then skipped
  // and the dialog reports IDCANCEL.
  const bool ended =
      !win::WaitForDialogChange([] { return !State().hold_creation; });
  const LONG_PTR data = config->lpCallbackData;
  if (!ended && config->pfCallback) {
    config->pfCallback(dialog, TDN_CREATED, 0, 0, data);
  }
  // Counted after the callback has returned, so a test that waits for the count knows TDN_CREATED
  // was handled.
  win::ChangeDialogState([] { ++State().created; });
  const bool checked = config->dwFlags & TDF_VERIFICATION_FLAG_CHECKED;
  const std::pair<int, bool> result =
      ended ? std::pair<int, bool>{IDCANCEL, checked}
            : WaitForOutcome(dialog, checked);
  // Sent before the window is destroyed, so the callback still gets a live handle.
  if (config->pfCallback) {
    config->pfCallback(dialog, TDN_DESTROYED, 0, 0, data);
  }
  win::DestroyDialogWindow(dialog);
  if (button) {
    *button = result.first;
  }
  if (verification_checked) {
    *verification_checked = result.second ? TRUE : FALSE;
  }
  return S_OK;
}

namespace win {

#if defined(VIREO_TESTING)
void QueueTaskDialogOutcomeForTesting(TaskDialogOutcome outcome) {
  ChangeDialogState([&] { State().queued.push_back(outcome); });
}

void AnswerTaskDialogForTesting(HWND dialog, TaskDialogOutcome outcome) {
  ChangeDialogState([&] { State().answers[dialog] = outcome; });
}

void HoldTaskDialogCreationForTesting(bool hold) {
  ChangeDialogState([&] { State().hold_creation = hold; });
}

void FailNextTaskDialogForTesting(HRESULT result) {
  ChangeDialogState([&] { State().fail_next = result; });
}

std::vector<TaskDialogRecord> TaskDialogRecordsForTesting() {
  std::vector<TaskDialogRecord> records;
  ChangeDialogState([&] { records = State().records; });
  return records;
}

bool WaitForCreatedTaskDialogsForTesting(size_t count) {
  // Both counts are needed: with two calls journaled and one still held, `created` is 1 and a wait
  // for 2 goes on.
  return WaitForDialogConditionForTesting([&] {
    return State().records.size() >= count && State().created >= count;
  });
}

void ResetTaskDialogsForTesting() {
  // This also lifts a creation hold and drops unused answers. Dialogs already open go on waiting.
  ChangeDialogState([] { State() = TaskDialogState(); });
}
#endif

}  // namespace win
