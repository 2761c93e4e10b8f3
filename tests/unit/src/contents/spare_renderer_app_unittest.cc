// The renderer the browser starts ahead of need, through the real
// executable: the application under tests/apps checks which child each
// window's page runs in, with the spare on and with it off, and this test
// finds every renderer it saw gone once the application quit.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(SpareRendererAppTest,
     WindowsTakeTheSpareOfTheirKindAndNothingOutlivesQuit) {
  const struct {
    const char* label;
    std::optional<std::string> off;
    size_t min_renderers;
  } cases[] = {
      {"spare on", std::nullopt, 7},
      {"spare off", "1", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    test::ChildOptions options;
    options.env["VIREO_NODE_MODE"] = std::nullopt;
    options.env["VIREO_DISABLE_SPARE_RENDERER"] = c.off;
    test::ChildResult result =
        test::RunChild({test::VireoExecutable(),
                        test::SourceDir() + "/tests/apps/spare_renderer"},
                       options);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("all checks passed"), std::string::npos)
        << result.out << result.err;
    std::vector<int> pids = test::PidsPrinted(result.out, "RENDERERS");
    EXPECT_GE(pids.size(), c.min_renderers) << result.out;
    for (int pid : pids) {
      EXPECT_FALSE(test::IsRunning(pid))
          << "renderer " << pid << " outlived quit";
    }
  }
}

}  // namespace
}  // namespace vireo
