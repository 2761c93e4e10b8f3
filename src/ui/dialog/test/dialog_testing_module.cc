// The dialog stand-ins' queues, controls and journals for script-level
// tests. Test builds only.

#include <node.h>
#include <signal.h>
#include <unistd.h>
#include <v8.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/strings/utf_string_conversions.h"
#include "platform/gin/arguments.h"
#include "platform/network/net/cert/cert_database.h"
#include "platform/win/certificates.h"
#include "platform/win/dialog_host.h"
#include "platform/win/file_dialog.h"
#include "platform/win/task_dialog.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/script_dictionary.h"
#include "src/ui/dialog/dialog_module.h"
#include "src/window/host_window.h"
#include "src/window/window_wrapper.h"

namespace vireo {
namespace {

// Script numbers are doubles, which hold integers exactly only up to 2^53; a larger handle value
// would be rounded and no longer match.
double HandleNumber(HWND handle) {
  return static_cast<double>(reinterpret_cast<uintptr_t>(handle));
}

// Reverses HandleNumber, so the number should be one that the script received from this module.
HWND NumberHandle(double number) {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(number));
}

// ("button", id) | ("escape") | ("close"), then an optional checkbox state.
win::TaskDialogOutcome ReadOutcome(gin::Arguments* args) {
  win::TaskDialogOutcome outcome;
  std::string kind;
  // Arguments are read strictly in order, so the kind has to come first.
  args->GetNext(&kind);
  if (kind == "escape") {
    outcome.kind = win::TaskDialogOutcome::Kind::kEscape;
  } else if (kind == "close") {
    outcome.kind = win::TaskDialogOutcome::Kind::kCloseBox;
  } else {
    // A kind other than "escape" or "close" is treated as a button, and only then is an id
    // consumed. In ("button", 7, true) the checkbox is the third argument, in ("escape", true) the
    // second.
    args->GetNext(&outcome.button);
  }
  bool checkbox = false;
  // Without a further argument the outcome's checkbox field keeps its default, which differs from
  // passing false.
  if (args->GetNext(&checkbox)) {
    outcome.checkbox = checkbox;
  }
  return outcome;
}

void QueueTaskDialogOutcome(gin::Arguments* args) {
  win::QueueTaskDialogOutcomeForTesting(ReadOutcome(args));
}

// The handle is already bound as the first parameter, so ReadOutcome starts at the argument after
// it.
void AnswerTaskDialog(double handle, gin::Arguments* args) {
  win::AnswerTaskDialogForTesting(NumberHandle(handle), ReadOutcome(args));
}

// Builds a fresh array of plain objects from the journal, so a script that changes them does not
// alter the records.
v8::Local<v8::Value> TaskDialogRecords(v8::Isolate* isolate) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  std::vector<win::TaskDialogRecord> records =
      win::TaskDialogRecordsForTesting();
  v8::Local<v8::Array> list = v8::Array::New(isolate);
  for (size_t i = 0; i < records.size(); ++i) {
    const win::TaskDialogRecord& record = records[i];
    ScriptDictionary entry = ScriptDictionary::CreateEmpty(isolate);
    entry.Set("flags", record.flags);
    entry.Set("commonButtons", record.common_buttons);
    entry.Set("parent", HandleNumber(record.parent));
    entry.Set("dialog", HandleNumber(record.dialog));
    // A title that was not given and an empty one both read as "" here, and the same goes for the
    // content.
    entry.Set("title", base::UTF16ToUTF8(record.title.value_or(u"")));
    entry.Set("content", base::UTF16ToUTF8(record.content.value_or(u"")));
    std::vector<int> ids;
    std::vector<std::string> labels;
    // Ids and labels go into parallel arrays: the label at index 1 belongs to the id at index 1.
    for (const auto& [id, label] : record.buttons) {
      ids.push_back(id);
      labels.push_back(base::UTF16ToUTF8(label));
    }
    entry.Set("buttonIds", ids);
    entry.Set("buttonLabels", labels);
    entry.Set("defaultButton", record.default_button);
    std::ignore =
        list->Set(context, static_cast<uint32_t>(i), entry.GetHandle());
  }
  return list;
}

// Returns the handles in the number form that answerTaskDialog accepts.
std::vector<double> OpenDialogWindows() {
  std::vector<double> handles;
  for (HWND handle : win::OpenDialogWindowsForTesting()) {
    handles.push_back(HandleNumber(handle));
  }
  return handles;
}

// ("choose", [paths]) | ("cancel") | ("fail").
void QueueFileDialogAnswer(gin::Arguments* args) {
  win::FileDialogAnswer answer;
  std::string kind;
  args->GetNext(&kind);
  // Only "choose" and "fail" change the answer. "cancel", like any other word, leaves the kind at
  // its default.
  if (kind == "choose") {
    answer.kind = win::FileDialogAnswer::Kind::kChoose;
    std::vector<std::u16string> paths;
    // If the argument is missing or is not a list of strings, the paths stay empty and the answer
    // is still "choose".
    args->GetNext(&paths);
    answer.paths = paths;
  } else if (kind == "fail") {
    answer.kind = win::FileDialogAnswer::Kind::kFail;
  }
  win::QueueFileDialogAnswerForTesting(std::move(answer));
}

