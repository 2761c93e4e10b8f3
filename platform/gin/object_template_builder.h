#ifndef PLATFORM_GIN_OBJECT_TEMPLATE_BUILDER_H_
#define PLATFORM_GIN_OBJECT_TEMPLATE_BUILDER_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-template.h>

#include <string_view>

namespace gin {

// Formatted with the type name; thrown when script calls the constructor of
// a template built here.
inline constexpr char kNotConstructibleErrorFormat[] =
    "%s objects cannot be constructed from script";

// Describes the object template of a wrapped class: methods and getter-only
// properties from function templates, plain values. Built templates have
// exactly two internal fields. Used on the isolate's thread for one build.
class ObjectTemplateBuilder {
 public:
  // `type_name` must outlive every template built (a static text).
  ObjectTemplateBuilder(v8::Isolate* isolate, const char* type_name);
  ObjectTemplateBuilder(v8::Isolate* isolate,
                        const char* type_name,
                        v8::Local<v8::ObjectTemplate> templ);
  ObjectTemplateBuilder(const ObjectTemplateBuilder& other);
  ObjectTemplateBuilder& operator=(const ObjectTemplateBuilder&) = delete;
  ~ObjectTemplateBuilder();

  // `val` is a primitive or a template.
  ObjectTemplateBuilder& SetValue(std::string_view name,
                                  v8::Local<v8::Data> val);
  ObjectTemplateBuilder& SetMethod(std::string_view name,
                                   v8::Local<v8::FunctionTemplate> method);
  // A read-only accessor property: `getter` and no setter.
  ObjectTemplateBuilder& SetProperty(std::string_view name,
                                     v8::Local<v8::FunctionTemplate> getter);
  // A read and write accessor property.
  ObjectTemplateBuilder& SetProperty(std::string_view name,
                                     v8::Local<v8::FunctionTemplate> getter,
                                     v8::Local<v8::FunctionTemplate> setter);

  // Hands the template over; the builder is empty afterwards.
  v8::Local<v8::ObjectTemplate> Build();

  v8::Isolate* isolate() const { return isolate_; }
  const char* type_name() const { return type_name_; }

 private:
  v8::Isolate* isolate_;
  const char* type_name_;
  v8::Local<v8::ObjectTemplate> template_;
};

}  // namespace gin

#endif  // PLATFORM_GIN_OBJECT_TEMPLATE_BUILDER_H_
