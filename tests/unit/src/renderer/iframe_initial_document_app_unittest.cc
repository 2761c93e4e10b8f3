// An empty iframe's initial document, through the real executable: there
// at once with its parent's origin, kept by its about:blank commit,
// replaced by a later source, out of reach when sandboxed or sent to
// another origin.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(IframeInitialDocumentAppTest, EmptyIframesHaveTheirDocumentAtOnce) {
  test::ExpectAppChecksPass("iframe_initial_document");
}

}  // namespace
}  // namespace vireo
