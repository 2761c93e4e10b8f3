/*
 * Gives a worker's script the IndexedDB interfaces by running the page's script bundle in the
 * worker's context over native functions defined here. The bundle runs when one of the interface
 * names is first read, and its result is kept for the other names. Each native that needs the
 * databases sends a task through the scope's CallIndexedDB, carrying strings, numbers and bytes
 * but no script handles. Open and List block the worker's thread until that task signals, while
 * Commit, Remove and Hold return at once. Upgrade and Events keep a script function on the
 * worker's side and are answered by tasks posted back to its thread, which check a weak pointer
 * before they touch anything.
 */
#include "platform/blink/renderer/worker_indexed_db.h"

#include <v8-array-buffer.h>
#include <v8-container.h>
#include <v8-exception.h>
#include <v8-external.h>
#include <v8-function.h>
#include <v8-primitive.h>
#include <v8-script.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/synchronization/waitable_event.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/time/time.h"
#include "platform/blink/renderer/page_indexed_db.h"
#include "platform/blink/renderer/worker_thread.h"
#include "platform/gin/converter.h"

namespace blink {
namespace {

// How long a blocking call sleeps between looks at the worker's end.
constexpr base::TimeDelta kWaitPoll = base::Milliseconds(10);

// A failed conversion, such as a toString that throws, gives an empty string. The explicit length
// keeps text with a NUL inside whole.
std::string TextOf(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value text(isolate, value);
  return *text ? std::string(*text, static_cast<size_t>(text.length()))
               : std::string();
}

// Copies the bytes into a new buffer owned by the isolate, so the caller's string may go
// afterwards. An empty string skips the copy, as an empty buffer may have no memory behind it.
v8::Local<v8::Value> BytesOf(v8::Isolate* isolate, const std::string& bytes) {
  v8::Local<v8::ArrayBuffer> buffer =
      v8::ArrayBuffer::New(isolate, bytes.size());
  if (!bytes.empty()) {
    std::memcpy(buffer->Data(), bytes.data(), bytes.size());
  }
  return buffer;
}

// Fractions are cut off and what cannot be converted counts as 0: 3.7 gives 3, NaN gives 0, and so
// does an object whose valueOf throws.
uint64_t NumberOf(v8::Local<v8::Context> context, v8::Local<v8::Value> value) {
  return static_cast<uint64_t>(value->IntegerValue(context).FromMaybe(0));
}

// What a blocking call waits for, written before the signal.
struct Wait {
  // The worker may read the other fields only once this is signalled. Until then they belong to
  // the thread that fills them.
  base::WaitableEvent done;
  // Stays false when there is no service to ask, so Open answers null in that case too.
  bool found = false;
  mojom::IndexedDBStoredDatabase database;
  std::vector<mojom::IndexedDBDatabaseInfo> infos;
};

}  // namespace

WorkerIndexedDB::WorkerIndexedDB(WorkerGlobalScope* scope) : scope_(scope) {}

WorkerIndexedDB::~WorkerIndexedDB() = default;

void WorkerIndexedDB::Install(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  // Errors from the reads below, for instance from a getter on the global, stay in here.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Object> global = context->Global();
  // The worker's own, before its script could replace them.
  v8::Local<v8::Value> value;
  if (global->Get(context, gin::StringToV8(isolate, "setTimeout"))
          .ToLocal(&value)) {
    set_timeout_.Reset(isolate, value);
  }
  // If this read fails the handle stays empty, and SerializeOrThrow falls back to a TypeError.
  if (global->Get(context, gin::StringToV8(isolate, "DOMException"))
          .ToLocal(&value)) {
    dom_exception_.Reset(isolate, value);
  }
  // The getter and the natives get this raw pointer back from their data, so this object has to
  // outlive all script that can still reach them.
  v8::Local<v8::External> self = v8::External::New(isolate, this);
  // Lazy properties keep the bundle from being compiled for a worker that never names an
  // interface. V8 calls the getter at the first read and then stores the value as a plain
  // property. DontEnum hides the names from enumeration.
  for (const char* name : PageIndexedDB::InterfaceNames()) {
    global
        ->SetLazyDataProperty(context, gin::StringToV8(isolate, name),
                              &InterfaceGetter, self, v8::DontEnum)
        .FromMaybe(false);
  }
}

// static
WorkerIndexedDB* WorkerIndexedDB::From(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<WorkerIndexedDB*>(info.Data().As<v8::External>()->Value());
}

// static
void WorkerIndexedDB::InterfaceGetter(
    v8::Local<v8::Name> name,
    const v8::PropertyCallbackInfo<v8::Value>& info) {
  auto* self =
      static_cast<WorkerIndexedDB*>(info.Data().As<v8::External>()->Value());
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  v8::Local<v8::Object> interfaces;
  v8::Local<v8::Value> value;
  // Every name is looked up on the same object, so the classes a script gets come from one run of
  // the bundle and recognise each other's instances.
  if (self->Interfaces(context).ToLocal(&interfaces) &&
      interfaces->Get(context, name).ToLocal(&value)) {
    info.GetReturnValue().Set(value);
  }
}

v8::MaybeLocal<v8::Object> WorkerIndexedDB::Interfaces(
    v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  // Only a successful run is cached. After a failure the handle is still empty, and the next name
  // that is read tries again from the start.
  if (!interfaces_.IsEmpty()) {
    return interfaces_.Get(isolate);
  }
  const std::string_view text = PageIndexedDB::BundleSource();
  v8::Local<v8::String> source;
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> made;
  v8::ScriptOrigin origin(isolate,
                          gin::StringToV8(isolate, "vireo:indexed-db"));
  // Each step needs the handle the one before it filled, and the chain stops at the first failure.
  // Running the script must yield a function; the interfaces do not exist until that function is
  // called with the natives.
  if (!v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal,
                               static_cast<int>(text.size()))
           .ToLocal(&source) ||
      !v8::Script::Compile(context, source, &origin).ToLocal(&script) ||
      !script->Run(context).ToLocal(&made) || !made->IsFunction()) {
    return {};
  }
  v8::Local<v8::Value> argv[] = {Natives(context)};
  v8::Local<v8::Value> result;
  if (!made.As<v8::Function>()
           ->Call(context, v8::Undefined(isolate), 1, argv)
           .ToLocal(&result) ||
      !result->IsObject()) {
    return {};
  }
  interfaces_.Reset(isolate, result.As<v8::Object>());
  return result.As<v8::Object>();
}

