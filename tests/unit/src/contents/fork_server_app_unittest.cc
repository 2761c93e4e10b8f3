// Renderers forked by the fork server, through the real executable: the
// application under tests/apps checks that each page runs in a browser's
// child of its own, that a crash is seen and reaches nothing else, and that
// windows still open once the server is gone; this test finds the server
// and every renderer gone once the application quit.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(ForkServerAppTest, ForkedRenderersServeCrashAloneAndAreSeenToEnd) {
  const struct {
    const char* label;
    std::optional<std::string> spare_off;
    std::optional<std::string> fork_server;
    size_t children;
  } cases[] = {
      {"spare on", std::nullopt, "1", 5},
      {"spare off", "1", "1", 5},
      {"fork server off", std::nullopt, std::nullopt, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    test::ChildOptions options;
    options.env["VIREO_NODE_MODE"] = std::nullopt;
    options.env["VIREO_RENDERER_FORK_SERVER"] = c.fork_server;
    options.env["VIREO_DISABLE_SPARE_RENDERER"] = c.spare_off;
    test::ChildResult result =
        test::RunChild({test::VireoExecutable(),
                        test::SourceDir() + "/tests/apps/fork_server"},
                       options);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("all checks passed"), std::string::npos)
        << result.out << result.err;
    std::vector<int> pids = test::PidsPrinted(result.out, "CHILDREN");
    EXPECT_EQ(pids.size(), c.children) << result.out;
    for (int pid : pids) {
      EXPECT_FALSE(test::IsRunning(pid)) << "child " << pid << " outlived quit";
    }
  }
}

}  // namespace
}  // namespace vireo
