/*
 * Gives scripts the machine's printers as a promise and puts the print manager's hooks in place. A
 * call creates the promise and reads the locale on the calling thread, enumerates the printers on
 * a pool thread, and comes back to turn the list into script objects and resolve. Only plain C++
 * data crosses between the threads; V8 values are made in the reply.
 */
#include "src/ui/printing/printing_module.h"

#include <node.h>
#include <v8.h>

#include <string>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/logging.h"
#include "platform/base/task/thread_pool.h"
#include "platform/content/public/browser/browser_process.h"
#include "platform/gin/converter.h"
#include "platform/printing/print_backend.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/script_dictionary.h"
#include "src/ui/printing/app_print_view_manager.h"
#include "src/ui/printing/printing_names.h"

namespace vireo {
namespace {

namespace names = printing_names;

// Thread pool: the backend may block on the print system.
printing::PrinterList EnumeratePrintersBlocking(const std::string& locale) {
  printing::PrinterList printers;
  scoped_refptr<printing::PrintBackend> backend =
      printing::PrintBackend::CreateInstance(locale);
  if (backend->EnumeratePrinters(&printers) !=
      printing::mojom::ResultCode::kSuccess) {
    // A failure is only logged. The list is returned as it stands, so the script sees a resolved
    // promise, normally with an empty array, and no rejection.
    LOG(INFO) << names::kEnumerationFailed;
  }
  return printers;
}

// The backend's free-form options go into a nested object, so their keys cannot collide with the
// fixed ones. The printer's is_default flag is not passed on.
v8::Local<v8::Value> ConvertPrinterInfoToV8(
    v8::Isolate* isolate,
    const printing::PrinterBasicInfo& printer) {
  ScriptDictionary object = ScriptDictionary::CreateEmpty(isolate);
  object.Set(names::kName, printer.printer_name);
  object.Set(names::kDisplayName, printer.display_name);
  object.Set(names::kDescription, printer.printer_description);
  ScriptDictionary options = ScriptDictionary::CreateEmpty(isolate);
  for (const auto& [key, value] : printer.options) {
    options.Set(key, value);
  }
  object.Set(names::kOptions, options.GetHandle());
  return object.GetHandle();
}

void ResolvePrinterList(PendingPromise promise,
                        printing::PrinterList printers) {
  // A reply task does not run inside a script call, so the scope comes before the first V8 handle
  // and supplies the context used below.
  PromiseResolutionScope scope(promise);
  v8::Isolate* isolate = promise.isolate();
  v8::Local<v8::Array> list = v8::Array::New(isolate, printers.size());
  for (size_t i = 0; i < printers.size(); ++i) {
    if (!list->Set(scope.context(), static_cast<uint32_t>(i),
                   ConvertPrinterInfoToV8(isolate, printers[i]))
             .FromMaybe(false)) {
      return;
    }
  }
  std::ignore = promise.ResolverHandle()->Resolve(scope.context(), list);
}

// Arguments from scripts are ignored; never throws.
v8::Local<v8::Promise> ListPrintersAsync(v8::Isolate* isolate) {
  PendingPromise promise(isolate);
  // Taken before `promise` is moved into the reply, since the moved-from object can no longer
  // supply it.
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  // Read here, where the browser process's services live.
  std::string locale =
      g_browser_process ? g_browser_process->GetApplicationLocale() : "";
  base::ThreadPool::PostTaskAndReplyWithResult(
      FROM_HERE, base::BindOnce(&EnumeratePrintersBlocking, std::move(locale)),
      base::BindOnce(&ResolvePrinterList, std::move(promise)));
  return handle;
}

void FillPrintingExports(v8::Isolate* isolate,
                         v8::Local<v8::Context> /*context*/,
                         v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, names::kGetPrinterListAsync,
                  &ListPrintersAsync);
}

node::node_module g_printing_module =
    VIREO_MODULE_BINDING_RECORD(names::kModuleName,
                                InitializeModuleBinding<&FillPrintingExports>);

}  // namespace

void RegisterPrintingModule() {
  RegisterModuleBinding(&g_printing_module);
  // Done with the registration, before Node.js starts, so that web contents created by scripts get
  // an AppPrintViewManager.
  AppPrintViewManager::InstallHooks();
}

}  // namespace vireo
