#ifndef SRC_BRIDGE_PROTOTYPE_TEMPLATE_BUILDER_H_
#define SRC_BRIDGE_PROTOTYPE_TEMPLATE_BUILDER_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-template.h>

#include <string_view>

namespace vireo {

// Fills a class's prototype template with methods and accessors made by
// `CreateMethodTemplate`. Every function it sets refuses `new`, so the
// templates it is handed must not have made functions yet. A stack object
// on the isolate's thread.
class PrototypeTemplateBuilder {
 public:
  PrototypeTemplateBuilder(v8::Isolate* isolate,
                           v8::Local<v8::ObjectTemplate> templ);

  // `value` is a primitive, or a value or function template.
  PrototypeTemplateBuilder& SetValue(std::string_view name,
                                     v8::Local<v8::Data> value);
  // `setter` may be empty: the property is then read-only.
  PrototypeTemplateBuilder& SetAccessor(
      std::string_view name,
      v8::Local<v8::FunctionTemplate> getter,
      v8::Local<v8::FunctionTemplate> setter = {});

  // Hands the template over and leaves the builder empty.
  v8::Local<v8::ObjectTemplate> Build();

 private:
  v8::Isolate* const isolate_;
  v8::Local<v8::ObjectTemplate> template_;
};

}  // namespace vireo

#endif  // SRC_BRIDGE_PROTOTYPE_TEMPLATE_BUILDER_H_
