#ifndef SRC_API_IMAGE_NATIVE_IMAGE_MODULE_H_
#define SRC_API_IMAGE_NATIVE_IMAGE_MODULE_H_

namespace vireo {

// Links the native-image module into Node.js's bindings; in every process,
// before Node.js starts.
void RegisterNativeImageModule();

}  // namespace vireo

#endif  // SRC_API_IMAGE_NATIVE_IMAGE_MODULE_H_