v8::Local<v8::Object> WorkerIndexedDB::Natives(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  // Own data properties: no setter the worker put on Object.prototype runs.
  v8::Local<v8::Object> natives = v8::Object::New(isolate);
  // Defines one entry of the natives object; a failure to define it is ignored.
  auto set = [&](const char* name, v8::Local<v8::Value> value) {
    natives->CreateDataProperty(context, gin::StringToV8(isolate, name), value)
        .FromMaybe(false);
  };
  v8::Local<v8::External> self = v8::External::New(isolate, this);
  const std::pair<const char*, v8::FunctionCallback> functions[] = {
      {"allowed", &Allowed},     {"structuredClone", &Clone},
      {"serialize", &Serialize}, {"deserialize", &PageIndexedDB::Deserialize},
      {"open", &Open},           {"commit", &Commit},
      {"remove", &Remove},       {"list", &List},
      {"hold", &Hold},           {"upgrade", &Upgrade},
      {"events", &Events},
  };
  // Each function carries `self` as its data, which is where From finds the object again.
  for (const auto& [name, callback] : functions) {
    set(name, v8::Function::New(context, callback, self).ToLocalChecked());
  }
  set("setTimeout", set_timeout_.Get(isolate));
  set("DOMException", dom_exception_.Get(isolate));
  return natives;
}

