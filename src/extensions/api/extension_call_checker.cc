/*
 * Looks up the function's schema, settles how the answer travels back, and checks the arguments
 * last. The callback has to leave the list before that check, because the schema is matched
 * against what remains.
 */
#include "src/extensions/api/extension_call_checker.h"

#include <utility>

#include "src/extensions/api/generated_api.h"

namespace vireo {

std::optional<PreparedExtensionCall> PrepareExtensionCall(
    std::string_view name,
    base::Value::List arguments,
    bool trailing_function,
    int manifest_version,
    std::string* type_error) {
  const extension_api::FunctionSchema* schema =
      extension_api::FindFunctionSchema(name);
  if (!schema) {
    *type_error = std::string(name) + " is not a function";
    return std::nullopt;
  }
  PreparedExtensionCall call;
  // The flag counts for nothing on an empty list, which keeps the erase valid. With `(1,
  // callback)` the list becomes `(1)`, answered by callback even in manifest version 3.
  if (trailing_function && !arguments.empty()) {
    arguments.erase(arguments.end() - 1);
    call.answer = CallAnswer::kCallback;
  } else {
    call.answer =
        manifest_version >= 3 ? CallAnswer::kPromise : CallAnswer::kNone;
  }
  if (!schema->check_arguments(arguments)) {
    *type_error = "Error in invocation of " + std::string(name) + "(" +
                  schema->signature + "): No matching signature.";
    return std::nullopt;
  }
  call.arguments = std::move(arguments);
  return call;
}

}  // namespace vireo
