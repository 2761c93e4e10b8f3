/*
 * Holds the current release channel and decides whether a feature is open to a subject in a
 * context. IsAvailableToContext runs its checks in turn and returns false at the first that fails,
 * so a rule left unset shuts nobody out. The channel is read at each call, so SetCurrentChannel
 * also affects features made earlier.
 */
#include "platform/extensions/common/features/feature.h"

#include <algorithm>

#include "platform/extensions/common/permissions/permissions_data.h"

namespace extensions {

namespace {

Channel g_channel = Channel::kStable;

constexpr std::string_view kPermissionPrefix = "permission:";

}  // namespace

Channel GetCurrentChannel() {
  return g_channel;
}

void SetCurrentChannel(Channel channel) {
  g_channel = channel;
}

Feature::Feature(std::string_view name) : name_(name) {}
Feature::~Feature() = default;

bool Feature::IsAvailableToContext(const FeatureSubject& subject,
                                   ContextType context) const {
  if (internal_) {
    return false;
  }
  // Lower values are newer: a kBeta (3) feature is closed on kStable (4) and open on kDev (2).
  if (channel_ &&
      static_cast<int>(GetCurrentChannel()) > static_cast<int>(*channel_)) {
    return false;
  }
  if (!contexts_.empty() && std::find(contexts_.begin(), contexts_.end(),
                                      context) == contexts_.end()) {
    return false;
  }
  // Everything but web-page features belongs to an extension.
  if (context != ContextType::kWebPage && subject.extension_id.empty()) {
    return false;
  }
  if (location_ == Location::kComponent && !subject.is_component) {
    return false;
  }
  if (min_manifest_version_ > 0 &&
      subject.manifest_version < min_manifest_version_) {
    return false;
  }
  for (const std::string& dependency : dependencies_) {
    if (!dependency.starts_with(kPermissionPrefix)) {
      continue;
    }
    // Drops the 11-character prefix, so "permission:tabs" asks for "tabs".
    std::string_view permission =
        std::string_view(dependency).substr(kPermissionPrefix.size());
    // A subject without permissions data fails any permission dependency.
    if (!subject.permissions ||
        !subject.permissions->HasAPIPermission(permission)) {
      return false;
    }
  }
  return true;
}

}  // namespace extensions
