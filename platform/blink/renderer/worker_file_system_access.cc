// A worker's file-system handles: the page's handle classes (no pickers)
// in the worker's context, each call made by the worker's owner over a
// connection of the worker's own, which the browser serves as the owner
// frame's (a dedicated worker) or for the registered scope's origin (a
// service worker). Handles reach the worker only as clones, whose tokens
// the browser opens for that origin.

#include <v8-array-buffer.h>
#include <v8-container.h>
#include <v8-function.h>
#include <v8-primitive.h>
#include <v8-typed-array.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/blink/renderer/file_system_access.h"
#include "platform/blink/renderer/file_system_access_script.h"
#include "platform/blink/renderer/script_members.h"
#include "platform/blink/renderer/worker_thread.h"

namespace blink {
namespace {

// A value whose string conversion throws gives a null buffer with length 0, so the result is an
// empty string. The length is passed on explicitly, so text with a NUL inside is kept whole.
std::string Utf8(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value utf8(isolate, value);
  return std::string(*utf8 ? *utf8 : "", utf8.length());
}

}  // namespace

void WorkerGlobalScope::InstallFileSystemAccess(
    v8::Local<v8::Context> context) {
  // An error while the classes are set up ends here and does not surface in the worker's script.
  v8::TryCatch try_catch(isolate_);
  InstallScriptMembers(context, this, &WorkerGlobalScope::FileSystemCallback,
                       kFileSystemAccessSource, &file_system_cells_,
                       FileSystemAccessNatives(context, v8::Local<v8::Object>(),
                                               /*worker=*/true));
}

// static
// (operation, arguments, bytes or null, callback(status, values, bytes)).
void WorkerGlobalScope::FileSystemCallback(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The owner is read back from the cell that InstallScriptMembers was given `this` for, so one
  // static callback can serve every scope.
  auto* scope = static_cast<WorkerGlobalScope*>(OwnerOfCell(info));
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // A call of the wrong shape is dropped without an exception, and its callback is never run.
  if (!scope || info.Length() < 4 || !info[0]->IsUint32() ||
      !info[1]->IsArray() || !info[3]->IsFunction()) {
    return;
  }
  std::vector<std::string> arguments;
  v8::Local<v8::Array> list = info[1].As<v8::Array>();
  // The length is read again on each turn, because Get and the string conversion can run script
  // that changes the list.
  for (uint32_t i = 0; i < list->Length(); ++i) {
    v8::Local<v8::Value> item;
    // A getter that threw leaves its exception to the caller. No id has been taken and nothing has
    // been posted at this point.
    if (!list->Get(context, i).ToLocal(&item)) {
      return;
    }
    arguments.push_back(Utf8(isolate, item));
  }
  std::vector<uint8_t> data;
  // Anything but a view, such as null, leaves `data` empty. Only the view's own window is copied:
  // a 4-byte view at offset 8 of a large buffer gives 4 bytes.
  if (info[2]->IsArrayBufferView()) {
    v8::Local<v8::ArrayBufferView> view = info[2].As<v8::ArrayBufferView>();
    data.resize(view->ByteLength());
    view->CopyContents(data.data(), data.size());
  }
  // The function belongs to this isolate and cannot leave its thread, so the id travels in its
  // place and DidAnswerFileSystem finds the function by it again.
  const int id = scope->next_file_system_id_++;
  scope->file_system_calls_[id].Reset(isolate, info[3].As<v8::Function>());
  scope->owner_runner_->PostTask(
      FROM_HERE, base::BindOnce(&WorkerThread::OnFileSystemCall, scope->owner_,
                                id, info[0].As<v8::Uint32>()->Value(),
                                std::move(arguments), std::move(data)));
}

void WorkerGlobalScope::DidAnswerFileSystem(int id,
                                            uint32_t status,
                                            std::vector<std::string> values,
                                            std::vector<uint8_t> data) {
  // An id with no entry, or a context that is already gone, drops the answer before any handle is
  // made.
  auto found = file_system_calls_.find(id);
  if (found == file_system_calls_.end() || context_.IsEmpty()) {
    return;
  }
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Function> callback = found->second.Get(isolate_);
  // The entry goes before the call, so a callback runs at most once, and calls it starts itself
  // may add to the map freely. The local handle keeps the function alive meanwhile.
  file_system_calls_.erase(found);
  v8::Local<v8::Context> context = this->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Array> list =
      v8::Array::New(isolate_, static_cast<int>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) {
    if (list->Set(context, static_cast<uint32_t>(i),
                  v8::String::NewFromUtf8(isolate_, values[i].data(),
                                          v8::NewStringType::kNormal,
                                          static_cast<int>(values[i].size()))
                      .ToLocalChecked())
            .IsNothing()) {
      return;
    }
  }
  v8::Local<v8::ArrayBuffer> buffer =
      v8::ArrayBuffer::New(isolate_, data.size());
  // An empty answer skips the copy, since a zero-length backing store may have no memory to point
  // at.
  if (!data.empty()) {
    std::copy(data.begin(), data.end(),
              static_cast<uint8_t*>(buffer->GetBackingStore()->Data()));
  }
  // These match the callback's (status, values, bytes). The bytes are a Uint8Array even when there
  // are none, so the script gets a zero-length array and not null.
  v8::Local<v8::Value> argv[] = {v8::Integer::NewFromUnsigned(isolate_, status),
                                 list,
                                 v8::Uint8Array::New(buffer, 0, data.size())};
  // What the worker's promise then does is the worker's own.
  (void)callback->Call(context, v8::Undefined(isolate_), 3, argv);
}

void WorkerThread::OnFileSystemCall(int id,
                                    uint32_t operation,
                                    std::vector<std::string> arguments,
                                    std::vector<uint8_t> data) {
  // The answer goes back the way the call came: to this object if it still exists, then as a task
  // to the global scope, where the id leads to the callback. Binding the id here means that
  // neither the browser nor the delegate has to know of it.
  auto answer = base::BindOnce(
      [](base::WeakPtr<WorkerThread> thread, int id, uint32_t status,
         std::vector<std::string> values, std::vector<uint8_t> data) {
        if (!thread) {
          return;
        }
        thread->PostTaskToGlobalScope(base::BindOnce(
            [](int id, uint32_t status, std::vector<std::string> values,
               std::vector<uint8_t> data, WorkerGlobalScope* scope) {
              scope->DidAnswerFileSystem(id, status, std::move(values),
                                         std::move(data));
            },
            id, status, std::move(values), std::move(data)));
      },
      weak_factory_.GetWeakPtr(), id);
  // A worker that is no longer running gets no answer; `answer` is destroyed without being run.
  if (!running_) {
    return;
  }
  // A service worker asks the browser itself, which serves it for its
  // registered scope's origin.
  if (params_.interface_provider) {
    // The connection is asked for at the first call and kept for the later ones.
    if (!file_system_.is_bound()) {
      mojo::PendingRemote<mojom::FileSystemAccessHost> pending;
      mojo::PendingReceiver<mojom::FileSystemAccessHost> receiver =
          pending.InitWithNewPipeAndPassReceiver();
      params_.interface_provider.Run(mojom::FileSystemAccessHost::Name_,
                                     receiver.PassPipe());
      file_system_.Bind(std::move(pending));
    }
    // A remote that has lost its pipe is still bound, so no second pipe is requested above. The
    // call is answered here with a security status, because a reply over a dead pipe would never
    // come and the worker's callback would stay waiting.
    if (!file_system_.is_connected()) {
      std::move(answer).Run(mojom::FileSystemAccessHost::kStatusSecurity,
                            {"The worker has no file-system access."}, {});
      return;
    }
    file_system_->Call(operation, std::move(arguments), std::move(data),
                       std::move(answer));
    return;
  }
  // From here on it is a worker without an interface provider, whose calls its delegate makes.
  // With no delegate the call ends unanswered.
  if (!delegate_) {
    return;
  }
  delegate_->DidCallWorkerFileSystem(operation, std::move(arguments),
                                     std::move(data), std::move(answer));
}

}  // namespace blink
