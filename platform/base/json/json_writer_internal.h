#ifndef PLATFORM_BASE_JSON_JSON_WRITER_INTERNAL_H_
#define PLATFORM_BASE_JSON_JSON_WRITER_INTERNAL_H_

#include <string>

#include "platform/base/values.h"

namespace base::internal {

// Pretty JSON that never fails: binary values and non-finite doubles are
// shown as descriptive strings, and there is no depth limit. Backs
// `DebugString()`.
std::string ValueToDebugString(const Value& value);
std::string ValueToDebugString(const Value::Dict& dict);
std::string ValueToDebugString(const Value::List& list);

}  // namespace base::internal

#endif  // PLATFORM_BASE_JSON_JSON_WRITER_INTERNAL_H_
