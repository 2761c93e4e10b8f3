/*
 * Lets an engine script define page-visible members backed by one native callback. The script's
 * value is a maker function, which is called with that callback and builds the members from it.
 * The owner pointer travels in internal field 0 of a cell object that serves as the callback's
 * data, so a call can find its owner and the link can later be cut.
 */
#include "platform/blink/renderer/script_members.h"

#include <v8-function.h>
#include <v8-primitive.h>
#include <v8-script.h>
#include <v8-template.h>

namespace blink {

bool InstallScriptMembers(v8::Local<v8::Context> context,
                          void* owner,
                          v8::FunctionCallback run,
                          std::string_view source,
                          std::vector<v8::Global<v8::Object>>* cells,
                          v8::Local<v8::Value> extra) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::ObjectTemplate> cell_template =
      v8::ObjectTemplate::New(isolate);
  cell_template->SetInternalFieldCount(1);
  v8::Local<v8::Object> cell;
  if (!cell_template->NewInstance(context).ToLocal(&cell)) {
    return false;
  }
  cell->SetAlignedPointerInInternalField(0, owner);
  // The cell is recorded before the script is compiled or run. A false return after this point
  // therefore still leaves it in `cells`, where clearing reaches it.
  cells->emplace_back(isolate, cell);
  v8::Local<v8::String> text;
  v8::Local<v8::Function> native;
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> maker;
  if (!v8::String::NewFromUtf8(isolate, source.data(),
                               v8::NewStringType::kNormal,
                               static_cast<int>(source.size()))
           .ToLocal(&text) ||
      !v8::Function::New(context, run, cell).ToLocal(&native) ||
      !v8::Script::Compile(context, text).ToLocal(&script) ||
      !script->Run(context).ToLocal(&maker) || !maker->IsFunction()) {
    return false;
  }
  v8::Local<v8::Value> argv[] = {native, extra};
  // With no `extra` the count is 1, so V8 never looks at the empty handle in argv[1].
  return !maker.As<v8::Function>()
              ->Call(context, v8::Undefined(isolate), extra.IsEmpty() ? 1 : 2,
                     argv)
              .IsEmpty();
}

void* OwnerOfCell(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return info.Data().As<v8::Object>()->GetAlignedPointerFromInternalField(0);
}

void ClearScriptMemberCells(v8::Isolate* isolate,
                            std::vector<v8::Global<v8::Object>>* cells) {
  if (cells->empty()) {
    return;
  }
  v8::HandleScope handle_scope(isolate);
  for (v8::Global<v8::Object>& cell : *cells) {
    // A function still held by script keeps its cell alive through its data, so dropping the
    // handles alone would leave the old pointer readable.
    cell.Get(isolate)->SetAlignedPointerInInternalField(0, nullptr);
  }
  cells->clear();
}

}  // namespace blink
