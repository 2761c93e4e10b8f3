#ifndef SRC_UTILITY_TEST_UTILITY_TESTING_MODULE_H_
#define SRC_UTILITY_TEST_UTILITY_TESTING_MODULE_H_

namespace vireo {

// Links the test controls of a utility child (test builds only): a fatal
// engine error on request, and the child's network bundle and utility
// client as they stand.
void RegisterUtilityTestingModule();

}  // namespace vireo

#endif  // SRC_UTILITY_TEST_UTILITY_TESTING_MODULE_H_
