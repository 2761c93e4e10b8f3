#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_PLUGIN_SERVICE_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_PLUGIN_SERVICE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"
#include "platform/base/no_destructor.h"
#include "platform/content/public/common/content_client.h"

class GURL;

namespace content {

// A plugin as the browser describes it to pages.
struct WebPluginInfo {
  // A plugin the browser itself serves.
  static constexpr int kTypeBrowserPlugin = 1;
  static constexpr uint32_t kDefaultBackgroundColor = 0xFF262626;

  WebPluginInfo();
  WebPluginInfo(const WebPluginInfo&);
  WebPluginInfo& operator=(const WebPluginInfo&);
  ~WebPluginInfo();

  int type = kTypeBrowserPlugin;
  std::u16string name;
  base::FilePath path;
  std::u16string version;
  std::u16string desc;
  std::vector<WebPluginMimeType> mime_types;
  uint32_t background_color = kDefaultBackgroundColor;
};

// The browser's plugins: internal ones registered at start-up, the list
// loaded off the UI thread. UI thread.
class PluginService {
 public:
  using GetPluginsCallback =
      base::OnceCallback<void(const std::vector<WebPluginInfo>&)>;

  static PluginService* GetInstance();

  PluginService(const PluginService&) = delete;
  PluginService& operator=(const PluginService&) = delete;

  // The list is made again at its next use.
  void RefreshPlugins();
  // Adds a plugin built into the browser, before the others when
  // `add_at_beginning`.
  void RegisterInternalPlugin(const WebPluginInfo& info, bool add_at_beginning);
  // The list (loaded first when it must be) comes to `callback` on the
  // calling sequence, later.
  void GetPlugins(GetPluginsCallback callback);
  // The loaded plugins serving `mime_type` (or, without one, the file
  // extension of `url`'s path), in list order, each with the type it
  // matched; a type pattern ("*", "application/*") matches only with
  // `allow_wildcard`. False when none does.
  bool GetPluginInfoArray(const GURL& url,
                          std::string_view mime_type,
                          bool allow_wildcard,
                          std::vector<WebPluginInfo>* plugins,
                          std::vector<std::string>* actual_mime_types);

  void ResetForTesting();

 private:
  friend class base::NoDestructor<PluginService>;

  PluginService();
  ~PluginService();

  std::vector<WebPluginInfo> internal_plugins_;
  std::vector<WebPluginInfo> plugins_;
  bool loaded_ = false;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_PLUGIN_SERVICE_H_
