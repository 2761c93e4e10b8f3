/*
 * Loads small fontconfig documents from memory and checks the rendering settings that
 * QueryFontRenderParams reads out of them. Edit writes one assignment, ConfigWith wraps the
 * assignments in a document and loads it, and the test queries the result field by field. Each
 * case has a configuration of its own, so no assignment carries over to the next.
 */
#include "platform/ui/gfx/font_render_params.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <string>

namespace gfx {
namespace {

using Hinting = FontRenderParams::Hinting;
using Subpixel = FontRenderParams::SubpixelRendering;

// A configuration of `edits` alone (no fonts), as a user's file sets them.
FcConfig* ConfigWith(const std::string& edits) {
  // The caller owns the returned configuration and must release it with FcConfigDestroy.
  FcConfig* config = FcConfigCreate();
  const std::string text =
      "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">"
      "<fontconfig>" +
      (edits.empty() ? edits
                     : "<match target=\"pattern\">" + edits + "</match>") +
      "</fontconfig>";
  // An ASSERT cannot be used in a function that returns a value, so a parse failure is recorded
  // and the configuration is still returned.
  EXPECT_TRUE(FcConfigParseAndLoadFromMemory(
      config, reinterpret_cast<const FcChar8*>(text.c_str()), FcTrue));
  return config;
}

// The value is pasted in unescaped, so it must already be a well-formed typed element, such as a
// const or a bool.
std::string Edit(const char* name, const std::string& value) {
  return std::string("<edit name=\"") + name + "\" mode=\"assign\">" + value +
         "</edit>";
}

TEST(FontRenderParamsTest, TheSystemsSettings) {
  struct Case {
    const char* name;
    std::string edits;
    // Filled by position: the third value follows autohint and the fourth embeddedbitmap.
    // Reordering the bools of the struct would still compile but would swap the expectations.
    FontRenderParams expected;
  } cases[] = {
      // Fontconfig's own defaults: full hinting, embedded bitmaps.
      {"nothing set",
       "",
       {true, false, false, true, Hinting::kFull, Subpixel::kNone}},
      {"full hinting, stripes in order",
       Edit("hintstyle", "<const>hintfull</const>") +
           Edit("rgba", "<const>rgb</const>") +
           Edit("autohint", "<bool>true</bool>") +
           Edit("embeddedbitmap", "<bool>false</bool>"),
       {true, false, true, false, Hinting::kFull, Subpixel::kRgb}},
      {"slight hinting, vertical stripes reversed",
       Edit("hintstyle", "<const>hintslight</const>") +
           Edit("rgba", "<const>vbgr</const>"),
       {true, false, false, true, Hinting::kSlight, Subpixel::kVbgr}},
      {"hinting off whatever its style",
       Edit("hinting", "<bool>false</bool>") +
           Edit("hintstyle", "<const>hintfull</const>"),
       {true, false, false, true, Hinting::kNone, Subpixel::kNone}},
      {"no smoothing: no stripes either",
       Edit("antialias", "<bool>false</bool>") +
           Edit("rgba", "<const>bgr</const>"),
       {false, false, false, true, Hinting::kFull, Subpixel::kNone}},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    FcConfig* config = ConfigWith(test_case.edits);
    const FontRenderParams params = QueryFontRenderParams(config);
    EXPECT_EQ(params.antialiasing, test_case.expected.antialiasing);
    EXPECT_EQ(params.autohinter, test_case.expected.autohinter);
    EXPECT_EQ(params.use_bitmaps, test_case.expected.use_bitmaps);
    EXPECT_EQ(params.hinting, test_case.expected.hinting);
    EXPECT_EQ(params.subpixel_rendering, test_case.expected.subpixel_rendering);
    // Compared with a constant, since no edit in the table asks for it.
    EXPECT_FALSE(params.subpixel_positioning);
    // The checks above are EXPECTs, so a failing case still gets here and releases its
    // configuration.
    FcConfigDestroy(config);
  }
}

}  // namespace
}  // namespace gfx
