#ifndef SRC_BRIDGE_EMITTER_TEMPLATE_BUILDER_H_
#define SRC_BRIDGE_EMITTER_TEMPLATE_BUILDER_H_

#include <v8-isolate.h>

#include "platform/gin/object_template_builder.h"
#include "platform/gin/wrapper_info.h"
#include "src/bridge/module_binding.h"

namespace vireo {

// The template builder of a singleton class whose objects emit events: a
// function template cached per isolate under `info`, named `class_name` (a
// static text), inheriting the emitter base. Callers add their methods.
inline gin::ObjectTemplateBuilder MakeEmitterTemplateBuilder(
    v8::Isolate* isolate,
    const gin::WrapperInfo* info,
    const char* class_name) {
  return BuildObjectTemplate(isolate, info, class_name);
}

}  // namespace vireo

#endif  // SRC_BRIDGE_EMITTER_TEMPLATE_BUILDER_H_
