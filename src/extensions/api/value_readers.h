#ifndef SRC_EXTENSIONS_API_VALUE_READERS_H_
#define SRC_EXTENSIONS_API_VALUE_READERS_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/values.h"

// The value forms the generated extension API readers accept: each reader
// fills `out` and answers true only when `value` has the declared form, and
// leaves `out` alone otherwise.
namespace vireo::extension_api {

bool ReadValue(const base::Value& value, bool* out);
bool ReadValue(const base::Value& value, int* out);
// An integer is widened.
bool ReadValue(const base::Value& value, double* out);
bool ReadValue(const base::Value& value, std::string* out);
// A list whose every element has the element form.
bool ReadValue(const base::Value& value, std::vector<std::string>* out);
bool ReadValue(const base::Value& value, std::vector<int>* out);
// Any list or dictionary, deep-copied.
bool ReadValue(const base::Value& value, base::Value::List* out);
bool ReadValue(const base::Value& value, base::Value::Dict* out);
// Any value, deep-copied.
bool ReadValue(const base::Value& value, base::Value* out);

// A string naming one of an enumeration's values.
template <typename Enum>
bool ReadEnum(const base::Value& value,
              Enum (*parse)(std::string_view),
              Enum* out) {
  if (!value.is_string()) {
    return false;
  }
  Enum parsed = parse(value.GetString());
  if (parsed == Enum::kNone) {
    return false;
  }
  *out = parsed;
  return true;
}

base::Value ToListValue(const std::vector<std::string>& strings);
base::Value ToListValue(const std::vector<int>& numbers);

}  // namespace vireo::extension_api

#endif  // SRC_EXTENSIONS_API_VALUE_READERS_H_
