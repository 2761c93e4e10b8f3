// The front end's data sources: which file a path names, what other paths
// get, the MIME type by ending, and the theme's colour stylesheet.

#include "src/devtools/devtools_ui.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>

#include "platform/network/url/gurl.h"
#include "platform/ui/color/color_id_table.h"
#include "platform/ui/color/color_provider.h"
#include "src/devtools/devtools_front_end_page.h"

namespace vireo {
namespace {

// BundledResourceName only settles the name, and ServeFrontEndPath then looks for a text under it.
// A path can therefore miss in two ways: outside the bundled folder it gets the fixed text, while
// a bundled name without a file gets nullopt.
TEST(DevToolsUiTest, ServesBundledFilesByTheirResolvedName) {
  struct Case {
    const char* path;
    std::optional<std::string> name;
  };
  // The first segment is matched in any case, and before dot segments are resolved.
  // "Bundled/a/../b.js" passes that match, ".." then drops "a", and "bundled/b.js" is left.
  // "bundled" with nothing after it names no file.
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
  // This path starts with "bundled", so it counts as a bundled name even though it resolves to
  // "etc/passwd". It gets nullopt, not the fixed text that "index.html" gets.
  EXPECT_EQ(DevToolsUi::ServeFrontEndPath("bundled/../../etc/passwd"),
            std::nullopt);
  EXPECT_EQ(DevToolsUi::ServeFrontEndPath("index.html"),
            std::string(DevToolsUi::kNotBundledText));
}

// "a.txt" shows the fallback for an ending not in the table, and "js" shows that an ending needs
// its dot.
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

// The declarations of one stylesheet: count of each set's and of the
// "-rgb" twins.
struct Counts {
  size_t ui = 0;
  size_t chrome = 0;
  size_t rgb = 0;
};
Counts CountDeclarations(const std::string& css) {
  Counts counts;
  // Group 1 tells the set and group 2 the twin. The closing colon limits matches to declarations,
  // so a colour merely used inside var() would not be counted.
  static const std::regex declaration(
      "--(sys|app)-color-[a-z]+-[0-9]+(-rgb)?:");
  for (auto it = std::sregex_iterator(css.begin(), css.end(), declaration);
       it != std::sregex_iterator(); ++it) {
    // Twins are tested first because group 1 matches for them too. "--app-color-x-3-rgb:" must
    // raise only rgb, or a sheet with 814 colours and their twins would count 1628 under chrome.
    if ((*it)[2].matched) {
      ++counts.rgb;
    } else if ((*it)[1] == "sys") {
      ++counts.ui;
    } else {
      ++counts.chrome;
    }
  }
  return counts;
}

TEST(DevToolsUiTest, ColorsCssServesTheAskedSetsUnderTheAskedSelector) {
  const ui::ColorProvider& light = *ui::ColorProvider::GetForColorScheme(false);
  struct Case {
    const char* path;
    const char* selector;
    size_t ui, chrome, rgb;
  } const cases[] = {
      {"colors.css?sets=ui", "html:not(#z){", 572, 0, 0},
      {"colors.css?sets=chrome,%20ui&shadow_host=true", ":host{", 572, 814, 0},
      {"colors.css?sets=chrome&generate_rgb_vars=true&shadow_host=no",
       "html:not(#z){", 0, 814, 814},
      {"colors@2x.css?sets=ui", "html:not(#z){", 572, 0, 0},
  };
  // The second row shows that the list is percent-decoded, its spaces are trimmed and its order is
  // free. In the third, "no" does not switch the selector to ":host".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::optional<std::string> css =
        DevToolsUi::ServeThemePath(c.path, light);
    ASSERT_TRUE(css);
    EXPECT_TRUE(css->starts_with(c.selector)) << css->substr(0, 40);
    EXPECT_TRUE(css->ends_with(";}"));
    const Counts counts = CountDeclarations(*css);
    EXPECT_EQ(counts.ui, c.ui);
    EXPECT_EQ(counts.chrome, c.chrome);
    EXPECT_EQ(counts.rgb, c.rgb);
  }
  // Each id's value is the provider's: the toolkit's menu colours included,
  // and the dark palette differs.
  const std::string css = *DevToolsUi::ServeThemePath(
      "colors.css?sets=ui&generate_rgb_vars=true", light);
  const std::string menu = ui::ColorIdName(ui::kColorMenuBarBackground);
  // Both forms carry the same colour: hexadecimal f0 is 15 * 16 = 240.
  EXPECT_NE(css.find(menu + ":#f0f0f0;" + menu + "-rgb:240, 240, 240;"),
            std::string::npos);
  const std::string dark = *DevToolsUi::ServeThemePath(
      "colors.css?sets=ui", *ui::ColorProvider::GetForColorScheme(true));
  EXPECT_EQ(CountDeclarations(dark).ui, 572u);
  // The name has to be present for the next check to mean anything, since a sheet lacking this
  // colour would also lack its light value.
  EXPECT_NE(dark.find(menu + ":"), std::string::npos);
  EXPECT_EQ(dark.find(menu + ":#f0f0f0;"), std::string::npos);

  EXPECT_EQ(DevToolsUi::ServeThemePath("other.css?sets=ui", light),
            std::string(DevToolsUi::kNotThemeText));
}

// A known set can be taken from the list once, and anything left over refuses the whole request.
// "ui,ui" leaves the second "ui", and "sets=" leaves one empty name, which is reported differently
// from having no sets at all.
TEST(DevToolsUiTest, ColorsCssRefusesMissingOrLeftOverSets) {
  const ui::ColorProvider& light = *ui::ColorProvider::GetForColorScheme(false);
  struct Case {
    const char* path;
    const char* line;
  } const cases[] = {
      {"colors.css", "none is served without."},
      {"colors.css?generate_rgb_vars=true", "none is served without."},
      {"colors.css?sets=ui,ui", "names left: ui\n"},
      {"colors.css?sets=ui,,chrome", "names left: \n"},
      {"colors.css?sets=", "names left: \n"},
      {"colors.css?sets=ui,dark,chrome,x", "names left: dark,x\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    testing::internal::CaptureStderr();
    const std::optional<std::string> css =
        DevToolsUi::ServeThemePath(c.path, light);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(css, std::nullopt);
    // A dot does not match a line break here, so the path and the message must stand in one logged
    // line. The "\n" in the rows pins the end of the list: "names left: \n" fails if any name is
    // printed.
    EXPECT_TRUE(std::regex_search(
        err, std::regex(std::string("colors\\.css.*") + c.line)))
        << err;
  }
}

}  // namespace
}  // namespace vireo
