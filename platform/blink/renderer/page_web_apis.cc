#include "platform/blink/renderer/page_web_apis.h"

#include <v8-exception.h>
#include <v8-function.h>
#include <v8-primitive.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/blink/renderer/dedicated_worker.h"
#include "platform/blink/renderer/message_port.h"
#include "platform/blink/renderer/page_script_class.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/blink/renderer/worker_thread.h"

// The script, placed by the assembler from its file.
extern "C" const char vireo_page_web_apis_script_start[];
extern "C" const char vireo_page_web_apis_script_end[];
__asm__(
    ".section .rodata\n"
    ".global vireo_page_web_apis_script_start\n"
    ".global vireo_page_web_apis_script_end\n"
    ".balign 16\n"
    "vireo_page_web_apis_script_start:\n"
    ".incbin \"" VIREO_PAGE_WEB_APIS_SCRIPT
    "\"\n"
    "vireo_page_web_apis_script_end:\n"
    ".byte 0\n"
    ".previous\n");

namespace blink {
namespace {

// isPort(value): whether it is a port a MessageChannel made.
void IsPort(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(MessagePort::FromObject(info[0]) != nullptr);
}

v8::Local<v8::String> Text(v8::Isolate* isolate, const std::string& text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

// Where each world keeps its function that takes the browser's lock
// answers; the page never sees it.
v8::Local<v8::Private> LockDeliverKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate, Text(isolate, "vireo.webLockDeliver"));
}

// A dedicated worker's scope, whose owner frame asks the browser for it.
WorkerGlobalScope* DedicatedScopeOf(v8::Local<v8::Context> context) {
  WorkerGlobalScope* scope = WorkerGlobalScope::From(context);
  return scope && scope->kind() == ExecutionContextKind::kDedicatedWorker
             ? scope
             : nullptr;
}

// browserLocks(): whether the world's locks are the browser's (a frame's
// world or a dedicated worker), else the scope keeps its own.
void BrowserLocks(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  info.GetReturnValue().Set(WebLocalFrame::FrameForContext(context) ||
                            DedicatedScopeOf(context));
}

// lockSend(id, ...items): sends a request, release (id given) or query to
// the browser. A new request or query passes 0 and gets its id back; 0
// when the frame has no document now.
void LockSend(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // Ids are the renderer's, across its page and worker threads.
  static std::atomic<uint32_t> last_id{0};
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  WebLocalFrame* frame = WebLocalFrame::FrameForContext(context);
  WorkerGlobalScope* scope = frame ? nullptr : DedicatedScopeOf(context);
  if ((!frame && !scope) || info.Length() < 2 || !info[0]->IsUint32()) {
    info.GetReturnValue().Set(0);
    return;
  }
  uint32_t id = info[0].As<v8::Uint32>()->Value();
  if (id == 0) {
    id = ++last_id;
  }
  std::vector<std::string> items;
  for (int i = 1; i < info.Length(); ++i) {
    items.push_back(Utf8Of(isolate, info[i]));
  }
  if (scope) {
    scope->PostWebLock(id, std::move(items));
    info.GetReturnValue().Set(id);
    return;
  }
  info.GetReturnValue().Set(frame->AskBrowserWebLock(id, items) ? id : 0);
}

}  // namespace

bool DeliverWebLockInContext(v8::Local<v8::Context> context,
                             uint32_t id,
                             const std::string& answer) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> deliver;
  if (!context->Global()
           ->GetPrivate(context, LockDeliverKey(isolate))
           .ToLocal(&deliver) ||
      !deliver->IsFunction()) {
    return false;
  }
  v8::Local<v8::Value> argv[] = {v8::Integer::NewFromUnsigned(isolate, id),
                                 Text(isolate, answer)};
  v8::Local<v8::Value> taken;
  return deliver.As<v8::Function>()
             ->Call(context, v8::Undefined(isolate), 2, argv)
             .ToLocal(&taken) &&
         taken->IsTrue();
}

void DeliverWebLock(WebLocalFrame* frame,
                    uint32_t id,
                    const std::string& answer) {
  v8::HandleScope handle_scope(frame->isolate());
  for (v8::Local<v8::Context> context : frame->WorldContexts()) {
    if (DeliverWebLockInContext(context, id, answer)) {
      return;
    }
  }
  if (DedicatedWorkerRegistry* workers = frame->dedicated_workers()) {
    workers->DeliverWebLock(id, answer);
  }
}

void InstallPageWebApis(v8::Local<v8::Context> context) {
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(context->GetIsolate());
  static const std::string source(
      vireo_page_web_apis_script_start,
      static_cast<size_t>(vireo_page_web_apis_script_end -
                          vireo_page_web_apis_script_start));
  const NativeMethod methods[] = {{"isPort", &IsPort},
                                  {"browserLocks", &BrowserLocks},
                                  {"lockSend", &LockSend}};
  v8::Local<v8::Value> deliver;
  if (MakePageScriptClass(context, nullptr, methods, source.c_str())
          .ToLocal(&deliver) &&
      deliver->IsFunction()) {
    context->Global()
        ->SetPrivate(context, LockDeliverKey(context->GetIsolate()), deliver)
        .FromMaybe(false);
  }
}

}  // namespace blink
