#ifndef PLATFORM_CRASHPAD_CRASH_KEY_H_
#define PLATFORM_CRASHPAD_CRASH_KEY_H_

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace crash_reporter {

// The process's crash annotations: named values a crash report would carry.
// Thread-safe.
void InitializeCrashKeys();
bool CrashKeysInitialized();

// Sets `name` to `value`, cut to `max_length` bytes.
void SetCrashKeyValue(std::string_view name,
                      std::string_view value,
                      size_t max_length);
void ClearCrashKey(std::string_view name);
std::optional<std::string> GetCrashKeyValue(std::string_view name);
std::map<std::string, std::string> GetCrashKeys();

// One named annotation of at most `MaxLength` bytes.
template <size_t MaxLength>
class CrashKeyString {
 public:
  constexpr explicit CrashKeyString(const char* name) : name_(name) {}
  CrashKeyString(const CrashKeyString&) = delete;
  CrashKeyString& operator=(const CrashKeyString&) = delete;

  void Set(std::string_view value) {
    SetCrashKeyValue(name_, value, MaxLength);
  }
  void Clear() { ClearCrashKey(name_); }
  const char* name() const { return name_; }

 private:
  const char* name_;
};

}  // namespace crash_reporter

#endif  // PLATFORM_CRASHPAD_CRASH_KEY_H_
