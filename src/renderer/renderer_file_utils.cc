/*
 * Offers scripts one function that turns a file object into its path. The lookup is done by a
 * script function, pathOfFile, on the page-data helpers of the current context; the native side
 * calls it and checks the result. A string is returned as it is, and anything else raises a
 * TypeError.
 */
#include "src/renderer/renderer_file_utils.h"

#include <node.h>
#include <v8-context.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-object.h>

#include <string>

#include "platform/blink/renderer/page_data.h"
#include "platform/gin/converter.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/module_binding.h"
#include "src/renderer/renderer_names.h"

namespace vireo {
namespace {

namespace names = renderer_names;

// The path of a file the browser's chooser gave the calling world; "" for
// any other blob or file; a TypeError for what is neither.
std::string GetPathOfFileObject(v8::Isolate* isolate,
                                v8::Local<v8::Value> value) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> helpers = blink::PageData::Helpers(context);
  v8::Local<v8::Value> path_of;
  v8::Local<v8::Value> path;
  if (!helpers.IsEmpty() &&
      helpers->Get(context, gin::StringToV8(isolate, "pathOfFile"))
          .ToLocal(&path_of) &&
      path_of->IsFunction()) {
    // An exception from the helper is swallowed so that the caller sees only the TypeError below.
    // This scope closes before that error is raised and so cannot catch it.
    v8::TryCatch try_catch(isolate);
    if (!path_of.As<v8::Function>()
             ->Call(context, v8::Undefined(isolate), 1, &value)
             .ToLocal(&path)) {
      path.Clear();
    }
  }
  // An empty string passes, so a blob without a path returns normally; missing helpers, a failed
  // call and a non-string answer are all refused.
  if (path.IsEmpty() || !path->IsString()) {
    JsErrorRaiser(isolate).RaiseTypeError(names::kNotAFileError);
    return std::string();
  }
  return gin::V8ToString(isolate, path);
}

void FillFileUtilsExports(v8::Isolate* isolate,
                          v8::Local<v8::Context> /*context*/,
                          v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, names::kGetPathForFileMethod,
                  &GetPathOfFileObject);
}

node::node_module g_file_utils_record =
    VIREO_MODULE_BINDING_RECORD(names::kFileUtilsModule,
                                InitializeModuleBinding<&FillFileUtilsExports>);

}  // namespace

void RegisterRendererFileUtilsModule() {
  RegisterModuleBinding(&g_file_utils_record);
}

}  // namespace vireo
