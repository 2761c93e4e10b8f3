/*
 * Checks two helpers of the built-in PDF viewer without a contents or a session. The strings
 * handler runs through the function dispatcher and answers for the component "pdf" alone. The
 * resource manager is filled from a table of paths and ids, then asked through its map and through
 * IsComponentResource, which depends on the folder registered with the path service.
 */
#include <string>

#include "gtest/gtest.h"
#include "platform/base/files/file_path.h"
#include "platform/base/path_service.h"
#include "platform/extensions/browser/extension_function_dispatcher.h"
#include "src/extensions/api/app_component_resource_manager.h"
#include "src/extensions/api/resources_private_api.h"
#include "src/extensions/extension_names.h"

namespace vireo {
namespace {

using extensions::ExtensionFunctionDispatcher;
using extensions::ResponseType;

// The handler is reference-counted, so nothing here deletes it. It needs neither a browser context
// nor a frame, hence the nulls.
ExtensionFunctionDispatcher::TestResult GetStrings(base::Value::List args) {
  return ExtensionFunctionDispatcher::RunFunctionForTesting(
      new ResourcesGetStringsHandler(), std::move(args), nullptr, nullptr);
}

TEST(PdfViewerStringsTest, OnlyTheViewerComponentIsServed) {
  base::Value::List pdf;
  pdf.Append("pdf");
  ExtensionFunctionDispatcher::TestResult result = GetStrings(std::move(pdf));
  ASSERT_EQ(result.type, ResponseType::kSucceeded);
  // The strings come as one dictionary in a single result.
  ASSERT_EQ(result.results.size(), 1u);
  const base::Value::Dict& strings = result.results[0].GetDict();
  EXPECT_TRUE(strings.FindString("passwordPrompt"));
  EXPECT_EQ(*strings.FindString("language"), "en");
  EXPECT_EQ(*strings.FindString("textdirection"), "ltr");

  // Renderer input: another component, or none, is refused, not fatal.
  for (const char* component : {"identity", "viewer", ""}) {
    base::Value::List args;
    // The empty entry stands for a call with no argument, so its list stays empty.
    if (*component) {
      args.Append(component);
    }
    ExtensionFunctionDispatcher::TestResult refused =
        GetStrings(std::move(args));
    EXPECT_TRUE(refused.bad_message) << component;
    EXPECT_TRUE(refused.results.empty()) << component;
  }
}

TEST(ComponentResourcesTest, EntriesAreKeyedRelativeToTheViewerRoot) {
  const std::string root = extension_names::kComponentResourceRoot;
  // These strings must outlive the table, which holds only pointers into them.
  std::string index = root + "/index.html";
  std::string main = root + "/main.js";
  // Paths under the viewer's root lose that prefix, other paths are kept. Entries 1 and 3
  // therefore both become index.html, and the first one added keeps the key: 11, not 13.
  const ComponentResourceEntry kStable[] = {
      {index.c_str(), 11},
      {"other/main.js", 12},
      {"index.html", 13},
      {main.c_str(), 14},
  };
  AppComponentResourceManager manager;
  manager.AddEntries(kStable, std::size(kStable));
  EXPECT_EQ(manager.path_map().at(base::FilePath("index.html")), 11);
  EXPECT_EQ(manager.path_map().at(base::FilePath("main.js")), 14);
  EXPECT_EQ(manager.path_map().at(base::FilePath("other/main.js")), 12);
  EXPECT_FALSE(manager.path_map().count(base::FilePath(index)));

  int id = 0;
  // Until the resource folder is registered nothing counts as a component resource, though
  // index.html is in the map.
  EXPECT_FALSE(manager.IsComponentResource(base::FilePath("/r/x"),
                                           base::FilePath("index.html"), &id));
  ASSERT_TRUE(base::PathService::Override(kDirComponentResources,
                                          base::FilePath("/r")));
  // The folder's part below /r is "other"; joined with main.js it gives the key other/main.js, so
  // id 12 and not the 14 of the viewer's own main.js.
  EXPECT_TRUE(manager.IsComponentResource(base::FilePath("/r/other"),
                                          base::FilePath("main.js"), &id));
  EXPECT_EQ(id, 12);
  EXPECT_FALSE(manager.IsComponentResource(base::FilePath("/elsewhere/other"),
                                           base::FilePath("main.js"), &id));
  // Being under the folder is not enough: other/none.js has no entry in the map.
  EXPECT_FALSE(manager.IsComponentResource(base::FilePath("/r/other"),
                                           base::FilePath("none.js"), &id));
}

}  // namespace
}  // namespace vireo
