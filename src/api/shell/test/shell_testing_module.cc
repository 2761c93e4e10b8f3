// The shell stand-in's test controls for script-level tests: the recorded
// calls and the answers the stand-in gives. Test builds only.

#include <node.h>
#include <v8.h>

#include <string>
#include <vector>

#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/threading/platform_thread.h"
#include "platform/gin/converter.h"
#include "platform/win/file_operation.h"
#include "platform/win/shell.h"
#include "src/api/shell/shell_module.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/script_dictionary.h"

namespace vireo {
namespace {

// Keeps the order and the number of the items; an empty list gives an empty one.
std::vector<std::string> Utf8List(const std::vector<std::u16string>& list) {
  std::vector<std::string> utf8;
  for (const std::u16string& item : list) {
    utf8.push_back(base::UTF16ToUTF8(item));
  }
  return utf8;
}

// The recorded calls, oldest first, each as an object of its fields;
// `callerThread` says whether the call ran on the thread that asks.
v8::Local<v8::Value> ListCalls(v8::Isolate* isolate) {
  std::vector<v8::Local<v8::Value>> calls;
  // Read once before the loop, as all the records are compared with the thread now running the
  // script.
  const int64_t current = base::PlatformThread::CurrentId();
  for (const win::ShellCallRecord& record : win::ShellCallsForTesting()) {
    ScriptDictionary call = ScriptDictionary::CreateEmpty(isolate);
    // All keys are set for each record, whichever call it describes, so a field that a call does
    // not use still appears with the record's value.
    call.Set("call", record.call);
    call.Set("size", record.size);
    call.Set("mask", record.mask);
    call.Set("verb", record.verb);
    call.Set("file", record.file);
    call.Set("parameters", record.parameters);
    call.Set("directory", record.directory);
    call.Set("className", record.class_name);
    call.Set("show", record.show);
    call.Set("folder", record.folder);
    // Converted beforehand, because the record holds a list of UTF-16 texts.
    call.Set("items", Utf8List(record.items));
    call.Set("flags", record.flags);
    call.Set("sound", record.sound);
    call.Set("inSta", record.in_sta);
    // Shows whether the work left the script's thread: a beep is made directly in the script's
    // call and gives true, while openPath works on a pool thread and gives false.
    call.Set("callerThread", record.thread == current);
    calls.push_back(call.GetHandle());
  }
  return gin::ConvertToV8(isolate, calls);
}

void FillShellTestingExports(v8::Isolate* isolate,
                             v8::Local<v8::Context> /*context*/,
                             v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "calls", &ListCalls);
  SetExportMethod(isolate, exports, "reset", &win::ResetShellForTesting);
  SetExportMethod(isolate, exports, "setUrlSchemeHandled",
                  &win::SetUrlSchemeHandledForTesting);
  SetExportMethod(isolate, exports, "setFileTypeAssociated",
                  &win::SetFileTypeAssociatedForTesting);
  SetExportMethod(isolate, exports, "setOpenFolderResult",
                  &win::SetOpenFolderResultForTesting);
  SetExportMethod(isolate, exports, "abortNextFileOperation",
                  &win::AbortNextFileOperationForTesting);
}

// The name differs from the shell module's "shell", so a test process can link both bindings side
// by side.
node::node_module g_shell_testing_module = VIREO_MODULE_BINDING_RECORD(
    "shell_test",
    InitializeModuleBinding<&FillShellTestingExports>);

}  // namespace

// The header declares this only under VIREO_TESTING, so callers need the same condition around the
// call.
void RegisterShellTestingModule() {
  RegisterModuleBinding(&g_shell_testing_module);
}

}  // namespace vireo
