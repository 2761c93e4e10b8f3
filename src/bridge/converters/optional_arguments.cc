/*
 * Takes an optional options object off the argument cursor; callers learn the outcome from whether
 * `out` holds a value.
 */
#include "src/bridge/converters/optional_arguments.h"

#include <v8-local-handle.h>
#include <v8-value.h>

#include "src/bridge/converters/basic_converters.h"

namespace vireo {

bool ReadOptionalNextArgument(gin::Arguments* args,
                              std::optional<ScriptDictionary>* out) {
  out->reset();
  if (args->is_for_property() || args->PeekNext().IsEmpty()) {
    args->set_insufficient_arguments();
    return true;
  }
  v8::Local<v8::Value> value = args->PeekNext();
  // The cursor moves before the conversion is tried, so 5 is used up too.
  args->Skip();
  ScriptDictionary options(args->isolate());
  if (ConvertToDictionary(args->isolate(), value, &options)) {
    *out = options;
  }
  return true;
}

}  // namespace vireo
