#ifndef PLATFORM_BASE_ENVIRONMENT_H_
#define PLATFORM_BASE_ENVIRONMENT_H_

#include <memory>
#include <string>
#include <string_view>

namespace base {

// The process environment. Changing it while another thread reads it is a
// data race in the C library, so set variables before starting threads.
class Environment {
 public:
  virtual ~Environment();

  // The real process environment.
  static std::unique_ptr<Environment> Create();

  // False when `name` is unset; `result` may be null.
  virtual bool GetVar(std::string_view name, std::string* result) = 0;
  bool HasVar(std::string_view name);
  // False for an empty name or one containing '='.
  virtual bool SetVar(std::string_view name, const std::string& value) = 0;
  // True also when `name` was not set.
  virtual bool UnSetVar(std::string_view name) = 0;
};

}  // namespace base

#endif  // PLATFORM_BASE_ENVIRONMENT_H_
