// A session's extensions through the real executable: the application
// under tests/apps loads folders it writes, checks the errors, warnings,
// events and lookups, the background page in a renderer of its own, and
// which files of the extension scheme each requester may read.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(ExtensionsSystemAppTest, LoadsFindsRemovesAndServesExtensions) {
  test::ExpectAppChecksPass("extensions_system");
}

}  // namespace
}  // namespace vireo
