/*
 * Sorts an extension's requested permission strings into registry ids, host patterns and warnings
 * once, at construction, then answers access queries from those results. Grants for single tabs
 * are the only state that changes afterwards; they widen the per-tab API check but open no host.
 * Page access rests on the host patterns alone, and the restricted-URL test is a separate question
 * that the page check does not ask, so a caller needing both must call both.
 */
#include "platform/extensions/common/permissions/permissions_data.h"

#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "platform/base/logging.h"
#include "platform/base/no_destructor.h"
#include "platform/extensions/common/extension.h"
#include "platform/extensions/common/permissions/permissions_registry.h"
#include "platform/network/url/gurl.h"

namespace extensions {

namespace {

constexpr char kDevtoolsScheme[] = "devtools";
constexpr char kAllUrls[] = "<all_urls>";

constexpr char kCannotAccessPage[] =
    "Cannot access contents of the page. Extension manifest must request "
    "permission to access the respective host.";
// The terminating null is left out of the count, so rewording the text to another length stops the
// build.
static_assert(sizeof(kCannotAccessPage) - 1 == 109);
constexpr char kCannotAccessUrl[] = "Cannot access contents of url \"";
constexpr char kCannotAccessUrlEnd[] =
    "\". Extension manifest must request permission to access this host.";
constexpr char kCannotAccessExtensionUrl[] =
    "Cannot access a page of another extension.";
constexpr char kCannotAccessDevtoolsUrl[] =
    "Cannot access a developer-tools page.";

}  // namespace

PermissionsData::PermissionsData(
    const std::vector<std::string>& api_permissions,
    const std::vector<std::string>& host_permissions,
    bool allow_file_access) {
  const PermissionsRegistry& registry = PermissionsRegistry::Get();
  int schemes = URLPattern::kSchemeHttp | URLPattern::kSchemeHttps |
                URLPattern::kSchemeWs | URLPattern::kSchemeWss;
  if (allow_file_access) {
    schemes |= URLPattern::kSchemeFile;
  }
  // Manifest version 2 lists hosts among the permissions.
  std::vector<std::string> hosts = host_permissions;
  for (const std::string& name : api_permissions) {
    if (const APIPermissionInfo* info = registry.GetByName(name)) {
      api_permissions_.insert(info->id);
    } else if (name == kAllUrls || name.find("://") != std::string::npos) {
      hosts.push_back(name);
    } else {
      warnings_.push_back("Permission '" + name + "' is unknown.");
    }
  }
  for (const std::string& text : hosts) {
    URLPattern pattern(schemes);
    URLPattern::ParseResult result = pattern.Parse(text);
    if (result == URLPattern::ParseResult::kSuccess) {
      host_patterns_.push_back(pattern);
    } else {
      warnings_.push_back("Permission '" + text + "' is no host pattern: " +
                          URLPattern::GetParseResultString(result));
    }
  }
}

PermissionsData::~PermissionsData() = default;

// static
const PermissionsData& PermissionsData::Shared(
    const std::vector<std::string>& api_permissions,
    const std::vector<std::string>& host_permissions,
    bool allow_file_access) {
  using Key =
      std::tuple<std::vector<std::string>, std::vector<std::string>, bool>;
  static base::NoDestructor<std::map<Key, std::unique_ptr<PermissionsData>>>
      parsed;
  static base::NoDestructor<std::mutex> lock;
  // Held through lookup and insertion, so two threads asking for the same lists cannot both build
  // an entry.
  std::lock_guard<std::mutex> hold(*lock);
  // List order is part of the key: the same permissions in another order get their own entry.
  Key key{api_permissions, host_permissions, allow_file_access};
  auto found = parsed->find(key);
  if (found == parsed->end()) {
    // The constructor reads the parameters, not `key`, which may already have been moved from.
    // Entries are never erased, so the returned reference stays valid.
    found = parsed
                ->emplace(std::move(key), std::make_unique<PermissionsData>(
                                              api_permissions, host_permissions,
                                              allow_file_access))
                .first;
  }
  return *found->second;
}

bool PermissionsData::HasAPIPermission(int id) const {
  return api_permissions_.count(id) > 0;
}

// An unregistered name gives false.
bool PermissionsData::HasAPIPermission(std::string_view name) const {
  const APIPermissionInfo* info = PermissionsRegistry::Get().GetByName(name);
  return info && HasAPIPermission(info->id);
}

bool PermissionsData::HasAPIPermissionForTab(int tab_id, int id) const {
  if (HasAPIPermission(id)) {
    return true;
  }
  // Uses find because operator[] would insert an empty set and cannot be called on a const map.
  auto it = tab_permissions_.find(tab_id);
  return it != tab_permissions_.end() && it->second.count(id) > 0;
}

void PermissionsData::GrantTabPermission(int tab_id, int id) {
  tab_permissions_[tab_id].insert(id);
}

void PermissionsData::ClearTabPermissions(int tab_id) {
  tab_permissions_.erase(tab_id);
}

bool PermissionsData::HasHostPermission(const GURL& url) const {
  for (const URLPattern& pattern : host_patterns_) {
    if (pattern.MatchesURL(url)) {
      return true;
    }
  }
  return false;
}

bool PermissionsData::CanAccessPage(const GURL& url,
                                    int tab_id,
                                    std::string* error) const {
  if (HasHostPermission(url)) {
    return true;
  }
  // The URL is spelled out only if the extension holds the tab permission, for this tab or for
  // all; otherwise the generic text keeps the address from it.
  if (error) {
    *error = HasAPIPermissionForTab(tab_id, kTabPermissionId)
                 ? kCannotAccessUrl + url.spec() + kCannotAccessUrlEnd
                 : kCannotAccessPage;
  }
  return false;
}

bool PermissionsData::IsRestrictedUrl(const GURL& url,
                                      std::string_view own_extension_id,
                                      std::string* error) const {
  if (url.SchemeIs(kDevtoolsScheme)) {
    if (error) {
      *error = kCannotAccessDevtoolsUrl;
    }
    return true;
  }
  // An extension's own pages pass: the host of an extension URL is compared with its id. When the
  // answer is false, `*error` is left as it was.
  if (url.SchemeIs(kExtensionScheme) && url.host() != own_extension_id) {
    if (error) {
      *error = kCannotAccessExtensionUrl;
    }
    return true;
  }
  return false;
}

}  // namespace extensions