// Returns true with `bytes` filled, or false with an exception pending in the isolate, so a caller
// that gets false has only to return.
bool WorkerIndexedDB::SerializeOrThrow(v8::Local<v8::Context> context,
                                       v8::Local<v8::Value> value,
                                       std::vector<uint8_t>* bytes) {
  v8::Isolate* isolate = context->GetIsolate();
  {
    // Holds back whatever the serializer threw, so that the clone error below can take its place.
    v8::TryCatch try_catch(isolate);
    if (SerializeScriptValue(context, value, bytes)) {
      return true;
    }
    // Termination is not an ordinary error: it has to go on up so that the script stops, and no
    // new exception may replace it.
    if (try_catch.HasTerminated()) {
      try_catch.ReThrow();
      return false;
    }
  }
  // The standard's error, of the worker's own class.
  v8::Local<v8::Value> constructor = dom_exception_.Get(isolate);
  // The error is made after the inner block has closed its TryCatch, which would otherwise catch
  // it and keep it from the script.
  v8::Local<v8::Value> argv[] = {
      gin::StringToV8(isolate, "The value could not be cloned."),
      gin::StringToV8(isolate, "DataCloneError")};
  v8::Local<v8::Object> error;
  if (!constructor.IsEmpty() && constructor->IsFunction() &&
      constructor.As<v8::Function>()
          ->NewInstance(context, 2, argv)
          .ToLocal(&error)) {
    isolate->ThrowException(error);
    return false;
  }
  // Reached when DOMException was not found at install, is not a function, or failed to construct.
  isolate->ThrowException(v8::Exception::TypeError(
      gin::StringToV8(isolate, "The value could not be cloned.")));
  return false;
}

// static
void WorkerIndexedDB::Allowed(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // A worker of an opaque origin has no databases; the page's origin is
  // the page's to check.
  info.GetReturnValue().Set(From(info)->scope_->params().data_owner.origin !=
                            "null");
}

// static
void WorkerIndexedDB::Serialize(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  std::vector<uint8_t> bytes;
  // On failure the return value stays unset and the pending exception reaches the script.
  if (From(info)->SerializeOrThrow(isolate->GetCurrentContext(), info[0],
                                   &bytes)) {
    // The result is an ArrayBuffer, the one form in which Commit accepts a value's bytes.
    info.GetReturnValue().Set(
        BytesOf(isolate, std::string(bytes.begin(), bytes.end())));
  }
}

// static
void WorkerIndexedDB::Clone(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> value = info[0];
  // A primitive cannot be changed, so it serves as its own copy and skips the round trip through
  // bytes.
  if (!value->IsObject()) {
    info.GetReturnValue().Set(value);
    return;
  }
  std::vector<uint8_t> bytes;
  v8::Local<v8::Value> copy;
  // Reading the bytes back in the current context makes the copy out of the worker's own objects,
  // with nothing shared with the original.
  if (From(info)->SerializeOrThrow(context, value, &bytes) &&
      DeserializeScriptValue(context, bytes).ToLocal(&copy)) {
    info.GetReturnValue().Set(copy);
  }
}

namespace {

// Runs `fill` with the page's IndexedDB on its thread and waits for it;
// false when the worker is being ended meanwhile (its script stops).
bool CallAndWait(
    WorkerGlobalScope* scope,
    v8::Isolate* isolate,
    std::shared_ptr<Wait> wait,
    base::OnceCallback<void(WorkerIndexedDBService*, Wait*)> fill) {
  // The task holds its own reference to `wait`. If the worker gives up early and its stack
  // unwinds, a late answer still writes into live memory.
  scope->CallIndexedDB(base::BindOnce(
      [](std::shared_ptr<Wait> wait,
         base::OnceCallback<void(WorkerIndexedDBService*, Wait*)> fill,
         WorkerIndexedDBService* indexed_db, int /*worker*/) {
        // The signal is given even without a service. Otherwise the loop below would run until the
        // worker is ended.
        if (indexed_db) {
          std::move(fill).Run(indexed_db, wait.get());
        }
        wait->done.Signal();
      },
      wait, std::move(fill)));
  // TimedWait returns true once signalled and false after each 10 ms without it, so an ending
  // worker is noticed within about one interval. The task has to run on another thread, since this
  // one does nothing else meanwhile.
  while (!wait->done.TimedWait(kWaitPoll)) {
    if (scope->terminating()) {
      // The caller has no result to give, so the script is stopped here and does not run on with
      // an undefined answer.
      isolate->TerminateExecution();
      return false;
    }
  }
  return true;
}

}  // namespace

