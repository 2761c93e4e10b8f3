/*
 * Fills a V8 object template through chained setters and hands it back at the end.
 */
#include "src/bridge/prototype_template_builder.h"

#include "platform/base/check.h"
#include "platform/gin/converter.h"

namespace vireo {

PrototypeTemplateBuilder::PrototypeTemplateBuilder(
    v8::Isolate* isolate,
    v8::Local<v8::ObjectTemplate> templ)
    : isolate_(isolate), template_(templ) {}

PrototypeTemplateBuilder& PrototypeTemplateBuilder::SetValue(
    std::string_view name,
    v8::Local<v8::Data> value) {
  // Stops a call made after `Build`, which empties the handle.
  CHECK(!template_.IsEmpty());
  if (value->IsFunctionTemplate()) {
    // A method is no constructor: `new` on it throws a TypeError.
    value.As<v8::FunctionTemplate>()->RemovePrototype();
  }
  // gin's `StringToSymbol` yields an internalized string key, not a JavaScript Symbol.
  template_->Set(gin::StringToSymbol(isolate_, name), value);
  return *this;
}

PrototypeTemplateBuilder& PrototypeTemplateBuilder::SetAccessor(
    std::string_view name,
    v8::Local<v8::FunctionTemplate> getter,
    v8::Local<v8::FunctionTemplate> setter) {
  CHECK(!template_.IsEmpty());
  getter->RemovePrototype();
  // A read-only property has no setter template, and an empty handle must not be called through.
  if (!setter.IsEmpty()) {
    setter->RemovePrototype();
  }
  template_->SetAccessorProperty(gin::StringToSymbol(isolate_, name), getter,
                                 setter);
  return *this;
}

v8::Local<v8::ObjectTemplate> PrototypeTemplateBuilder::Build() {
  v8::Local<v8::ObjectTemplate> result = template_;
  // Clearing makes a later setter call fail its CHECK; a second `Build` returns an empty handle.
  template_.Clear();
  return result;
}

}  // namespace vireo
