/*
 * Turns a parsed manifest dictionary into an extension object, and answers which of its files a
 * page may load. Creation picks the id first, given or hashed from the folder path, since the base
 * URL is built from it, and then parses the manifest into typed fields. Parsing stops at the first
 * fatal problem and the half-filled object is dropped, while lesser problems are collected as
 * install warnings. Paths lose their leading slashes both when stored and when looked up, so the
 * two forms compare equal.
 */
#include "platform/extensions/common/extension.h"

#include <openssl/sha.h>

#include <utility>

#include "platform/base/check.h"
#include "platform/base/strings/pattern.h"
#include "platform/base/strings/string_split.h"
#include "platform/base/strings/string_util.h"
#include "platform/extensions/common/manifest_constants.h"
#include "platform/extensions/url_pattern.h"

namespace extensions {

namespace {

namespace keys = manifest_keys;
namespace errors = manifest_errors;

// Parsing also uses this text for a key that is present but has the wrong type.
std::string MissingKey(std::string_view key) {
  return std::string(errors::kMissingKeyStart) + std::string(key) +
         errors::kMissingKeyEnd;
}

// Reads `key` as a list of strings into `out`; absent is an empty list.
bool ReadStringList(const base::Value::Dict& dict,
                    std::string_view key,
                    std::vector<std::string>* out) {
  const base::Value* value = dict.Find(key);
  if (!value) {
    return true;
  }
  const base::Value::List* list = value->GetIfList();
  if (!list) {
    return false;
  }
  for (const base::Value& item : *list) {
    const std::string* text = item.GetIfString();
    if (!text) {
      return false;
    }
    // Items are added to what `out` already holds; the host permissions rely on this. When a later
    // item is not a string, the earlier ones stay in `out`, so its content means nothing after a
    // false return.
    out->push_back(*text);
  }
  return true;
}

// Accepts one to four dot-separated parts of one to five digits each, such as "1.0.12". Empty
// parts and whitespace are kept by the split so that they fail here: "1..2" has an empty part and
// "1. 2" has a space.
bool IsValidVersion(std::string_view version) {
  std::vector<std::string_view> parts = base::SplitStringPiece(
      version, ".", base::KEEP_WHITESPACE, base::SPLIT_WANT_ALL);
  if (parts.empty() || parts.size() > 4) {
    return false;
  }
  for (std::string_view part : parts) {
    if (part.empty() || part.size() > 5) {
      return false;
    }
    for (char c : part) {
      if (c < '0' || c > '9') {
        return false;
      }
    }
  }
  return true;
}

bool LooksLikeHostPattern(std::string_view text) {
  return text == "<all_urls>" || text.find("://") != std::string_view::npos;
}

// A path as the manifest names it, without a leading "/".
std::string TrimLeadingSlash(std::string_view path) {
  // Strips every leading slash, not just one: "//img/a.png" becomes "img/a.png", and "/" becomes
  // empty.
  while (!path.empty() && path.front() == '/') {
    path.remove_prefix(1);
  }
  return std::string(path);
}

}  // namespace

InstallWarning::InstallWarning(std::string message,
                               std::string key,
                               std::string detail)
    : message(std::move(message)),
      key(std::move(key)),
      detail(std::move(detail)) {}

// static
scoped_refptr<Extension> Extension::Create(const base::FilePath& path,
                                           ManifestLocation location,
                                           base::Value::Dict manifest,
                                           int flags,
                                           std::string* error,
                                           std::string_view explicit_id) {
  CHECK(error);
  // A malformed explicit id is a caller's mistake and ends the process, unlike a bad manifest,
  // which is reported through `error`.
  CHECK(explicit_id.empty() || IdIsValid(explicit_id));
  scoped_refptr<Extension> extension(
      new Extension(path, location, std::move(manifest), flags,
                    explicit_id.empty() ? GenerateIdForPath(path)
                                        : std::string(explicit_id)));
  if (!extension->Parse(error)) {
    return nullptr;
  }
  return extension;
}

// static
std::string Extension::GenerateIdForPath(const base::FilePath& path) {
  const std::string& text = path.value();
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
         digest);
  std::string id;
  id.reserve(32);
  for (int i = 0; i < 16; ++i) {
    // The high half comes first: byte 0x3f gives 'a' + 3 and 'a' + 15, that is "dp". Sixteen bytes
    // make the 32 letters that IdIsValid expects.
    id.push_back(static_cast<char>('a' + (digest[i] >> 4)));
    id.push_back(static_cast<char>('a' + (digest[i] & 0x0f)));
  }
  return id;
}

// static
bool Extension::IdIsValid(std::string_view id) {
  if (id.size() != 32) {
    return false;
  }
  for (char c : id) {
    if (c < 'a' || c > 'p') {
      return false;
    }
  }
  return true;
}

