/*
 * Exposes message boxes, file dialogs, the error box and certificate trust to script as exported
 * functions. Message boxes and file dialogs come in two forms: the modal one returns its answer
 * directly, and the other returns a promise that is settled later. The promise forms take the
 * script's handle first and then move the PendingPromise into the asynchronous call. Registering
 * the module also installs the converters that download items use for their dialog settings.
 */
#include "src/ui/dialog/dialog_module.h"

#include <node.h>
#include <v8.h>

#include <tuple>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/gin/arguments.h"
#include "platform/network/net/cert/x509_certificate.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/converters/gin_converters.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/script_dictionary.h"
#include "src/ui/dialog/download_dialog_settings.h"
#include "src/ui/dialog_converters.h"
#include "src/ui/dialog_names.h"
#include "src/win/certificate_trust.h"
#include "src/win/file_dialog.h"
#include "src/win/message_box.h"

namespace vireo {
namespace {

namespace names = dialog_names;

// Only the first member of the result pair reaches the script. The promise form answers with an
// object that also holds the checkbox state.
int MessageBoxModalCall(const MessageBoxRequest& request) {
  return ShowMessageBoxSync(request).first;
}

void ResolveMessageBoxPromise(PendingPromise promise, int index, bool checked) {
  // The scope is opened before any V8 object is made, and it supplies the context for Resolve.
  PromiseResolutionScope scope(promise);
  ScriptDictionary answer = ScriptDictionary::CreateEmpty(promise.isolate());
  answer.Set(names::kResponse, index);
  answer.Set(names::kCheckboxChecked, checked);
  // The result of Resolve is dropped on purpose, since this callback has no caller that could act
  // on a failure.
  std::ignore =
      promise.ResolverHandle()->Resolve(scope.context(), answer.GetHandle());
}

v8::Local<v8::Promise> MessageBoxPromiseCall(v8::Isolate* isolate,
                                             const MessageBoxRequest& request) {
  PendingPromise promise(isolate);
  // The handle is taken first because the promise is moved into the callback below and must not be
  // used after that.
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  RunMessageBoxAsync(
      request, base::BindOnce(&ResolveMessageBoxPromise, std::move(promise)));
  return handle;
}

v8::Local<v8::Value> OpenFileModalCall(v8::Isolate* isolate,
                                       const FileDialogSettings& settings) {
  std::vector<base::FilePath> paths;
  // A false return gives the script undefined rather than an empty array.
  if (!RunOpenFileDialog(settings, &paths)) {
    return v8::Undefined(isolate);
  }
  std::vector<std::u16string> texts;
  for (const base::FilePath& path : paths) {
    texts.push_back(path.AsUTF16Unsafe());
  }
  v8::Local<v8::Value> list = ConvertWideStringListToV8(isolate, texts);
  // A failed conversion yields an empty handle, which must not be returned as a value, so it
  // becomes undefined as well. The script cannot tell this from a dialog without a result.
  return list.IsEmpty() ? v8::Undefined(isolate).As<v8::Value>() : list;
}

v8::Local<v8::Value> SaveFileModalCall(v8::Isolate* isolate,
                                       const FileDialogSettings& settings) {
  std::optional<base::FilePath> path = RunSaveFileDialog(settings);
  if (!path) {
    return v8::Undefined(isolate);
  }
  // The path goes to the script as UTF-16 text, and a failed conversion gives undefined, just like
  // a dialog without a path.
  v8::Local<v8::Value> text =
      ConvertWideStringToV8(isolate, path->AsUTF16Unsafe());
  return text.IsEmpty() ? v8::Undefined(isolate).As<v8::Value>() : text;
}

v8::Local<v8::Promise> OpenFilePromiseCall(v8::Isolate* isolate,
                                           const FileDialogSettings& settings) {
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  // The dialog call takes over the promise and has to settle it; only the handle taken above is
  // still usable here.
  RunOpenFileDialogAsync(settings, std::move(promise));
  return handle;
}

v8::Local<v8::Promise> SaveFilePromiseCall(v8::Isolate* isolate,
                                           const FileDialogSettings& settings) {
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  RunSaveFileDialogAsync(settings, std::move(promise));
  return handle;
}

// The window and the text are read but not used on this platform.
v8::Local<v8::Promise> TrustCertificateForCurrentUser(
    v8::Local<v8::Value> /*window*/,
    const scoped_refptr<net::X509Certificate>& certificate,
    const std::string& /*message*/) {
  // The promise for the script comes from the trust store call itself, so no PendingPromise is
  // made here.
  return AddCertificateToUserRootStore(certificate);
}

void FillDialogExports(v8::Isolate* isolate,
                       v8::Local<v8::Context> /*context*/,
                       v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, names::kShowMessageBoxSync,
                  &MessageBoxModalCall);
  SetExportMethod(isolate, exports, names::kShowMessageBox,
                  &MessageBoxPromiseCall);
  // Cancelling and the error box need no adapter, so the window layer's functions are exported as
  // they are.
  SetExportMethod(isolate, exports, names::kCancelMessageBox,
                  &DismissMessageBox);
  SetExportMethod(isolate, exports, names::kShowErrorBox, &ShowErrorDialog);
  SetExportMethod(isolate, exports, names::kShowOpenDialogSync,
                  &OpenFileModalCall);
  SetExportMethod(isolate, exports, names::kShowOpenDialog,
                  &OpenFilePromiseCall);
  SetExportMethod(isolate, exports, names::kShowSaveDialogSync,
                  &SaveFileModalCall);
  SetExportMethod(isolate, exports, names::kShowSaveDialog,
                  &SaveFilePromiseCall);
  SetExportMethod(isolate, exports, names::kAddCertificateToTrustStore,
                  &TrustCertificateForCurrentUser);
}

node::node_module g_dialog_module =
    VIREO_MODULE_BINDING_RECORD(names::kModuleName,
                                InitializeModuleBinding<&FillDialogExports>);

}  // namespace

void RegisterDialogModule() {
  RegisterModuleBinding(&g_dialog_module);
  // Download items receive the converters as function pointers, so this must run before a download
  // item needs to read or return dialog settings.
  InstallDownloadDialogSettings();
}

}  // namespace vireo
