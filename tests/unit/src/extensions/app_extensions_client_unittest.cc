/*
 * Checks what AppExtensionsClient tells the extension system: API schemas, product answers,
 * permissions, manifest handlers and the features that open a namespace. The fixture installs its
 * client as the process-wide one and resets the feature and permission registries around each
 * test, since several tests read those globals rather than the client. Other tests build
 * PermissionsData by hand and ask it, or the feature provider, whether something is allowed. The
 * counts are exact, so adding a schema, permission or function means updating them here.
 */
#include "src/extensions/app_extensions_client.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/extensions/browser/extension_function_registry.h"
#include "platform/extensions/common/features/feature_provider.h"
#include "platform/extensions/common/manifest_handler.h"
#include "platform/extensions/common/permissions/permission_message_provider.h"
#include "platform/extensions/common/permissions/permissions_data.h"
#include "platform/extensions/common/permissions/permissions_registry.h"
#include "platform/network/url/gurl.h"
#include "src/extensions/api/app_extension_functions.h"
#include "src/extensions/api/generated_api.h"
#include "src/extensions/extension_names.h"

namespace vireo {
namespace {

using extensions::ContextType;
using extensions::FeatureProvider;
using extensions::FeatureSubject;

class ExtensionsClientTest : public testing::Test {
 protected:
  // The client is in place before the registries are reset, so whatever fills them afterwards can
  // find it.
  void SetUp() override {
    extensions::ExtensionsClient::Set(&client_);
    FeatureProvider::ResetForTesting();
    extensions::PermissionsRegistry::ResetForTesting();
  }
  void TearDown() override {
    FeatureProvider::ResetForTesting();
    extensions::PermissionsRegistry::ResetForTesting();
    // client_ dies with the fixture, so the global pointer must not be left pointing at it.
    extensions::ExtensionsClient::Set(nullptr);
  }

