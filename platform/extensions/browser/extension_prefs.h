#ifndef PLATFORM_EXTENSIONS_BROWSER_EXTENSION_PREFS_H_
#define PLATFORM_EXTENSIONS_BROWSER_EXTENSION_PREFS_H_

#include <string>
#include <string_view>

#include "platform/base/memory/raw_ptr.h"
#include "platform/base/values.h"

class PrefService;

namespace extensions {

// Why an extension is disabled, as bits.
enum DisableReason : int {
  kDisableNone = 0,
  kDisableUserAction = 1 << 0,
  kDisableUnknownFromSync = 1 << 2,
};

// Per-extension settings kept in one dictionary preference of a context,
// keyed by extension id. UI thread.
class ExtensionPrefs {
 public:
  // `prefs` outlives this object; `path` is a registered dictionary
  // preference.
  ExtensionPrefs(PrefService* prefs, std::string path);
  ExtensionPrefs(const ExtensionPrefs&) = delete;
  ExtensionPrefs& operator=(const ExtensionPrefs&) = delete;
  ~ExtensionPrefs();

  // The settings of `id`; null when it has none.
  const base::Value::Dict* GetExtensionPrefs(std::string_view id) const;
  // Sets `key` in the settings of `id`, making them when absent.
  void UpdateExtensionPref(std::string_view id,
                           std::string_view key,
                           base::Value value);
  // Sets `key` inside the dictionary setting `dict_key` of `id`.
  void UpdateExtensionDictPref(std::string_view id,
                               std::string_view dict_key,
                               std::string_view key,
                               base::Value value);

  int GetDisableReasons(std::string_view id) const;
  void AddDisableReason(std::string_view id, int reason);
  void RemoveDisableReason(std::string_view id, int reason);

  bool AllowFileAccess(std::string_view id) const;
  void SetAllowFileAccess(std::string_view id, bool allow);

 private:
  raw_ptr<PrefService> prefs_;
  const std::string path_;
};

}  // namespace extensions

#endif  // PLATFORM_EXTENSIONS_BROWSER_EXTENSION_PREFS_H_
