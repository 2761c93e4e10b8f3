#ifndef PLATFORM_BASE_LOCATION_H_
#define PLATFORM_BASE_LOCATION_H_

#include <source_location>
#include <string>

namespace base {

// Where a task or callback was created; kept for logs and task observers.
// The strings are literals with static storage.
class Location {
 public:
  constexpr Location() = default;
  constexpr Location(const char* function_name, const char* file_name, int line)
      : function_name_(function_name), file_name_(file_name), line_(line) {}

  static constexpr Location Current(
      std::source_location here = std::source_location::current()) {
    return Location(here.function_name(), here.file_name(),
                    static_cast<int>(here.line()));
  }

  const char* function_name() const { return function_name_; }
  const char* file_name() const { return file_name_; }
  int line_number() const { return line_; }
  bool has_source_info() const { return file_name_ != nullptr; }

  // "function@file:line", or "unknown" when empty.
  std::string ToString() const {
    if (!has_source_info()) {
      return "unknown";
    }
    return std::string(function_name_ ? function_name_ : "") + "@" +
           file_name_ + ":" + std::to_string(line_);
  }

 private:
  const char* function_name_ = nullptr;
  const char* file_name_ = nullptr;
  int line_ = -1;
};

}  // namespace base

#define FROM_HERE ::base::Location::Current()

#endif  // PLATFORM_BASE_LOCATION_H_
