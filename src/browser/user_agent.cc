/*
 * Builds the default user agent from the application's name and version, and tells whether a
 * locale reads right to left. The agent's product part is a fixed text or one formatted from the
 * name, which the engine's builder then turns into the whole string.
 */
#include "src/browser/user_agent.h"

#include <stdio.h>

#include <algorithm>
#include <string>

#include "platform/base/i18n/rtl.h"
#include "platform/content/public/browser/browser_process.h"
#include "platform/content/public/common/user_agent.h"
#include "src/bridge/node_names.h"
#include "src/browser/app_identity_names.h"
#include "src/browser/app_lifecycle.h"
#include "src/common/product_info.h"

namespace vireo {
namespace {

std::string FormatProductText(const std::string& name,
                              const std::string& version) {
  // This first pass only measures; an empty text or a format error gives an empty product.
  const int size = snprintf(nullptr, 0, kUserAgentProductFormat, name.c_str(),
                            version.c_str(), kEngineVersionText);
  if (size <= 0) {
    return std::string();
  }
  // The extra byte takes the terminator: 20 characters need 21 bytes, and the resize cuts them
  // back to 20.
  std::string text(static_cast<size_t>(size) + 1, '\0');
  snprintf(text.data(), text.size(), kUserAgentProductFormat, name.c_str(),
           version.c_str(), kEngineVersionText);
  text.resize(static_cast<size_t>(size));
  return text;
}

std::string GetApplicationLocale() {
  return g_browser_process ? g_browser_process->GetApplicationLocale()
                           : std::string();
}

}  // namespace

std::string BuildDefaultUserAgent() {
  std::string name = AppLifecycle::GetAppName();
  // Must precede the comparison with `kProductName`, which expects the stripped name.
  std::erase(name, kUserAgentRemovedChar);
  const std::string product =
      name == kProductName
          ? std::string(kRuntimeProductText)
          : FormatProductText(name, AppLifecycle::GetAppVersion());
  return embedder_support::BuildUserAgentFromProduct(product);
}

bool IsApplicationLocaleRightToLeft() {
  return IsLocaleRightToLeft(GetApplicationLocale());
}

bool IsLocaleRightToLeft(std::string_view locale) {
  return base::i18n::GetTextDirectionForLocaleInStartUp(locale) ==
         base::i18n::RIGHT_TO_LEFT;
}

}  // namespace vireo
