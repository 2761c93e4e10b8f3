/*
 * Wraps the C library's environment calls behind an interface; `Create` hands out the
 * implementation, and `HasVar` is a `GetVar` with no place for the result.
 */
#include "platform/base/environment.h"

#include <stdlib.h>

namespace base {

namespace {

// A NUL inside the name would cut it short at `c_str()`, so "A\0B" would act on "A".
bool IsValidName(std::string_view name) {
  return !name.empty() && name.find('=') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

class EnvironmentImpl : public Environment {
 public:
  bool GetVar(std::string_view name, std::string* result) override {
    if (!IsValidName(name)) {
      return false;
    }
    const char* value = getenv(std::string(name).c_str());
    if (!value) {
      return false;
    }
    if (result) {
      *result = value;
    }
    return true;
  }

  bool SetVar(std::string_view name, const std::string& value) override {
    if (!IsValidName(name)) {
      return false;
    }
    // The last argument makes setenv replace a value that is already set.
    return setenv(std::string(name).c_str(), value.c_str(), 1) == 0;
  }

  bool UnSetVar(std::string_view name) override {
    if (!IsValidName(name)) {
      return false;
    }
    return unsetenv(std::string(name).c_str()) == 0;
  }
};

}  // namespace

Environment::~Environment() = default;

// static
std::unique_ptr<Environment> Environment::Create() {
  return std::make_unique<EnvironmentImpl>();
}

bool Environment::HasVar(std::string_view name) {
  return GetVar(name, nullptr);
}

}  // namespace base
