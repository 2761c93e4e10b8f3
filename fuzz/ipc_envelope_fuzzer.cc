// Feeds arbitrary bytes to the IPC value envelope's reader, as a child
// process could send them. The reader must never crash and always yield a
// value (null for what does not read).

#include <node.h>
#include <uv.h>
#include <v8-context.h>
#include <v8-exception.h>
#include <v8-isolate.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/base/check.h"
#include "platform/base/command_line.h"
#include "src/bridge/ipc_value_envelope.h"
#include "src/bridge/isolate_host.h"

namespace {

// V8 and the isolate, made once for the whole run.
vireo::IsolateHost* Host() {
  static vireo::IsolateHost* host = [] {
    base::CommandLine::Init(0, nullptr);
    std::unique_ptr<node::InitializationResult> result =
        node::InitializeOncePerProcess(
            {"vireo"},
            {node::ProcessInitializationFlags::kNoInitializeV8,
             node::ProcessInitializationFlags::kNoInitializeNodeV8Platform,
             node::ProcessInitializationFlags::kNoStdioInitialization,
             node::ProcessInitializationFlags::kNoDefaultSignalHandling,
             node::ProcessInitializationFlags::kDisableNodeOptionsEnv});
    CHECK(!result->early_return());
    static uv_loop_t loop;
    CHECK_EQ(uv_loop_init(&loop), 0);
    return new vireo::IsolateHost(&loop, /*wasm_streaming=*/false);
  }();
  return host;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vireo::IsolateHost* host = Host();
  v8::Isolate* isolate = host->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(host->context());
  v8::TryCatch catcher(isolate);
  blink::CloneableMessage message;
  message.owned_encoded_message.assign(data, data + size);
  message.encoded_message = message.owned_encoded_message;
  v8::Local<v8::Value> value = vireo::DeserializeFromIpc(isolate, message);
  if (value.IsEmpty()) {
    abort();
  }
  // What reads writes again, unless it holds what only V8 may clone.
  if (!value->IsNull()) {
    blink::CloneableMessage again;
    vireo::SerializeForIpc(isolate, value, &again);
  }
  return 0;
}
