// A contents' state and its engine's requests through the real executable
// (tests/apps/contents_state), and the cursor texts by type.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "src/contents/contents_request_names.h"
#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(ContentsStateAppTest, CursorsWindowsAndGivenFrontEnd) {
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/contents_state"},
                     options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("all passed"), std::string::npos) << result.out;
}

TEST(ContentsStateAppTest, CursorTypeTextsCoverTheEngineTypesOnly) {
  struct Case {
    int type;
    std::string_view text;
  };
  constexpr Case kCases[] = {
      {-2, "default"},
      {-1, "null"},
      {0, "default"},
      {2, "pointer"},
      {44, "m-panning-horizontal"},
      {45, "custom"},
      {53, "nwse-no-resize"},
      {54, "default"},
      {1 << 30, "default"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(contents_request_names::CursorTypeName(c.type), c.text) << c.type;
  }
}

}  // namespace
}  // namespace vireo
