/*
 * Takes the version and revision texts from macros supplied at build time.
 */
#include "src/common/product_info.h"

namespace vireo {

const char kProductVersion[] = VIREO_VERSION_STRING;
const char kProductRevision[] = VIREO_REVISION_STRING;

}  // namespace vireo
