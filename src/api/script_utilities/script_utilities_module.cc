/*
 * Gives scripts engine-level helpers: hidden values on objects, identity hashes, heap snapshots,
 * forced collection, a deliberate fatal stop and draining of the thread's tasks.
 * RegisterScriptUtilitiesModule hands a static record to the binding layer, and that record's
 * initializer is instantiated with FillScriptUtilitiesExports, which puts one native function per
 * script name on the exports object. The two hidden-value functions both get their key from
 * PrivateKey, so a value written under a text is found again under the same text.
 */
#include "src/api/script_utilities/script_utilities_module.h"

#include <node.h>
#include <v8-profiler.h>
#include <v8.h>

#include <memory>
#include <string>

#include "platform/base/run_loop.h"
#include "platform/gin/converter.h"
#include "src/api/script_utilities/script_utilities_names.h"
#include "src/bridge/module_binding.h"

// V8's own switch for collection requests: without it the request stops
// the process, and no public call tells whether it is on.
namespace v8::internal {
extern bool FLAG_expose_gc;
}  // namespace v8::internal

namespace vireo {
namespace {

namespace names = script_utilities_names;

// ForApi looks the text up in a registry of the isolate, so equal texts give the same symbol in
// each call. A symbol made with Private::New would be fresh each time and would never match the
// one used for writing.
v8::Local<v8::Private> PrivateKey(v8::Isolate* isolate,
                                  const std::string& key) {
  return v8::Private::ForApi(isolate, gin::StringToV8(isolate, key));
}

v8::Local<v8::Value> ReadPrivateValue(v8::Isolate* isolate,
                                      v8::Local<v8::Object> object,
                                      std::string key) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Private> symbol = PrivateKey(isolate, key);
  v8::Local<v8::Value> value;
  // A failed check counts as absent. The script gets undefined for a missing value, for a failed
  // read and for a stored undefined alike.
  if (!object->HasPrivate(context, symbol).FromMaybe(false) ||
      !object->GetPrivate(context, symbol).ToLocal(&value)) {
    return v8::Undefined(isolate);
  }
  return value;
}

void WritePrivateValue(v8::Isolate* isolate,
                       v8::Local<v8::Object> object,
                       std::string key,
                       v8::Local<v8::Value> value) {
  // An empty handle holds no value to store, so an earlier value under the key stays as it was.
  if (value.IsEmpty()) {
    return;
  }
  (void)object->SetPrivate(isolate->GetCurrentContext(),
                           PrivateKey(isolate, key), value);
}

// The hash stays the same for the object's lifetime, but two objects can share one, so equal
// hashes do not prove identity.
int ObjectIdentityHash(v8::Local<v8::Object> object) {
  return object->GetIdentityHash();
}

// The snapshot stays with the isolate's heap profiler.
void SnapshotHeapInMemory(v8::Isolate* isolate) {
  isolate->GetHeapProfiler()->TakeHeapSnapshot();
}

void CollectAllGarbageNow(v8::Isolate* isolate) {
  // Throwing only schedules the exception and C++ runs on, so the return is what keeps the request
  // from reaching V8.
  if (!v8::internal::FLAG_expose_gc) {
    isolate->ThrowException(v8::Exception::Error(
        gin::StringToV8(isolate, names::kGarbageCollectionNeedsFlagError)));
    return;
  }
  isolate->RequestGarbageCollectionForTesting(
      v8::Isolate::kFullGarbageCollection);
}

// Two extensions that depend on each other: installing them makes the
// engine stop the process through its fatal-error handler.
const char* kFirstDependencies[] = {"b"};
const char* kSecondDependencies[] = {"a"};
constexpr char kExtensionSource[] = "";

[[noreturn]] void AbortByExtensionCycle(v8::Isolate* isolate) {
  // The 1 counts the dependencies, and the -1 lets V8 measure the source itself. Registering only
  // records the extension; the cycle is met when a context installs it.
  v8::RegisterExtension(std::make_unique<v8::Extension>(
      "a", kExtensionSource, 1, kFirstDependencies, -1));
  v8::RegisterExtension(std::make_unique<v8::Extension>(
      "b", kExtensionSource, 1, kSecondDependencies, -1));
  // The array {"a"} serves here as the list of extensions to install: "a" needs "b", and "b" needs
  // "a", which is still being installed.
  v8::ExtensionConfiguration configuration(1, kSecondDependencies);
  (void)v8::Context::New(isolate, &configuration);
  // The engine does not come back from the cycle; should it ever, stop.
  abort();
}

// The loop runs inside the script's call, so the script goes on only once the loop finds no more
// ready work.
void DrainThreadTasks() {
  base::RunLoop().RunUntilIdle();
}

void FillScriptUtilitiesExports(v8::Isolate* isolate,
                                v8::Local<v8::Context> /*context*/,
                                v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, names::kGetHiddenValue, &ReadPrivateValue);
  SetExportMethod(isolate, exports, names::kSetHiddenValue, &WritePrivateValue);
  SetExportMethod(isolate, exports, names::kGetObjectHash, &ObjectIdentityHash);
  SetExportMethod(isolate, exports, names::kTakeHeapSnapshot,
                  &SnapshotHeapInMemory);
  SetExportMethod(isolate, exports, names::kRequestGarbageCollection,
                  &CollectAllGarbageNow);
  SetExportMethod(isolate, exports, names::kTriggerFatalError,
                  &AbortByExtensionCycle);
  SetExportMethod(isolate, exports, names::kRunUntilIdle, &DrainThreadTasks);
}

// Registration passes on this record's address, so it needs static storage and may not be a local.
node::node_module g_script_utilities_module = VIREO_MODULE_BINDING_RECORD(
    script_utilities_names::kScriptUtilitiesModule,
    InitializeModuleBinding<&FillScriptUtilitiesExports>);

}  // namespace

void RegisterScriptUtilitiesModule() {
  RegisterModuleBinding(&g_script_utilities_module);
}

}  // namespace vireo
