/*
 * Puts three dialog functions on a context's global, all served by one native callback that learns
 * which dialog it stands for from its bound data. That data pairs the dialog type with a cell
 * object whose internal field points at the PageDialogs. A call converts its arguments, finds the
 * object through the cell, waits for the browser's answer and turns it into the script's return
 * value. Reset nulls the pointer in the cells, so functions that scripts still hold then give the
 * dismissed answer.
 */
#include "platform/blink/renderer/page_dialogs.h"

#include <v8-container.h>
#include <v8-function.h>
#include <v8-object.h>
#include <v8-primitive.h>
#include <v8-template.h>

#include <string>
#include <utility>

#include "platform/blink/renderer/web_local_frame.h"

namespace blink {
namespace {

using Type = mojom::JavaScriptDialogType;

// Read in both directions: Install goes from entry to function name, Run from a type back to the
// name it passes to the sandbox check.
constexpr std::pair<const char*, Type> kDialogs[] = {
    {"alert", Type::kAlert},
    {"confirm", Type::kConfirm},
    {"prompt", Type::kPrompt},
};

v8::Local<v8::String> V8Text(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

// The argument at `index` as a string, "" when absent; false when its
// conversion threw (the exception stays with the caller).
bool TextArgument(const v8::FunctionCallbackInfo<v8::Value>& info,
                  int index,
                  std::string* text) {
  // An explicit undefined leaves `text` as it is, just like a missing argument; null goes on to
  // the conversion and becomes "null".
  if (index >= info.Length() || info[index]->IsUndefined()) {
    return true;
  }
  v8::Local<v8::String> string;
  if (!info[index]
           ->ToString(info.GetIsolate()->GetCurrentContext())
           .ToLocal(&string)) {
    return false;
  }
  v8::String::Utf8Value utf8(info.GetIsolate(), string);
  // Copied by length, so a NUL character inside the text does not cut it short.
  text->assign(*utf8 ? *utf8 : "", utf8.length());
  return true;
}

}  // namespace

PageDialogs::PageDialogs(WebLocalFrame* frame) : frame_(frame) {}

PageDialogs::~PageDialogs() {
  Reset();
}

void PageDialogs::Install(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::ObjectTemplate> cell_template =
      v8::ObjectTemplate::New(isolate);
  cell_template->SetInternalFieldCount(1);
  v8::Local<v8::Object> cell;
  if (!cell_template->NewInstance(context).ToLocal(&cell)) {
    return;
  }
  // A raw pointer that owns nothing; Reset has to clear it before this object goes.
  cell->SetAlignedPointerInInternalField(0, this);
  cells_.emplace_back(isolate, cell);
  for (const auto& [name, type] : kDialogs) {
    v8::Local<v8::Array> bound = v8::Array::New(isolate, 2);
    bound->Set(context, 0, cell).FromMaybe(false);
    // The type travels as a plain integer; Run checks for an Int32 before casting it back.
    bound->Set(context, 1, v8::Integer::New(isolate, static_cast<int>(type)))
        .FromMaybe(false);
    v8::Local<v8::Function> function;
    if (!v8::Function::New(context, &PageDialogs::Run, bound)
             .ToLocal(&function)) {
      continue;
    }
    function->SetName(V8Text(isolate, name));
    context->Global()
        ->Set(context, V8Text(isolate, name), function)
        .FromMaybe(false);
  }
}

// Touches the frame's isolate only while there are cells, so a second call, such as the
// destructor's after an explicit Reset, skips that part.
void PageDialogs::Reset() {
  if (!cells_.empty()) {
    v8::HandleScope handle_scope(frame_->isolate());
    for (v8::Global<v8::Object>& cell : cells_) {
      cell.Get(frame_->isolate())->SetAlignedPointerInInternalField(0, nullptr);
    }
    cells_.clear();
  }
  host_.reset();
}

bool PageDialogs::EnsureHost() {
  return frame_->EnsureBrowserRemote(&host_);
}

// static
void PageDialogs::Run(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> bound = info.Data().As<v8::Array>();
  v8::Local<v8::Value> cell;
  v8::Local<v8::Value> number;
  if (!bound->Get(context, 0).ToLocal(&cell) || !cell->IsObject() ||
      !bound->Get(context, 1).ToLocal(&number) || !number->IsInt32()) {
    return;
  }
  const auto type = static_cast<Type>(number.As<v8::Int32>()->Value());
  std::string message;
  std::string default_prompt;
  // Conversion can run the page's own toString, so it comes before the cell's pointer is read: a
  // Reset brought about by that script is then seen as null. The second argument is converted for
  // prompt alone.
  if (!TextArgument(info, 0, &message) ||
      (type == Type::kPrompt && !TextArgument(info, 1, &default_prompt))) {
    return;
  }
  auto* self = static_cast<PageDialogs*>(
      cell.As<v8::Object>()->GetAlignedPointerFromInternalField(0));
  // Without an answer (no browser, or its end went) the dialog was
  // dismissed.
  bool success = false;
  std::string user_input;
  std::string called;
  for (const auto& [name, dialog] : kDialogs) {
    if (dialog == type) {
      called = std::string(name) + "()";
    }
  }
  // A sandboxed document without allow-modals has its dialogs dismissed
  // at once.
  if (self && self->frame_->SandboxRefusesModal(called)) {
    self = nullptr;
  }
  // From here on only locals are read, not `self`.
  if (self && self->EnsureHost() &&
      !self->host_->RunJavaScriptDialog(type, message, default_prompt, &success,
                                        &user_input)) {
    success = false;
  }
  // A dismissed confirm gives false and a dismissed prompt null, which a script can tell from "",
  // an accepted prompt with no text. Alert leaves undefined.
  switch (type) {
    case Type::kAlert:
      return;
    case Type::kConfirm:
      info.GetReturnValue().Set(success);
      return;
    case Type::kPrompt:
      if (success) {
        info.GetReturnValue().Set(V8Text(isolate, user_input));
      } else {
        info.GetReturnValue().SetNull();
      }
      return;
  }
}

}  // namespace blink