  AppExtensionsClient client_;
};

TEST_F(ExtensionsClientTest, SchemasAreFoundByTheirWholeNameOnly) {
  auto& provider = *client_.api_providers().front();
  EXPECT_EQ(extension_api::ApiSchemas().size(), 7u);
  for (const char* name :
       {"tabs", "extension", "extensionTypes", "scripting", "browserAction"}) {
    EXPECT_TRUE(provider.IsAPISchemaGenerated(name)) << name;
    EXPECT_NE(provider.GetAPISchema(name).find(name), std::string::npos);
  }
  // Near misses on both sides: "tab" is the start of a real name, "tabsx" runs past one, and
  // "scripting.x" adds a member. A lookup by prefix would accept some of them.
  for (const char* name : {"tab", "extensio", "", "tabsx", "scripting.x"}) {
    EXPECT_FALSE(provider.IsAPISchemaGenerated(name)) << name;
    // An unknown name yields empty text rather than an error, so callers that need to know must
    // ask IsAPISchemaGenerated().
    EXPECT_EQ(provider.GetAPISchema(name), "") << name;
  }
  EXPECT_EQ(client_.GetAPISchema("tabs"), provider.GetAPISchema("tabs"));
}

TEST_F(ExtensionsClientTest, AnswersTheProductQueries) {
  EXPECT_EQ(client_.GetProductName(), "app_shell");
  // Compares addresses: a second, temporary client returns the same object, so the provider is not
  // part of any one client.
  EXPECT_EQ(&client_.GetPermissionMessageProvider(),
            &AppExtensionsClient().GetPermissionMessageProvider());
  EXPECT_TRUE(client_.GetWebstoreBaseURL().is_valid());
  EXPECT_EQ(client_.GetWebstoreUpdateURL().host(),
            client_.GetWebstoreBaseURL().host());
  EXPECT_TRUE(client_.GetPolicyBlockedHosts().empty());

  client_.SetScriptingAllowlist({"a", "b"});
  // Passes the list its own current value. If the getter returns a reference to the stored list,
  // the setter must not clear it before copying.
  client_.SetScriptingAllowlist(client_.GetScriptingAllowlist());
  EXPECT_EQ(client_.GetScriptingAllowlist(),
            (std::vector<std::string>{"a", "b"}));
}

TEST_F(ExtensionsClientTest, RegistersItsPermissionsAndHandlers) {
  const auto& registry = extensions::PermissionsRegistry::Get();
  EXPECT_EQ(registry.size(), 6u);
  EXPECT_EQ(registry.GetByName("tabs")->id, extensions::kTabPermissionId);
  // The number is compared directly, so a renumbered permission fails here even if its name is
  // unchanged.
  EXPECT_EQ(registry.GetById(48)->name, std::string("debugger"));
  EXPECT_TRUE(registry.GetById(41));
  EXPECT_TRUE(registry.GetById(61));

  extensions::ManifestHandlerRegistry handlers;
  client_.api_providers().front()->RegisterManifestHandlers(&handlers);
  // Asserted rather than expected, because the next check indexes the list.
  ASSERT_EQ(handlers.handlers().size(), 2u);
  EXPECT_EQ(handlers.handlers()[0]->Keys(),
            (std::vector<std::string>{"devtools_page"}));
  base::Value::Dict manifest;
  // A number is not an acceptable value for this key, and the error has to name the key at fault.
  manifest.Set("devtools_page", 3);
  std::string error;
  EXPECT_FALSE(handlers.ValidateManifest(manifest, &error));
  EXPECT_NE(error.find("devtools_page"), std::string::npos);
}

TEST_F(ExtensionsClientTest, PermissionMessagesFollowTheGrantedIds) {
  // Two known names give one message apiece. The unknown "nonsense" gives none and is reported as
  // a single warning instead.
  extensions::PermissionsData data({"tabs", "scripting", "nonsense"}, {},
                                   false);
  EXPECT_EQ(client_.GetPermissionMessageProvider()
                .GetPermissionMessages(data.api_permissions())
                .size(),
            2u);
  EXPECT_EQ(data.warnings().size(), 1u);
}

TEST_F(ExtensionsClientTest, FeaturesOpenNamespacesPerContext) {
  const FeatureProvider& api = FeatureProvider::GetAPIFeatures();
  // The API, permission and manifest features are separate sets. "tabs" must be in two of them,
  // once as a namespace and once as a permission.
  ASSERT_TRUE(api.GetFeature("extension"));
  ASSERT_TRUE(api.GetFeature("tabs"));
  ASSERT_TRUE(FeatureProvider::GetPermissionFeatures().GetFeature("tabs"));
  ASSERT_TRUE(
      FeatureProvider::GetManifestFeatures().GetFeature("devtools_page"));

  extensions::PermissionsData none({}, {}, false);
  extensions::PermissionsData scripting({"scripting"}, {}, false);
  // The fields are the id, the manifest version, the component flag and a plain pointer to the
  // permissions, which must outlive the subject.
  FeatureSubject v2{"abcdefghijklmnopabcdefghijklmnop", 2, false, &scripting};
  FeatureSubject v3{"abcdefghijklmnopabcdefghijklmnop", 3, false, &scripting};
  FeatureSubject bare{"abcdefghijklmnopabcdefghijklmnop", 3, false, &none};
  FeatureSubject component{"abcdefghijklmnopabcdefghijklmnop", 3, true, &none};
  // Value-initialised, with no extension and no permissions: an ordinary web page.
  FeatureSubject page{};
  struct Case {
    const char* name;
    const FeatureSubject* subject;
    ContextType context;
    bool available;
  };
  // Related rows differ in one condition. "scripting" opens for v3, closes for v2 because of the
  // manifest version, and closes for bare because the permission is absent. A name without a
  // feature is unavailable.
  const Case kCases[] = {
      {"tabs.update", &bare, ContextType::kPrivilegedExtension, true},
      {"tabs.update", &bare, ContextType::kContentScript, false},
      {"browserAction.setTitle", &bare, ContextType::kContentScript, false},
      {"extension", &bare, ContextType::kContentScript, true},
      {"extension", &page, ContextType::kWebPage, false},
      {"tabs", &page, ContextType::kWebPage, false},
      {"scripting", &v3, ContextType::kPrivilegedExtension, true},
      {"scripting", &v2, ContextType::kPrivilegedExtension, false},
      {"scripting", &bare, ContextType::kPrivilegedExtension, false},
      {"resourcesPrivate", &bare, ContextType::kPrivilegedExtension, false},
      {"extensionTypes", &bare, ContextType::kPrivilegedExtension, false},
      {"nothing", &bare, ContextType::kPrivilegedExtension, false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(api.IsAvailable(c.name, *c.subject, c.context), c.available)
        << c.name << " " << static_cast<int>(c.context);
  }
  // The component's own namespace needs its permission as well.
  extensions::PermissionsData viewer({"resourcesPrivate"}, {}, false);
  component.permissions = &viewer;
  EXPECT_TRUE(api.IsAvailable("resourcesPrivate.getStrings", component,
                              ContextType::kPrivilegedExtension));
}

TEST_F(ExtensionsClientTest, EveryRegisteredFunctionHasASchemaAndAFeature) {
  // The function registry is a process-wide singleton, so the count below covers whatever has been
  // registered in it.
  RegisterAppExtensionFunctions();
  const FeatureProvider& api = FeatureProvider::GetAPIFeatures();
  std::vector<std::string> names =
      extensions::ExtensionFunctionRegistry::GetInstance().GetAllNames();
  EXPECT_EQ(names.size(), 34u);
  for (const std::string& name : names) {
    EXPECT_TRUE(extension_api::FindFunctionSchema(name)) << name;
    // The part before the first dot is the namespace: "tabs.update" gives "tabs". A name without a
    // dot is looked up whole.
    EXPECT_TRUE(api.GetFeature(name.substr(0, name.find('.')))) << name;
  }
  // Every schema function belongs to a namespace with a feature.
  for (const auto& schema : extension_api::FunctionSchemas()) {
    std::string name = schema.name;
    EXPECT_TRUE(api.GetFeature(name.substr(0, name.find('.')))) << name;
  }
}

TEST_F(ExtensionsClientTest, HostPermissionsArePatterns) {
  // A URL pattern among the API permissions counts as a host permission too. "bad" is not a
  // pattern and becomes the one warning.
  extensions::PermissionsData data({"https://*.example.com/*"},
                                   {"http://127.0.0.1/*", "bad"}, false);
  EXPECT_TRUE(data.HasHostPermission(GURL("https://a.example.com/x")));
  // The pattern names no port, so port 8080 matches as well.
  EXPECT_TRUE(data.HasHostPermission(GURL("http://127.0.0.1:8080/")));
  EXPECT_FALSE(data.HasHostPermission(GURL("https://example.org/")));
  EXPECT_EQ(data.warnings().size(), 1u);

  std::string error;
  EXPECT_FALSE(data.CanAccessPage(GURL("https://example.org/"), 4, &error));
  // Pins the refusal text by its length, so rewording the message fails here.
  EXPECT_EQ(error.size(), 109u);
  extensions::PermissionsData tabs({"tabs"}, {}, false);
  EXPECT_FALSE(tabs.CanAccessPage(GURL("https://example.org/"), 4, &error));
  // The tabs permission does not grant access to the page, but the refusal then names its URL.
  EXPECT_NE(error.find("https://example.org/"), std::string::npos);

  // The third argument is file access. The same file pattern grants nothing without it and works
  // once it is set.
  extensions::PermissionsData files({"file:///*"}, {}, false);
  EXPECT_FALSE(files.HasHostPermission(GURL("file:///tmp/a")));
  extensions::PermissionsData with_files({"file:///*"}, {}, true);
  EXPECT_TRUE(with_files.HasHostPermission(GURL("file:///tmp/a")));

  EXPECT_TRUE(data.IsRestrictedUrl(GURL("devtools://devtools/x"), "a", &error));
  // The two ids differ in their first letter alone. An extension may reach its own pages, while
  // those of another extension are restricted.
  EXPECT_FALSE(data.IsRestrictedUrl(
      GURL("vireo-extensions://abcdefghijklmnopabcdefghijklmnop/x"),
      "abcdefghijklmnopabcdefghijklmnop", &error));
  EXPECT_TRUE(data.IsRestrictedUrl(
      GURL("vireo-extensions://bbcdefghijklmnopabcdefghijklmnop/x"),
      "abcdefghijklmnopabcdefghijklmnop", &error));
}

}  // namespace
}  // namespace vireo
