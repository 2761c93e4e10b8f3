#include "platform/base/platform_journal.h"

#include <deque>
#include <mutex>

namespace base {

#if defined(VIREO_TESTING)
namespace {

// A long-running test build keeps the newest entries only.
constexpr size_t kMaxEntries = 1 << 16;

struct Journal {
  std::mutex lock;  // Guards `entries`.
  std::deque<std::string> entries;
};

Journal& GetJournal() {
  static Journal* journal = new Journal;
  return *journal;
}

}  // namespace
#endif

void PlatformJournal::Record(std::string_view entry) {
#if defined(VIREO_TESTING)
  Journal& journal = GetJournal();
  std::lock_guard<std::mutex> guard(journal.lock);
  journal.entries.emplace_back(entry);
  if (journal.entries.size() > kMaxEntries) {
    journal.entries.pop_front();
  }
#else
  // Only tests read the journal: a release build keeps nothing, so that
  // loads and hits recorded here do not grow the process without end.
  static_cast<void>(entry);
#endif
}

#if defined(VIREO_TESTING)
std::vector<std::string> PlatformJournal::EntriesForTesting() {
  Journal& journal = GetJournal();
  std::lock_guard<std::mutex> guard(journal.lock);
  return std::vector<std::string>(journal.entries.begin(),
                                  journal.entries.end());
}

bool PlatformJournal::ContainsForTesting(std::string_view prefix) {
  Journal& journal = GetJournal();
  std::lock_guard<std::mutex> guard(journal.lock);
  for (const std::string& entry : journal.entries) {
    if (std::string_view(entry).substr(0, prefix.size()) == prefix) {
      return true;
    }
  }
  return false;
}

void PlatformJournal::ClearForTesting() {
  Journal& journal = GetJournal();
  std::lock_guard<std::mutex> guard(journal.lock);
  journal.entries.clear();
}
#endif

}  // namespace base
