#ifndef PLATFORM_EXTENSIONS_COMMON_FEATURES_FEATURE_PROVIDER_H_
#define PLATFORM_EXTENSIONS_COMMON_FEATURES_FEATURE_PROVIDER_H_

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/extensions/common/features/feature.h"

namespace extensions {

// The features of one kind ("api", "manifest", "permission") by name. A
// name may carry several features: it is open where any of them is.
class FeatureProvider {
 public:
  FeatureProvider();
  FeatureProvider(const FeatureProvider&) = delete;
  FeatureProvider& operator=(const FeatureProvider&) = delete;
  ~FeatureProvider();

  // The process-wide providers, filled from the installed extensions
  // client's API providers on first use.
  static const FeatureProvider& GetAPIFeatures();
  static const FeatureProvider& GetManifestFeatures();
  static const FeatureProvider& GetPermissionFeatures();
#if defined(VIREO_TESTING)
  // Forgets the process-wide providers (the next use refills them).
  static void ResetForTesting();
#endif

  void AddFeature(std::unique_ptr<Feature> feature);

  // The first feature of `name`, or null.
  const Feature* GetFeature(std::string_view name) const;
  std::vector<const Feature*> GetFeatures(std::string_view name) const;
  // The number of features, counting each of a shared name.
  size_t size() const;
  std::vector<std::string> GetAllNames() const;

  // Whether `name` (an API, or "api.function") is open to `subject` in
  // `context`: a function's own feature when it has one, else its API's.
  bool IsAvailable(std::string_view name,
                   const FeatureSubject& subject,
                   ContextType context) const;

 private:
  std::map<std::string, std::vector<std::unique_ptr<Feature>>, std::less<>>
      features_;
};

}  // namespace extensions

#endif  // PLATFORM_EXTENSIONS_COMMON_FEATURES_FEATURE_PROVIDER_H_
