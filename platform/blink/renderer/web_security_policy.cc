/*
 * Keeps one list for the whole process of which URL scheme was given which policy. Each
 * registering method passes its own policy to Add, which updates a matching entry or appends a new
 * one, and the readers scan the same list from the front. The list has no lock, so registering and
 * reading must happen on one thread.
 */
#include "platform/blink/renderer/web_security_policy.h"

#include <map>
#include <utility>

namespace blink {
namespace {

struct Registration {
  WebSecurityPolicy::Policy policy;
  std::string scheme;
  uint32_t areas = 0;
};

// A function-local static is built on first use, so a registration made early does not depend on
// the order in which globals are initialized.
std::vector<Registration>& Registrations() {
  static std::vector<Registration> registrations;
  return registrations;
}

// An entry is identified by policy and scheme together. Adding the same pair with areas 1 and then
// 4 leaves one entry, in its first position, with areas 4: the new value replaces the old and is
// not merged with it.
void Add(WebSecurityPolicy::Policy policy,
         const std::string& scheme,
         uint32_t areas = 0) {
  for (Registration& registration : Registrations()) {
    if (registration.policy == policy && registration.scheme == scheme) {
      registration.areas = areas;
      return;
    }
  }
  Registrations().push_back({policy, scheme, areas});
}

}  // namespace

void WebSecurityPolicy::RegisterURLSchemeAsAllowingServiceWorkers(
    const std::string& scheme) {
  Add(Policy::kAllowingServiceWorkers, scheme);
}
void WebSecurityPolicy::RegisterURLSchemeAsSupportingFetchAPI(
    const std::string& scheme) {
  Add(Policy::kSupportingFetchApi, scheme);
}
void WebSecurityPolicy::RegisterURLSchemeAsBypassingContentSecurityPolicy(
    const std::string& scheme,
    uint32_t policy_areas) {
  Add(Policy::kBypassingContentSecurityPolicy, scheme, policy_areas);
}
void WebSecurityPolicy::RegisterURLSchemeAsCodeCacheWithHashing(
    const std::string& scheme) {
  Add(Policy::kCodeCacheWithHashing, scheme);
}
void WebSecurityPolicy::RegisterURLSchemeAsExtension(
    const std::string& scheme) {
  Add(Policy::kExtension, scheme);
}
void WebSecurityPolicy::RegisterURLSchemeAsAllowingWasmEval(
    const std::string& scheme) {
  Add(Policy::kAllowingWasmEval, scheme);
}
void WebSecurityPolicy::AddStreamingScheme(const std::string& scheme) {
  Add(Policy::kStreamingMedia, scheme);
}
void WebSecurityPolicy::RegisterURLSchemeAsWebUi(const std::string& scheme) {
  Add(Policy::kWebUi, scheme);
}

// Returns copies, so the result stays valid when the list later changes.
std::vector<std::string> WebSecurityPolicy::SchemesWith(Policy policy) {
  std::vector<std::string> schemes;
  for (const Registration& registration : Registrations()) {
    if (registration.policy == policy) {
      schemes.push_back(registration.scheme);
    }
  }
  return schemes;
}

// Add keeps each pair once, so the first match is the only one. A bypass registered with areas 0
// reads the same as none.
uint32_t WebSecurityPolicy::BypassAreasOf(const std::string& scheme) {
  for (const Registration& registration : Registrations()) {
    if (registration.policy == Policy::kBypassingContentSecurityPolicy &&
        registration.scheme == scheme) {
      return registration.areas;
    }
  }
  return 0;
}

void WebSecurityPolicy::ClearForTesting() {
  Registrations().clear();
}

}  // namespace blink
