// Isolate callbacks that `NodeRuntimeHost::SetUpEnvironment` installs.

#include <node.h>

#include <cstdio>

#include "platform/base/logging.h"
#include "platform/crashpad/crash_key.h"
#include "src/bridge/node_names.h"
#include "src/bridge/node_runtime_host.h"
#include "src/bridge/process_type_flags.h"

namespace vireo {

namespace {

constexpr size_t kCrashKeyLength = 256;

void PutCrashKey(const char* name, std::string_view value) {
  crash_reporter::SetCrashKeyValue(name, value, kCrashKeyLength);
}

// The console's line of a fatal report: the log may be off or elsewhere.
void PrintFatalReport(const char* location, const char* text) {
  std::fprintf(stderr, "%s%s%s%s\n", kFatalErrorConsolePrefix,
               location ? location : "", location ? " " : "", text);
}

// Ends the process as a crash, so that the report carries the crash keys;
// what the process wrote so far reaches its outputs first.
[[noreturn]] void CrashNow() {
  std::fflush(nullptr);
  __builtin_trap();
}

}  // namespace

// static
void NodeRuntimeHost::OnFatalError(const char* location, const char* message) {
  LOG(ERROR) << kFatalErrorLog << (location ? location : "") << " "
             << (message ? message : "");
  PrintFatalReport(location, message ? message : "");
  PutCrashKey(kFatalErrorMessageKey, message ? message : "");
  if (location) {
    PutCrashKey(kFatalErrorLocationKey, location);
  }
  CrashNow();
}

// static
void NodeRuntimeHost::OnOutOfMemory(const char* location, bool is_heap_oom) {
  const char* kind =
      is_heap_oom ? kOutOfMemoryHeapKind : kOutOfMemoryProcessKind;
  LOG(ERROR) << kOutOfMemoryLog << (location ? location : "")
             << (location ? " " : "") << kind;
  PrintFatalReport(location, kind);
  PutCrashKey(kOutOfMemoryKindKey, kind);
  if (location) {
    PutCrashKey(kOutOfMemoryLocationKey, location);
  }
  CrashNow();
}

// static
bool NodeRuntimeHost::WasmCodegenPolicy(v8::Local<v8::Context> context,
                                        v8::Local<v8::String> source) {
  if (node::GetCurrentEnvironment(context)) {
    return node::AllowWasmCodeGenerationCallback(context, source);
  }
  // Outside Node's contexts a renderer's page engine decides, and allows
  // WebAssembly unless the page's policy forbids it; nothing else compiles
  // it.
  return InRendererProcess();
}

}  // namespace vireo
