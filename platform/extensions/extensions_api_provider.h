#ifndef PLATFORM_EXTENSIONS_EXTENSIONS_API_PROVIDER_H_
#define PLATFORM_EXTENSIONS_EXTENSIONS_API_PROVIDER_H_

#include <string>
#include <string_view>

namespace extensions {

class FeatureProvider;
class ManifestHandlerRegistry;
class PermissionsRegistry;

// One source of extension APIs: their features, schemas, permissions and
// manifest handlers. The extensions client holds them in order.
class ExtensionsAPIProvider {
 public:
  virtual ~ExtensionsAPIProvider() = default;

  virtual void AddAPIFeatures(FeatureProvider* provider) = 0;
  virtual void AddManifestFeatures(FeatureProvider* provider) = 0;
  virtual void AddPermissionFeatures(FeatureProvider* provider) = 0;
  virtual bool IsAPISchemaGenerated(std::string_view name) = 0;
  // "" for a name it has no schema of.
  virtual std::string_view GetAPISchema(std::string_view name) = 0;
  virtual void RegisterPermissions(PermissionsRegistry* registry) = 0;
  virtual void RegisterManifestHandlers(ManifestHandlerRegistry* registry) = 0;
};

}  // namespace extensions

#endif  // PLATFORM_EXTENSIONS_EXTENSIONS_API_PROVIDER_H_
