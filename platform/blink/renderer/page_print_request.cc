/*
 * Puts a native `print` function on a context's global and turns its calls into two chained
 * browser requests. A small cell object, passed as the function's data, leads `Run` back to the
 * owner. `Reset` empties the cells, so functions still held by a page find null and return.
 */
#include "platform/blink/renderer/page_print_request.h"

#include <v8-function.h>
#include <v8-object.h>
#include <v8-primitive.h>
#include <v8-template.h>

#include "platform/base/functional/bind.h"
#include "platform/blink/renderer/web_local_frame.h"

namespace blink {

PagePrintRequest::PagePrintRequest(WebLocalFrame* frame) : frame_(frame) {}

PagePrintRequest::~PagePrintRequest() {
  Reset();
}

void PagePrintRequest::Install(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::ObjectTemplate> cell_template =
      v8::ObjectTemplate::New(isolate);
  // The one internal field holds the pointer to this object; it has to be reserved before the
  // instance is made.
  cell_template->SetInternalFieldCount(1);
  v8::Local<v8::Object> cell;
  v8::Local<v8::Function> function;
  if (!cell_template->NewInstance(context).ToLocal(&cell) ||
      !v8::Function::New(context, &PagePrintRequest::Run, cell)
           .ToLocal(&function)) {
    return;
  }
  cell->SetAlignedPointerInInternalField(0, this);
  // Kept so that `Reset` can reach the cell later.
  cells_.emplace_back(isolate, cell);
  v8::Local<v8::String> name = v8::String::NewFromUtf8Literal(isolate, "print");
  function->SetName(name);
  context->Global()->Set(context, name, function).FromMaybe(false);
}

void PagePrintRequest::Reset() {
  // With no cells there is nothing to clear, and the isolate isn't needed.
  if (!cells_.empty()) {
    v8::HandleScope handle_scope(frame_->isolate());
    for (v8::Global<v8::Object>& cell : cells_) {
      cell.Get(frame_->isolate())->SetAlignedPointerInInternalField(0, nullptr);
    }
    cells_.clear();
  }
  host_.reset();
}

// static
void PagePrintRequest::Run(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (!info.Data()->IsObject()) {
    return;
  }
  auto* self = static_cast<PagePrintRequest*>(
      info.Data().As<v8::Object>()->GetAlignedPointerFromInternalField(0));
  // The order matters: a sandboxed frame never reaches the delegate, and a print the delegate
  // takes over doesn't bind the browser's interface.
  if (!self || self->frame_->SandboxRefusesModal("print()") ||
      (self->delegate_ && self->delegate_->OverridePrint(self->frame_)) ||
      !self->frame_->EnsureBrowserRemote(&self->host_)) {
    return;
  }
  // The settings name the print with a cookie; the print asks under it.
  // Neither answer is waited for.
  self->host_->GetDefaultPrintSettings(base::BindOnce(
      [](base::WeakPtr<PagePrintRequest> self,
         const mojom::PrintParams& params) {
        // The reply may come after this object has gone or after `Reset` has dropped the
        // interface.
        if (self && self->host_.is_bound()) {
          self->host_->ScriptedPrint(
              params.document_cookie,
              base::BindOnce([](const mojom::PrintParams&) {}));
        }
      },
      self->weak_factory_.GetWeakPtr()));
}

}  // namespace blink
