/*
 * Builds the V8 object templates of wrapped classes through chained calls. The two-argument
 * constructor makes a function template that refuses construction and passes its instance template
 * on to the three-argument one, which takes the template it is given as it stands. Setters write
 * straight into the held template, and `Build` gives that handle away, so no setter may follow it.
 * The template is held in a local handle, so a builder must not outlive the handle scope it was
 * made in.
 */
#include "platform/gin/object_template_builder.h"

#include <v8-exception.h>
#include <v8-external.h>
#include <v8-function-callback.h>

#include <cstdio>
#include <string>

#include "platform/gin/converter.h"
#include "platform/gin/wrapper_info.h"

namespace gin {

namespace {

// Runs when script calls the constructor, with or without `new`. The type name arrives as the
// function template's data, a bare pointer wrapped in a `v8::External`.
void RefuseConstruction(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  const char* type_name =
      static_cast<const char*>(info.Data().As<v8::External>()->Value());
  // `sizeof` counts the terminator and the "%s" that the name replaces, so the buffer is always
  // large enough: for "Foo" it has 48 bytes, and the text with its terminator needs 46.
  std::string message(sizeof(kNotConstructibleErrorFormat) +
                          std::char_traits<char>::length(type_name),
                      '\0');
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const int written = std::snprintf(message.data(), message.size(),
                                    kNotConstructibleErrorFormat, type_name);
#pragma GCC diagnostic pop
  // Cuts the terminator and the spare bytes off; a failed format leaves an empty message.
  message.resize(written > 0 ? static_cast<size_t>(written) : 0);
  isolate->ThrowException(
      v8::Exception::TypeError(StringToV8(isolate, message)));
}

v8::Local<v8::ObjectTemplate> NewWrapperTemplate(v8::Isolate* isolate,
                                                 const char* type_name) {
  v8::Local<v8::FunctionTemplate> constructor = v8::FunctionTemplate::New(
      isolate, &RefuseConstruction,
      v8::External::New(isolate, const_cast<char*>(type_name)));
  constructor->SetClassName(StringToSymbol(isolate, type_name));
  // Instances take their shape from the constructor's own instance template.
  v8::Local<v8::ObjectTemplate> templ = constructor->InstanceTemplate();
  // `WrapperInfo::From` accepts only objects with exactly this many fields, so another count would
  // make wrappers unrecognisable.
  templ->SetInternalFieldCount(kNumberOfInternalFields);
  return templ;
}

}  // namespace

ObjectTemplateBuilder::ObjectTemplateBuilder(v8::Isolate* isolate,
                                             const char* type_name)
    : ObjectTemplateBuilder(isolate,
                            type_name,
                            NewWrapperTemplate(isolate, type_name)) {}

ObjectTemplateBuilder::ObjectTemplateBuilder(
    v8::Isolate* isolate,
    const char* type_name,
    v8::Local<v8::ObjectTemplate> templ)
    : isolate_(isolate), type_name_(type_name), template_(templ) {}

ObjectTemplateBuilder::ObjectTemplateBuilder(
    const ObjectTemplateBuilder& other) = default;

ObjectTemplateBuilder::~ObjectTemplateBuilder() = default;

ObjectTemplateBuilder& ObjectTemplateBuilder::SetValue(
    std::string_view name,
    v8::Local<v8::Data> val) {
  template_->Set(StringToSymbol(isolate_, name), val);
  return *this;
}

ObjectTemplateBuilder& ObjectTemplateBuilder::SetMethod(
    std::string_view name,
    v8::Local<v8::FunctionTemplate> method) {
  template_->Set(StringToSymbol(isolate_, name), method);
  return *this;
}

ObjectTemplateBuilder& ObjectTemplateBuilder::SetProperty(
    std::string_view name,
    v8::Local<v8::FunctionTemplate> getter) {
  // Without a setter, an assignment from script is ignored in sloppy mode and throws in strict
  // mode.
  template_->SetAccessorProperty(StringToSymbol(isolate_, name), getter);
  return *this;
}

ObjectTemplateBuilder& ObjectTemplateBuilder::SetProperty(
    std::string_view name,
    v8::Local<v8::FunctionTemplate> getter,
    v8::Local<v8::FunctionTemplate> setter) {
  template_->SetAccessorProperty(StringToSymbol(isolate_, name), getter,
                                 setter);
  return *this;
}

v8::Local<v8::ObjectTemplate> ObjectTemplateBuilder::Build() {
  v8::Local<v8::ObjectTemplate> result = template_;
  template_.Clear();
  return result;
}

}  // namespace gin
