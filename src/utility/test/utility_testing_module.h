#ifndef SRC_UTILITY_TEST_UTILITY_TESTING_MODULE_H_
#define SRC_UTILITY_TEST_UTILITY_TESTING_MODULE_H_

namespace vireo {

// Links the test controls of a utility child (test builds only): a fatal
// engine error on request, and the child's network bundle and utility
// client as they stand.
void RegisterUtilityTestingModule();
// Links the browser's test view of what utility children were given: the
// system network context's loader factories and host resolvers.
void RegisterUtilityBrowserTestingModule();

}  // namespace vireo

#endif  // SRC_UTILITY_TEST_UTILITY_TESTING_MODULE_H_
