#include "src/renderer/renderer_schemes.h"

#include <string_view>

#include "platform/base/command_line.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/blink/renderer/web_security_policy.h"
#include "platform/network/url/url_util.h"
#include "platform/win/app_user_model_id.h"
#include "src/common/build_flags.h"
#include "src/common/renderer_switches.h"
#include "src/common/scheme_switches.h"
#include "src/common/url_constants.h"
#include "src/renderer/renderer_names.h"

namespace vireo {

std::vector<std::string> ReadSchemeSwitch(const base::CommandLine& command_line,
                                          const char* name) {
  std::vector<std::string> schemes;
  const std::string value = command_line.GetSwitchValueASCII(name);
  size_t start = 0;
  // `<=` lets the loop end by itself: when no comma is left, `end` is the size and `start` becomes
  // size + 1. For "app, media," (size 11) the pieces start at 0, 4 and 11, giving "app", "media"
  // and an empty one that is dropped. An empty value takes one pass and yields an empty vector.
  while (start <= value.size()) {
    size_t end = value.find(',', start);
    if (end == std::string::npos) {
      end = value.size();
    }
    // A view into `value`, so trimming moves only its ends; `emplace_back` makes the owned copy
    // that outlives `value`.
    std::string_view piece(value.data() + start, end - start);
    while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) {
      piece.remove_prefix(1);
    }
    while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) {
      piece.remove_suffix(1);
    }
    if (!piece.empty()) {
      schemes.emplace_back(piece);
    }
    start = end + 1;
  }
  return schemes;
}

void RegisterPrivilegedSchemes(const base::CommandLine& command_line) {
  // The same switch is read again in ApplySchemePolicies, because the URL layer and Blink keep
  // separate service-worker lists.
  for (const std::string& scheme :
       ReadSchemeSwitch(command_line, switches::kServiceWorkerSchemes)) {
    url::AddServiceWorkerScheme(scheme);
  }
  for (const std::string& scheme :
       ReadSchemeSwitch(command_line, switches::kStandardSchemes)) {
    // Every listed scheme gets the same host-only type; the switch carries names and no way to
    // choose another.
    url::AddStandardScheme(scheme, url::SCHEME_WITH_HOST);
  }
  for (const std::string& scheme :
       ReadSchemeSwitch(command_line, switches::kCorsSchemes)) {
    url::AddCorsEnabledScheme(scheme);
  }
  for (const std::string& scheme :
       ReadSchemeSwitch(command_line, switches::kStreamingSchemes)) {
    blink::WebSecurityPolicy::AddStreamingScheme(scheme);
  }
  for (const std::string& scheme :
       ReadSchemeSwitch(command_line, switches::kSecureSchemes)) {
    url::AddSecureScheme(scheme);
  }
}

void ApplySchemePolicies(const base::CommandLine& command_line) {
  using blink::WebSecurityPolicy;
  WebSecurityPolicy::RegisterURLSchemeAsExtension(kRuntimeScheme);
  // Extension pages fetch their own files; pages the files open to.
  url::AddCorsEnabledScheme(kRuntimeScheme);
  WebSecurityPolicy::RegisterURLSchemeAsAllowingServiceWorkers(kRuntimeScheme);
  WebSecurityPolicy::RegisterURLSchemeAsBypassingContentSecurityPolicy(
      kRuntimeScheme, WebSecurityPolicy::kPolicyAreaAll);
  WebSecurityPolicy::RegisterURLSchemeAsAllowingWasmEval(
      renderer_names::kRuntimeUiScheme);
  // Built-in pages message the browser and fetch their own documents.
  WebSecurityPolicy::RegisterURLSchemeAsWebUi(renderer_names::kRuntimeUiScheme);
  url::AddCorsEnabledScheme(renderer_names::kRuntimeUiScheme);
  // The developer tools' front end messages its host the same way.
  WebSecurityPolicy::RegisterURLSchemeAsWebUi(renderer_names::kDevToolsScheme);
  WebSecurityPolicy::RegisterURLSchemeAsAllowingWasmEval(
      renderer_names::kRuntimeToolsScheme);
  for (const std::string& scheme :
       ReadSchemeSwitch(command_line, switches::kFetchSchemes)) {
    WebSecurityPolicy::RegisterURLSchemeAsSupportingFetchAPI(scheme);
  }
  for (const std::string& scheme :
       ReadSchemeSwitch(command_line, switches::kServiceWorkerSchemes)) {
    WebSecurityPolicy::RegisterURLSchemeAsAllowingServiceWorkers(scheme);
  }
  for (const std::string& scheme :
       ReadSchemeSwitch(command_line, switches::kBypassCspSchemes)) {
    WebSecurityPolicy::RegisterURLSchemeAsBypassingContentSecurityPolicy(
        scheme, WebSecurityPolicy::kPolicyAreaAll);
  }
  for (const std::string& scheme :
       ReadSchemeSwitch(command_line, switches::kCodeCacheSchemes)) {
    WebSecurityPolicy::RegisterURLSchemeAsCodeCacheWithHashing(scheme);
  }
  if (BuildFlagGrantsFileSchemePrivileges()) {
    WebSecurityPolicy::RegisterURLSchemeAsAllowingServiceWorkers(
        renderer_names::kFileScheme);
    WebSecurityPolicy::RegisterURLSchemeAsExtension(
        renderer_names::kFileScheme);
  }
}

void ApplyAppUserModelId(const base::CommandLine& command_line) {
  const std::string id =
      command_line.GetSwitchValueASCII(switches::kAppUserModelId);
  // Without an id the process keeps the one it has, instead of being given an empty one.
  if (id.empty()) {
    return;
  }
  // Held in a named local because the call below takes a bare pointer into it.
  const std::u16string wide = base::UTF8ToUTF16(id);
  SetCurrentProcessExplicitAppUserModelID(wide.c_str());
}

}  // namespace vireo
