#ifndef SRC_EXTENSIONS_API_APP_EXTENSIONS_API_PROVIDER_H_
#define SRC_EXTENSIONS_API_APP_EXTENSIONS_API_PROVIDER_H_

#include <string_view>

#include "platform/extensions/extensions_api_provider.h"

namespace vireo {

// The runtime's own extension APIs: the schemas built from
// src/extensions/api/schemas, their features, the permissions they need and
// the manifest handlers of the keys the runtime reads. Stateless.
class AppExtensionsApiProvider : public extensions::ExtensionsAPIProvider {
 public:
  AppExtensionsApiProvider() = default;
  AppExtensionsApiProvider(const AppExtensionsApiProvider&) = delete;
  AppExtensionsApiProvider& operator=(const AppExtensionsApiProvider&) = delete;
  ~AppExtensionsApiProvider() override = default;

  void AddAPIFeatures(extensions::FeatureProvider* provider) override;
  void AddManifestFeatures(extensions::FeatureProvider* provider) override;
  void AddPermissionFeatures(extensions::FeatureProvider* provider) override;
  bool IsAPISchemaGenerated(std::string_view name) override;
  std::string_view GetAPISchema(std::string_view name) override;
  void RegisterPermissions(extensions::PermissionsRegistry* registry) override;
  void RegisterManifestHandlers(
      extensions::ManifestHandlerRegistry* registry) override;
};

}  // namespace vireo

#endif  // SRC_EXTENSIONS_API_APP_EXTENSIONS_API_PROVIDER_H_
