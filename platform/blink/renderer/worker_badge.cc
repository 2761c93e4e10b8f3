/*
 * Gives a service worker's `navigator` the badge members and sends their calls to the browser.
 * Install must run before script can make a call, and the pipe behind service_ is opened by the
 * first call, not by Install.
 */
#include "platform/blink/renderer/worker_badge.h"

#include <v8-exception.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include <utility>

#include "platform/blink/renderer/page_badge.h"
#include "platform/blink/renderer/script_members.h"
#include "platform/blink/renderer/worker_thread.h"

namespace blink {

WorkerBadge::WorkerBadge(ServiceWorkerContextProxy* proxy) : proxy_(proxy) {}

WorkerBadge::~WorkerBadge() {
  // Only Install sets isolate_, so a null one means there are no cells to clear.
  if (isolate_) {
    ClearScriptMemberCells(isolate_, &cells_);
  }
}

void WorkerBadge::Install(v8::Local<v8::Context> context) {
  isolate_ = context->GetIsolate();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Object> global = context->Global();
  v8::Local<v8::String> name =
      v8::String::NewFromUtf8Literal(isolate_, "navigator");
  // A lookup that throws counts as present, so an existing `navigator` is not replaced. If
  // defining one fails, nothing more is installed.
  if (!global->Has(context, name).FromMaybe(true) &&
      global
          ->DefineOwnProperty(context, name, v8::Object::New(isolate_),
                              v8::DontEnum)
          .IsNothing()) {
    return;
  }
  InstallBadgeMembers(context, "WorkerNavigator", this, &WorkerBadge::Run,
                      &cells_);
}

// static
void WorkerBadge::Run(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The cell behind the call leads back to the object given to InstallBadgeMembers; without an
  // owner the call returns undefined.
  auto* self = static_cast<WorkerBadge*>(OwnerOfCell(info));
  if (!self) {
    return;
  }
  // Later calls reuse the bound pipe.
  if (!self->service_.is_bound()) {
    mojo::PendingRemote<mojom::BadgeService> pending;
    self->proxy_->GetRemoteInterface(
        mojom::BadgeService::Name_,
        pending.InitWithNewPipeAndPassReceiver().PassPipe());
    self->service_.Bind(std::move(pending));
  }
  SendBadgeRequest(info, self->service_.get());
}

}  // namespace blink