// static
void WorkerIndexedDB::Open(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WorkerIndexedDB* self = From(info);
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  auto wait = std::make_shared<Wait>();
  // The one blocking call: the database as the browser keeps it.
  if (!CallAndWait(self->scope_, isolate, wait,
                   base::BindOnce(
                       [](std::string name, WorkerIndexedDBService* indexed_db,
                          Wait* wait) {
                         // The pointer into `wait` stays valid for the call because the task that
                         // runs this holds a reference to it.
                         wait->found =
                             indexed_db->OpenForWorker(name, &wait->database);
                       },
                       TextOf(isolate, info[0])))) {
    return;
  }
  // Null stands both for a database the service did not report as found and for a service that was
  // not there.
  if (!wait->found) {
    info.GetReturnValue().SetNull();
    return;
  }
  info.GetReturnValue().Set(
      PageIndexedDB::StoredDatabaseToV8(context, wait->database));
}

// static
void WorkerIndexedDB::List(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WorkerIndexedDB* self = From(info);
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  auto wait = std::make_shared<Wait>();
  // With no service `infos` stays empty, and the script gets an empty array instead of an error.
  if (!CallAndWait(
          self->scope_, isolate, wait,
          base::BindOnce([](WorkerIndexedDBService* indexed_db, Wait* wait) {
            wait->infos = indexed_db->ListForWorker();
          }))) {
    return;
  }
  v8::Local<v8::Array> list =
      v8::Array::New(isolate, static_cast<int>(wait->infos.size()));
  uint32_t at = 0;
  for (const mojom::IndexedDBDatabaseInfo& entry : wait->infos) {
    // Each entry becomes a [name, version] pair. The version travels as a double, which is exact
    // up to 2^53.
    v8::Local<v8::Value> pair[] = {
        gin::StringToV8(isolate, entry.name),
        v8::Number::New(isolate, static_cast<double>(entry.version))};
    // Defining the element directly avoids any setter the worker's script may have put on
    // Array.prototype.
    list->CreateDataProperty(context, at++, v8::Array::New(isolate, pair, 2))
        .FromMaybe(false);
  }
  info.GetReturnValue().Set(list);
}

// static
void WorkerIndexedDB::Commit(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WorkerIndexedDB* self = From(info);
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // The arguments are name, base, version, schema and the list of writes. Without an array in the
  // last place nothing is sent.
  if (info.Length() < 5 || !info[4]->IsArray()) {
    return;
  }
  v8::Local<v8::Array> ops = info[4].As<v8::Array>();
  std::vector<mojom::IndexedDBWrite> writes;
  // The list is flat, four elements to a write: kind, store, key, value. Eight elements give two
  // writes, at 0 and 4; with ten, the last two do not make a full group and are left out.
  for (uint32_t i = 0; i + 3 < ops->Length(); i += 4) {
    v8::Local<v8::Value> kind;
    v8::Local<v8::Value> store;
    v8::Local<v8::Value> key;
    v8::Local<v8::Value> value;
    // One element that cannot be read drops the whole commit, so the service never sees just the
    // first part of it.
    if (!ops->Get(context, i).ToLocal(&kind) ||
        !ops->Get(context, i + 1).ToLocal(&store) ||
        !ops->Get(context, i + 2).ToLocal(&key) ||
        !ops->Get(context, i + 3).ToLocal(&value)) {
      return;
    }
    mojom::IndexedDBWrite write;
    // The remainder keeps the cast within the values 0 to 2: a kind of 5 becomes 2, and something
    // that is not a number becomes 0.
    write.kind = static_cast<mojom::IndexedDBWrite::Kind>(
        kind->Uint32Value(context).FromMaybe(0) % 3);
    write.store = store->Uint32Value(context).FromMaybe(0);
    write.key = TextOf(isolate, key);
    // The bytes are copied now, so the script may change or transfer its buffer afterwards. With
    // any other kind of value the write's own value is left as it was constructed.
    if (value->IsArrayBuffer()) {
      v8::Local<v8::ArrayBuffer> buffer = value.As<v8::ArrayBuffer>();
      write.value.assign(static_cast<const char*>(buffer->Data()),
                         buffer->ByteLength());
    }
    writes.push_back(std::move(write));
  }
  // In order with the worker's other calls; nothing waits for it.
  self->scope_->CallIndexedDB(base::BindOnce(
      [](uint64_t base, uint64_t version, std::string name, std::string schema,
         std::vector<mojom::IndexedDBWrite> writes,
         WorkerIndexedDBService* indexed_db, int /*worker*/) {
        if (indexed_db) {
          indexed_db->CommitForWorker(base, version, name, schema,
                                      std::move(writes));
        }
      },
      NumberOf(context, info[1]), NumberOf(context, info[2]),
      TextOf(isolate, info[0]), TextOf(isolate, info[3]), std::move(writes)));
}

