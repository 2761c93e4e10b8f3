/*
 * Checks the build flags stored as eight '0' or '1' characters inside the built executable. The
 * tests find them by their marker in the file's bytes, write patched copies to a temporary
 * directory and run those as child processes. Comparing the child's output with the patched bytes
 * shows that the flags are read from the image at run time.
 */
#include "src/common/build_flags.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

constexpr char kPrintFlags[] = "--vireo-print-build-flags-for-testing";

// The offset of the first flag character in `image`: right after the marker
// and followed by eight characters of '0' or '1'.
size_t FindFlags(const std::string& image) {
  std::string marker = kBuildFlagMarker;
  // The marker's text may occur without flags behind it, so the search moves on one byte until a
  // match is followed by eight binary characters.
  for (size_t at = image.find(marker); at != std::string::npos;
       at = image.find(marker, at + 1)) {
    size_t flags = at + marker.size();
    // Later matches lie even nearer the end, so none of them could have room for eight flags.
    if (flags + 8 > image.size()) {
      break;
    }
    bool all_binary = true;
    for (size_t i = 0; i < 8; ++i) {
      all_binary =
          all_binary && (image[flags + i] == '0' || image[flags + i] == '1');
    }
    if (all_binary) {
      return flags;
    }
  }
  return std::string::npos;
}

std::string RunPrintFlags(const std::string& executable) {
  // A nonzero exit is recorded as a failure, but the output is still returned for the caller to
  // compare.
  test::ChildResult result = test::RunChild({executable, kPrintFlags});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  return result.out;
}

bool WriteExecutable(const std::string& path, const std::string& image) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(image.data(), static_cast<std::streamsize>(image.size()));
  // Closing flushes the buffered bytes, so good() afterwards also covers late write errors. The
  // mode is set because a new file is not executable by default.
  out.close();
  return out.good() && chmod(path.c_str(), 0755) == 0;
}

TEST(BuildFlagsTest, ExecutableHoldsTheFlagsTheAccessorsRead) {
  std::string image = test::ReadFileOrEmpty(test::VireoExecutable());
  ASSERT_FALSE(image.empty());
  size_t flags = FindFlags(image);
  ASSERT_NE(flags, std::string::npos);
  EXPECT_EQ(RunPrintFlags(test::VireoExecutable()),
            image.substr(flags, 8) + "\n");
}

TEST(BuildFlagsTest, PatchingOneCharacterFlipsExactlyThatFlag) {
  std::string image = test::ReadFileOrEmpty(test::VireoExecutable());
  size_t flags = FindFlags(image);
  ASSERT_NE(flags, std::string::npos);
  const std::string original = image.substr(flags, 8);
  std::string copy = test::MakeTempDir() + "/vireo";

  for (int k = 0; k < 8; ++k) {
    // Off is every byte but '1'.
    for (char value : {'1', '0', ' ', '2'}) {
      SCOPED_TRACE("flag " + std::to_string(k + 1) + " = '" + value + "'");
      // Starts from the untouched image each time, so exactly one position is patched per run. For
      // k = 2 and value '2', the child must print the original flags with the third one as '0'.
      std::string patched = image;
      patched[flags + k] = value;
      ASSERT_TRUE(WriteExecutable(copy, patched));
      std::string expected = original;
      expected[k] = value == '1' ? '1' : '0';
      EXPECT_EQ(RunPrintFlags(copy), expected + "\n");
    }
  }
}

TEST(BuildFlagsTest, NodeModeNeedsFlagOne) {
  std::string image = test::ReadFileOrEmpty(test::VireoExecutable());
  size_t flags = FindFlags(image);
  ASSERT_NE(flags, std::string::npos);
  std::string dir = test::MakeTempDir();
  std::string copy = dir + "/vireo";
  test::ChildOptions options;
  // Set for both runs, so the patched flag alone decides whether the script is executed.
  options.env["VIREO_NODE_MODE"] = "1";
  // Points the child's configuration at the temporary directory instead of the user's own.
  options.env["XDG_CONFIG_HOME"] = dir + "/config";

  for (char value : {'1', '0'}) {
    SCOPED_TRACE(std::string("flag 1 = ") + value);
    std::string patched = image;
    patched[flags] = value;
    ASSERT_TRUE(WriteExecutable(copy, patched));
    // Without flag 1 the engine role runs (and finds no application).
    test::ChildResult result =
        test::RunChild({copy, "-e", "console.log('node mode')"}, options);
    // Tests both directions: with '1' the output must be exactly the script's line, and with '0'
    // it must be something else.
    EXPECT_EQ(result.out == "node mode\n", value == '1') << result.out;
    EXPECT_EQ(result.exit_code, value == '1' ? 0 : 1) << result.err;
  }
}

}  // namespace
}  // namespace vireo
