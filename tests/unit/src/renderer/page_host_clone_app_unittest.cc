// Keys and bitmaps a page clones, in a real renderer: structuredClone, a
// dedicated worker both ways, a same-origin frame, history state and
// indexedDB (tests/apps/page_host_clone holds the table of cases).

#include <gtest/gtest.h>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(PageHostCloneAppTest, KeysAndBitmapsCloneWhereverPagesSendThem) {
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/page_host_clone"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace vireo
