/*
 * Checks what the content client contributes to the engine: URL schemes for six lists, one plugin
 * entry and answers to resource lookups. The scheme table calls AddRuntimeSchemes with a command
 * line and context of its own, so it leaves the process's command line alone. One more test goes
 * through AppContentClient, which takes neither, and therefore has to set the process-wide command
 * line first. The resource test works on the one shared bundle and clears it before and after use.
 */
#include "src/app/app_content_client.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/ui/base/resource/resource_bundle.h"

namespace vireo {
namespace {

using Schemes = content::ContentClient::Schemes;
using List = std::vector<std::string>;

// Expected at the end of each list in this file, after the names from switches and after "file".
// The lists are compared in order, so adding it earlier would fail.
constexpr char kRuntime[] = "vireo-extensions";

// The first element of a command line is the program, so a name goes in front; without it the
// first switch would be taken for the program and not be read.
base::CommandLine MakeCommandLine(std::vector<std::string> args) {
  args.insert(args.begin(), "vireo");
  return base::CommandLine(args);
}

// Compares whole vectors, so the order of the schemes and any duplicates count, not just which
// ones are present.
void ExpectLists(const Schemes& schemes,
                 const List& standard,
                 const List& savable,
                 const List& secure,
                 const List& service_worker,
                 const List& cors_enabled,
                 const List& csp_bypassing) {
  EXPECT_EQ(schemes.standard_schemes, standard);
  EXPECT_EQ(schemes.savable_schemes, savable);
  EXPECT_EQ(schemes.secure_schemes, secure);
  EXPECT_EQ(schemes.service_worker_schemes, service_worker);
  EXPECT_EQ(schemes.cors_enabled_schemes, cors_enabled);
  EXPECT_EQ(schemes.csp_bypassing_schemes, csp_bypassing);
}

TEST(AppContentClientTest, SchemeListsFollowTheProcessAndTheFileFlag) {
  // Values are split at commas, trimmed of blanks, and empty pieces are dropped: " a , ,b " gives
  // a and b, "g,," gives only g.
  const std::vector<std::string> all_switches = {
      "--cors-schemes= a , ,b ", "--bypasscsp-schemes=c",
      "--secure-schemes=d,e", "--service-worker-schemes=f",
      "--standard-schemes=g,,"};
  struct Case {
    const char* name;
    std::vector<std::string> args;
    // The two flags act independently. The switches count only in a utility process, and the file
    // privilege adds "file" to the service worker list alone, between the switch names and the
    // runtime's scheme.
    SchemeListContext context;
    List standard, savable, secure, service_worker, cors, csp;
  } cases[] = {
      {"utility",
       all_switches,
       {.in_utility_process = true, .grants_file_scheme_privileges = false},
       {"g", kRuntime},
       {kRuntime},
       {"d", "e", kRuntime},
       {"f", kRuntime},
       {"a", "b", kRuntime},
       {"c", kRuntime}},
      {"utility with file privileges",
       all_switches,
       {.in_utility_process = true, .grants_file_scheme_privileges = true},
       {"g", kRuntime},
       {kRuntime},
       {"d", "e", kRuntime},
       {"f", "file", kRuntime},
       {"a", "b", kRuntime},
       {"c", kRuntime}},
      {"renderer or browser",
       all_switches,
       {.in_utility_process = false, .grants_file_scheme_privileges = true},
       {kRuntime},
       {kRuntime},
       {kRuntime},
       {"file", kRuntime},
       {kRuntime},
       {kRuntime}},
      {"utility without switches or file privileges",
       {},
       {.in_utility_process = true, .grants_file_scheme_privileges = false},
       {kRuntime},
       {kRuntime},
       {kRuntime},
       {kRuntime},
       {kRuntime},
       {kRuntime}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Schemes schemes;
    // An entry already present shows that schemes are appended: "engine" must stay in front, so
    // the first case ends as engine, g, vireo-extensions.
    schemes.standard_schemes = {"engine"};
    AddRuntimeSchemes(MakeCommandLine(c.args), c.context, &schemes);
    List standard = c.standard;
    standard.insert(standard.begin(), "engine");
    ExpectLists(schemes, standard, c.savable, c.secure, c.service_worker,
                c.cors, c.csp);
  }
}

// The process-type flags are computed once per process; this test runs in a
// process of its own as a utility process.
TEST(AppContentClientTest, UtilityProcessReadsTheSchemeSwitches) {
  // Clears any command line the process already has, so that the arguments below are the ones the
  // client reads.
  base::CommandLine::Reset();
  const char* argv[] = {"vireo", "--type=utility", "--cors-schemes= a , ,b "};
  base::CommandLine::Init(3, argv);
  AppContentClient client;
  Schemes schemes;
  client.AddAdditionalSchemes(&schemes);
  EXPECT_EQ(schemes.cors_enabled_schemes, (List{"a", "b", kRuntime}));
  // A default build grants the file scheme its privileges.
  EXPECT_EQ(schemes.service_worker_schemes, (List{"file", kRuntime}));
  base::CommandLine::Reset();
}

TEST(AppContentClientTest, AddsTheBuiltInPdfPlugin) {
  AppContentClient client;
  // The vector starts with one blank entry, so a client that replaced the list would leave one
  // element and fail; the new entry is expected at index 1.
  std::vector<content::ContentPluginInfo> plugins(1);
  client.AddPlugins(&plugins);
  ASSERT_EQ(plugins.size(), 2u);
  const content::ContentPluginInfo& pdf = plugins[1];
  EXPECT_TRUE(pdf.is_internal);
  EXPECT_EQ(pdf.path.value(), content::kInternalPdfPluginPath);
  EXPECT_EQ(pdf.name, "Built-in PDF Plugin");
  EXPECT_EQ(pdf.description, "Portable Document Format");
  ASSERT_EQ(pdf.mime_types.size(), 1u);
  EXPECT_EQ(pdf.mime_types[0].mime_type, content::kInternalPdfMimeType);
  EXPECT_EQ(pdf.mime_types[0].file_extensions, List{"pdf"});
  EXPECT_EQ(pdf.mime_types[0].description, "Portable Document Format");
}

TEST(AppContentClientTest, ResourceQueriesGoToTheSharedBundle) {
  AppContentClient client;
  // Without a shared bundle the client must still answer: empty text for strings, and nullopt for
  // bytes.
  ui::ResourceBundle::CleanupSharedInstance();
  EXPECT_EQ(client.GetLocalizedString(7), u"");
  EXPECT_EQ(client.GetDataResource(8, ui::k100Percent), "");
  EXPECT_EQ(client.GetDataResourceBytes(8), std::nullopt);

  ui::ResourceBundle::InitSharedInstanceWithLocale(
      "fr", nullptr, ui::ResourceBundle::LoadResources::kLoad);
  ui::ResourceBundle& bundle = ui::ResourceBundle::GetSharedInstance();
  bundle.SetLocalizedStringForTesting(7, u"Fermer");
  // Resource 8 has an unscaled entry and one for 200 percent. A request for 100 percent finds none
  // of its own and falls back to "any scale", while 200 percent gets "double".
  bundle.SetDataResourceForTesting(8, ui::kScaleFactorNone, "any scale");
  bundle.SetDataResourceForTesting(8, ui::k200Percent, "double");
  EXPECT_EQ(client.GetLocalizedString(7), u"Fermer");
  EXPECT_EQ(client.GetLocalizedString(9), u"");
  EXPECT_EQ(client.GetDataResource(8, ui::k100Percent), "any scale");
  EXPECT_EQ(client.GetDataResource(8, ui::k200Percent), "double");
  EXPECT_EQ(client.GetDataResourceBytes(8), "any scale");
  EXPECT_EQ(client.GetDataResourceString(8), "any scale");
  EXPECT_EQ(client.GetDataResourceString(9), "");
  ui::ResourceBundle::CleanupSharedInstance();
}

}  // namespace
}  // namespace vireo
