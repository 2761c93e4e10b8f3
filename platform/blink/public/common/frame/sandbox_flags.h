#ifndef PLATFORM_BLINK_PUBLIC_COMMON_FRAME_SANDBOX_FLAGS_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_FRAME_SANDBOX_FLAGS_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace blink {

// What a sandboxed document may not do: each set bit takes one thing
// away. Sandboxing only narrows, so a document's flags are its frame's
// own with its parent's (or its opener's) added, never fewer.
enum class WebSandboxFlags : uint32_t {
  kNone = 0,
  // Navigating other frames than its own descendants.
  kNavigation = 1u << 0,
  kPlugins = 1u << 1,
  // The document's origin is opaque ("null").
  kOrigin = 1u << 2,
  kForms = 1u << 3,
  kScripts = 1u << 4,
  kTopNavigation = 1u << 5,
  kPopups = 1u << 6,
  kAutomaticFeatures = 1u << 7,
  kPointerLock = 1u << 8,
  kOrientationLock = 1u << 9,
  // The windows it opens are sandboxed as it is.
  kPropagatesToAuxiliaryBrowsingContexts = 1u << 10,
  kModals = 1u << 11,
  kPresentationController = 1u << 12,
  kTopNavigationByUserActivation = 1u << 13,
  kDownloads = 1u << 14,
  kAll = (1u << 15) - 1,
};

constexpr WebSandboxFlags operator|(WebSandboxFlags a, WebSandboxFlags b) {
  return static_cast<WebSandboxFlags>(static_cast<uint32_t>(a) |
                                      static_cast<uint32_t>(b));
}
constexpr WebSandboxFlags operator&(WebSandboxFlags a, WebSandboxFlags b) {
  return static_cast<WebSandboxFlags>(static_cast<uint32_t>(a) &
                                      static_cast<uint32_t>(b));
}
constexpr WebSandboxFlags operator~(WebSandboxFlags a) {
  return static_cast<WebSandboxFlags>(~static_cast<uint32_t>(a)) &
         WebSandboxFlags::kAll;
}

// Whether `flags` takes `flag` away.
constexpr bool IsSandboxed(WebSandboxFlags flags, WebSandboxFlags flag) {
  return (flags & flag) != WebSandboxFlags::kNone;
}

// The flags of a `sandbox` attribute's value (or of a `sandbox` policy
// directive's): everything, less what its `allow-*` tokens (ASCII case
// does not matter) give back; unknown tokens give nothing back.
WebSandboxFlags ParseWebSandboxPolicy(std::string_view value);

// The flags of the `sandbox` directives of a Content-Security-Policy
// header's policies (split by "," and their directives by ";"); kNone when
// none has one.
WebSandboxFlags SandboxFlagsOfPolicyHeader(std::string_view header);

// The flags as the decimal number the browser sends with a document, and
// back (kNone for text that is no such number).
std::string SandboxFlagsToText(WebSandboxFlags flags);
WebSandboxFlags SandboxFlagsFromText(std::string_view text);

}  // namespace blink

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_FRAME_SANDBOX_FLAGS_H_
