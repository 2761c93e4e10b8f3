/*
 * Turns a comma-separated category filter and an options text, or a ready dictionary, into a
 * stored configuration that can be written as JSON.
 */
#include "platform/base/trace_event/trace_config.h"

#include "platform/base/json/json_writer.h"

namespace base::trace_event {

TraceConfig::TraceConfig() = default;

TraceConfig::TraceConfig(std::string_view category_filter,
                         std::string_view trace_options) {
  Value::List categories;
  size_t start = 0;
  while (start <= category_filter.size()) {
    size_t end = category_filter.find(',', start);
    if (end == std::string_view::npos) {
      end = category_filter.size();
    }
    // Skips empty pieces, so "a,,b" gives "a" and "b", and an empty filter gives an empty list.
    if (end > start) {
      categories.Append(
          std::string(category_filter.substr(start, end - start)));
    }
    start = end + 1;
  }
  config_.Set("included_categories", Value(std::move(categories)));
  config_.Set("record_mode", std::string(trace_options));
}

// A deep copy, so later changes to the caller's dictionary do not show here.
TraceConfig::TraceConfig(const Value::Dict& config) : config_(config.Clone()) {}

std::string TraceConfig::ToString() const {
  std::string json;
  JSONWriter::Write(Value(config_.Clone()), &json);
  return json;
}

}  // namespace base::trace_event
