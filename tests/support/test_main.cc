#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "tests/support/child_process.h"

namespace {

// Every test, and every process a test starts, sees the build directory and
// per-user directories inside it, so that no test writes into the user's
// home. Leaks that Node.js leaves when a script calls process.exit() are
// not ours to report.
void SetTestEnvironment() {
  // What a test process and the processes it starts put in the temporary
  // folder goes under one folder of its own, removed when the test process
  // ends: death-test children and killed children cannot clean up.
  if (!getenv("VIREO_TEST_TEMP_ROOT")) {
    const std::string root = vireo::test::MakeTempDir();
    setenv("VIREO_TEST_TEMP_ROOT", root.c_str(), 1);
    setenv("TMPDIR", root.c_str(), 1);
  }
  const std::string build_dir = VIREO_TEST_BUILD_DIR;
  const std::string home = build_dir + "/test-home";
  setenv("VIREO_BUILD_DIR", build_dir.c_str(), 0);
  setenv("VIREO_SOURCE_DIR", VIREO_TEST_SOURCE_DIR, 0);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
  const std::string suppressions =
      std::string("suppressions=") + VIREO_TEST_SOURCE_DIR + "/tests/lsan.supp";
  setenv("LSAN_OPTIONS", suppressions.c_str(), 0);
  // The user's registry hive outlives a process: each test process keeps
  // its own, which the processes it starts share.
  if (!getenv("VIREO_TEST_REGISTRY_HIVE")) {
    setenv("VIREO_TEST_REGISTRY_HIVE",
           (vireo::test::MakeTempDir() + "/registry-current-user.json").c_str(),
           1);
  }
}

}  // namespace

// For the test process itself, whose leak checker starts before main():
// fontconfig keeps its caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

int main(int argc, char** argv) {
  SetTestEnvironment();
  testing::InitGoogleTest(&argc, argv);
  // Threads exist in most suites; re-executing the binary for death tests
  // keeps them out of the forked child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  return RUN_ALL_TESTS();
}