// static
GURL Extension::GetBaseURLFromExtensionId(std::string_view id) {
  return GURL(std::string(kExtensionScheme) + "://" + std::string(id) + "/");
}

// The URL is made from the member because `id` has already been moved from. That depends on `id_`
// being declared before `url_`, as members are initialized in declaration order.
Extension::Extension(const base::FilePath& path,
                     ManifestLocation location,
                     base::Value::Dict manifest,
                     int flags,
                     std::string id)
    : id_(std::move(id)),
      path_(path),
      manifest_(std::move(manifest)),
      location_(location),
      creation_flags_(flags),
      url_(GetBaseURLFromExtensionId(id_)) {}

Extension::~Extension() = default;

GURL Extension::GetResourceURL(std::string_view relative_path) const {
  // Without the trim, "//other/a.js" would resolve as a URL on the host "other"; trimmed, it is
  // the path "other/a.js" under this extension's id.
  return url_.Resolve(TrimLeadingSlash(relative_path));
}

// Access needs a single group that allows both the initiator and the path; an origin allowed by
// one group does not open the resources of another.
bool Extension::IsResourceWebAccessible(std::string_view relative_path,
                                        const GURL& initiator) const {
  std::string path = TrimLeadingSlash(relative_path);
  for (const WebAccessibleGroup& group : web_accessible_) {
    // A group without patterns accepts even an empty or invalid initiator. Groups from version 2
    // manifests are of this kind.
    bool origin_allowed = group.matches.empty();
    for (const std::string& match : group.matches) {
      URLPattern pattern(URLPattern::kSchemeAll);
      // A pattern that does not parse is skipped here rather than rejected when the manifest is
      // read, so it matches no origin.
      if (pattern.Parse(match) == URLPattern::ParseResult::kSuccess &&
          initiator.is_valid() && pattern.MatchesURL(initiator)) {
        origin_allowed = true;
        break;
      }
    }
    if (!origin_allowed) {
      continue;
    }
    for (const std::string& resource : group.resources) {
      if (base::MatchPattern(path, TrimLeadingSlash(resource))) {
        return true;
      }
    }
  }
  return false;
}

void Extension::AddInstallWarning(InstallWarning warning) {
  install_warnings_.push_back(std::move(warning));
}