v8::Local<v8::Value> FileDialogRecords(v8::Isolate* isolate) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  std::vector<win::FileDialogRecord> records =
      win::FileDialogRecordsForTesting();
  v8::Local<v8::Array> list = v8::Array::New(isolate);
  for (size_t i = 0; i < records.size(); ++i) {
    const win::FileDialogRecord& record = records[i];
    ScriptDictionary entry = ScriptDictionary::CreateEmpty(isolate);
    entry.Set("kind",
              std::string(record.kind == win::FileDialogRecord::Kind::kOpen
                              ? "open"
                              : "save"));
    entry.Set("options", record.options);
    entry.Set("owner", HandleNumber(record.owner));
    std::vector<std::string> patterns;
    // Each file type is a pair, with the pattern second and the name first. A dialog that was
    // given no types yields two empty arrays.
    for (const auto& type : record.file_types.value_or(
             std::vector<std::pair<std::u16string, std::u16string>>())) {
      patterns.push_back(base::UTF16ToUTF8(type.second));
    }
    entry.Set("patterns", patterns);
    // Filled in the same order as the patterns, so equal indexes describe the same type.
    std::vector<std::string> type_names;
    for (const auto& type : record.file_types.value_or(
             std::vector<std::pair<std::u16string, std::u16string>>())) {
      type_names.push_back(base::UTF16ToUTF8(type.first));
    }
    entry.Set("typeNames", type_names);
    entry.Set("title", base::UTF16ToUTF8(record.title.value_or(u"")));
    entry.Set("fileName", base::UTF16ToUTF8(record.file_name.value_or(u"")));
    // Windows counts file types from 1, so 0 can stand for an index that was not set.
    entry.Set("typeIndex", record.file_type_index.value_or(0));
    entry.Set("folder", base::UTF16ToUTF8(record.folder.value_or(u"")));
    // The dialog's thread, as a name for comparing; "" for the caller's.
    entry.Set("thread", record.thread == std::this_thread::get_id()
                            ? std::string()
                            : std::to_string(
                                  std::hash<std::thread::id>()(record.thread)));
    std::ignore =
        list->Set(context, static_cast<uint32_t>(i), entry.GetHandle());
  }
  return list;
}

// The native handle of a window object; 0 for anything else.
double WindowHandle(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  WindowWrapper* window = WindowWrapper::FromV8(isolate, value);
  // The wrapper can exist without a host window, so both are checked before the handle is read.
  if (!window || !window->host_window()) {
    return 0;
  }
  return HandleNumber(window->host_window()->GetAcceleratedWidget());
}

// Takes the number that windowHandle returned for the owner.
bool IsOwnerDisabled(double handle) {
  return win::IsOwnerDisabledByDialogForTesting(NumberHandle(handle));
}

int TrustStoreNotices() {
  return net::CertDatabase::GetInstance()->trust_store_notices_for_testing();
}

// Only the number of certificates is exposed, so a test compares the count before and after an
// addition.
size_t UserRootCount() {
  return win::UserRootCertificatesForTesting().size();
}

// Sends the process `signal_number` from a thread of its own once `count`
// dialog windows are open at once: the main thread may be blocked in one.
// Sends nothing when they are not open within about five seconds.
void SignalWhenDialogsOpen(size_t count, int signal_number) {
  // Both values are captured by copy because the thread is detached and outlives this call. It
  // must not touch V8, which belongs to the script's thread.
  std::thread([count, signal_number] {
    if (win::WaitForOpenDialogWindowsForTesting(count)) {
      // The signal goes to the whole process, as if sent from outside, and not to this helper
      // thread in particular.
      kill(getpid(), signal_number);
    }
  }).detach();
}

void FillDialogTestingExports(v8::Isolate* isolate,
                              v8::Local<v8::Context> /*context*/,
                              v8::Local<v8::Object> exports) {
  // A script that takes these controls answers the dialogs itself.
  win::HoldDialogsForTesting();
  // Loading the module has already switched the dialogs to held mode above, before the script can
  // call an export.
  SetExportMethod(isolate, exports, "queueTaskDialogOutcome",
                  &QueueTaskDialogOutcome);
  SetExportMethod(isolate, exports, "answerTaskDialog", &AnswerTaskDialog);
  SetExportMethod(isolate, exports, "holdTaskDialogCreation",
                  &win::HoldTaskDialogCreationForTesting);
  SetExportMethod(isolate, exports, "waitForCreatedTaskDialogs",
                  &win::WaitForCreatedTaskDialogsForTesting);
  SetExportMethod(isolate, exports, "taskDialogRecords", &TaskDialogRecords);
  SetExportMethod(isolate, exports, "openDialogWindows", &OpenDialogWindows);
  SetExportMethod(isolate, exports, "waitForOpenDialogWindows",
                  &win::WaitForOpenDialogWindowsForTesting);
  SetExportMethod(isolate, exports, "queueFileDialogAnswer",
                  &QueueFileDialogAnswer);
  SetExportMethod(isolate, exports, "fileDialogRecords", &FileDialogRecords);
  SetExportMethod(isolate, exports, "windowHandle", &WindowHandle);
  SetExportMethod(isolate, exports, "isOwnerDisabled", &IsOwnerDisabled);
  SetExportMethod(isolate, exports, "signalWhenDialogsOpen",
                  &SignalWhenDialogsOpen);
  SetExportMethod(isolate, exports, "trustStoreNotices", &TrustStoreNotices);
  SetExportMethod(isolate, exports, "userRootCount", &UserRootCount);
}

// This record must outlive its registration, which takes its address, so it is not a local.
node::node_module g_dialog_testing_module = VIREO_MODULE_BINDING_RECORD(
    "dialog_test",
    InitializeModuleBinding<&FillDialogTestingExports>);

}  // namespace

// Registered separately from the dialog module, under its own name, so the script has to load it
// explicitly to get the controls.
void RegisterDialogTestingModule() {
  RegisterModuleBinding(&g_dialog_testing_module);
}

}  // namespace vireo
