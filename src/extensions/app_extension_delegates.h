#ifndef SRC_EXTENSIONS_APP_EXTENSION_DELEGATES_H_
#define SRC_EXTENSIONS_APP_EXTENSION_DELEGATES_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/raw_ptr.h"
#include "platform/base/values.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/extensions/common/extension.h"
#include "platform/extensions/extensions_client.h"
#include "platform/network/url/gurl.h"

namespace content {
struct ContextMenuParams;
class RenderFrameHost;
class WebContents;
}  // namespace content

namespace vireo {

// The management API's embedder answers: no apps are launched, no updates
// known, no prompts shown.
class AppManagementApiDelegate {
 public:
  // The runtime launches nothing: false, not a launch reported as done.
  bool RecordAppLaunch(const extensions::Extension& extension,
                       content::BrowserContext* context) const;
  GURL LaunchUrlOf(const extensions::Extension& extension) const;
  // Declined at once: the runtime shows no confirmation.
  void MakeEnablePrompt(content::WebContents* contents,
                        content::BrowserContext* context,
                        const extensions::Extension& extension,
                        base::OnceCallback<void(bool)> answer) const;
  // "<prefix><id>/<size>/<match><greyscale query>".
  GURL IconUrlOf(const extensions::Extension& extension,
                 int icon_size,
                 int match,
                 bool greyscale) const;
  GURL UpdateUrlOf(const extensions::Extension& extension,
                   content::BrowserContext* context) const;
};

// The runtime API's embedder answers for one context.
class AppRuntimeApiDelegate {
 public:
  // Operating system and architecture as the engine numbers them.
  struct PlatformInfo {
    int os = 0;
    int arch = 0;
  };

  explicit AppRuntimeApiDelegate(content::BrowserContext* context);

  void ReloadExtensionById(std::string_view id);
  // No check is made: false, and the callback is dropped.
  bool RequestUpdateCheck(std::string_view id,
                          base::OnceCallback<void(bool)> callback);
  void OpenUrlRequest(const GURL& url);
  // False with the restart error in `*error`.
  bool RestartDevice(std::string* error);
  bool DescribePlatform(PlatformInfo* info) const;
  // As above for the engine's names of the system and the processor.
  static PlatformInfo PlatformFor(std::string_view os, std::string_view arch);

 private:
  raw_ptr<content::BrowserContext> context_;
};

// How extension messaging sees tabs: by the id of their contents' script
// object, never in another context.
class AppMessagingDelegate {
 public:
  // None without a contents or its script object.
  std::optional<base::Value::Dict> GetTabInfo(
      content::WebContents* contents) const;
  // The contents of `tab_id`, only within `context`.
  content::WebContents* GetWebContentsByTabId(content::BrowserContext* context,
                                              int tab_id) const;
  void QueryIncognitoConnectability(
      base::OnceCallback<void(bool)> callback) const;
};

// Background pages run in every context that has extensions, none held
// back at start-up.
class AppProcessManagerDelegate : public extensions::ProcessManagerDelegate {
 public:
  bool AreBackgroundPagesAllowed(
      content::BrowserContext* context) const override;
  bool IsExtensionBackgroundPageAllowed(
      content::BrowserContext* context,
      const extensions::Extension& extension) const override;
  bool DeferCreatingStartupBackgroundHosts(
      content::BrowserContext* context) const override;
};

// The runtime has no kiosk sessions.
class AppKioskDelegate : public extensions::KioskDelegate {
 public:
  bool IsAutoLaunchedKioskApp(const std::string& id) const override;
};

// The built-in viewer's frames, the guests of the pages embedding a
// document: their menu requests reach the outermost page's script object.
class AppViewerGuestDelegate {
 public:
  // Emits the page's context-menu event when it has a script object;
  // handled either way.
  bool HandleContextMenu(content::RenderFrameHost* frame,
                         const content::ContextMenuParams& params) const;
};

// Contents gaining a viewer guest get their script object.
class AppGuestViewManagerDelegate {
 public:
  void OnGuestAdded(content::WebContents* guest) const;
};

}  // namespace vireo

#endif  // SRC_EXTENSIONS_APP_EXTENSION_DELEGATES_H_
