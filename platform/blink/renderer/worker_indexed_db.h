#ifndef PLATFORM_BLINK_RENDERER_WORKER_INDEXED_DB_H_
#define PLATFORM_BLINK_RENDERER_WORKER_INDEXED_DB_H_

#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>

#include <cstdint>
#include <map>
#include <vector>

#include "platform/base/memory/weak_ptr.h"

namespace blink {

class WorkerGlobalScope;

// A dedicated or shared worker's IndexedDB: `indexedDB` and the `IDB*`
// interfaces, made on first use by the page's IndexedDB bundle run in the
// worker, over natives that hand each call to its owner's databases on
// the owner's thread (a WorkerIndexedDBService): a dedicated worker's
// page's origin and store, the worker one more world holding its own copy
// of what it opened; a shared worker's script's origin, through the
// browser. Opening and listing block the worker until the owner's thread
// answers (they give up when the worker is ended). A worker of an opaque
// origin (a `data:` one) gets a SecurityError from `open`. Lives on the
// worker's thread, owned by its global scope.
class WorkerIndexedDB {
 public:
  // `scope` owns this.
  explicit WorkerIndexedDB(WorkerGlobalScope* scope);
  WorkerIndexedDB(const WorkerIndexedDB&) = delete;
  WorkerIndexedDB& operator=(const WorkerIndexedDB&) = delete;
  ~WorkerIndexedDB();

  // Puts the interfaces, made on first use, on the worker's global.
  void Install(v8::Local<v8::Context> context);

 private:
  static WorkerIndexedDB* From(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void InterfaceGetter(v8::Local<v8::Name> name,
                              const v8::PropertyCallbackInfo<v8::Value>& info);
  v8::MaybeLocal<v8::Object> Interfaces(v8::Local<v8::Context> context);
  v8::Local<v8::Object> Natives(v8::Local<v8::Context> context);
  bool SerializeOrThrow(v8::Local<v8::Context> context,
                        v8::Local<v8::Value> value,
                        std::vector<uint8_t>* bytes);

  static void Allowed(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Clone(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Serialize(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Open(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Commit(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Remove(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void List(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Hold(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Upgrade(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Events(const v8::FunctionCallbackInfo<v8::Value>& info);

  // Calls `function` in the worker's context with `argv`.
  void Call(v8::Global<v8::Function>* function,
            int argc,
            v8::Local<v8::Value>* argv);

  WorkerGlobalScope* const scope_;
  v8::Global<v8::Value> set_timeout_;
  v8::Global<v8::Value> dom_exception_;
  v8::Global<v8::Object> interfaces_;
  v8::Global<v8::Function> on_event_;
  // The upgrades waiting for the page's word, by id: only ids cross
  // threads, the functions stay on the worker's.
  std::map<int, v8::Global<v8::Function>> upgrades_;
  int next_upgrade_ = 1;
  base::WeakPtrFactory<WorkerIndexedDB> weak_factory_{this};
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_WORKER_INDEXED_DB_H_
