#ifndef TESTS_SUPPORT_APP_CHECKS_H_
#define TESTS_SUPPORT_APP_CHECKS_H_

#include <string>

#include "tests/support/child_process.h"

namespace vireo::test {

// Runs the application tests/apps/`app` with the real executable (outside
// Node mode) and expects it to end with 0, to report no "FAILED" check and
// to print "all checks passed". Answers what it printed, for more checks.
ChildResult ExpectAppChecksPass(const std::string& app,
                                ChildOptions options = {});

}  // namespace vireo::test

#endif  // TESTS_SUPPORT_APP_CHECKS_H_
