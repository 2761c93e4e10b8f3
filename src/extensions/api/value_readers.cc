/*
 * Converts loosely typed values to C++ types and string or integer vectors back to list values.
 * The type of `out` picks the ReadValue overload, which checks the stored type before it writes.
 */
#include "src/extensions/api/value_readers.h"

#include <utility>

namespace vireo::extension_api {

bool ReadValue(const base::Value& value, bool* out) {
  if (!value.is_bool()) {
    return false;
  }
  *out = value.GetBool();
  return true;
}

// A value stored as a double is refused, even a whole one such as 2.0.
bool ReadValue(const base::Value& value, int* out) {
  if (!value.is_int()) {
    return false;
  }
  *out = value.GetInt();
  return true;
}

bool ReadValue(const base::Value& value, double* out) {
  if (!value.is_int() && !value.is_double()) {
    return false;
  }
  *out = value.GetDouble();
  return true;
}

bool ReadValue(const base::Value& value, std::string* out) {
  if (!value.is_string()) {
    return false;
  }
  *out = value.GetString();
  return true;
}

bool ReadValue(const base::Value& value, std::vector<std::string>* out) {
  if (!value.is_list()) {
    return false;
  }
  // Collected locally and moved out at the end, so a list like ["a", 1] fails at its second
  // element with `out` untouched. An empty list succeeds.
  std::vector<std::string> strings;
  for (const base::Value& item : value.GetList()) {
    if (!item.is_string()) {
      return false;
    }
    strings.push_back(item.GetString());
  }
  *out = std::move(strings);
  return true;
}

bool ReadValue(const base::Value& value, std::vector<int>* out) {
  if (!value.is_list()) {
    return false;
  }
  std::vector<int> numbers;
  for (const base::Value& item : value.GetList()) {
    if (!item.is_int()) {
      return false;
    }
    numbers.push_back(item.GetInt());
  }
  *out = std::move(numbers);
  return true;
}

// Elements are not checked; the copy is explicit because these containers can only be moved or
// cloned.
bool ReadValue(const base::Value& value, base::Value::List* out) {
  if (!value.is_list()) {
    return false;
  }
  *out = value.GetList().Clone();
  return true;
}

bool ReadValue(const base::Value& value, base::Value::Dict* out) {
  if (!value.is_dict()) {
    return false;
  }
  *out = value.GetDict().Clone();
  return true;
}

// The one overload that cannot fail.
bool ReadValue(const base::Value& value, base::Value* out) {
  *out = value.Clone();
  return true;
}

// An empty vector gives an empty list, not a null value.
base::Value ToListValue(const std::vector<std::string>& strings) {
  base::Value::List list;
  for (const std::string& text : strings) {
    list.Append(text);
  }
  return base::Value(std::move(list));
}

base::Value ToListValue(const std::vector<int>& numbers) {
  base::Value::List list;
  for (int number : numbers) {
    list.Append(number);
  }
  return base::Value(std::move(list));
}

}  // namespace vireo::extension_api
