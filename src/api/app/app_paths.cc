/*
 * Maps the path names scripts use to path-service keys, and takes a country code out of the
 * configured locale. The name lookup is a binary search over a constant table, so the table's
 * order is a rule that the build checks. Neither function keeps state, and both report a miss
 * through an empty result.
 */
#include "src/api/app/app_paths.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/base/base_paths.h"
#include "platform/base/environment.h"
#include "platform/base/files/file_path.h"
#include "platform/base/i18n/locale.h"
#include "platform/base/path_service.h"
#include "platform/content/public/common/content_paths.h"
#include "src/api/app/app_names.h"
#include "src/common/app_path_provider.h"

namespace vireo {
namespace {

struct PathName {
  std::string_view name;
  int32_t key;
};

// A name with no path on this platform.
constexpr int32_t kNoPathKey = -1;

// Sorted by name, byte-wise.
constexpr PathName kPathNames[] = {
    {"appData", base::DIR_ROAMING_APP_DATA},
    {"assets", base::DIR_ASSETS},
    {"cache", base::DIR_CACHE},
    {"crashDumps", kCrashDumpsDir},
    {"desktop", kNoPathKey},
    {"documents", content::DIR_USER_DOCUMENTS},
    {"downloads", content::DIR_DEFAULT_DOWNLOADS},
    {"exe", base::FILE_EXE},
    {"home", base::DIR_HOME},
    {"localAppData", base::DIR_LOCAL_APP_DATA},
    {"logs", kAppLogsDir},
    {"module", base::DIR_MODULE},
    {"music", content::DIR_USER_MUSIC},
    {"pictures", content::DIR_USER_PICTURES},
    {"recent", kRecentDocumentsDir},
    {"sessionData", kSessionDataDir},
    {"startMenu", kNoPathKey},
    {"temp", base::DIR_TEMP},
    {"userData", content::DIR_USER_DATA},
    {"videos", content::DIR_USER_VIDEOS},
};
static_assert(std::size(kPathNames) == 20);

// The comparison is strict, so a duplicate name fails the build just as a misplaced one does.
constexpr bool IsSortedByName() {
  for (size_t i = 1; i < std::size(kPathNames); ++i) {
    if (!(kPathNames[i - 1].name < kPathNames[i].name)) {
      return false;
    }
  }
  return true;
}
static_assert(IsSortedByName());

}  // namespace

std::optional<int32_t> LookupPathKey(std::string_view name) {
  const PathName* end = std::end(kPathNames);
  const PathName* found =
      std::lower_bound(std::begin(kPathNames), end, name,
                       [](const PathName& entry, std::string_view wanted) {
                         return entry.name < wanted;
                       });
  // The search stops at the first name not less than the wanted one: "dat" lands on "desktop", and
  // the comparison of names turns it away.
  if (found == end || found->name != name) {
    return std::nullopt;
  }
  return found->key;
}

std::string GetLocaleCountryCode() {
  // "fr-FR": the region follows the language.
  std::string locale = base::i18n::GetConfiguredLocale();
  // The last dash counts: "zh-Hant-TW" gives "TW", while "zh-Hans" gives "Hans", which the length
  // test below drops.
  size_t dash = locale.rfind('-');
  if (dash == std::string::npos) {
    return {};
  }
  std::string country = locale.substr(dash + 1);
  if (country.size() != 2 ||
      !std::all_of(country.begin(), country.end(),
                   [](char c) { return std::isalpha(c); })) {
    return {};
  }
  return country;
}

}  // namespace vireo
