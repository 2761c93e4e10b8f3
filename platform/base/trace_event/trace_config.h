#ifndef PLATFORM_BASE_TRACE_EVENT_TRACE_CONFIG_H_
#define PLATFORM_BASE_TRACE_EVENT_TRACE_CONFIG_H_

#include <string>
#include <string_view>

#include "platform/base/values.h"

namespace base::trace_event {

// What a tracing session records. Built from a category filter and an
// options text, or from the dictionary form of a configuration; this build
// keeps the configuration as given and records nothing with it.
class TraceConfig {
 public:
  TraceConfig();
  TraceConfig(std::string_view category_filter, std::string_view trace_options);
  explicit TraceConfig(const Value::Dict& config);

  // The dictionary form as JSON: the filter form gives its categories under
  // "included_categories" and its options under "record_mode".
  std::string ToString() const;

 private:
  Value::Dict config_;
};

}  // namespace base::trace_event

#endif  // PLATFORM_BASE_TRACE_EVENT_TRACE_CONFIG_H_
