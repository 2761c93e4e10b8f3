/*
 * Holds the process-wide lists of URL schemes and a percent decoder. Each registry is a
 * function-local static that lives for the whole process, and callers reach it through add and get
 * functions. The standard registry also stores a type per scheme and has a lock for lookups from
 * other threads; the other lists have none. A getter hands out a reference to the live list, so
 * later additions show through it.
 */
#include "platform/network/url/url_util.h"

#include <algorithm>
#include <mutex>

namespace url {

namespace {

// Gives 0 to 15 for a hex digit of either case and -1 for other characters, which the decoder uses
// as its test for a digit.
int HexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

}  // namespace

std::string DecodeURLEscapeSequences(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (size_t i = 0; i < input.size(); ++i) {
    // The bound requires two characters after the percent sign: "%41" has size 3, so 0 + 2 < 3
    // holds and 4 * 16 + 1 gives 'A', while "%4" is copied unchanged.
    if (input[i] == '%' && i + 2 < input.size() &&
        HexValue(input[i + 1]) >= 0 && HexValue(input[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexValue(input[i + 1]) * 16 +
                                      HexValue(input[i + 2])));
      // Skips both digits. Decoded bytes are not scanned again, so "%2541" becomes "%41" and not
      // "A".
      i += 2;
    } else {
      out.push_back(input[i]);
    }
  }
  return out;
}
namespace {

// Guards writes to the standard schemes and reads off the main thread.
std::mutex& StandardLock() {
  static std::mutex lock;
  return lock;
}

std::vector<std::pair<std::string, SchemeType>>& Standard() {
  static std::vector<std::pair<std::string, SchemeType>> schemes;
  return schemes;
}
std::vector<std::string>& Secure() {
  static std::vector<std::string> schemes;
  return schemes;
}
std::vector<std::string>& Cors() {
  static std::vector<std::string> schemes;
  return schemes;
}

std::vector<std::string>& ServiceWorker() {
  static std::vector<std::string> schemes;
  return schemes;
}

std::vector<std::string>& CspBypassing() {
  static std::vector<std::string> schemes;
  return schemes;
}

std::vector<std::string>& CodeCache() {
  static std::vector<std::string> schemes;
  return schemes;
}

// The comparison is exact, so two spellings that differ in case count as two schemes.
void AddOnce(std::vector<std::string>& list, const std::string& scheme) {
  if (std::find(list.begin(), list.end(), scheme) == list.end()) {
    list.push_back(scheme);
  }
}

}  // namespace

void AddStandardScheme(const std::string& scheme, SchemeType type) {
  std::lock_guard<std::mutex> hold(StandardLock());
  for (const auto& [name, unused] : Standard()) {
    // The first registration wins: adding a known name with another type leaves the stored type as
    // it was.
    if (name == scheme) {
      return;
    }
  }
  Standard().emplace_back(scheme, type);
}

void AddSecureScheme(const std::string& scheme) {
  AddOnce(Secure(), scheme);
}

void AddCorsEnabledScheme(const std::string& scheme) {
  AddOnce(Cors(), scheme);
}

void AddCSPBypassingScheme(const std::string& scheme) {
  AddOnce(CspBypassing(), scheme);
}

void AddCodeCacheScheme(const std::string& scheme) {
  AddOnce(CodeCache(), scheme);
}

const std::vector<std::string>& GetCSPBypassingSchemes() {
  return CspBypassing();
}

const std::vector<std::string>& GetCodeCacheSchemes() {
  return CodeCache();
}

void AddServiceWorkerScheme(const std::string& scheme) {
  AddOnce(ServiceWorker(), scheme);
}

const std::vector<std::string>& GetServiceWorkerSchemes() {
  return ServiceWorker();
}

const std::vector<std::pair<std::string, SchemeType>>& GetStandardSchemes() {
  return Standard();
}

std::optional<SchemeType> FindStandardScheme(std::string_view scheme) {
  std::lock_guard<std::mutex> hold(StandardLock());
  for (const auto& [name, type] : Standard()) {
    if (name == scheme) {
      // The type is returned by value, so the caller holds nothing that points into the list once
      // the lock is released.
      return type;
    }
  }
  return std::nullopt;
}

const std::vector<std::string>& GetSecureSchemes() {
  return Secure();
}
const std::vector<std::string>& GetCorsEnabledSchemes() {
  return Cors();
}

void ClearSchemesForTesting() {
  {
    std::lock_guard<std::mutex> hold(StandardLock());
    Standard().clear();
  }
  Secure().clear();
  Cors().clear();
  ServiceWorker().clear();
  CspBypassing().clear();
  CodeCache().clear();
}

}  // namespace url
