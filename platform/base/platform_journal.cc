#include "platform/base/platform_journal.h"

#include <mutex>

namespace base {
namespace {

struct Journal {
  std::mutex lock;  // Guards `entries`.
  std::vector<std::string> entries;
};

Journal& GetJournal() {
  static Journal* journal = new Journal;
  return *journal;
}

}  // namespace

void PlatformJournal::Record(std::string_view entry) {
  Journal& journal = GetJournal();
  std::lock_guard<std::mutex> guard(journal.lock);
  journal.entries.emplace_back(entry);
}

#if defined(VIREO_TESTING)
std::vector<std::string> PlatformJournal::EntriesForTesting() {
  Journal& journal = GetJournal();
  std::lock_guard<std::mutex> guard(journal.lock);
  return journal.entries;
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
