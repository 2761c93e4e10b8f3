/*
 * Checks how the process's application id is cached on top of the shell's explicit id, with a
 * journal counting the reads and keeping the stored ids. Cache and journal outlive a test, so the
 * fixture resets both before and after each one.
 */
#include "src/api/app/app_identity.h"

#include <gtest/gtest.h>

#include "platform/win/app_user_model_id.h"

namespace vireo {
namespace {

class AppIdentityTest : public testing::Test {
 protected:
  void SetUp() override {
    win::ResetAppUserModelIdForTesting();
    ResetProcessAppIdForTesting();
  }
  void TearDown() override { SetUp(); }

  const win::AppUserModelIdJournal& journal() {
    return win::GetAppUserModelIdJournalForTesting();
  }
};

TEST_F(AppIdentityTest, DefaultIdIsMadeOnceAndBecomesTheExplicitId) {
  EXPECT_EQ(GetProcessAppId(), u"vireo.app.id.Vireo");
  EXPECT_EQ(journal().reads, 1);
  EXPECT_EQ(journal().stored,
            std::vector<std::u16string>{u"vireo.app.id.Vireo"});
  // The second read answers from the cache.
  EXPECT_EQ(GetProcessAppId(), u"vireo.app.id.Vireo");
  EXPECT_EQ(journal().reads, 1);
  EXPECT_EQ(journal().stored.size(), 1u);
}

TEST_F(AppIdentityTest, AnExplicitIdSetElsewhereIsAdopted) {
  ASSERT_EQ(SetCurrentProcessExplicitAppUserModelID(u"set.by.shell"), S_OK);
  EXPECT_EQ(GetProcessAppId(), u"set.by.shell");
  // The one stored entry is the test's own call, so adopting an id does not write it back.
  EXPECT_EQ(journal().stored.size(), 1u);
}

TEST_F(AppIdentityTest, SetIdReplacesTheCacheEvenWhenTheShellRefusesIt) {
  EXPECT_EQ(SetProcessAppId(u"vireo.custom"), S_OK);
  EXPECT_EQ(GetProcessAppId(), u"vireo.custom");
  EXPECT_EQ(journal().reads, 0);

  // One character over the shell's limit of 128. The refusal leaves the shell on the earlier id
  // while the cache moves on, so the two differ from here.
  const std::u16string too_long(129, u'x');
  EXPECT_EQ(SetProcessAppId(too_long), E_INVALIDARG);
  EXPECT_EQ(GetProcessAppId(), too_long);
  LPWSTR shell_id = nullptr;
  ASSERT_EQ(GetCurrentProcessExplicitAppUserModelID(&shell_id), S_OK);
  EXPECT_EQ(std::u16string(shell_id), u"vireo.custom");
  CoTaskMemFree(shell_id);
}

}  // namespace
}  // namespace vireo
