/*
 * Checks the process-wide crash reporting client: the product it names, its upload settings and
 * parameters, the process types it reports for and the directory it keeps dumps in. Get hands out
 * one shared object, so what a test sets on it lasts beyond that test unless it is undone. The
 * dump directory is resolved through PathService, which SetUp builds anew under a temporary
 * configuration directory.
 */
#include "src/common/app_crash_reporter_client.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "platform/base/environment.h"
#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"
#include "platform/base/path_service.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/content/public/common/content_paths.h"
#include "src/common/app_path_provider.h"
#include "src/common/env_vars.h"
#include "src/common/product_info.h"
#include "tests/support/child_process.h"

namespace vireo {
namespace {

using Parameters = std::map<std::string, std::string>;

class AppCrashReporterClientTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = test::MakeTempDir();
    ASSERT_FALSE(root_.empty());
    env_ = base::Environment::Create();
    // Set before any path is resolved, so the default dump directory lies under the temporary root
    // and not in the user's own configuration.
    env_->SetVar("XDG_CONFIG_HOME", root_ + "/config");
    env_->UnSetVar(kCrashDumpsPathVariable);
    // Forgets the paths and providers of an earlier test. The providers must then be registered
    // again, or lookups fail as in the last test below.
    base::PathService::ResetForTesting();
    content::RegisterEnginePathProvider();
    base::PathService::RegisterProvider(AppPathProvider, kAppPathStart,
                                        kAppPathEnd);
    client_ = AppCrashReporterClient::Get();
  }

  void TearDown() override {
    env_->UnSetVar(kCrashDumpsPathVariable);
    base::PathService::ResetForTesting();
    client_->SetGlobalParameters({});
    client_->SetUploadEnabled(false);
  }

  std::string root_;
  std::unique_ptr<base::Environment> env_;
  // Not owned: the object belongs to the process and outlives the fixture.
  AppCrashReporterClient* client_ = nullptr;
};

TEST_F(AppCrashReporterClientTest, InstallsOneProcessWideClient) {
  EXPECT_EQ(AppCrashReporterClient::Get(), client_);
  AppCrashReporterClient::Install();
  // Get already worked in SetUp; Install makes that same object known to the crash reporter.
  EXPECT_EQ(crash_reporter::GetCrashReporterClient(), client_);
}

TEST_F(AppCrashReporterClientTest, ReportsTheProductAndItsSettings) {
  // Both start out filled, to show that the call replaces the texts and does not append to them.
  std::string name = "x";
  std::string version = "y";
  client_->GetProductNameAndVersion(&name, &version);
  EXPECT_EQ(name, "Vireo");
  EXPECT_EQ(version, kProductVersion);
  std::u16string wide_name;
  std::u16string wide_version;
  client_->GetProductNameAndVersionWide(&wide_name, &wide_version);
  EXPECT_EQ(wide_name, u"Vireo");
  EXPECT_EQ(wide_version, base::UTF8ToUTF16(kProductVersion));

  // Nothing is uploaded until the crash-reporting module says so.
  EXPECT_FALSE(client_->IsUploadEnabled());
  // Unattended is the reverse of upload being enabled, so it turns false below once
  // SetUploadEnabled(true) has run.
  EXPECT_TRUE(client_->IsUnattended());
  EXPECT_EQ(client_->GetUploadUrl(), "");
  client_->SetUploadUrl("https://crashes.example/submit");
  client_->SetUploadEnabled(true);
  client_->SetRateLimited(true);
  client_->SetCompressed(true);
  EXPECT_TRUE(client_->IsUploadEnabled());
  EXPECT_FALSE(client_->IsUnattended());
  EXPECT_TRUE(client_->IsRateLimited());
  EXPECT_TRUE(client_->ShouldCompressUploads());
  EXPECT_EQ(client_->GetUploadUrl(), "https://crashes.example/submit");
}

TEST_F(AppCrashReporterClientTest, ProductParametersOverrideTheApplications) {
  // Three sources meet under the same keys, and the later one wins: the map's own entries, the
  // global parameters, then the product's. So "k" goes from "earlier" to "v" and "prod" from "x"
  // to "Vireo", while "kept" stays as it was.
  client_->SetGlobalParameters({{"prod", "x"}, {"ver", "y"}, {"k", "v"}});
  Parameters parameters = {{"k", "earlier"}, {"kept", "1"}};
  client_->BuildUploadParameters(&parameters);
  EXPECT_EQ(parameters, (Parameters{{"k", "v"},
                                    {"kept", "1"},
                                    {"prod", "Vireo"},
                                    {"ver", kProductVersion}}));

  // Setting the parameters replaces them all.
  client_->SetGlobalParameters({{"other", "2"}});
  // BuildUploadParameters adds to the map it is given, so old entries would otherwise remain and
  // spoil the comparison.
  parameters.clear();
  client_->BuildUploadParameters(&parameters);
  EXPECT_EQ(parameters,
            (Parameters{
                {"other", "2"}, {"prod", "Vireo"}, {"ver", kProductVersion}}));
}

TEST_F(AppCrashReporterClientTest, ReportsForChildAndScriptRuntimeProcesses) {
  // The type has to match exactly: "Node" fails by its capital letter and "renderer " by its
  // trailing space.
  struct Case {
    const char* type;
    bool reports;
  } cases[] = {
      {"renderer", true}, {"utility", true},    {"gpu-process", true},
      {"ppapi", true},    {"node", true},       {"Node", false},
      {"", false},        {"browser", false},   {"relauncher", false},
      {"zygote", false},  {"renderer ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(client_->ReportsForProcessType(c.type), c.reports);
  }
}

TEST_F(AppCrashReporterClientTest, CrashDumpVariableMovesTheDumpDirectory) {
  const std::string normal = root_ + "/config/Vireo/Minidump";
  // The last row keeps a pointer into this string, so it must outlive the table. The space in the
  // name shows that the value is taken whole.
  const std::string moved = root_ + "/moved dumps";
  // An empty variable counts as unset, so the first two rows expect the same directory.
  struct Case {
    const char* value;  // Null: the variable is unset.
    std::string directory;
  } cases[] = {
      {nullptr, normal},
      {"", normal},
      {moved.c_str(), moved},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "<unset>");
    // Drops what the row before may have put in place, so that the normal directory can be worked
    // out again.
    base::PathService::RemoveOverrideForTests(kCrashDumpsDir);
    if (c.value) {
      env_->SetVar(kCrashDumpsPathVariable, c.value);
    } else {
      env_->UnSetVar(kCrashDumpsPathVariable);
    }
    // Comes after the variable is set and before the lookup, the order in which a moved directory
    // takes effect.
    AppCrashReporterClient::Install();
    base::FilePath directory;
    ASSERT_TRUE(client_->GetCrashDumpDirectory(&directory));
    EXPECT_EQ(directory.value(), c.directory);
    // The test creates neither directory itself, so the code under test must have made it.
    EXPECT_TRUE(base::DirectoryExists(directory));
  }
}

TEST_F(AppCrashReporterClientTest, UnknownDumpDirectoryLeavesThePathAlone) {
  // With the providers gone, the dump directory cannot be resolved. The lookup then returns false
  // and must not write to its output.
  base::PathService::ResetForTesting();
  base::FilePath directory("unchanged");
  EXPECT_FALSE(client_->GetCrashDumpDirectory(&directory));
  EXPECT_EQ(directory.value(), "unchanged");
}

}  // namespace
}  // namespace vireo
