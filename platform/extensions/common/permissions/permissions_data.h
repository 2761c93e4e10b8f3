#ifndef PLATFORM_EXTENSIONS_COMMON_PERMISSIONS_PERMISSIONS_DATA_H_
#define PLATFORM_EXTENSIONS_COMMON_PERMISSIONS_PERMISSIONS_DATA_H_

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/extensions/url_pattern.h"

class GURL;

namespace extensions {

// API permission ids the runtime's code asks about by number.
inline constexpr int kTabPermissionId = 139;
inline constexpr int kDebuggerPermissionId = 48;
inline constexpr int kDevtoolsPermissionId = 41;
inline constexpr int kScriptingPermissionId = 61;

// What one extension may do: its API permissions (by registry id, from its
// manifest's names) and the hosts it may reach. Names the registry does
// not know and host texts that are no pattern are dropped with a warning
// each. UI thread.
class PermissionsData {
 public:
  PermissionsData(const std::vector<std::string>& api_permissions,
                  const std::vector<std::string>& host_permissions,
                  bool allow_file_access);
  PermissionsData(const PermissionsData&) = delete;
  PermissionsData& operator=(const PermissionsData&) = delete;
  ~PermissionsData();

  // The grants of these lists, parsed once per process and kept: for the
  // checks every call makes. Never granted tab permissions.
  static const PermissionsData& Shared(
      const std::vector<std::string>& api_permissions,
      const std::vector<std::string>& host_permissions,
      bool allow_file_access);

  bool HasAPIPermission(int id) const;
  bool HasAPIPermission(std::string_view name) const;
  // `id` granted for one tab, or for all.
  bool HasAPIPermissionForTab(int tab_id, int id) const;
  void GrantTabPermission(int tab_id, int id);
  void ClearTabPermissions(int tab_id);

  bool HasHostPermission(const GURL& url) const;
  // Whether the extension may run script in a page of `url` in tab
  // `tab_id`; otherwise `*error` (when given) says why.
  bool CanAccessPage(const GURL& url, int tab_id, std::string* error) const;
  // Pages no extension may touch: another extension's pages and the
  // runtime's developer-tools pages; `*error` (when given) says why.
  bool IsRestrictedUrl(const GURL& url,
                       std::string_view own_extension_id,
                       std::string* error) const;

  const std::set<int>& api_permissions() const { return api_permissions_; }
  const std::vector<URLPattern>& host_patterns() const {
    return host_patterns_;
  }
  const std::vector<std::string>& warnings() const { return warnings_; }

 private:
  std::set<int> api_permissions_;
  std::vector<URLPattern> host_patterns_;
  std::map<int, std::set<int>> tab_permissions_;
  std::vector<std::string> warnings_;
};

}  // namespace extensions

#endif  // PLATFORM_EXTENSIONS_COMMON_PERMISSIONS_PERMISSIONS_DATA_H_
