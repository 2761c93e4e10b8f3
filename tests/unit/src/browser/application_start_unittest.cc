// How the runtime finds, names and starts an application, and what it says
// about one it cannot start, through the real executable.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/files/file_util.h"
#include "tests/support/archive_packer.h"
#include "tests/support/child_process.h"

namespace vireo {
namespace {

// Gives each test a fresh folder, which holds both the user data and the applications a test
// writes itself. Run starts the real executable and collects its exit code, output and error
// output.
class ApplicationStartTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::MakeTempDir();
    ASSERT_FALSE(dir_.empty());
  }

  static std::string AppDir(const std::string& app) {
    return test::SourceDir() + "/tests/apps/" + app;
  }

  // User data lands under the test's own configuration folder.
  std::string ConfigDir() const { return dir_ + "/config"; }

  test::ChildResult Run(std::vector<std::string> args) {
    // Callers pass only what follows the program name.
    args.insert(args.begin(), test::VireoExecutable());
    test::ChildOptions options;
    options.env["VIREO_NODE_MODE"] = std::nullopt;
    options.env["XDG_CONFIG_HOME"] = ConfigDir();
    // Sanitizer builds would add a report of suppressed leaks to the error
    // output, which these tests compare whole.
    const char* lsan = getenv("LSAN_OPTIONS");
    // Appended after a colon so that options already set are kept. With the variable unset the
    // value is just ":print_suppressions=0".
    options.env["LSAN_OPTIONS"] =
        std::string(lsan ? lsan : "") + ":print_suppressions=0";
    return test::RunChild(args, options);
  }

  void Write(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(
        std::filesystem::path(path).parent_path());
    // An ASSERT in a helper returns from the helper only. A failed write marks the test as failed,
    // but the test itself carries on.
    ASSERT_TRUE(base::WriteFile(base::FilePath(path), bytes));
  }

  std::string dir_;
};

TEST_F(ApplicationStartTest, IdentityComesFromThePackageJson) {
  test::ArchivePacker packer;
  // The same application is run as a folder and as an archive, and both must report the same
  // identity.
  ASSERT_TRUE(packer.AddTree(AppDir("identity")));
  const std::string archive = dir_ + "/app.tova";
  ASSERT_TRUE(packer.Write(archive));

  struct Case {
    std::string app;
    std::string name;
    std::string version;
    // Differs from `app` only for the bare script, where the folder holding the script is
    // expected.
    std::string app_path;
  } cases[] = {
      // productName wins over name.
      {AppDir("identity"), "Life App", "2.3.4", AppDir("identity")},
      // An empty productName gives way to name; index.js is the main.
      {AppDir("identity_default_main"), "plain-name", "1.0.0",
       AppDir("identity_default_main")},
      {AppDir("identity_bom"), "bom-app", "0.0.7", AppDir("identity_bom")},
      {archive, "Life App", "2.3.4", archive},
      // A bare script keeps the runtime's own name and version.
      {AppDir("identity") + "/main.js", "Vireo", "0.1.0", AppDir("identity")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.app);
    // The arguments include one that looks like an option and an empty one; both have to reach the
    // application untouched.
    test::ChildResult result = Run({c.app, "one", "--two", ""});
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    // The whole line is compared. The user data folder ends in the application's name, so a wrong
    // name shows twice; for the bare script it is the configuration folder plus /Vireo.
    EXPECT_EQ(result.out, "{\"name\":\"" + c.name + "\",\"version\":\"" +
                              c.version + "\",\"appPath\":\"" + c.app_path +
                              "\",\"userData\":\"" + ConfigDir() + "/" +
                              c.name +
                              "\",\"args\":[\"one\",\"--two\",\"\"],"
                              "\"dataFollows\":true,"
                              "\"renamed\":\"Renamed\"}\n");
  }
}

