/*
 * Exercises the process-wide crash key store through its put, clear and read calls. A name of 39
 * characters is kept, one of 40 is refused and reported to a replaceable sink, and long values are
 * cut. Keys outlive the test that set them, so the tests use different names.
 */
#include "src/common/crash_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
  // Four remain: the 39-character name, Key, key and long. Names differ by case, and the second
  // put to key replaces the first. A key left by earlier code in this process would raise the
  // count.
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

// The sink is a plain function pointer without state, so it records into this shared list, which a
// test clears first.
std::vector<std::pair<std::string, std::string>>& Warnings() {
  static std::vector<std::pair<std::string, std::string>> warnings;
  return warnings;
}

void RecordWarning(std::string_view warning, std::string_view type) {
  Warnings().emplace_back(warning, type);
}

TEST(CrashKeysTest, RefusedNameGoesToTheWarningSink) {
  Warnings().clear();
  SetCrashKeyWarningSink(&RecordWarning);
  const std::string name(40, 'w');
  PutCrashKeyValue(name, "refused");
  PutCrashKeyValue(std::string(39, 'w'), "kept");
  // With the sink removed, the 41-character name must add no second entry to the list.
  SetCrashKeyWarningSink(nullptr);
  PutCrashKeyValue(std::string(41, 'w'), "refused, logged");
  ASSERT_EQ(Warnings().size(), 1u);
  EXPECT_EQ(Warnings()[0].second, kCrashKeyWarningType);
  EXPECT_EQ(Warnings()[0].first, CrashKeyNameWarning(name));
  EXPECT_NE(Warnings()[0].first.find("'" + name + "'"), std::string::npos);
  EXPECT_NE(Warnings()[0].first.find(" 40 "), std::string::npos);
  Values values = CurrentValues();
  EXPECT_EQ(values.count(name), 0u);
  EXPECT_EQ(values[std::string(39, 'w')], "kept");
}

TEST(CrashKeysTest, ExistingEntriesOfTheMapAreKept) {
  PutCrashKeyValue("shared", "from the process");
  Values values = {{"shared", "from the caller"}};
  GetCrashKeyValues(&values);
  EXPECT_EQ(values["shared"], "from the caller");
}

TEST(CrashKeysDeathTest, CrashNowEndsTheProcess) {
  // The call runs in a child process, so the test program survives it.
  EXPECT_DEATH(CrashNow(), "");
}

}  // namespace
}  // namespace vireo
