#ifndef SRC_BRIDGE_CONVERTERS_OPTIONAL_ARGUMENTS_H_
#define SRC_BRIDGE_CONVERTERS_OPTIONAL_ARGUMENTS_H_

#include <optional>

#include "platform/gin/arguments.h"
#include "src/bridge/script_dictionary.h"

namespace vireo {

// Reads a trailing options argument that may be left out: an object
// becomes the options; any other value is consumed and gives none. With no
// argument left (or on a property accessor) the cursor is only marked short
// of arguments. Never fails, never throws.
bool ReadOptionalNextArgument(gin::Arguments* args,
                              std::optional<ScriptDictionary>* out);

}  // namespace vireo

#endif  // SRC_BRIDGE_CONVERTERS_OPTIONAL_ARGUMENTS_H_
