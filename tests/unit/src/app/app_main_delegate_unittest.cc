/*
 * Drives the delegate's start-up stages inside the test process and checks the paths, renderer
 * client, process roles and crash keys that result. Each test goes through StartDelegate, which
 * replaces the command line and resets the path service before the first stage; some then call
 * PreSandboxStartup themselves. Environment, command line, paths and name override belong to the
 * whole process, so the fixture points the configuration and data homes into a temporary folder
 * and TearDown clears the rest.
 */
#include "src/app/app_main_delegate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/environment.h"
#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"
#include "platform/base/path_service.h"
#include "platform/content/public/common/content_paths.h"
#include "platform/content/public/common/main_function_params.h"
#include "platform/crashpad/crash_key.h"
#include "src/common/app_path_provider.h"
#include "src/common/application_info.h"
#include "src/renderer/renderer_client.h"
#include "src/renderer/sandboxed_renderer_client.h"
#include "tests/support/child_process.h"

namespace vireo {
namespace {

class AppMainDelegateTest : public testing::Test {
 protected:
  // The homes must be set before StartDelegate, because the expected paths are built from root_.
  // They stay set after a test, and the next SetUp overwrites them with its own folder.
  void SetUp() override {
    root_ = test::MakeTempDir();
    ASSERT_FALSE(root_.empty());
    env_ = base::Environment::Create();
    env_->SetVar("XDG_CONFIG_HOME", root_ + "/config");
    env_->SetVar("XDG_DATA_HOME", root_ + "/data");
  }

  void TearDown() override {
    base::CommandLine::Reset();
    base::PathService::ResetForTesting();
    GetNameOverride().clear();
  }

  // Initialises the process's command line and runs the delegate's first
  // two stages, as the engine would.
  void StartDelegate(std::vector<const char*> args) {
    args.insert(args.begin(), "vireo");
    base::CommandLine::Reset();
    base::CommandLine::Init(static_cast<int>(args.size()), args.data());
    // A test may start the delegate several times in one process; the reset keeps a directory
    // settled by an earlier start from answering for the next one.
    base::PathService::ResetForTesting();
    delegate_.BasicStartupComplete();
  }

  // Returns a value, so it can't use ASSERT_TRUE: a failed lookup marks the test as failed, prints
  // the key and carries on with an empty path.
  base::FilePath Get(int key) {
    base::FilePath path;
    EXPECT_TRUE(base::PathService::Get(key, &path)) << key;
    return path;
  }