// Fills the fields from `manifest_` in a fixed order. Returning false leaves the fields read so
// far in place, which is harmless only because Create then discards the object.
bool Extension::Parse(std::string* error) {
  std::optional<int> manifest_version =
      manifest_.FindInt(keys::kManifestVersion);
  if (!manifest_version) {
    *error = MissingKey(keys::kManifestVersion);
    return false;
  }
  if (*manifest_version != 2 && *manifest_version != 3) {
    *error = errors::kInvalidManifestVersion;
    return false;
  }
  manifest_version_ = *manifest_version;

  const std::string* name = manifest_.FindString(keys::kName);
  if (!name || name->empty()) {
    *error = MissingKey(keys::kName);
    return false;
  }
  name_ = *name;
  const std::string* version = manifest_.FindString(keys::kVersion);
  // A malformed version gets the same message as an absent one.
  if (!version || !IsValidVersion(*version)) {
    *error = MissingKey(keys::kVersion);
    return false;
  }
  version_ = *version;
  if (const base::Value* description = manifest_.Find(keys::kDescription)) {
    if (!description->is_string()) {
      *error = MissingKey(keys::kDescription);
      return false;
    }
    description_ = description->GetString();
  }

  if (const base::Value* background = manifest_.Find(keys::kBackground)) {
    const base::Value::Dict* dict = background->GetIfDict();
    if (!dict) {
      *error = MissingKey(keys::kBackground);
      return false;
    }
    if (const base::Value* page = dict->Find(keys::kBackgroundPage)) {
      if (!page->is_string()) {
        *error = MissingKey(keys::kBackgroundPage);
        return false;
      }
      background_.page = TrimLeadingSlash(page->GetString());
    }
    if (!ReadStringList(*dict, keys::kBackgroundScripts,
                        &background_.scripts)) {
      *error = MissingKey(keys::kBackgroundScripts);
      return false;
    }
    // Tested only once both keys have been read, since either alone is valid.
    if (!background_.page.empty() && !background_.scripts.empty()) {
      *error = errors::kBackgroundPageAndScripts;
      return false;
    }
    if (const base::Value* worker = dict->Find(keys::kBackgroundWorker)) {
      if (!worker->is_string()) {
        *error = MissingKey(keys::kBackgroundWorker);
        return false;
      }
      // The worker's name is recorded and a warning added, but has_background_page() ignores it,
      // so an extension with only a worker counts as having no background page.
      background_.service_worker = worker->GetString();
      AddInstallWarning(InstallWarning(errors::kServiceWorkerNotRun,
                                       keys::kBackground,
                                       keys::kBackgroundWorker));
    }
  }

  if (const base::Value* scripts = manifest_.Find(keys::kContentScripts)) {
    const base::Value::List* list = scripts->GetIfList();
    if (!list) {
      *error = MissingKey(keys::kContentScripts);
      return false;
    }
    for (const base::Value& item : *list) {
      const base::Value::Dict* entry = item.GetIfDict();
      ContentScript script;
      // The null test must come first, as the reads after it dereference `entry`. At least one
      // match pattern is required, whereas absent `js` and `css` lists are accepted as empty.
      if (!entry || !ReadStringList(*entry, keys::kMatches, &script.matches) ||
          script.matches.empty() ||
          !ReadStringList(*entry, keys::kExcludeMatches,
                          &script.exclude_matches) ||
          !ReadStringList(*entry, keys::kJs, &script.js) ||
          !ReadStringList(*entry, keys::kCss, &script.css)) {
        *error = errors::kInvalidContentScript;
        return false;
      }
      if (const base::Value* run_at = entry->Find(keys::kRunAt)) {
        const std::string* text = run_at->GetIfString();
        // The comparison is exact, including case. An entry without this key keeps the default
        // "document_idle".
        if (!text || (*text != "document_start" && *text != "document_end" &&
                      *text != "document_idle")) {
          *error = errors::kInvalidContentScript;
          return false;
        }
        script.run_at = *text;
      }
      // Each key is paired with the field it fills. One value that is not a boolean turns
      // `flags_read` false for good, and the entry is rejected once after the loop; absent keys
      // leave their fields false.
      bool flags_read = true;
      for (auto [key, flag] :
           {std::pair{keys::kAllFrames, &script.all_frames},
            std::pair{keys::kMatchAboutBlank, &script.match_about_blank},
            std::pair{keys::kMatchOriginAsFallback,
                      &script.match_origin_as_fallback}}) {
        if (const base::Value* value = entry->Find(key)) {
          flags_read = flags_read && value->is_bool();
          *flag = value->is_bool() && value->GetBool();
        }
      }
      if (!flags_read) {
        *error = errors::kInvalidContentScript;
        return false;
      }
      content_scripts_.push_back(std::move(script));
    }
  }

  if (const base::Value* resources =
          manifest_.Find(keys::kWebAccessibleResources)) {
    const base::Value::List* list = resources->GetIfList();
    if (!list) {
      *error = errors::kInvalidWebAccessible;
      return false;
    }
    // Version 2 lists plain resource globs, which become one group without patterns, open to every
    // origin. Version 3 lists dictionaries, each its own group; one that omits `matches` is just
    // as open.
    if (manifest_version_ == 2) {
      WebAccessibleGroup group;
      if (!ReadStringList(manifest_, keys::kWebAccessibleResources,
                          &group.resources)) {
        *error = errors::kInvalidWebAccessible;
        return false;
      }
      web_accessible_.push_back(std::move(group));
    } else {
      for (const base::Value& item : *list) {
        const base::Value::Dict* entry = item.GetIfDict();
        WebAccessibleGroup group;
        if (!entry ||
            !ReadStringList(*entry, keys::kResources, &group.resources) ||
            !ReadStringList(*entry, keys::kMatches, &group.matches)) {
          *error = errors::kInvalidWebAccessible;
          return false;
        }
        web_accessible_.push_back(std::move(group));
      }
    }
  }

  std::vector<std::string> permissions;
  if (!ReadStringList(manifest_, keys::kPermissions, &permissions)) {
    *error = MissingKey(keys::kPermissions);
    return false;
  }
  // Version 2 names host patterns among its permissions.
  for (std::string& permission : permissions) {
    if (manifest_version_ == 2 && LooksLikeHostPattern(permission)) {
      host_permissions_.push_back(std::move(permission));
    } else {
      api_permissions_.push_back(std::move(permission));
    }
  }
  // Read for both versions and appended, so hosts found among version 2 permissions are kept and
  // come first.
  if (!ReadStringList(manifest_, keys::kHostPermissions, &host_permissions_)) {
    *error = MissingKey(keys::kHostPermissions);
    return false;
  }

  if (const base::Value* devtools = manifest_.Find(keys::kDevtoolsPage)) {
    if (!devtools->is_string()) {
      *error = MissingKey(keys::kDevtoolsPage);
      return false;
    }
    devtools_page_ = TrimLeadingSlash(devtools->GetString());
  }

  // Only top-level keys are checked, and an unknown one adds a warning without failing the load.
  for (const auto [key, value] : manifest_) {
    if (!IsKnownManifestKey(key)) {
      AddInstallWarning(InstallWarning(FormatUnknownKeyWarning(key), key));
    }
  }
  return true;
}

}  // namespace extensions
