#ifndef PLATFORM_BLINK_RENDERER_WEB_SECURITY_POLICY_H_
#define PLATFORM_BLINK_RENDERER_WEB_SECURITY_POLICY_H_

#include <cstdint>
#include <string>
#include <vector>

namespace blink {

// The engine's per-scheme security policies of a renderer, and its
// streaming-media schemes. Each registration is kept in order (a repeat is
// kept once) so that a test can read what the embedder asked. Main thread.
class WebSecurityPolicy {
 public:
  enum class Policy {
    kAllowingServiceWorkers,
    kSupportingFetchApi,
    kBypassingContentSecurityPolicy,
    kCodeCacheWithHashing,
    kExtension,  // Display-isolated and privileged, as extension pages.
    kAllowingWasmEval,
    kStreamingMedia,
    kWebUi,  // Built-in pages: their documents may message the browser.
  };
  // Every policy area of the content-security-policy bypass.
  static constexpr uint32_t kPolicyAreaAll = 0xffffffffu;

  static void RegisterURLSchemeAsAllowingServiceWorkers(
      const std::string& scheme);
  static void RegisterURLSchemeAsSupportingFetchAPI(const std::string& scheme);
  static void RegisterURLSchemeAsBypassingContentSecurityPolicy(
      const std::string& scheme,
      uint32_t policy_areas);
  static void RegisterURLSchemeAsCodeCacheWithHashing(
      const std::string& scheme);
  static void RegisterURLSchemeAsExtension(const std::string& scheme);
  static void RegisterURLSchemeAsAllowingWasmEval(const std::string& scheme);
  static void AddStreamingScheme(const std::string& scheme);
  static void RegisterURLSchemeAsWebUi(const std::string& scheme);

  // The schemes registered with `policy`, in order.
  static std::vector<std::string> SchemesWith(Policy policy);
  // The policy areas the bypass of `scheme` covers; 0 without one.
  static uint32_t BypassAreasOf(const std::string& scheme);
  static void ClearForTesting();
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_WEB_SECURITY_POLICY_H_
