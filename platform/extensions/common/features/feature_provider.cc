/*
 * Keeps features by name and answers whether a name is open to a subject. Three process-wide
 * providers, one per Kind, sit in the static array behind Slot; Get makes one on first request and
 * has each API provider of the ExtensionsClient add its features. IsAvailable gathers a name's
 * features and asks them in the order they were added until one agrees.
 */
#include "platform/extensions/common/features/feature_provider.h"

#include "platform/base/check.h"
#include "platform/extensions/extensions_api_provider.h"
#include "platform/extensions/extensions_client.h"

namespace extensions {

namespace {

enum class Kind { kApi, kManifest, kPermission };

// The Kind's value is the array index, so a new Kind needs a larger array as well as a case in
// Get.
std::unique_ptr<FeatureProvider>& Slot(Kind kind) {
  static std::unique_ptr<FeatureProvider> slots[3];
  return slots[static_cast<int>(kind)];
}

const FeatureProvider& Get(Kind kind) {
  std::unique_ptr<FeatureProvider>& slot = Slot(kind);
  // Only an empty slot is filled. The client must be in place before the first call, because a
  // provider made without one is kept as it is.
  if (!slot) {
    slot = std::make_unique<FeatureProvider>();
    if (ExtensionsClient* client = ExtensionsClient::Get()) {
      for (const auto& provider : client->api_providers()) {
        switch (kind) {
          case Kind::kApi:
            provider->AddAPIFeatures(slot.get());
            break;
          case Kind::kManifest:
            provider->AddManifestFeatures(slot.get());
            break;
          case Kind::kPermission:
            provider->AddPermissionFeatures(slot.get());
            break;
        }
      }
    }
  }
  return *slot;
}

}  // namespace

FeatureProvider::FeatureProvider() = default;
FeatureProvider::~FeatureProvider() = default;

// static
const FeatureProvider& FeatureProvider::GetAPIFeatures() {
  return Get(Kind::kApi);
}

// static
const FeatureProvider& FeatureProvider::GetManifestFeatures() {
  return Get(Kind::kManifest);
}

// static
const FeatureProvider& FeatureProvider::GetPermissionFeatures() {
  return Get(Kind::kPermission);
}

#if defined(VIREO_TESTING)
// static
void FeatureProvider::ResetForTesting() {
  // This destroys the features too, so references and Feature pointers obtained earlier must not
  // be used afterwards.
  for (Kind kind : {Kind::kApi, Kind::kManifest, Kind::kPermission}) {
    Slot(kind).reset();
  }
}
#endif

void FeatureProvider::AddFeature(std::unique_ptr<Feature> feature) {
  CHECK(feature);
  // The name is copied while `feature` still owns the object; the move below leaves the pointer
  // null.
  std::string name = feature->name();
  features_[name].push_back(std::move(feature));
}

const Feature* FeatureProvider::GetFeature(std::string_view name) const {
  auto it = features_.find(name);
  // front() needs a non-empty vector. That holds because AddFeature, which creates the entries,
  // pushes a feature into each at once.
  return it == features_.end() ? nullptr : it->second.front().get();
}

std::vector<const Feature*> FeatureProvider::GetFeatures(
    std::string_view name) const {
  std::vector<const Feature*> found;
  if (auto it = features_.find(name); it != features_.end()) {
    for (const auto& feature : it->second) {
      found.push_back(feature.get());
    }
  }
  return found;
}

size_t FeatureProvider::size() const {
  size_t count = 0;
  for (const auto& [name, features] : features_) {
    count += features.size();
  }
  return count;
}

std::vector<std::string> FeatureProvider::GetAllNames() const {
  std::vector<std::string> names;
  for (const auto& [name, features] : features_) {
    names.push_back(name);
  }
  return names;
}

bool FeatureProvider::IsAvailable(std::string_view name,
                                  const FeatureSubject& subject,
                                  ContextType context) const {
  std::vector<const Feature*> features = GetFeatures(name);
  if (features.empty()) {
    // Reached only when the full name has no feature at all: "tabs.create" then falls back to
    // "tabs", and "a.b.c" to "a". A function whose own features all refuse gets no second chance
    // through its API.
    size_t dot = name.find('.');
    if (dot == std::string_view::npos) {
      return false;
    }
    features = GetFeatures(name.substr(0, dot));
  }
  for (const Feature* feature : features) {
    if (feature->IsAvailableToContext(subject, context)) {
      return true;
    }
  }
  return false;
}

}  // namespace extensions