TEST_F(ApplicationStartTest, AppsOfDifferentNamesHoldTheirOwnLocks) {
  // The first instance starts the other application and its own second
  // instance, which hands 16 MiB over.
  test::ChildResult result = Run({AppDir("instance_a"), "first"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // The exact text also fixes the order: the other application exits before the second instance
  // does, and the handover is reported last. The two names lead to separate folders, instance-a
  // and instance-b. 16 MiB is 16 * 1024 * 1024 = 16777216.
  EXPECT_EQ(result.out, "first true " + ConfigDir() +
                            "/instance-a\n"
                            "other-exited 0 [other true " +
                            ConfigDir() +
                            "/instance-b]\n"
                            "second-exited 0 [second RangeError false false]\n"
                            "handed-over true 16777216\n");
}

TEST_F(ApplicationStartTest, EsModuleMainImportsTheRuntime) {
  test::ChildResult result = Run({AppDir("esm_main")});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "ready true true true true true\n");

  test::ChildResult thrown = Run({AppDir("esm_throw") + "/main.mjs"});
  EXPECT_FALSE(thrown.timed_out);
  // An error thrown during evaluation must end the process with a failure code, not leave it
  // running without a window or a message.
  EXPECT_EQ(thrown.exit_code, 1);
  EXPECT_EQ(thrown.out, "");
  // Searched for rather than compared whole, so the text around the message is free to vary.
  EXPECT_NE(thrown.err.find("Error: thrown while the module is evaluated"),
            std::string::npos)
      << thrown.err;
}

TEST_F(ApplicationStartTest, VersionAndUsage) {
  for (const char* option : {"--version", "-v"}) {
    test::ChildResult result = Run({option});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    // The same version that a bare script reports as its own, here with a leading v.
    EXPECT_EQ(result.out, "v0.1.0\n");
  }
  for (const char* option : {"--help", "-h"}) {
    test::ChildResult result = Run({option});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    // rfind with position 0 can match only at the very start, so the result is 0 exactly when the
    // output begins with this text.
    EXPECT_EQ(result.out.rfind("Usage: vireo [options] <application>", 0), 0u)
        << result.out;
    EXPECT_NE(result.out.find("VIREO_NODE_MODE"), std::string::npos);
  }
  // After the application, the option is the application's.
  test::ChildResult passed = Run({AppDir("identity"), "--version"});
  // The runtime would have printed its version and no argument list had it taken the option for
  // itself.
  EXPECT_EQ(passed.exit_code, 0) << passed.err;
  EXPECT_NE(passed.out.find("\"args\":[\"--version\"]"), std::string::npos)
      << passed.out;

  test::ChildResult none = Run({});
  EXPECT_EQ(none.exit_code, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err.rfind("No application to run.\n\nUsage: vireo", 0), 0u)
      << none.err;
  // Stack frames of a JavaScript error are printed as lines starting this way; the user should see
  // the message and the usage without a trace.
  EXPECT_EQ(none.err.find("    at "), std::string::npos) << none.err;
}

TEST_F(ApplicationStartTest, BadApplicationsSayWhatIsWrongInOneLine) {
  // The trailing comma makes the closing brace the unexpected character. Counting from 0, the
  // comma is at 18 and the brace at 19, the position named in the message below.
  Write(dir_ + "/comma/package.json", "{\"main\": \"main.js\",}");
  // Valid JSON but not an object, so it gets a different message from a syntax error.
  Write(dir_ + "/null/package.json", "null");
  Write(dir_ + "/absent/package.json", "{\"main\": \"absent.js\"}");
  Write(dir_ + "/empty/package.json", "{\"name\": \"empty\"}");
  Write(dir_ + "/text/app.tova", "plain text, long enough to be read\n");
  // A folder whose name ends like an archive's, which must be told apart from a damaged archive.
  std::filesystem::create_directories(dir_ + "/folder.tova");
  std::filesystem::create_directories(dir_ + "/json");
  // The header text is broken at its second character, hence "position 1" in the expected message.
  ASSERT_TRUE(test::WriteRawArchive(dir_ + "/json/app.tova", "{oops", ""));

  test::ArchivePacker packer;
  packer.AddFile("package.json", "{\"main\": \"main.js\"}");
  // 3 + 200 + 1 = 204 bytes, long enough that cutting 10 bytes off the archive's end stays inside
  // this script and leaves the header whole.
  packer.AddFile("main.js", "// " + std::string(200, '-') + "\n");
  const std::string whole = dir_ + "/whole.tova";
  ASSERT_TRUE(packer.Write(whole));
  const std::string bytes = test::ReadFileOrEmpty(whole);
  // Cut inside the header, and inside the last file's data.
  Write(dir_ + "/header/app.tova", bytes.substr(0, 20));
  Write(dir_ + "/data/app.tova", bytes.substr(0, bytes.size() - 10));

  struct Case {
    std::string app;
    // Without the final newline, which the comparison adds.
    std::string message;
  } cases[] = {
      {dir_ + "/missing",
       "no application at " + dir_ + "/missing: no such file or folder"},
      {dir_ + "/comma",
       "package.json at " + dir_ +
           "/comma/package.json is not valid JSON: Unexpected token } in "
           "JSON at position 19"},
      {dir_ + "/null",
       "package.json at " + dir_ + "/null/package.json is not a JSON object"},
      {dir_ + "/absent", "the main script " + dir_ +
                             "/absent/absent.js named in " + dir_ +
                             "/absent/package.json does not exist"},
      {dir_ + "/empty", dir_ + "/empty has no main script: no \"main\" in a "
                               "package.json and no index.js"},
      {dir_ + "/text/app.tova",
       dir_ + "/text/app.tova is not a packed archive: it does not start "
              "with an archive header"},
      {dir_ + "/json/app.tova",
       dir_ + "/json/app.tova is not a packed archive: its header is not "
              "valid JSON: Unexpected token o in JSON at position 1"},
      {dir_ + "/folder.tova",
       dir_ + "/folder.tova is not a packed archive: it is a folder"},
      {dir_ + "/header/app.tova", "the archive " + dir_ +
                                      "/header/app.tova is cut short: its "
                                      "header runs past its end"},
      {dir_ + "/data/app.tova", "the archive " + dir_ +
                                    "/data/app.tova is cut short: main.js "
                                    "runs past its end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.app);
    test::ChildResult result = Run({c.app});
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "");
    // Compared whole: a stack trace, a usage text or a second line would fail the case.
    EXPECT_EQ(result.err, c.message + "\n");
  }
}

}  // namespace
}  // namespace vireo
