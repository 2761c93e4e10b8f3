// `afterPostedTasks()` for script-level tests: a promise settled by a task
// posted to the UI thread now, so that every task posted before it (such
// as the modules' event tasks) has run when it settles. Test builds only.

#include <node.h>
#include <v8.h>

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/pending_promise.h"
#include "src/ui/modules/desktop_modules.h"

namespace vireo {
namespace {

v8::Local<v8::Promise> AfterPostedTasks(v8::Isolate* isolate) {
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce(
          [](PendingPromise promise) { std::ignore = promise.Resolve(); },
          std::move(promise)));
  return handle;
}

void FillDesktopTestExports(v8::Isolate* isolate,
                            v8::Local<v8::Context> /*context*/,
                            v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "afterPostedTasks", &AfterPostedTasks);
}

node::node_module g_desktop_test_module = VIREO_MODULE_BINDING_RECORD(
    "desktop_test",
    InitializeModuleBinding<&FillDesktopTestExports>);

}  // namespace

void RegisterDesktopFenceModule() {
  RegisterModuleBinding(&g_desktop_test_module);
}

}  // namespace vireo
