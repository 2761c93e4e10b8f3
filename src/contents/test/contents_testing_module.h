#ifndef SRC_CONTENTS_TEST_CONTENTS_TESTING_MODULE_H_
#define SRC_CONTENTS_TEST_CONTENTS_TESTING_MODULE_H_

namespace vireo {

// The `contents_test` module of test builds.
void RegisterContentsTestingModule();

}  // namespace vireo

#endif  // SRC_CONTENTS_TEST_CONTENTS_TESTING_MODULE_H_
