// The print backend's test control for script-level tests: the answer every
// backend gives. Test builds only.

#include <node.h>
#include <v8.h>

#include <map>
#include <string>
#include <vector>

#include "platform/gin/converter.h"
#include "platform/printing/print_backend.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/script_dictionary.h"
#include "src/ui/printing/printing_module.h"

namespace vireo {
namespace {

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
  printing::PrinterList list;
  for (v8::Local<v8::Object> object : printers) {
    ScriptDictionary printer(isolate, object);
    printing::PrinterBasicInfo info;
    printer.Get("name", &info.printer_name);
    printer.Get("displayName", &info.display_name);
    printer.Get("description", &info.printer_description);
    v8::Local<v8::Value> options;
    if (printer.GetValue("options", &options) && options->IsObject()) {
      ReadOptions(isolate, options.As<v8::Object>(), &info.options);
    }
    list.push_back(info);
  }
  printing::SetPrintersForTesting(
      list, static_cast<printing::mojom::ResultCode>(code));
  return true;
}

void FillPrintingTestingExports(v8::Isolate* isolate,
                                v8::Local<v8::Context> /*context*/,
                                v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "setPrinters", &SetPrinters);
  SetExportMethod(isolate, exports, "clearPrinters",
                  &printing::ClearPrintersForTesting);
}

node::node_module g_printing_testing_module = VIREO_MODULE_BINDING_RECORD(
    "printing_test",
    InitializeModuleBinding<&FillPrintingTestingExports>);

}  // namespace

void RegisterPrintingTestingModule() {
  RegisterModuleBinding(&g_printing_testing_module);
}

}  // namespace vireo
