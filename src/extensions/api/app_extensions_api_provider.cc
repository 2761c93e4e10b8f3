/*
 * Describes the runtime's extension APIs to the extension system through tables. Feature rows for
 * APIs, manifest keys and permissions go through one helper that turns each row into a feature,
 * while schema queries search a generated table. The tables are tied together by name: an API row
 * that depends on a permission spells it as `permission:` plus the name, and that name also
 * appears among the permission features and the registered permissions. A rename therefore has to
 * be made in all of them.
 */
#include "src/extensions/api/app_extensions_api_provider.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/extensions/common/features/feature_provider.h"
#include "platform/extensions/common/manifest_handler.h"
#include "platform/extensions/common/permissions/permissions_data.h"
#include "platform/extensions/common/permissions/permissions_registry.h"
#include "src/extensions/api/generated_api.h"
#include "src/extensions/extension_names.h"

namespace vireo {

namespace {

using extensions::Channel;
using extensions::ContextType;
using extensions::Feature;

constexpr ContextType kPrivileged = ContextType::kPrivilegedExtension;
constexpr ContextType kContentScript = ContextType::kContentScript;

// One row of a feature table. The defaults let a row spell out just what sets it apart. Designated
// initializers must follow the order of the fields, so moving a field here can break the rows that
// use it.
struct FeatureSpec {
  const char* name;
  std::vector<ContextType> contexts = {};
  std::vector<std::string> dependencies = {};
  Feature::Location location = Feature::Location::kAny;
  int min_manifest_version = 0;
  bool internal = false;
};

// Every feature of the runtime is on the stable channel.
void AddFeatures(extensions::FeatureProvider* provider,
                 const std::vector<FeatureSpec>& specs) {
  for (const FeatureSpec& spec : specs) {
    auto feature = std::make_unique<Feature>(spec.name);
    feature->set_contexts(spec.contexts);
    feature->set_dependencies(spec.dependencies);
    feature->set_channel(Channel::kStable);
    feature->set_location(spec.location);
    feature->set_min_manifest_version(spec.min_manifest_version);
    feature->set_internal(spec.internal);
    // The provider takes ownership, so the feature must be fully set up before this call.
    provider->AddFeature(std::move(feature));
  }
}

// The permissions of the runtime's own APIs, by the ids the rest of the
// runtime asks about.
constexpr int kPdfViewerPrivatePermissionId = 301;
constexpr int kResourcesPrivatePermissionId = 302;

// Checks the type of the value and nothing more: a missing key or any string passes, while a
// number such as 5 fails with the error text set.
class DevtoolsPageHandler : public extensions::ManifestHandler {
 public:
  std::vector<std::string> Keys() const override {
    return {extension_names::kDevtoolsPageKey};
  }
  bool Validate(const base::Value::Dict& manifest,
                std::string* error) const override {
    const base::Value* page = manifest.Find(extension_names::kDevtoolsPageKey);
    if (page && !page->is_string()) {
      *error = "Invalid value for 'devtools_page'.";
      return false;
    }
    return true;
  }
};

// Checks the outer shape of the key: a list whose items are all dictionaries. An empty list
// passes, and what the dictionaries hold is not looked at.
class ContentScriptsHandler : public extensions::ManifestHandler {
 public:
  std::vector<std::string> Keys() const override { return {"content_scripts"}; }
  bool Validate(const base::Value::Dict& manifest,
                std::string* error) const override {
    const base::Value* scripts = manifest.Find("content_scripts");
    if (!scripts) {
      return true;
    }
    bool valid = scripts->is_list();
    if (valid) {
      for (const base::Value& script : scripts->GetList()) {
        // Keeping the earlier verdict makes a failure stick: in `[3, {}]` the second item cannot
        // turn the result back to true.
        valid = valid && script.is_dict();
      }
    }
    if (!valid) {
      *error = "Invalid value for 'content_scripts'.";
    }
    return valid;
  }
};

}  // namespace

// Contexts say where a namespace may appear, and dependencies tie it to a permission. The tabs row
// names no permission, so the permission of the same namespace does not gate it here. The two
// private APIs are held to component extensions on top of their permission.
void AppExtensionsApiProvider::AddAPIFeatures(
    extensions::FeatureProvider* provider) {
  AddFeatures(
      provider,
      {
          {.name = "browserAction", .contexts = {kPrivileged}},
          // The core namespace: the id, the URL helper and a callback's
          // last error, in pages and content scripts alike.
          {.name = extension_names::kExtensionNamespace,
           .contexts = {kPrivileged, kContentScript}},
          {.name = "extensionTypes", .internal = true},
          {.name = "pdfViewerPrivate",
           .contexts = {kPrivileged},
           .dependencies = {"permission:pdfViewerPrivate"},
           .location = Feature::Location::kComponent},
          {.name = "resourcesPrivate",
           .contexts = {kPrivileged},
           .dependencies = {"permission:resourcesPrivate"},
           .location = Feature::Location::kComponent},
          {.name = "scripting",
           .contexts = {kPrivileged},
           .dependencies = {"permission:scripting"},
           .min_manifest_version = 3},
          {.name = extension_names::kTabsNamespace, .contexts = {kPrivileged}},
      });
}

// Every key gets a row with just a name, so the defaults apply: any location and no minimum
// manifest version, for the newer keys too.
void AppExtensionsApiProvider::AddManifestFeatures(
    extensions::FeatureProvider* provider) {
  std::vector<FeatureSpec> specs;
  for (const char* key :
       {"background", "browser_action", "content_scripts", "description",
        extension_names::kDevtoolsPageKey, "host_permissions",
        "manifest_version", "mime_types_handler", "name", "permissions",
        "version", "web_accessible_resources"}) {
    specs.push_back({.name = key});
  }
  AddFeatures(provider, specs);
}

// The limits on location and manifest version repeat those of the matching API rows. Change both
// together, or a permission could be granted where its API is not available.
void AppExtensionsApiProvider::AddPermissionFeatures(
    extensions::FeatureProvider* provider) {
  AddFeatures(provider, {
                            {.name = "debugger"},
                            {.name = "devtools"},
                            {.name = "pdfViewerPrivate",
                             .location = Feature::Location::kComponent},
                            {.name = "resourcesPrivate",
                             .location = Feature::Location::kComponent},
                            {.name = "scripting", .min_manifest_version = 3},
                            {.name = extension_names::kTabsNamespace},
                        });
}

// Relies on the empty view that GetAPISchema gives for an unknown name, so an entry with empty
// text would count as not generated.
bool AppExtensionsApiProvider::IsAPISchemaGenerated(std::string_view name) {
  return !GetAPISchema(name).empty();
}

// Binary search over the generated table, which must be sorted by name in plain byte order; an
// unsorted entry could be missed. The result is a view of the entry's text, not a copy.
std::string_view AppExtensionsApiProvider::GetAPISchema(std::string_view name) {
  const std::vector<extension_api::ApiSchema>& schemas =
      extension_api::ApiSchemas();
  auto it = std::lower_bound(
      schemas.begin(), schemas.end(), name,
      [](const extension_api::ApiSchema& entry, std::string_view wanted) {
        return std::string_view(entry.name) < wanted;
      });
  // The search stops at the first name not less than the wanted one. Asking for `tab` when the
  // table has just `tabs` lands on `tabs`, so the name has to be compared again.
  if (it == schemas.end() || std::string_view(it->name) != name) {
    return std::string_view();
  }
  return it->json;
}

void AppExtensionsApiProvider::RegisterPermissions(
    extensions::PermissionsRegistry* registry) {
  registry->RegisterPermissions(
      {
          {extensions::kDevtoolsPermissionId, "devtools",
           "Read and change what developer tools show"},
          {extensions::kDebuggerPermissionId, "debugger",
           "Access the page debugger backend"},
          {extensions::kScriptingPermissionId, "scripting",
           "Run scripts in pages it may access"},
          {extensions::kTabPermissionId, "tabs", "Read your browsing history"},
          {kPdfViewerPrivatePermissionId, "pdfViewerPrivate", ""},
          {kResourcesPrivatePermissionId, "resourcesPrivate", ""},
      },
      {});
}

// The registry takes ownership of both handlers. The other keys listed in AddManifestFeatures get
// no handler here.
void AppExtensionsApiProvider::RegisterManifestHandlers(
    extensions::ManifestHandlerRegistry* registry) {
  registry->RegisterHandler(std::make_unique<DevtoolsPageHandler>());
  registry->RegisterHandler(std::make_unique<ContentScriptsHandler>());
}

}  // namespace vireo
