// A contents' state and its engine's requests through the real executable
// (tests/apps/contents_state), and the cursor texts by type.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/browser/page_cursor.h"
#include "src/contents/contents_request_names.h"
#include "tests/support/child_process.h"

namespace vireo {
namespace {

// The application does its own checks and prints the verdicts, so this test only reads how the run
// ended and what it printed.
TEST(ContentsStateAppTest, CursorsWindowsAndGivenFrontEnd) {
  test::ChildOptions options;
  // An empty optional gives the variable no value at all, which differs from an empty string.
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/contents_state"},
                     options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  // Exit code 0 alone is not enough: no check may print FAILED, and the closing words must appear,
  // so a run that quits early with 0 still fails.
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("all passed"), std::string::npos) << result.out;
}

TEST(ContentsStateAppTest, CursorTypeTextsCoverTheEngineTypesOnly) {
  struct Case {
    int type;
    std::string_view text;
  };
  // The rows sit at the edges: -1 has a text of its own while -2 falls back, 53 is named while 54
  // falls back, and 1 << 30 shows that a far larger number does too.
  constexpr Case kCases[] = {
      {-2, "default"},
      {-1, "null"},
      {0, "default"},
      {2, "pointer"},
      {44, "m-panning-horizontal"},
      {45, "custom"},
      {53, "nwse-no-resize"},
      {54, "default"},
      {1 << 30, "default"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(contents_request_names::CursorTypeName(c.type), c.text) << c.type;
  }
}

// A renderer's custom cursor is taken only when its pixels fill its size
// and its hotspot lies inside it; other types pass as they are.
TEST(ContentsStateAppTest, CursorReportsAreChecked) {
  // Four bytes a pixel, 4 wide and 2 high, make 32 bytes. As they are all 0x7f, a pixel reads the
  // same in any channel order.
  const std::string four_by_two(4 * 4 * 2, '\x7f');
  struct Case {
    uint32_t type;
    std::string pixels;
    // Width, height, hotspot x, hotspot y and an optional scale, all sent as text.
    std::vector<std::string> items;
    bool taken;
  };
  // Size and pixels must agree: 2 by 4 also takes 32 bytes and passes, while 4 by 3 would take 48.
  // Columns end at 3, so a hotspot x of 4 is outside. The 2048 by 1 image has its full 8192 bytes
  // and is still refused, so the side length is limited as well. The scale 1e9 is positive and
  // finite, yet too large.
  const Case kCases[] = {
      {2, "", {}, true},
      {99, "", {}, true},
      {45, four_by_two, {"4", "2", "3", "1"}, true},
      {45, four_by_two, {"4", "2", "4", "1"}, false},
      {45, four_by_two, {"4", "2", "0", "-1"}, false},
      {45, four_by_two, {"2", "4", "0", "0"}, true},
      {45, four_by_two, {"4", "3", "0", "0"}, false},
      {45, four_by_two, {"4", "2", "0"}, false},
      {45, four_by_two, {"four", "2", "0", "0"}, false},
      {45, std::string(4 * 2048, 'x'), {"2048", "1", "0", "0"}, false},
      // A scale, when given, is a number of image pixels per device pixel.
      {45, four_by_two, {"4", "2", "3", "1", "2.5"}, true},
      {45, four_by_two, {"4", "2", "3", "1", "0"}, false},
      {45, four_by_two, {"4", "2", "3", "1", "-2"}, false},
      {45, four_by_two, {"4", "2", "3", "1", "nan"}, false},
      {45, four_by_two, {"4", "2", "3", "1", "1e9"}, false},
  };
  for (const Case& c : kCases) {
    std::optional<ui::Cursor> cursor =
        content::CursorFromReport(c.type, c.pixels, c.items);
    // Most rows share type 45, so the item count helps to tell which one failed.
    ASSERT_EQ(cursor.has_value(), c.taken) << c.type << " " << c.items.size();
    if (cursor) {
      EXPECT_EQ(cursor->type, static_cast<int32_t>(c.type));
    }
  }
  // With no fifth item the scale is 1.
  std::optional<ui::Cursor> custom =
      content::CursorFromReport(45, four_by_two, {"4", "2", "3", "1"});
  ASSERT_TRUE(custom);
  EXPECT_EQ(custom->custom_bitmap.width(), 4);
  EXPECT_EQ(custom->custom_bitmap.height(), 2);
  EXPECT_EQ(custom->custom_hotspot, gfx::Point(3, 1));
  // The last pixel, bytes 28 to 31 of the 32, so a copy that stopped short would show.
  EXPECT_EQ(custom->custom_bitmap.getColor32(3, 1), 0x7f7f7f7fu);
  EXPECT_EQ(custom->image_scale_factor, 1.0f);
  // Dereferenced without a check because the table above has already asserted that this same
  // report is taken.
  EXPECT_EQ(
      content::CursorFromReport(45, four_by_two, {"4", "2", "3", "1", "2.5"})
          ->image_scale_factor,
      2.5f);
}

}  // namespace
}  // namespace vireo
