/*
 * Checks that ICU can be initialised repeatedly and that its data answers real queries.
 */
#include "platform/base/i18n/icu_util.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>

namespace base::i18n {
namespace {

TEST(IcuUtilTest, InitializesOnceAndDataIsUsable) {
  ASSERT_TRUE(InitializeICU());
  // A repeated call must also report success.
  EXPECT_TRUE(InitializeICU());
  // Normalisation needs the loaded data, not just the library.
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  ASSERT_TRUE(U_SUCCESS(status));
  // An e followed by a combining acute accent composes to the single unit U+00E9.
  const UChar decomposed[] = {u'e', 0x0301};
  UChar composed[4] = {};
  int32_t length = unorm2_normalize(nfc, decomposed, 2, composed, 4, &status);
  ASSERT_TRUE(U_SUCCESS(status));
  EXPECT_EQ(length, 1);
  EXPECT_EQ(composed[0], 0x00E9);
  EXPECT_TRUE(u_isalpha(0x00E9));
}

}  // namespace
}  // namespace base::i18n
