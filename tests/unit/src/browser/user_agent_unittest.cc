/*
 * Checks what the browser process derives from small pieces of global state: the application's
 * name and version, the default user agent text, and whether a locale reads right to left. The
 * tests walk through tables, setting the state for a row and then reading it back through the
 * public functions. The overrides, the browser process pointer and the command line outlive a
 * single test, so a destructor or a closing reset puts them back.
 */
#include "src/browser/user_agent.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/command_line.h"
#include "platform/base/strings/string_util.h"
#include "platform/content/public/browser/browser_process.h"
#include "platform/content/public/common/user_agent.h"
#include "src/browser/app_identity_names.h"
#include "src/browser/app_lifecycle.h"
#include "src/common/application_info.h"
#include "src/common/product_info.h"

namespace vireo {
namespace {

// The browser process's services, holding only a locale.
class FakeBrowserProcess : public BrowserProcess {
 public:
  // Publishes itself through the global pointer, since the code under test looks there and takes
  // no argument. The destructor clears that pointer without asking whose it is, so keep just one
  // of these alive at a time.
  explicit FakeBrowserProcess(std::string locale) : locale_(std::move(locale)) {
    g_browser_process = this;
  }
  ~FakeBrowserProcess() override { g_browser_process = nullptr; }

  PrefService* local_state() override { return nullptr; }
  const std::string& GetApplicationLocale() override { return locale_; }
  void SetApplicationLocale(const std::string& locale) override {
    locale_ = locale;
  }

 private:
  std::string locale_;
};

// Leaves no override behind for the next test.
class ApplicationIdentityTest : public testing::Test {
 protected:
  ~ApplicationIdentityTest() override {
    // Empty text means no override, as the first row of the table below shows.
    AppLifecycle::SetAppName("");
    AppLifecycle::SetAppVersion("");
  }
};

TEST_F(ApplicationIdentityTest, OverridesReplaceTheExecutablesNameAndVersion) {
  struct Case {
    const char* name;
    const char* version;
    std::string expected_name;
    std::string expected_version;
  };
  // Name and version fall back separately: the last row sets a name alone and gets it together
  // with kProductVersion.
  const Case kCases[] = {
      {"", "", kProductName, kProductVersion},
      {"My App", "2.1.0", "My App", "2.1.0"},
      {"Only Name", "", "Only Name", kProductVersion},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + "/" + c.version);
    AppLifecycle::SetAppName(c.name);
    AppLifecycle::SetAppVersion(c.version);
    EXPECT_EQ(AppLifecycle::GetAppName(), c.expected_name);
    EXPECT_EQ(AppLifecycle::GetAppVersion(), c.expected_version);
    // The per-user directories follow the same name.
    EXPECT_EQ(GetApplicationNameForPaths(), c.expected_name);
  }
  // Setting the stored text to itself keeps it.
  AppLifecycle::SetAppName(GetNameOverride());
  // "Only Name" is left over from the table's last row, so this expectation depends on the order
  // of the rows.
  EXPECT_EQ(AppLifecycle::GetAppName(), "Only Name");
}

TEST_F(ApplicationIdentityTest, DefaultUserAgentCarriesTheApplication) {
  struct Case {
    const char* name;
    const char* version;
    std::string product;
  };
  const std::string engine = kEngineVersionText;
  // Spaces are dropped from the name, so "My App" 1.2.3 becomes "MyApp/1.2.3". "Vi reo" shrinks to
  // the product's own name and therefore gives the plain runtime text, its 9.9.9 ignored.
  const Case kCases[] = {
      {"", "", kRuntimeProductText},
      {"Vireo", "9.9.9", kRuntimeProductText},
      {"Vi reo", "9.9.9", kRuntimeProductText},
      {"My App", "1.2.3", "MyApp/1.2.3 Engine/" + engine},
      {"Notes", "",
       std::string("Notes/") + kProductVersion + " Engine/" + engine},
  };
  // The system part differs between machines, so it is asked for here and not spelled out.
  const std::string prefix =
      "Mozilla/5.0 (" + embedder_support::GetOsCpuDescription() + ") ";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    AppLifecycle::SetAppName(c.name);
    AppLifecycle::SetAppVersion(c.version);
    EXPECT_EQ(BuildDefaultUserAgent(), prefix + c.product);
  }
}

TEST(TextDirectionTest, RightToLeftByLanguage) {
  struct Case {
    const char* locale;
    bool right_to_left;
  };
  // The language before "-" or "_" decides, and it has to match whole: "arx" is not taken for
  // "ar". Unknown and empty locales read left to right.
  const Case kCases[] = {
      {"ar", true},  {"he-IL", true},  {"fa_IR", true},
      {"ur", true},  {"en-US", false}, {"fr", false},
      {"xx", false}, {"", false},      {"arx", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(IsLocaleRightToLeft(c.locale), c.right_to_left);
  }
}

TEST(TextDirectionTest, FollowsTheApplicationLocale) {
  // No FakeBrowserProcess is alive yet, and without a browser process the answer is left to right.
  EXPECT_FALSE(IsApplicationLocaleRightToLeft());
  FakeBrowserProcess browser_process("he");
  EXPECT_TRUE(IsApplicationLocaleRightToLeft());
  // The direction is worked out at each call, so a changed locale shows at once.
  browser_process.SetApplicationLocale("de-CH");
  EXPECT_FALSE(IsApplicationLocaleRightToLeft());
}

TEST(TextDirectionTest, ForcedDirectionWins) {
  struct Case {
    const char* forced;
    const char* locale;
    bool right_to_left;
  };
  // A value other than rtl or ltr, here "up", is ignored, and the locale "ar" decides.
  const Case kCases[] = {
      {"--force-ui-direction=rtl", "en-US", true},
      {"--force-ui-direction=ltr", "ar", false},
      {"--force-ui-direction=up", "ar", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.forced);
    const char* const argv[] = {"vireo", c.forced};
    base::CommandLine::Reset();
    ASSERT_TRUE(base::CommandLine::Init(2, argv));
    EXPECT_EQ(IsLocaleRightToLeft(c.locale), c.right_to_left);
  }
  // Otherwise the last row's switch would stay on the command line for later tests in this
  // process.
  base::CommandLine::Reset();
}

}  // namespace
}  // namespace vireo
