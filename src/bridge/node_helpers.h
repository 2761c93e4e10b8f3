#ifndef SRC_BRIDGE_NODE_HELPERS_H_
#define SRC_BRIDGE_NODE_HELPERS_H_

#include <node.h>
#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-microtask.h>
#include <v8-primitive.h>
#include <v8-value.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"

// Small pieces that the Node runtime host and many native modules share.
// Everything here runs on the thread that owns the isolate, unless its
// comment says otherwise.

namespace vireo {

// Compiles the runtime's script bundle `bundle_id` as a function with
// `parameter_names` in `context` and calls it with a null receiver and
// `arguments`. Returns its result, or empty when the bundle is unknown, does
// not compile or throws; each of those logs one error line naming the id.
v8::MaybeLocal<v8::Value> RunBootstrapFunction(
    v8::Isolate* isolate,
    v8::Local<v8::Context> context,
    std::string_view bundle_id,
    const std::vector<v8::Local<v8::String>>& parameter_names,
    const std::vector<v8::Local<v8::Value>>& arguments);

// `node::CreateEnvironment` that logs a readable JSON report of the script
// error that stopped it (message, location, source line, process type and
// the argument lists). Returns null when creation failed; `process_type`
// may be empty.
node::Environment* CreateNodeEnvironmentChecked(
    v8::Isolate* isolate,
    node::IsolateData* isolate_data,
    v8::Local<v8::Context> context,
    const std::vector<std::string>& args,
    const std::vector<std::string>& exec_args,
    node::EnvironmentFlags::Flags flags,
    std::string_view process_type);

// Makes the isolate's microtask policy explicit for the scope's life and
// restores the earlier policy when it ends. V8 keeps the policy per isolate
// (for its default queue). A stack object of the isolate's thread.
class ExplicitMicrotasksPolicyScope {
 public:
  // `isolate` is not owned and must outlive the scope.
  explicit ExplicitMicrotasksPolicyScope(v8::Isolate* isolate);
  ExplicitMicrotasksPolicyScope(const ExplicitMicrotasksPolicyScope&) = delete;
  ExplicitMicrotasksPolicyScope& operator=(
      const ExplicitMicrotasksPolicyScope&) = delete;
  ~ExplicitMicrotasksPolicyScope();

 private:
  v8::Isolate* isolate_;
  const v8::MicrotasksPolicy saved_policy_;
};

// The process object of the Node environment of `context`: the hidden one
// a page's main world keeps when its page may not see Node.js, else the
// global `process`. Empty when neither is an object; may run a getter.
v8::MaybeLocal<v8::Object> GetProcessObject(v8::Local<v8::Context> context);

// Emits a process warning through the process object of the isolate's
// current Node environment (`process.emitWarning(warning, type)`); without
// an environment, or when the emitter cannot be reached, logs it as a
// warning line instead.
void EmitProcessWarning(v8::Isolate* isolate,
                        std::string_view warning,
                        std::string_view type);
// As above, on the main isolate (`GetMainIsolate`).
void EmitProcessWarningInBrowser(std::string_view warning,
                                 std::string_view type);

// A process warning of the deprecation type with `code` (for example
// "DEP0005"); without an environment, a warning line.
void EmitDeprecationNotice(v8::Isolate* isolate,
                           std::string_view warning,
                           std::string_view code);
// As above, on the main isolate (`GetMainIsolate`).
void EmitDeprecationNoticeInMain(std::string_view warning,
                                 std::string_view code);

// The bytes of a Node buffer; the caller has checked that `buffer` is one.
// Valid while the buffer lives and is not detached.
std::span<uint8_t> GetNodeBufferBytes(v8::Local<v8::Value> buffer);
// A new Node buffer holding a copy of `bytes`; empty on failure (no Node
// environment, or out of memory), with an exception pending.
v8::MaybeLocal<v8::Object> CopyToNodeBuffer(v8::Isolate* isolate,
                                            std::span<const uint8_t> bytes);

}  // namespace vireo

#endif  // SRC_BRIDGE_NODE_HELPERS_H_
