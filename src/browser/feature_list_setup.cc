#include "src/browser/feature_list_setup.h"

#include <memory>
#include <string>
#include <utility>

#include "platform/base/command_line.h"
#include "platform/base/feature_list.h"
#include "platform/base/field_trial.h"
#include "platform/content/public/common/content_features.h"
#include "platform/content/public/common/content_switches.h"

namespace vireo {

void ConfigureFeatureList() {
  const base::CommandLine& command_line =
      *base::CommandLine::ForCurrentProcess();
  std::string enable_features =
      command_line.GetSwitchValueASCII(::switches::kEnableFeatures);
  std::string disable_features =
      command_line.GetSwitchValueASCII(::switches::kDisableFeatures);

  // A spare or cached renderer would serve a page without the runtime's
  // per-page switches and Node.js set-up.
  disable_features += std::string(",") + features::kSpareRendererProcess.name +
                      "," + features::kBackForwardCache.name +
                      kDisabledProcessCreationFeatures;
  // Windows that the runtime keeps painting for capture and off-screen use
  // must not stop when covered.
  disable_features += std::string(",") + features::kNativeWindowOcclusion.name;
  // The runtime's HID delegate serves extension service workers, and its
  // file-access store keeps grants.
  enable_features += std::string(",") + features::kWebHidOnServiceWorkers.name;
  enable_features +=
      std::string(",") + features::kFileSystemAccessPersistentPermissions.name;

  auto feature_list = std::make_unique<base::FeatureList>();
  feature_list->InitializeFromCommandLine(enable_features, disable_features);
  base::FeatureList::SetInstance(std::move(feature_list));
}

void ConfigureFieldTrials() {
  std::string trials =
      base::CommandLine::ForCurrentProcess()->GetSwitchValueASCII(
          ::switches::kForceFieldTrials);
  if (trials.empty() || !base::FieldTrialList::GetInstance()) {
    return;
  }
  base::FieldTrialList::CreateTrialsFromString(trials);
}

}  // namespace vireo
