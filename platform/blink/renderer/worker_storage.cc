// A dedicated worker's `navigator.storage`: its calls are made by the
// worker's owner, over the owner frame's connection, so the browser
// answers for that frame's origin as it does for the page's own calls.

#include <v8-function.h>
#include <v8-primitive.h>

#include <string>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/blink/renderer/script_members.h"
#include "platform/blink/renderer/worker_thread.h"

namespace blink {
namespace {

// The worker's StorageManager, as the page's (without `persist()`, which
// only a window has).
constexpr char kStorageSource[] = R"((function(call) {
  'use strict';
  const scope = globalThis;
  const ESTIMATE = 0, PERSISTED = 1, GRANTED = 0;
  const ask = (operation) => new Promise((resolve) =>
    call(operation, (status, text) => resolve([status, text])));
  class StorageManager {
    estimate() {
      return ask(ESTIMATE).then(([status, text]) => {
        if (status !== GRANTED) {
          throw new TypeError("Failed to execute 'estimate' on " +
            "'StorageManager': The operation is not supported in this " +
            'context.');
        }
        const [usage, quota] = String(text).split(' ').map(Number);
        return { usage, quota };
      });
    }
    persisted() {
      return ask(PERSISTED).then(([status]) => status === GRANTED);
    }
  }
  Object.defineProperty(StorageManager.prototype, Symbol.toStringTag,
    { value: 'StorageManager', configurable: true });
  const storage = Object.create(StorageManager.prototype);
  const navigator = scope.navigator;
  if (navigator) {
    Object.defineProperty(Object.getPrototypeOf(navigator), 'storage',
      { get() { return storage; }, configurable: true, enumerable: true });
  }
}))";

}  // namespace

// Runs kStorageSource in the worker's context with StorageCallback as its `call`. The TryCatch
// keeps a throw during setup from travelling on to InstallDedicatedGlobals, which still has the
// dispatcher to return.
void WorkerGlobalScope::InstallStorageManager(v8::Local<v8::Context> context) {
  v8::TryCatch try_catch(isolate_);
  InstallScriptMembers(context, this, &WorkerGlobalScope::StorageCallback,
                       kStorageSource, &storage_cells_);
}

// static
// (operation, callback(status, text)).
void WorkerGlobalScope::StorageCallback(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* scope = static_cast<WorkerGlobalScope*>(OwnerOfCell(info));
  if (!scope || info.Length() < 2 || !info[0]->IsUint32() ||
      !info[1]->IsFunction()) {
    return;
  }
  // The function stays in storage_calls_ on the worker's thread, and only its id and the operation
  // cross to the owner. The entry is made before the post, so an answer finds it however soon it
  // comes.
  const int id = scope->next_storage_id_++;
  scope->storage_calls_[id].Reset(info.GetIsolate(),
                                  info[1].As<v8::Function>());
  scope->owner_runner_->PostTask(
      FROM_HERE, base::BindOnce(&WorkerThread::OnStorageCall, scope->owner_, id,
                                info[0].As<v8::Uint32>()->Value()));
}

// The answer may come at once or much later, but it has to run on this thread, as the weak pointer
// and PostTaskToGlobalScope belong here. It then hops to the worker's thread, where the id leads
// back to the script's function.
void WorkerThread::OnStorageCall(int id, uint32_t operation) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  auto answer = base::BindOnce(
      [](base::WeakPtr<WorkerThread> self, int id, uint32_t status,
         std::string text) {
        if (!self) {
          return;
        }
        self->PostTaskToGlobalScope(base::BindOnce(
            [](int id, uint32_t status, std::string text,
               WorkerGlobalScope* scope) {
              scope->DidAnswerStorage(id, status, text);
            },
            id, status, std::move(text)));
      },
      weak_factory_.GetWeakPtr(), id);
  // Status 1 is not the script's GRANTED (0), so here `estimate()` rejects with a TypeError and
  // `persisted()` resolves to false, and neither promise is left pending.
  if (!delegate_ || !running_) {
    std::move(answer).Run(1, std::string());
    return;
  }
  delegate_->DidRequestWorkerStorage(operation, std::move(answer));
}

// For an estimate `text` holds two numbers with a space between: "1024 4096" becomes a usage of
// 1024 and a quota of 4096.
void WorkerGlobalScope::DidAnswerStorage(int id,
                                         uint32_t status,
                                         const std::string& text) {
  auto found = storage_calls_.find(id);
  if (found == storage_calls_.end() || context_.IsEmpty()) {
    return;
  }
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Function> callback = found->second.Get(isolate_);
  // The local handle taken above keeps the function alive once its entry is gone. Erasing before
  // the call means a second answer for the same id finds nothing, and the callback may start new
  // calls while the map is in a settled state.
  storage_calls_.erase(found);
  v8::Local<v8::Context> context = this->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Value> argv[] = {
      v8::Integer::NewFromUnsigned(isolate_, status),
      v8::String::NewFromUtf8(isolate_, text.data(), v8::NewStringType::kNormal,
                              static_cast<int>(text.size()))
          .ToLocalChecked()};
  callback->Call(context, v8::Undefined(isolate_), 2, argv).IsEmpty();
}

}  // namespace blink
