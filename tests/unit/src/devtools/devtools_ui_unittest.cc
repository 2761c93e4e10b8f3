// The front end's data source: which file a path names, what other paths
// get, and the MIME type by ending.

#include "src/devtools/devtools_ui.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "src/devtools/devtools_front_end_page.h"

namespace vireo {
namespace {

TEST(DevToolsUiTest, ServesBundledFilesByTheirResolvedName) {
  struct Case {
    const char* path;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {"bundled/devtools_app.html", "bundled/devtools_app.html"},
      {"BUNDLED/x.js", "bundled/x.js"},
      {"Bundled/a/../b.js", "bundled/b.js"},
      {"bundled/./a/./b.js", "bundled/a/b.js"},
      // Dot segments stop at the root, where no file answers.
      {"bundled/../../etc/passwd", "etc/passwd"},
      {"bundled", std::nullopt},
      {"other/x.js", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DevToolsUi::BundledResourceName(c.path), c.name) << c.path;
  }
  EXPECT_EQ(DevToolsUi::ServeFrontEndPath("BUNDLED/devtools_app.html"),
            std::string(kDevToolsFrontEndHtml));
  EXPECT_EQ(DevToolsUi::ServeFrontEndPath("bundled/x/../devtools_app.js"),
            std::string(kDevToolsFrontEndScript));
  // A bundled name without a file has nothing; other paths the fixed text.
  EXPECT_EQ(DevToolsUi::ServeFrontEndPath("bundled/none.js"), std::nullopt);
  EXPECT_EQ(DevToolsUi::ServeFrontEndPath("bundled/../../etc/passwd"),
            std::nullopt);
  EXPECT_EQ(DevToolsUi::ServeFrontEndPath("index.html"),
            std::string(DevToolsUi::kNotBundledText));
}

TEST(DevToolsUiTest, MimeTypesFollowTheEndingInAnyCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"a.html", "text/html"},
      {"a.CSS", "text/css"},
      {"a.js", "application/javascript"},
      {"a.MJS", "application/javascript"},
      {"a.png", "image/png"},
      {"a.Map", "application/json"},
      {"a.ts", "application/x-typescript"},
      {"a.gif", "image/gif"},
      {"a.svg", "image/svg+xml"},
      {"a.manifest", "text/cache-manifest"},
      {"a.txt", "text/html"},
      {"js", "text/html"},
  };
  for (const auto& [path, type] : cases) {
    EXPECT_EQ(DevToolsUi::GetDevToolsMimeType(path), type) << path;
  }
}

}  // namespace
}  // namespace vireo
