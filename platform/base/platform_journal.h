#ifndef PLATFORM_BASE_PLATFORM_JOURNAL_H_
#define PLATFORM_BASE_PLATFORM_JOURNAL_H_

#include <string>
#include <string_view>
#include <vector>

namespace base {

// The record of calls the runtime made into stand-ins that have no real
// effect on this machine (console attachment, dark mode, sandbox broker...).
// Each entry is one line, "area.call(arguments)", kept only in test builds
// (the newest 65536). Thread-safe.
class PlatformJournal {
 public:
  static void Record(std::string_view entry);

#if defined(VIREO_TESTING)
  static std::vector<std::string> EntriesForTesting();
  // True when some entry starts with `prefix`.
  static bool ContainsForTesting(std::string_view prefix);
  static void ClearForTesting();
#endif
};

}  // namespace base

#endif  // PLATFORM_BASE_PLATFORM_JOURNAL_H_
