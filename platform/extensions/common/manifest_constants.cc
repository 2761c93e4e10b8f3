/*
 * Recognises top-level manifest keys by a linear search of a fixed table, and words the warning
 * for a key that is unknown.
 */
#include "platform/extensions/common/manifest_constants.h"

#include <algorithm>
#include <array>

namespace extensions {

bool IsKnownManifestKey(std::string_view key) {
  namespace keys = manifest_keys;
  // The size must match the list. Too small does not compile; too large leaves empty entries at
  // the end, and an empty key would then count as known.
  static constexpr std::array<std::string_view, 22> kKnown = {
      keys::kAuthor,
      keys::kBackground,
      keys::kContentScripts,
      keys::kContentSecurityPolicy,
      keys::kDefaultLocale,
      keys::kDescription,
      keys::kDevtoolsPage,
      keys::kHomepageUrl,
      keys::kHostPermissions,
      keys::kIcons,
      keys::kKey,
      keys::kManifestVersion,
      keys::kMimeTypes,
      keys::kMimeTypesHandler,
      keys::kName,
      keys::kOfflineEnabled,
      keys::kOptionalPermissions,
      keys::kPermissions,
      keys::kShortName,
      keys::kVersion,
      keys::kVersionName,
      keys::kWebAccessibleResources,
  };
  return std::find(kKnown.begin(), kKnown.end(), key) != kKnown.end();
}

std::string FormatUnknownKeyWarning(std::string_view key) {
  std::string_view format = manifest_errors::kUnknownKeyFormat;
  // The key is spliced in rather than passed to printf, so a "%" inside it stays literal. The
  // format must contain "%s", as the position is used unchecked.
  size_t slot = format.find("%s");
  std::string text(format.substr(0, slot));
  text.append(key);
  text.append(format.substr(slot + 2));
  return text;
}

}  // namespace extensions
