#ifndef SRC_APP_TESTING_SWITCHES_H_
#define SRC_APP_TESTING_SWITCHES_H_

#include <optional>

namespace vireo {

#if defined(VIREO_TESTING)
// Runs the test-only switch the arguments name, if any, and returns its exit
// code. Test builds only.
std::optional<int> RunTestingSwitch();
#endif

}  // namespace vireo

#endif  // SRC_APP_TESTING_SWITCHES_H_
