/*
 * Holds one unowned isolate pointer without a lock; publishing a non-null one also installs the
 * module script callbacks on it, and null only clears it.
 */
#include "platform/blink/renderer/main_thread_isolate.h"

#include "platform/blink/renderer/module_script_callbacks.h"

namespace blink {
namespace {

v8::Isolate* g_main_thread_isolate = nullptr;

}  // namespace

v8::Isolate* MainThreadIsolate() {
  return g_main_thread_isolate;
}

void SetMainThreadIsolate(v8::Isolate* isolate) {
  g_main_thread_isolate = isolate;
  if (isolate) {
    InstallModuleScriptCallbacks(isolate);
  }
}

}  // namespace blink
