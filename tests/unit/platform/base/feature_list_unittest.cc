/*
 * Checks how features resolve with and without an installed FeatureList, and how field trials are
 * created from text of the form "name/group/". Both lists are reached through process-wide
 * instances. A test that installs a FeatureList therefore clears it before ending, so that later
 * tests see the defaults again.
 */
#include "platform/base/feature_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/base/field_trial.h"

namespace base {
namespace {

const Feature kOnByDefault("OnByDefault", FEATURE_ENABLED_BY_DEFAULT);
const Feature kOffByDefault("OffByDefault", FEATURE_DISABLED_BY_DEFAULT);

TEST(FeatureListTest, ListsOverrideDefaultsByName) {
  EXPECT_TRUE(FeatureList::IsEnabled(kOnByDefault));
  EXPECT_FALSE(FeatureList::IsEnabled(kOffByDefault));

  auto list = std::make_unique<FeatureList>();
  // Blanks and empty entries are skipped, so the first text enables just OffByDefault and Both.
  list->InitializeFromCommandLine(", OffByDefault ,,Both", "OnByDefault,Both,");
  // SetInstance() takes ownership, so a raw pointer is kept for comparing; ClearInstance() hands
  // the ownership back.
  FeatureList* installed = list.get();
  FeatureList::SetInstance(std::move(list));
  EXPECT_EQ(FeatureList::GetInstance(), installed);
  EXPECT_EQ(installed->enable_features_for_testing(), ", OffByDefault ,,Both");
  EXPECT_EQ(installed->disable_features_for_testing(), "OnByDefault,Both,");
  EXPECT_TRUE(FeatureList::IsEnabled(kOffByDefault));
  EXPECT_FALSE(FeatureList::IsEnabled(kOnByDefault));
  // Named in both lists and off by default, this feature can only be on if enabling wins over
  // disabling.
  const Feature both("Both", FEATURE_DISABLED_BY_DEFAULT);
  EXPECT_TRUE(FeatureList::IsEnabled(both));

  std::unique_ptr<FeatureList> taken = FeatureList::ClearInstance();
  EXPECT_EQ(taken.get(), installed);
  EXPECT_EQ(FeatureList::GetInstance(), nullptr);
  EXPECT_TRUE(FeatureList::IsEnabled(kOnByDefault));
  EXPECT_EQ(FeatureList::ClearInstance(), nullptr);
}

TEST(FeatureListDeathTest, SecondInstanceIsRefused) {
  FeatureList::SetInstance(std::make_unique<FeatureList>());
  EXPECT_DEATH(FeatureList::SetInstance(std::make_unique<FeatureList>()),
               "already installed");
  FeatureList::ClearInstance();
}

TEST(FieldTrialListTest, TrialsReadFromTheirText) {
  // No FieldTrialList exists yet, so there is nowhere to create the trial.
  EXPECT_FALSE(FieldTrialList::CreateTrialsFromString("A/x/"));
  FieldTrialList trials;
  EXPECT_EQ(FieldTrialList::GetInstance(), &trials);
  // The cases share one list and depend on their order: repeating "A/x/" is accepted, while
  // "A/other/" fails because A is already in group x. A leading asterisk makes the trial active at
  // once, as the checks on A and B show.
  struct Case {
    const char* text;
    bool created;
  } cases[] = {
      {"A/x/*B/y/", true}, {"C/z", true},   {"A/x/", true},
      {"A/other/", false}, {"D/", false},   {"/x/", false},
      {"E//", false},      {"*/x/", false}, {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FieldTrialList::CreateTrialsFromString(c.text), c.created);
  }
  EXPECT_EQ(FieldTrialList::FindFullName("A"), "x");
  EXPECT_FALSE(FieldTrialList::IsTrialActive("A"));
  EXPECT_EQ(FieldTrialList::FindFullName("B"), "y");
  EXPECT_TRUE(FieldTrialList::IsTrialActive("B"));
  EXPECT_EQ(FieldTrialList::FindFullName("C"), "z");
  EXPECT_EQ(FieldTrialList::FindFullName("D"), "");
  EXPECT_EQ(FieldTrialList::FindFullName("E"), "");
  // Refused texts are recorded too, but not the call made before the list existed.
  EXPECT_EQ(FieldTrialList::GetCreateStringsForTesting().size(),
            std::size(cases));
}

}  // namespace
}  // namespace base
