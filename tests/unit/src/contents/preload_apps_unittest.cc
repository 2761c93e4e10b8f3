// Preload scripts of pages through the real executable: the application
// under tests/apps/preloads checks what its pages' preloads did and what
// their contents reported; the log gets one line per preload that did not
// run.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

size_t CountOccurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(PreloadAppsTest, PreloadsRunInOrderAndReportWhatDidNotRun) {
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(), "--enable-logging=stderr",
                      test::SourceDir() + "/tests/apps/preloads"},
                     options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  std::string expected;
  for (const char* mode : {"sandboxed", "with Node.js"}) {
    for (const char* check :
         {"missing file", "relative path", "throws", "does not compile"}) {
      expected += std::string("ok ") + mode + ": " + check + "\n";
    }
  }
  for (const char* mode : {"sandboxed", "with Node.js"}) {
    expected += std::string("ok ") + mode + ": session frame preloads\n";
  }
  for (const char* mode : {"sandboxed", "with Node.js"}) {
    for (const char* how : {"by name", "by session"}) {
      expected +=
          std::string("ok ") + mode + ": partition preloads " + how + "\n";
    }
  }
  EXPECT_EQ(result.out, expected) << result.err;

  // Four own preloads per mode, and the throwing session preload in two
  // frames per mode.
  const std::string preloads = test::SourceDir() + "/tests/apps/preloads/";
  EXPECT_EQ(CountOccurrences(result.err, "Unable to load preload script "), 12u)
      << result.err;
  EXPECT_EQ(
      CountOccurrences(result.err, "Unable to load preload script " + preloads +
                                       "preloads/throws.js: TypeError: "
                                       "thrown by the preload"),
      6u)
      << result.err;
  EXPECT_EQ(
      CountOccurrences(result.err, "Unable to load preload script " + preloads +
                                       "preloads/missing.js: Error: "
                                       "ENOENT"),
      2u)
      << result.err;
  EXPECT_EQ(CountOccurrences(result.err,
                             "Unable to load preload script preloads/own.js: "
                             "Error: The preload script path is not absolute"),
            2u)
      << result.err;
}

}  // namespace
}  // namespace vireo
