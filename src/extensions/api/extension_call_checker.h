#ifndef SRC_EXTENSIONS_API_EXTENSION_CALL_CHECKER_H_
#define SRC_EXTENSIONS_API_EXTENSION_CALL_CHECKER_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/values.h"

namespace vireo {

// How a script hears the answer of an extension function call.
enum class CallAnswer {
  // The trailing function argument is called.
  kCallback,
  // The call returns a promise (manifest version 3 without a callback).
  kPromise,
  // Nothing (manifest version 2 without a callback).
  kNone,
};

// A call a script made, ready to be sent.
struct PreparedExtensionCall {
  base::Value::List arguments;
  CallAnswer answer = CallAnswer::kNone;
};

// Checks a script's call of `name` before anything is sent: the trailing
// function, when `trailing_function` says the last argument is one, is
// the callback and leaves the list; the rest must match the function's
// schema. Otherwise none, with `*type_error` the TypeError to throw at the
// call site.
std::optional<PreparedExtensionCall> PrepareExtensionCall(
    std::string_view name,
    base::Value::List arguments,
    bool trailing_function,
    int manifest_version,
    std::string* type_error);

}  // namespace vireo

#endif  // SRC_EXTENSIONS_API_EXTENSION_CALL_CHECKER_H_
