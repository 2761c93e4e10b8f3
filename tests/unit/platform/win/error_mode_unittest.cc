/*
 * Checks that setting the error mode returns the mode it replaces and is journalled; the two
 * flags, 1 and 2, read back together as 3.
 */
#include "platform/win/error_mode.h"

#include <gtest/gtest.h>

#include "platform/base/platform_journal.h"

namespace {

TEST(ErrorModeTest, SetReturnsPreviousModeAndIsJournalled) {
  base::PlatformJournal::ClearForTesting();
  UINT initial = GetErrorMode();
  EXPECT_EQ(SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX),
            initial);
  EXPECT_EQ(GetErrorMode(), 3u);
  // Also puts the process-wide mode back for later tests.
  EXPECT_EQ(SetErrorMode(initial), 3u);
  EXPECT_EQ(GetErrorMode(), initial);
  EXPECT_TRUE(base::PlatformJournal::ContainsForTesting("win.SetErrorMode(3)"));
}

}  // namespace
