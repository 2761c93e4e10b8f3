#ifndef SRC_UI_SAFE_STORAGE_SAFE_STORAGE_MODULE_H_
#define SRC_UI_SAFE_STORAGE_SAFE_STORAGE_MODULE_H_

namespace vireo {

// Links the safe storage module (string encryption under the user's key)
// into Node.js's bindings; browser process, before Node.js starts.
void RegisterSafeStorageModule();

// Links its test controls (availability, a failing next call).
void RegisterSafeStorageTestingModule();

}  // namespace vireo

#endif  // SRC_UI_SAFE_STORAGE_SAFE_STORAGE_MODULE_H_
