// The print backend's test control for script-level tests: the answer every
// backend gives. Test builds only.

#include <node.h>
#include <v8.h>

#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/content/public/browser/print_dialog.h"
#include "platform/gin/converter.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/printing/print_backend.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/node_helpers.h"
#include "src/bridge/script_dictionary.h"
#include "src/contents/print_manager.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/ui/printing/app_print_view_manager.h"
#include "src/ui/printing/printing_module.h"

namespace vireo {
namespace {

// Copies an object's own properties into `out` and skips each pair whose key or value cannot be
// read or converted to a string. {a: "1", b: {}} adds only a.
void ReadOptions(v8::Isolate* isolate,
                 v8::Local<v8::Object> object,
                 std::map<std::string, std::string>* out) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> keys;
  if (!object->GetOwnPropertyNames(context).ToLocal(&keys)) {
    return;
  }
  for (uint32_t i = 0; i < keys->Length(); ++i) {
    v8::Local<v8::Value> key;
    v8::Local<v8::Value> value;
    std::string key_text;
    std::string value_text;
    // The order matters: each step uses what the one before it filled in, and && stops at the
    // first failure, so an empty handle is never converted.
    if (keys->Get(context, i).ToLocal(&key) &&
        object->Get(context, key).ToLocal(&value) &&
        gin::ConvertFromV8(isolate, key, &key_text) &&
        gin::ConvertFromV8(isolate, value, &value_text)) {
      (*out)[key_text] = value_text;
    }
  }
}

// `printers`: [{name, displayName, description, options}], then the code.
bool SetPrinters(v8::Isolate* isolate,
                 std::vector<v8::Local<v8::Object>> printers,
                 int32_t code) {
  // Reads isDefault as well as the keys listed above. The results of Get are not checked, so an
  // object with missing keys still adds a printer to the list.
  printing::PrinterList list;
  for (v8::Local<v8::Object> object : printers) {
    ScriptDictionary printer(isolate, object);
    printing::PrinterBasicInfo info;
    printer.Get("name", &info.printer_name);
    printer.Get("displayName", &info.display_name);
    printer.Get("description", &info.printer_description);
    printer.Get("isDefault", &info.is_default);
    v8::Local<v8::Value> options;
    // Checked before the cast, because As<v8::Object>() is valid only for an object; options of
    // another type are ignored.
    if (printer.GetValue("options", &options) && options->IsObject()) {
      ReadOptions(isolate, options.As<v8::Object>(), &info.options);
    }
    list.push_back(info);
  }
  // The list and the enumeration's result code are set together, so a test can pair printers with
  // a failing code. `code` is the number of a ResultCode and is cast without a range check.
  printing::SetPrintersForTesting(
      list, static_cast<printing::mojom::ResultCode>(code));
  return true;
}

// Separate from the code in SetPrinters, so a test can fail the default query alone and follow
// ResolvePrinterDeviceName on to the enumeration.
void SetDefaultQueryResult(int32_t code) {
  printing::SetDefaultQueryResultForTesting(
      static_cast<printing::mojom::ResultCode>(code));
}

// Chooses the outcome of a submitted job, and so which of the three answers the reply in
// OnDocumentPrinted gives: success, denied or refused.
void SetJobResult(int32_t code) {
  printing::SetJobResultForTesting(
      static_cast<printing::mojom::ResultCode>(code));
}

// The jobs submitted since the last call: [{printer, title, options,
// document}], the document a Buffer.
v8::Local<v8::Value> TakeJobs(v8::Isolate* isolate) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Taking the jobs also empties the backend's record, so a second call with no print in between
  // returns an empty array.
  std::vector<printing::PrintJob> jobs = printing::TakeJobsForTesting();
  v8::Local<v8::Array> list = v8::Array::New(isolate, jobs.size());
  for (size_t i = 0; i < jobs.size(); ++i) {
    ScriptDictionary job = ScriptDictionary::CreateEmpty(isolate);
    job.Set("printer", jobs[i].printer_name);
    job.Set("title", jobs[i].title);
    ScriptDictionary options = ScriptDictionary::CreateEmpty(isolate);
    for (const auto& [key, value] : jobs[i].options) {
      options.Set(key, value);
    }
    job.SetValue("options", options.GetHandle());
    v8::Local<v8::Object> document;
    // The bytes are copied because `jobs` ends with this call while the Buffer lives on in the
    // script. If the Buffer cannot be made, the job is listed without a document key.
    if (CopyToNodeBuffer(
            isolate, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(
                                                  jobs[i].document.data()),
                                              jobs[i].document.size()))
            .ToLocal(&document)) {
      job.SetValue("document", document);
    }
    list->Set(context, i, job.GetHandle()).FromMaybe(false);
  }
  return list;
}

