#include "src/browser/feature_list_setup.h"

namespace vireo {

void ConfigureFeatureList() {}

}  // namespace vireo