  std::string root_;
  std::unique_ptr<base::Environment> env_;
  AppMainDelegate delegate_;
};

TEST_F(AppMainDelegateTest, PathKeysFollowTheUserDataDirectory) {
  StartDelegate({});
  base::FilePath user_data = Get(content::DIR_USER_DATA);
  EXPECT_EQ(user_data.value(), root_ + "/config/Vireo");
  EXPECT_TRUE(base::DirectoryExists(user_data));
  // A second lookup, now that the directory exists, must give the same path.
  EXPECT_EQ(Get(content::DIR_USER_DATA), user_data);

  // Only the recent documents lie under the data home; the other keys are the user-data directory
  // itself or a folder in it. The test creates none of these folders, yet each must exist once its
  // key has been looked up.
  struct Case {
    int key;
    std::string path;
  } cases[] = {
      {kAppDataDir, root_ + "/config/Vireo"},
      {kAppLogsDir, root_ + "/config/Vireo/logs"},
      {kSessionDataDir, root_ + "/config/Vireo"},
      {kEngineStateDirKey, root_ + "/config/Vireo/Engine State"},
      {kRecentDocumentsDir, root_ + "/data/Recent"},
      {kCrashDumpsDir, root_ + "/config/Vireo/Minidump"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    base::FilePath path = Get(c.key);
    EXPECT_EQ(path.value(), c.path);
    EXPECT_TRUE(base::DirectoryExists(path));
  }
  base::FilePath unknown;
  // Called directly, past the path service: for a key it does not serve the provider returns
  // false.
  EXPECT_FALSE(AppPathProvider(kAppPathEnd, &unknown));
  EXPECT_FALSE(AppPathProvider(1002, &unknown));
}

TEST_F(AppMainDelegateTest, ApplicationNameNamesTheUserDataDirectory) {
  // Set before the start, so the last path component becomes "My App" in place of "Vireo".
  GetNameOverride() = "My App";
  StartDelegate({});
  EXPECT_EQ(Get(content::DIR_USER_DATA).value(), root_ + "/config/My App");
}

TEST_F(AppMainDelegateTest, UserDataSwitchOverridesTheDirectory) {
  std::string relative_dir = "user-data-switch-test";
  std::string cwd = test::MakeTempDir();
  // A relative switch value is resolved against the working directory, so the test moves to a
  // fresh folder, where the directory is then created.
  ASSERT_EQ(chdir(cwd.c_str()), 0);
  std::string with_value = "--user-data-dir=" + relative_dir;

  StartDelegate({with_value.c_str()});
  delegate_.PreSandboxStartup();
  base::FilePath user_data = Get(content::DIR_USER_DATA);
  EXPECT_EQ(user_data.value(), cwd + "/" + relative_dir);
  EXPECT_TRUE(base::DirectoryExists(user_data));
  // Keys under the user-data directory follow it.
  EXPECT_EQ(Get(kAppLogsDir).value(), cwd + "/" + relative_dir + "/logs");

  // An empty value counts as no switch, and the default directory under the configuration home
  // applies again.
  StartDelegate({"--user-data-dir="});
  delegate_.PreSandboxStartup();
  EXPECT_EQ(Get(content::DIR_USER_DATA).value(), root_ + "/config/Vireo");
}

TEST_F(AppMainDelegateTest, RendererClientFollowsTheSandboxSwitches) {
  // A renderer is sandboxed unless --no-sandbox is given, and --enable-sandbox wins when both are
  // present.
  struct Case {
    std::vector<const char*> args;
    bool sandboxed;
  } cases[] = {
      {{"--type=renderer"}, true},
      {{"--type=renderer", "--no-sandbox"}, false},
      {{"--type=renderer", "--no-sandbox", "--enable-sandbox"}, true},
      {{"--type=renderer", "--enable-sandbox"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.args.size() << " " << c.args.back());
    StartDelegate(c.args);
    content::ContentRendererClient* client =
        delegate_.CreateContentRendererClient();
    // Both casts are checked, so exactly one of the two classes must fit; a client that was both
    // would fail.
    EXPECT_EQ(dynamic_cast<SandboxedRendererClient*>(client) != nullptr,
              c.sandboxed);
    EXPECT_EQ(dynamic_cast<RendererClient*>(client) != nullptr, !c.sandboxed);
  }
}

TEST_F(AppMainDelegateTest, OnlyTheRelauncherTypeIsRunByTheRuntime) {
  StartDelegate({});
  // An int in the result is the exit code of a role the runtime ran itself; otherwise the
  // parameters go back to the engine. The type must match exactly: other case, one letter more or
  // one letter less does not count.
  struct Case {
    const char* type;
    bool runs_relauncher;
  } cases[] = {
      {"relauncher", true}, {"Relauncher", false}, {"relauncherx", false},
      {"relaunche", false}, {"renderer", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto result = delegate_.RunProcess(
        c.type,
        content::MainFunctionParams(base::CommandLine::ForCurrentProcess()));
    EXPECT_EQ(std::holds_alternative<int>(result), c.runs_relauncher);
  }
}

TEST_F(AppMainDelegateTest, ChildProcessesCreateTheirOwnFeatureList) {
  StartDelegate({});
  EXPECT_FALSE(
      delegate_.ShouldCreateFeatureList(content::InvokedInBrowserProcess()));
  EXPECT_FALSE(
      delegate_.ShouldInitializeMojo(content::InvokedInBrowserProcess()));
  EXPECT_TRUE(
      delegate_.ShouldCreateFeatureList(content::InvokedInChildProcess()));
  EXPECT_TRUE(delegate_.ShouldInitializeMojo(content::InvokedInChildProcess()));
}

TEST_F(AppMainDelegateTest, PreSandboxStartupRecordsCrashKeysAndNoSandbox) {
  // Presence alone counts, so the empty value already turns the sandbox off. It is set before the
  // start and removed again below, since it would otherwise reach the later tests of this process.
  env_->SetVar("VIREO_DISABLE_SANDBOX", "");
  env_->UnSetVar("VIREO_NODE_MODE");
  StartDelegate({"--type=utility"});
  delegate_.PreSandboxStartup();
  env_->UnSetVar("VIREO_DISABLE_SANDBOX");
  EXPECT_EQ(crash_reporter::GetCrashKeyValue("process_type"), "utility");
  EXPECT_EQ(crash_reporter::GetCrashKeyValue("platform"), "win32");
  // The variable ends up as a switch on the process's own command line, where code that looks for
  // --no-sandbox finds it.
  EXPECT_TRUE(base::CommandLine::ForCurrentProcess()->HasSwitch("no-sandbox"));
}

}  // namespace
}  // namespace vireo
