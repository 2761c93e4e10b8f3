#ifndef PLATFORM_EXTENSIONS_COMMON_EXTENSION_H_
#define PLATFORM_EXTENSIONS_COMMON_EXTENSION_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/base/values.h"
#include "platform/network/url/gurl.h"

namespace extensions {

// The scheme of extension pages and files: "<scheme>://<id>/<path>".
inline constexpr char kExtensionScheme[] = "vireo-extensions";

// Where an extension came from, as the engine numbers it.
enum class ManifestLocation : int {
  kComponent = 5,
  kUnpacked = 8,
};

// Bits of the flags an extension is made with.
enum InitFromValueFlags : int {
  kNoFlags = 0,
  kRequireKey = 1,
  kAllowFileAccess = 4,
  kFollowSymlinksAnywhere = 32,
};

// Something the manifest holds that does not stop the load.
struct InstallWarning {
  InstallWarning(std::string message,
                 std::string key = {},
                 std::string detail = {});
  std::string message;
  std::string key;
  std::string detail;
};

// One loaded extension: its folder, manifest and id. Immutable once made;
// shared between threads.
class Extension : public base::RefCountedThreadSafe<Extension> {
 public:
  // The parts of a manifest background the extension names.
  struct Background {
    std::string page;                  // "" without one
    std::vector<std::string> scripts;  // in load order
    std::string service_worker;        // "" without one
  };

  // One manifest content-script entry.
  struct ContentScript {
    std::vector<std::string> matches;
    std::vector<std::string> exclude_matches;
    std::vector<std::string> js;
    std::vector<std::string> css;
    std::string run_at = "document_idle";
    bool all_frames = false;
    // Blank and srcdoc frames are matched by their creator's page.
    bool match_about_blank = false;
    // So are blob, data and file-system frames, by the creator's origin.
    bool match_origin_as_fallback = false;
  };

  // One web-accessible group: resource globs and, for manifest version 3,
  // the origins (URL patterns) they are open to; no patterns is every origin.
  struct WebAccessibleGroup {
    std::vector<std::string> resources;
    std::vector<std::string> matches;
  };

  // Null with `*error` set when the manifest does not describe an
  // extension. `path` should be absolute: the id is made from it, unless
  // `explicit_id` (a valid id) is given, as for component extensions.
  static scoped_refptr<Extension> Create(const base::FilePath& path,
                                         ManifestLocation location,
                                         base::Value::Dict manifest,
                                         int flags,
                                         std::string* error,
                                         std::string_view explicit_id = {});

  // 32 letters a-p: the first 16 bytes of the SHA-256 of `path`'s text,
  // each half-byte a letter.
  static std::string GenerateIdForPath(const base::FilePath& path);
  static bool IdIsValid(std::string_view id);
  // "<scheme>://<id>/".
  static GURL GetBaseURLFromExtensionId(std::string_view id);

  const std::string& id() const { return id_; }
  const base::FilePath& path() const { return path_; }
  const base::Value::Dict& manifest() const { return manifest_; }
  int manifest_version() const { return manifest_version_; }
  ManifestLocation location() const { return location_; }
  int creation_flags() const { return creation_flags_; }
  bool is_component() const {
    return location_ == ManifestLocation::kComponent;
  }
  const std::vector<InstallWarning>& install_warnings() const {
    return install_warnings_;
  }
  const std::string& name() const { return name_; }
  const std::string& version() const { return version_; }
  const std::string& description() const { return description_; }
  // The base URL, "<scheme>://<id>/".
  const GURL& url() const { return url_; }
  const Background& background() const { return background_; }
  bool has_background_page() const {
    return !background_.page.empty() || !background_.scripts.empty();
  }
  const std::vector<ContentScript>& content_scripts() const {
    return content_scripts_;
  }
  const std::vector<WebAccessibleGroup>& web_accessible_resources() const {
    return web_accessible_;
  }
  // The manifest's "permissions" and "host_permissions" texts, as given.
  const std::vector<std::string>& api_permissions() const {
    return api_permissions_;
  }
  const std::vector<std::string>& host_permissions() const {
    return host_permissions_;
  }
  // The developer-tools page, "" without one.
  const std::string& devtools_page() const { return devtools_page_; }

  // `relative_path` (without a leading "/") under the base URL.
  GURL GetResourceURL(std::string_view relative_path) const;
  // Whether a page of `initiator` (an origin URL, or empty for none) may
  // load `relative_path`.
  bool IsResourceWebAccessible(std::string_view relative_path,
                               const GURL& initiator) const;

  void AddInstallWarning(InstallWarning warning);

 private:
  friend class base::RefCountedThreadSafe<Extension>;
  Extension(const base::FilePath& path,
            ManifestLocation location,
            base::Value::Dict manifest,
            int flags,
            std::string id);
  ~Extension();

  bool Parse(std::string* error);

  std::string id_;
  base::FilePath path_;
  base::Value::Dict manifest_;
  ManifestLocation location_;
  int creation_flags_;
  int manifest_version_ = 0;
  std::string name_;
  std::string version_;
  std::string description_;
  GURL url_;
  Background background_;
  std::vector<ContentScript> content_scripts_;
  std::vector<WebAccessibleGroup> web_accessible_;
  std::vector<std::string> api_permissions_;
  std::vector<std::string> host_permissions_;
  std::string devtools_page_;
  std::vector<InstallWarning> install_warnings_;
};

}  // namespace extensions

#endif  // PLATFORM_EXTENSIONS_COMMON_EXTENSION_H_