// static
void WorkerIndexedDB::Remove(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The name is turned into a string here, while the handle is valid on the worker's thread.
  // Nothing reports back whether the removal took place.
  From(info)->scope_->CallIndexedDB(base::BindOnce(
      [](std::string name, WorkerIndexedDBService* indexed_db, int /*worker*/) {
        if (indexed_db) {
          indexed_db->RemoveForWorker(name);
        }
      },
      TextOf(info.GetIsolate(), info[0])));
}

// static
void WorkerIndexedDB::Hold(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  if (info.Length() < 2) {
    return;
  }
  // CallIndexedDB supplies the `worker` number to the task, which lets the service tell apart the
  // connections that different workers hold on one name.
  From(info)->scope_->CallIndexedDB(base::BindOnce(
      [](std::string name, uint64_t connections,
         WorkerIndexedDBService* indexed_db, int worker) {
        if (indexed_db) {
          indexed_db->HoldForWorker(worker, name, connections);
        }
      },
      TextOf(isolate, info[0]),
      NumberOf(isolate->GetCurrentContext(), info[1])));
}

// static
void WorkerIndexedDB::Upgrade(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WorkerIndexedDB* self = From(info);
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Takes name, old version, new version and `done`. Without a function to call back, no upgrade
  // is requested.
  if (info.Length() < 4 || !info[3]->IsFunction()) {
    return;
  }
  // The worker's `done` stays on its thread, by id; the page's answer
  // comes back as a task that calls it.
  const int id = self->next_upgrade_++;
  self->upgrades_[id].Reset(isolate, info[3].As<v8::Function>());
  // Taken here, on the worker's thread. Inside the task below, the current default would be the
  // runner of the thread the task runs on.
  scoped_refptr<base::SingleThreadTaskRunner> worker_runner =
      base::SingleThreadTaskRunner::GetCurrentDefault();
  self->scope_->CallIndexedDB(base::BindOnce(
      [](std::string name, uint64_t old_version, uint64_t new_version,
         scoped_refptr<base::SingleThreadTaskRunner> worker_runner,
         base::WeakPtr<WorkerIndexedDB> weak, int id,
         WorkerIndexedDBService* indexed_db, int worker) {
        if (!indexed_db) {
          return;
        }
        indexed_db->UpgradeForWorker(
            name, old_version, new_version,
            base::BindOnce(
                [](scoped_refptr<base::SingleThreadTaskRunner> worker_runner,
                   base::WeakPtr<WorkerIndexedDB> weak, int id) {
                  // The weak pointer is only carried through the other thread. It is tested in the
                  // posted task, back on the worker's thread, where it was made and where its
                  // object is destroyed.
                  worker_runner->PostTask(
                      FROM_HERE,
                      base::BindOnce(
                          [](base::WeakPtr<WorkerIndexedDB> self, int id) {
                            if (!self) {
                              return;
                            }
                            auto found = self->upgrades_.find(id);
                            // An id without an entry has already been answered, so a second answer
                            // does nothing.
                            if (found == self->upgrades_.end()) {
                              return;
                            }
                            // The function is moved out and its entry erased before the call,
                            // since `done` may start another upgrade and so change the map while
                            // it runs.
                            v8::Global<v8::Function> done =
                                std::move(found->second);
                            self->upgrades_.erase(found);
                            self->Call(&done, 0, nullptr);
                          },
                          weak, id));
                },
                worker_runner, weak, id),
            worker);
      },
      TextOf(isolate, info[0]), NumberOf(context, info[1]),
      NumberOf(context, info[2]), worker_runner,
      self->weak_factory_.GetWeakPtr(), id));
}

