#include "src/common/crash_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace vireo {
namespace {

using Values = std::map<std::string, std::string>;

Values CurrentValues() {
  Values values;
  GetCrashKeyValues(&values);
  return values;
}

TEST(CrashKeysTest, DynamicKeysKeepNamesAndCutValues) {
  PutCrashKeyValue(std::string(39, 'k'), "kept");
  PutCrashKeyValue(std::string(40, 'k'), "refused");
  PutCrashKeyValue("Key", "upper");
  PutCrashKeyValue("key", "first");
  PutCrashKeyValue("key", "second");
  PutCrashKeyValue("long", std::string(30000, 'v'));
  Values values = CurrentValues();
  EXPECT_EQ(values.size(), 4u);
  EXPECT_EQ(values[std::string(39, 'k')], "kept");
  EXPECT_EQ(values["Key"], "upper");
  EXPECT_EQ(values["key"], "second");
  EXPECT_EQ(values["long"].size(), kMaxCrashKeyValueLength);

  ClearCrashKeyValue("key");
  ClearCrashKeyValue("never-set");
  EXPECT_EQ(CurrentValues().count("key"), 0u);
  PutCrashKeyValue("key", "again");
  EXPECT_EQ(CurrentValues()["key"], "again");
}

TEST(CrashKeysTest, ExistingEntriesOfTheMapAreKept) {
  PutCrashKeyValue("shared", "from the process");
  Values values = {{"shared", "from the caller"}};
  GetCrashKeyValues(&values);
  EXPECT_EQ(values["shared"], "from the caller");
}

TEST(CrashKeysDeathTest, CrashNowEndsTheProcess) {
  EXPECT_DEATH(CrashNow(), "");
}

}  // namespace
}  // namespace vireo
