/*
 * Receives the main script's messages on a service worker's thread and emits the one-way ones in
 * the worker's preload realm. The constructor offers Bind under the interface's name, and each
 * pipe that arrives is attached to the single receiver, which then calls the delivery methods. The
 * thread-local slot owns the service, so replacing or clearing it through SetCurrent destroys the
 * old one.
 */
#include "src/renderer/realm_message_service.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/blink/renderer/worker_thread.h"
#include "src/bridge/ipc_value_envelope.h"
#include "src/common/mojom/interface_names.h"
#include "src/renderer/frame_message_service.h"
#include "src/renderer/preload_realm.h"

namespace vireo {
namespace {

thread_local RealmMessageService* g_current_service = nullptr;

}  // namespace

RealmMessageService::RealmMessageService(
    blink::ServiceWorkerContextProxy* proxy,
    int64_t version_id,
    v8::Isolate* isolate,
    v8::Local<v8::Context> context)
    : proxy_(proxy),
      version_id_(version_id),
      isolate_(isolate),
      context_(isolate, context) {
  // The weak pointer turns a pipe that arrives after the service's deletion into a no-op.
  proxy_->AddInterface(mojom::kMainToRendererIpcName,
                       base::BindRepeating(&RealmMessageService::Bind,
                                           weak_factory_.GetWeakPtr()));
}

RealmMessageService::~RealmMessageService() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  proxy_->RemoveInterface(mojom::kMainToRendererIpcName);
  context_.Reset();
}

// static
RealmMessageService* RealmMessageService::Current() {
  return g_current_service;
}

// static
void RealmMessageService::SetCurrent(RealmMessageService* service) {
  // Setting the service already in the slot must not delete it, or the slot would keep pointing at
  // freed memory.
  if (g_current_service != service) {
    delete g_current_service;
  }
  g_current_service = service;
}

void RealmMessageService::Bind(mojo::ScopedMessagePipeHandle pipe) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // A receiver can be bound only while unbound, so a later pipe replaces the earlier one.
  receiver_.reset();
  receiver_.Bind(
      mojo::PendingReceiver<mojom::MainToRendererIpc>(std::move(pipe)));
  receiver_.set_disconnect_handler(base::BindOnce(
      [](base::WeakPtr<RealmMessageService> self) {
        if (self) {
          self->receiver_.reset();
        }
      },
      weak_factory_.GetWeakPtr()));
}

void RealmMessageService::DeliverMessage(bool internal,
                                         const std::string& channel,
                                         blink::CloneableMessage payload) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> realm = FindPreloadRealmOf(context_.Get(isolate_));
  if (realm.IsEmpty()) {
    return;
  }
  // DeserializeFromIpc is given only the isolate, so the realm has to be current before the value
  // is built.
  v8::Context::Scope context_scope(realm);
  v8::Local<v8::Value> value = DeserializeFromIpc(isolate_, payload);
  EmitIpcToRendererJs(isolate_, realm, internal, channel, {}, value);
}

void RealmMessageService::DeliverTransferable(
    const std::string& /*channel*/,
    blink::TransferableMessage /*payload*/) {
  // A realm has no page ports to entangle: the message is dropped.
}

void RealmMessageService::WriteHeapSnapshot(
    base::File file,
    WriteHeapSnapshotCallback callback) {
  // No snapshot is written, yet the caller is answered: a mojo reply callback must not be dropped
  // while its pipe is open.
  file.Close();
  std::move(callback).Run(false, 0);
}

}  // namespace vireo
