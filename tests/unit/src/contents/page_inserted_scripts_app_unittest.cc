// Scripts a page inserts or writes after the parse, through the real
// executable: inline ones run inside their insertion, external ones with
// load and error events (async unless told otherwise), fragment-parsed
// ones never; document.write puts markup after its script and holds the
// parse for the scripts it wrote; an opened document takes writes anew.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(PageInsertedScriptsAppTest, InsertedAndWrittenScriptsRunAsInABrowser) {
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/page_inserted_scripts"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out,
            "after inline, current restored true\n"
            "async true true\n"
            "chunk onload [[\"chunk\",true]]\n"
            "contextual fragment ran\n"
            "empty src onerror\n"
            "inline module ran true\n"
            "inline ran, current inline\n"
            "lib.js ran\n"
            "load waited for inserted scripts: true\n"
            "missing onerror\n"
            "module onload\n"
            "module src: imported\n"
            "moved runs once\n"
            "next parser script sees lib\n"
            "one\n"
            "opened document script ran in opened\n"
            "opened: page 1\n"
            "template clone ran\n"
            "text given after connecting ran\n"
            "two sees one: true\n"
            "write after close opens anew: <i>again</i>\n"
            "write returns before lib: undefined\n"
            "written after its script: true\n"
            "written inline after lib sees lib\n")
      << result.err;
}

}  // namespace
}  // namespace vireo
