#include "platform/blink/renderer/main_thread_isolate.h"

namespace blink {
namespace {

v8::Isolate* g_main_thread_isolate = nullptr;

}  // namespace

v8::Isolate* MainThreadIsolate() {
  return g_main_thread_isolate;
}

void SetMainThreadIsolate(v8::Isolate* isolate) {
  g_main_thread_isolate = isolate;
}

}  // namespace blink
