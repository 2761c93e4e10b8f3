#ifndef SRC_BROWSER_FEATURE_LIST_SETUP_H_
#define SRC_BROWSER_FEATURE_LIST_SETUP_H_

namespace vireo {

// Installs the engine's process-wide feature list from the feature switches
// and the runtime's own additions.
// TODO: the engine's feature list; until then the switches are not read.
void ConfigureFeatureList();

}  // namespace vireo

#endif  // SRC_BROWSER_FEATURE_LIST_SETUP_H_
