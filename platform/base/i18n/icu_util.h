#ifndef PLATFORM_BASE_I18N_ICU_UTIL_H_
#define PLATFORM_BASE_I18N_ICU_UTIL_H_

namespace base::i18n {

// Checks that ICU can load its data. This build uses the system ICU (the one
// Node.js links), whose data is built in, so there is no file to map: the
// first call initialises ICU and later calls return the same answer. Any
// thread.
bool InitializeICU();

}  // namespace base::i18n

#endif  // PLATFORM_BASE_I18N_ICU_UTIL_H_
