/*
 * Gives a service worker a second V8 context, runs the preload bundle there and lets either
 * context find the other. CreatePreloadRealm ties the two with one heap-allocated record whose
 * pointer sits in both contexts, and the lookup functions read it back after checking the
 * context's kind. DetachRecord, the realm scope's detach callback, clears both pointers and frees
 * the record, after which lookups find nothing.
 */
#include "src/renderer/preload_realm.h"

#include <v8-microtask-queue.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>
#include <v8-primitive.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/blink/renderer/execution_context.h"
#include "platform/blink/renderer/worker_thread.h"
#include "src/bridge/node_helpers.h"
#include "src/bridge/script_bundles.h"
#include "src/browser/process_bindings.h"
#include "src/renderer/preload_binding.h"
#include "src/renderer/renderer_names.h"

namespace vireo {
namespace {

// The embedder-data slot of both contexts that holds the record.
constexpr int kRealmRecordSlot = 5;

// What ties a realm to its service worker. The engine's collector would
// own it; here the realm's global scope does, through its detach callback.
struct PreloadRealmRecord {
  // A strong handle, like the realm's below: it keeps the context reachable until DetachRecord
  // resets it.
  v8::Global<v8::Context> worker_context;
  blink::PreloadRealmGlobalScope* realm_scope;  // Owned by the worker's scope.
  v8::Global<v8::Context> realm_context;
  // Null when the record is made, and filled before the bootstrap, which hands the raw pointer to
  // the process functions.
  std::unique_ptr<ProcessCpuMetrics> process_metrics;
  RealmMessageService* message_service;  // Outlives the realm.
};

v8::Local<v8::String> V8Text(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

// Reading a slot the context does not have is fatal in V8, hence the count check: slot 5 needs at
// least 6 fields. The cast cannot verify what the slot holds, so callers test the context's kind
// first.
PreloadRealmRecord* RecordOf(v8::Local<v8::Context> context) {
  if (context.IsEmpty() || context->GetNumberOfEmbedderDataFields() <=
                               static_cast<uint32_t>(kRealmRecordSlot)) {
    return nullptr;
  }
  return static_cast<PreloadRealmRecord*>(
      context->GetAlignedPointerFromEmbedderData(kRealmRecordSlot));
}

// The realm's context is going: neither context finds the record any more.
void DetachRecord(PreloadRealmRecord* record) {
  // Takes ownership at once. Declared first, it is destroyed last, so the record stays valid for
  // the whole function.
  std::unique_ptr<PreloadRealmRecord> owned(record);
  // The isolate is reached through the realm's scope, so that scope must still be alive when the
  // callback runs.
  v8::Isolate* isolate = record->realm_scope->context()->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  // The slots are cleared while the handles still lead to the contexts. A lookup made afterwards
  // gets null instead of a pointer to the freed record.
  record->realm_context.Get(isolate)->SetAlignedPointerInEmbedderData(
      kRealmRecordSlot, nullptr);
  if (!record->worker_context.IsEmpty()) {
    record->worker_context.Get(isolate)->SetAlignedPointerInEmbedderData(
        kRealmRecordSlot, nullptr);
  }
  record->realm_scope->DisposeScriptState();
  record->realm_context.Reset();
  record->worker_context.Reset();
}

// Builds the binding, completes its process object and only then runs the bundle, so the preload
// code finds every member in place from its first line.
void RunRealmBootstrap(v8::Isolate* isolate,
                       v8::Local<v8::Context> realm,
                       PreloadRealmRecord* record) {
  // AddPreloadBindingMembers and Object::New create their objects in the current context, which
  // has to be the realm and not the worker.
  v8::Context::Scope context_scope(realm);
  // Leaving this scope does not run microtasks: promise jobs the bundle queues wait for a later
  // checkpoint of the realm's queue.
  v8::MicrotasksScope microtasks(isolate, realm->GetMicrotaskQueue(),
                                 v8::MicrotasksScope::kDoNotRunMicrotasks);
  v8::Local<v8::Object> binding = v8::Object::New(isolate);
  v8::Local<v8::Object> process =
      AddPreloadBindingMembers(binding, realm, record->process_metrics.get());
  auto read_only = [&](const char* key, v8::Local<v8::Value> value) {
    process->DefineOwnProperty(realm, V8Text(isolate, key), value, v8::ReadOnly)
        .FromMaybe(false);
  };
  read_only(renderer_names::kTypeKey,
            V8Text(isolate, renderer_names::kServiceWorkerKind));
  read_only(renderer_names::kContextIsolatedField, v8::True(isolate));
  // Names and values pair up by index, so the bundle's single parameter receives `binding`.
  std::vector<v8::Local<v8::String>> parameters = {
      V8Text(isolate, renderer_names::kPreloadBindingParameter)};
  std::vector<v8::Local<v8::Value>> arguments = {binding};
  // A bundle that threw is logged by the runner.
  (void)RunBootstrapFunction(isolate, realm, kServiceWorkerPreloadBundleId,
                             parameters, arguments)
      .IsEmpty();
}

}  // namespace

// The order matters: the record and its detach callback exist before the scope is handed to the
// worker, and both contexts point to the record before the bundle runs.
void CreatePreloadRealm(v8::Isolate* isolate,
                        v8::Local<v8::Context> context,
                        RealmMessageService* service) {
  v8::HandleScope handle_scope(isolate);
  blink::WorkerGlobalScope* worker_scope =
      blink::WorkerGlobalScope::From(context);
  if (!worker_scope) {
    return;
  }
  std::unique_ptr<blink::PreloadRealmGlobalScope> realm_scope =
      blink::PreloadRealmGlobalScope::Create(context);
  if (!realm_scope) {
    return;
  }
  v8::Local<v8::Context> realm = realm_scope->context();
  // The plain pointer to the scope stays valid after the move below, which changes the owner and
  // not the address.
  auto* record = new PreloadRealmRecord{
      v8::Global<v8::Context>(isolate, context), realm_scope.get(),
      v8::Global<v8::Context>(isolate, realm), nullptr, service};
  // From here the callback is what frees the record, and it must run once.
  realm_scope->set_detach_callback(base::BindOnce(&DetachRecord, record));
  realm_scope->CreateScriptState(renderer_names::kRealmScriptStateName);
  worker_scope->AttachRealm(std::move(realm_scope));
  // Set before the bootstrap, so preload code that needs the worker's context or the message
  // service can already find them.
  context->SetAlignedPointerInEmbedderData(kRealmRecordSlot, record);
  realm->SetAlignedPointerInEmbedderData(kRealmRecordSlot, record);
  record->process_metrics = std::make_unique<ProcessCpuMetrics>();
  RunRealmBootstrap(isolate, realm, record);
}

v8::Local<v8::Context> FindPreloadRealmOf(v8::Local<v8::Context> context) {
  // A realm's own context fails this test, so asking for the realm of a realm gives an empty
  // handle.
  if (blink::ExecutionContextKindOf(context) !=
      blink::ExecutionContextKind::kServiceWorker) {
    return {};
  }
  PreloadRealmRecord* record = RecordOf(context);
  if (!record) {
    return {};
  }
  return record->realm_context.Get(context->GetIsolate());
}

v8::Local<v8::Context> GetServiceWorkerContextOfRealm(
    v8::Local<v8::Context> context) {
  if (blink::ExecutionContextKindOf(context) !=
      blink::ExecutionContextKind::kPreloadRealm) {
    return {};
  }
  PreloadRealmRecord* record = RecordOf(context);
  if (!record) {
    return {};
  }
  // A fresh local handle, so the caller needs an open handle scope.
  return record->worker_context.Get(context->GetIsolate());
}

// Accepts both kinds because the two contexts share one record. A service worker without a realm
// has none and gets null.
RealmMessageService* GetRealmMessageService(v8::Local<v8::Context> context) {
  const blink::ExecutionContextKind kind =
      blink::ExecutionContextKindOf(context);
  if (kind != blink::ExecutionContextKind::kServiceWorker &&
      kind != blink::ExecutionContextKind::kPreloadRealm) {
    return nullptr;
  }
  PreloadRealmRecord* record = RecordOf(context);
  return record ? record->message_service : nullptr;
}

}  // namespace vireo
