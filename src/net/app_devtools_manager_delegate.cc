/*
 * Looks at each DevTools command before the default handling does. The command that closes the
 * browser becomes a quit request to the app; any other message is passed on through the callback.
 * It also supplies the discovery page and the default browser context.
 */
#include "src/net/app_devtools_manager_delegate.h"

#include <optional>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/json/json_reader.h"
#include "platform/base/location.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/values.h"
#include "platform/ui/base/resource/resource_bundle.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/app_lifecycle.h"
#include "src/common/devtools_discovery_page.h"

namespace vireo {
namespace {

constexpr char kMethodMember[] = "method";

}  // namespace

// static
std::unique_ptr<content::DevToolsManagerDelegate>
AppDevToolsManagerDelegate::Create() {
  return std::make_unique<AppDevToolsManagerDelegate>();
}

void AppDevToolsManagerDelegate::HandleCommand(
    content::DevToolsAgentHostClient*,
    std::string_view message,
    NotHandledCallback not_handled) {
  std::optional<base::Value> parsed = base::JSONReader::Read(message);
  // Stays null for text that is not JSON, is not an object or has no string method, and such
  // messages are passed on. It points into `parsed`, which must outlive it.
  const std::string* method = parsed && parsed->is_dict()
                                  ? parsed->GetDict().FindString(kMethodMember)
                                  : nullptr;
  if (method && *method == kBrowserCloseMethod) {
    // Handled, and never answered: the client sees its connection close.
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, base::BindOnce([] {
          // Runs as a posted task, so quitting starts after HandleCommand has returned. The
          // lifecycle is looked up only then, as it may be gone by that time.
          if (AppLifecycle* lifecycle = AppLifecycle::Get()) {
            lifecycle->RequestQuit();
          }
        }));
    return;
  }
  // Passes on the text as received, not a rewritten form of the parsed value.
  std::move(not_handled).Run(std::string(message));
}

std::string AppDevToolsManagerDelegate::GetDiscoveryPageHtml() {
  // Without a shared resource bundle the page is an empty string.
  return ui::ResourceBundle::HasSharedInstance()
             ? ui::ResourceBundle::GetSharedInstance().LoadDataResourceString(
                   kDevToolsDiscoveryPageResource)
             : std::string();
}

content::BrowserContext*
AppDevToolsManagerDelegate::GetDefaultBrowserContext() {
  return AppBrowserContext::DefaultWithOptions(base::Value::Dict());
}

}  // namespace vireo
