#ifndef SRC_BROWSER_FEATURE_LIST_SETUP_H_
#define SRC_BROWSER_FEATURE_LIST_SETUP_H_

#include <string_view>

namespace vireo {

// Renderers that the engine would start before a navigation commits never
// get the runtime's per-page switches, so they stay off. Appended to the
// disable list as it stands.
inline constexpr char kDisabledProcessCreationFeatures[] =
    ",SpeculativeRenderProcessHostCreation";
static_assert(std::string_view(kDisabledProcessCreationFeatures).size() == 37);

// Installs the engine's process-wide feature list from the engine's enable
// and disable switches plus the features the runtime forces on or off. No
// feature list may be installed yet. Runs on the main thread.
void ConfigureFeatureList();

// Creates the field trials that the engine's field-trial switch names, when
// it is not empty and the field-trial list exists.
void ConfigureFieldTrials();

}  // namespace vireo

#endif  // SRC_BROWSER_FEATURE_LIST_SETUP_H_
