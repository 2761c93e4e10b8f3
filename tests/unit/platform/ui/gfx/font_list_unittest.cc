/*
 * Measures text with the default font at its base size and at derived sizes and weights, then
 * strips the & marker from labels. The font cases compare one measurement with another instead of
 * with pixel counts, so they do not depend on the metrics of a particular face. The label cases
 * send one table through both the locating call and the plain removing one, which must return the
 * same text.
 */
#include "platform/ui/gfx/font_list.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/gfx/text_utils.h"

namespace gfx {
namespace {

TEST(FontListTest, MeasuresWithTheDefaultFace) {
  ASSERT_FALSE(FontList::DefaultFaceFileForTesting().empty());
  const FontList font_list;
  EXPECT_EQ(font_list.GetFontSize(), 12);
  EXPECT_GT(font_list.GetBaseline(), 0);
  EXPECT_GT(font_list.GetHeight(), font_list.GetBaseline());
  EXPECT_EQ(font_list.GetStringWidth(u""), 0);
  EXPECT_GT(GetStringWidth(u"WWW", font_list),
            GetStringWidth(u"iii", font_list));
  // Glyph by glyph: a text is as wide as its parts.
  EXPECT_EQ(
      GetStringWidth(u"File", font_list),
      GetStringWidth(u"Fi", font_list) + GetStringWidth(u"le", font_list));
}

TEST(FontListTest, DerivedSizesAndWeights) {
  const FontList base;
  const FontList larger = base.Derive(8, FontList::Weight::kNormal);
  EXPECT_EQ(larger.GetFontSize(), 20);
  EXPECT_GT(larger.GetHeight(), base.GetHeight());
  EXPECT_GT(larger.GetStringWidth(u"Edit"), base.GetStringWidth(u"Edit"));
  // 12 - 40 would be -28; a derived size stops at 1.
  EXPECT_EQ(base.Derive(-40, FontList::Weight::kNormal).GetFontSize(), 1);
  const FontList bold = base.Derive(0, FontList::Weight::kBold);
  EXPECT_EQ(bold.GetFontWeight(), FontList::Weight::kBold);
  EXPECT_GE(bold.GetStringWidth(u"Window"), base.GetStringWidth(u"Window"));
}

TEST(FontListTest, UnpairedSurrogateCountsAsReplacement) {
  const FontList font_list;
  EXPECT_EQ(font_list.GetStringWidth(std::u16string(1, u'\xD800')),
            font_list.GetStringWidth(u"\xFFFD"));
}

TEST(TextUtilsTest, MnemonicMarkers) {
  // Position and span count UTF-16 units in the stripped text: the Q of "Save & Quit" is at 7, and
  // a surrogate pair spans 2. Without a marker they are -1 and 0. The first marker wins, so "&A&B"
  // gives position 0.
  struct Case {
    const char16_t* label;
    const char16_t* text;
    int pos;
    int span;
  } cases[] = {
      {u"&File", u"File", 0, 1},
      {u"E&dit", u"Edit", 1, 1},
      {u"Save && &Quit", u"Save & Quit", 7, 1},
      {u"&&Both", u"&Both", -1, 0},
      {u"One&", u"One", -1, 0},
      {u"&A&B", u"AB", 0, 1},
      {u"Plain", u"Plain", -1, 0},
      {u"&\xD83D\xDE00x", u"\xD83D\xDE00x", 0, 2},
      {u"", u"", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::u16string(c.label).size());
    // 99 appears in no row, so an output left unwritten fails.
    int pos = 99;
    int span = 99;
    EXPECT_EQ(LocateAndRemoveAcceleratorChar(c.label, &pos, &span), c.text);
    EXPECT_EQ(pos, c.pos);
    EXPECT_EQ(span, c.span);
    EXPECT_EQ(RemoveAccelerator(c.label), c.text);
  }
}

}  // namespace
}  // namespace gfx