// A printer's name prints there; null cancels; undefined clears.
void SetDialogAnswer(v8::Isolate* isolate, v8::Local<v8::Value> answer) {
  if (answer->IsUndefined()) {
    content::SetPrintDialogAnswerForTesting(std::nullopt);
    return;
  }
  content::PrintDialogAnswer controlled;
  // The conversion's success is itself the answer. "Office" gives print = true with that printer
  // name, and null does not convert, so print is false and OnDialogAnswered reports "cancelled".
  controlled.print =
      gin::ConvertFromV8(isolate, answer, &controlled.printer_name);
  content::SetPrintDialogAnswerForTesting(std::move(controlled));
}

// Removes the print manager of the contents with `id`.
bool RemovePrintManager(int32_t id) {
  WebContentsWrapper* wrapper = WebContentsWrapper::FromId(id);
  if (!wrapper || !wrapper->web_contents()) {
    return false;
  }
  // With the manager gone its weak pointers turn null: a Print still waiting for the dialog or the
  // frame is answered with "closed", while a PrintToPdf callback is dropped. The result is true
  // even if no manager was attached.
  PrintManager::RemoveForTesting(wrapper->web_contents());
  return true;
}

// The document cookies of the PDF jobs in flight in the contents with
// `id`; empty for none.
std::vector<int32_t> JobCookies(int32_t id) {
  WebContentsWrapper* wrapper = WebContentsWrapper::FromId(id);
  AppPrintViewManager* manager =
      wrapper ? AppPrintViewManager::FromWebContents(wrapper->web_contents())
              : nullptr;
  if (!manager) {
    return {};
  }
  return std::vector<int32_t>(manager->job_cookies().begin(),
                              manager->job_cookies().end());
}

void FillPrintingTestingExports(v8::Isolate* isolate,
                                v8::Local<v8::Context> /*context*/,
                                v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "setPrinters", &SetPrinters);
  SetExportMethod(isolate, exports, "clearPrinters",
                  &printing::ClearPrintersForTesting);
  SetExportMethod(isolate, exports, "setDefaultQueryResult",
                  &SetDefaultQueryResult);
  SetExportMethod(isolate, exports, "setJobResult", &SetJobResult);
  SetExportMethod(isolate, exports, "takeJobs", &TakeJobs);
  SetExportMethod(isolate, exports, "setDialogAnswer", &SetDialogAnswer);
  SetExportMethod(isolate, exports, "removePrintManager", &RemovePrintManager);
  SetExportMethod(isolate, exports, "jobCookies", &JobCookies);
  // Lets a script check that a preview request was refused, since the preview overrides only
  // report a bad message.
  SetExportMethod(isolate, exports, "takeBadMessages",
                  &mojo::TakeBadMessagesForTesting);
}

// Has static storage because registration passes its address, which has to stay valid afterwards.
node::node_module g_printing_testing_module = VIREO_MODULE_BINDING_RECORD(
    "printing_test",
    InitializeModuleBinding<&FillPrintingTestingExports>);

}  // namespace

// Adds only the controls. The manager hooks come from RegisterPrintingModule, which tests of
// printing need as well.
void RegisterPrintingTestingModule() {
  RegisterModuleBinding(&g_printing_testing_module);
}

}  // namespace vireo
