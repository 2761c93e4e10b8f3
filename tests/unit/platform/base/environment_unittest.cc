/*
 * Checks that Environment works on the process's real environment, by comparing its calls with
 * getenv() and setenv().
 */
#include "platform/base/environment.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

namespace base {
namespace {

constexpr char kName[] = "VIREO_ENVIRONMENT_UNITTEST_VAR";

class EnvironmentTest : public testing::Test {
 protected:
  // The variable belongs to the whole process, so it is removed even after a failed test, or the
  // next one would start with it set.
  void TearDown() override { unsetenv(kName); }

  std::unique_ptr<Environment> env_ = Environment::Create();
};

TEST_F(EnvironmentTest, SetGetAndUnset) {
  EXPECT_FALSE(env_->HasVar(kName));
  std::string value = "untouched";
  EXPECT_FALSE(env_->GetVar(kName, &value));
  // A failed lookup leaves the output argument as it was.
  EXPECT_EQ(value, "untouched");

  ASSERT_TRUE(env_->SetVar(kName, "first"));
  EXPECT_STREQ(getenv(kName), "first");
  ASSERT_TRUE(env_->SetVar(kName, "second=with equals"));
  EXPECT_TRUE(env_->GetVar(kName, &value));
  EXPECT_EQ(value, "second=with equals");

  // Set to empty is still set.
  ASSERT_TRUE(env_->SetVar(kName, ""));
  EXPECT_TRUE(env_->HasVar(kName));

  EXPECT_TRUE(env_->UnSetVar(kName));
  EXPECT_FALSE(env_->HasVar(kName));
  EXPECT_EQ(getenv(kName), nullptr);
  // Removing a variable that is not set still counts as success.
  EXPECT_TRUE(env_->UnSetVar(kName));
}

TEST_F(EnvironmentTest, SeesVariablesSetOutsideIt) {
  setenv(kName, "outside", 1);
  std::string value;
  EXPECT_TRUE(env_->GetVar(kName, &value));
  EXPECT_EQ(value, "outside");
}

TEST_F(EnvironmentTest, RejectsMalformedNames) {
  EXPECT_FALSE(env_->SetVar("", "x"));
  // An equals sign ends the name in an environment entry, so no name can contain one.
  EXPECT_FALSE(env_->SetVar("A=B", "x"));
  EXPECT_FALSE(env_->HasVar(""));
}

}  // namespace
}  // namespace base
