// A page's platform objects sent to a main-process port, through the real
// executable: blobs and files arrive as their bytes and facts, keys and
// bitmaps as a `messageerror`.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(MainPortObjectsAppTest, BlobsArriveAsBytesAndKeysAsMessageErrors) {
  test::ExpectAppChecksPass("main_port_objects");
}

}  // namespace
}  // namespace vireo