// static
void WorkerIndexedDB::Events(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WorkerIndexedDB* self = From(info);
  v8::Isolate* isolate = info.GetIsolate();
  if (info.Length() < 1 || !info[0]->IsFunction()) {
    return;
  }
  // There is one listener per worker object: a later call replaces the function. Events read
  // `on_event_` when they arrive, so one already under way goes to the new function.
  self->on_event_.Reset(isolate, info[0].As<v8::Function>());
  scoped_refptr<base::SingleThreadTaskRunner> worker_runner =
      base::SingleThreadTaskRunner::GetCurrentDefault();
  base::WeakPtr<WorkerIndexedDB> weak = self->weak_factory_.GetWeakPtr();
  self->scope_->CallIndexedDB(base::BindOnce(
      [](scoped_refptr<base::SingleThreadTaskRunner> worker_runner,
         base::WeakPtr<WorkerIndexedDB> weak,
         WorkerIndexedDBService* indexed_db, int worker) {
        if (!indexed_db) {
          return;
        }
        // This callback is a repeating one, as events can come any number of times, whereas the
        // answer to an upgrade is bound to run once.
        indexed_db->ListenForWorker(
            worker,
            base::BindRepeating(
                [](scoped_refptr<base::SingleThreadTaskRunner> worker_runner,
                   base::WeakPtr<WorkerIndexedDB> weak, uint32_t kind,
                   const std::string& name, uint64_t old_version,
                   uint64_t new_version) {
                  // Binding copies `name` into the task. The reference is only good during this
                  // call, and the task runs later on another thread.
                  worker_runner->PostTask(
                      FROM_HERE,
                      base::BindOnce(
                          [](base::WeakPtr<WorkerIndexedDB> self, uint32_t kind,
                             std::string name, uint64_t old_version,
                             uint64_t new_version) {
                            if (!self) {
                              return;
                            }
                            v8::Isolate* isolate = self->scope_->isolate();
                            // A posted task has no handle scope of its own, and the arguments are
                            // made before Call opens its scope.
                            v8::HandleScope handle_scope(isolate);
                            v8::Local<v8::Value> argv[] = {
                                v8::Integer::NewFromUnsigned(isolate, kind),
                                gin::StringToV8(isolate, name),
                                v8::Number::New(
                                    isolate, static_cast<double>(old_version)),
                                v8::Number::New(
                                    isolate, static_cast<double>(new_version))};
                            self->Call(&self->on_event_, 4, argv);
                          },
                          weak, kind, name, old_version, new_version));
                },
                worker_runner, weak));
      },
      worker_runner, weak));
}

// Runs a kept function on the worker's thread with undefined as its receiver. Upgrade answers pass
// no arguments, so `argv` may be null when `argc` is 0.
void WorkerIndexedDB::Call(v8::Global<v8::Function>* function,
                           int argc,
                           v8::Local<v8::Value>* argv) {
  v8::Isolate* isolate = scope_->isolate();
  v8::HandleScope handle_scope(isolate);
  // There may be no function set, or the context may be gone by the time a task arrives; the call
  // is then dropped before the context is entered.
  if (function->IsEmpty() || scope_->context().IsEmpty()) {
    return;
  }
  v8::Local<v8::Context> context = scope_->context();
  v8::Context::Scope context_scope(context);
  // What the callback throws stops here, as there is no script below this task to receive it.
  v8::TryCatch try_catch(isolate);
  // Get makes a local handle first, so the function may safely replace or clear its own global
  // handle while it runs. Its result is discarded.
  function->Get(isolate)
      ->Call(context, v8::Undefined(isolate), argc, argv)
      .FromMaybe(v8::Local<v8::Value>());
}

}  // namespace blink
