/*
 * Checks how command-line switches become the process-wide feature and field-trial state. Each
 * test puts a fresh command line in place, calls the configure function it is about, then reads
 * the global base::FeatureList or base::FieldTrialList back. Because that state is global, the
 * command line has to be set before the configure call, and an earlier list has to be gone before
 * the next one is built.
 */
#include "src/browser/feature_list_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/feature_list.h"
#include "platform/base/field_trial.h"
#include "platform/content/public/common/content_features.h"

namespace vireo {
namespace {

// What the runtime adds to each list, each entry after a comma.
const std::string kRuntimeDisabled =
    ",SpareRendererProcess,BackForwardCache"
    ",SpeculativeRenderProcessHostCreation,NativeWindowOcclusion";
const std::string kRuntimeEnabled =
    ",WebHidOnServiceWorkers,FileSystemAccessPersistentPermissions";

class FeatureListSetupTest : public testing::Test {
 protected:
  void TearDown() override {
    // Both are process-wide and would otherwise carry over into the next test.
    base::FeatureList::ClearInstance();
    base::CommandLine::Reset();
  }

  static void InitCommandLine(std::vector<const char*> args) {
    // Slot 0 of argv is the program name; without this entry the first switch would be taken for
    // it.
    args.insert(args.begin(), "vireo");
    // Init leaves an existing command line alone, so without the Reset a second call within one
    // test would keep the old switches.
    base::CommandLine::Reset();
    base::CommandLine::Init(static_cast<int>(args.size()), args.data());
  }
};

TEST_F(FeatureListSetupTest, RuntimeFeaturesFollowTheSwitchValues) {
  struct Case {
    std::vector<const char*> args;
    std::string enabled;
    std::string disabled;
  } cases[] = {
      {{}, kRuntimeEnabled, kRuntimeDisabled},
      {{"--enable-features=", "--disable-features="},
       kRuntimeEnabled,
       kRuntimeDisabled},
      {{"--enable-features=A,B", "--disable-features=C"},
       "A,B" + kRuntimeEnabled,
       "C" + kRuntimeDisabled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.enabled);
    InitCommandLine(c.args);
    ConfigureFeatureList();
    base::FeatureList* list = base::FeatureList::GetInstance();
    ASSERT_TRUE(list);
    // The switch's own entries come first, so "A,B" gives "A,B,WebHidOnServiceWorkers,..."; an
    // absent or empty switch leaves the leading comma in place.
    EXPECT_EQ(list->enable_features_for_testing(), c.enabled);
    EXPECT_EQ(list->disable_features_for_testing(), c.disabled);
    // Each run builds the lists afresh once the earlier list is gone.
    base::FeatureList::ClearInstance();
  }
}

TEST_F(FeatureListSetupTest, ForcedFeaturesTakeEffect) {
  InitCommandLine({"--enable-features=BackForwardCache"});
  ConfigureFeatureList();
  EXPECT_FALSE(base::FeatureList::IsEnabled(features::kSpareRendererProcess));
  EXPECT_FALSE(base::FeatureList::IsEnabled(features::kNativeWindowOcclusion));
  EXPECT_TRUE(base::FeatureList::IsEnabled(features::kWebHidOnServiceWorkers));
  EXPECT_TRUE(base::FeatureList::IsEnabled(
      features::kFileSystemAccessPersistentPermissions));
  // Named in both lists: the enable list, read first, decides.
  EXPECT_TRUE(base::FeatureList::IsEnabled(features::kBackForwardCache));
}

TEST_F(FeatureListSetupTest, FieldTrialsComeFromTheSwitch) {
  InitCommandLine({"--force-fieldtrials=*Trial/Group/Other/B/"});
  // Without a field-trial list nothing happens.
  ConfigureFieldTrials();
  {
    base::FieldTrialList trials;
    ConfigureFieldTrials();
    EXPECT_EQ(base::FieldTrialList::GetCreateStringsForTesting(),
              std::vector<std::string>{"*Trial/Group/Other/B/"});
    EXPECT_EQ(base::FieldTrialList::FindFullName("Trial"), "Group");
    EXPECT_TRUE(base::FieldTrialList::IsTrialActive("Trial"));
    EXPECT_EQ(base::FieldTrialList::FindFullName("Other"), "B");
    EXPECT_FALSE(base::FieldTrialList::IsTrialActive("Other"));
  }
  for (const char* arg : {"--force-fieldtrials=", "--no-trials"}) {
    SCOPED_TRACE(arg);
    InitCommandLine({arg});
    // Only one trial list may exist at a time, so each argument gets its own, gone again at the
    // end of the pass.
    base::FieldTrialList trials;
    ConfigureFieldTrials();
    EXPECT_TRUE(base::FieldTrialList::GetCreateStringsForTesting().empty());
  }
}

}  // namespace
}  // namespace vireo
