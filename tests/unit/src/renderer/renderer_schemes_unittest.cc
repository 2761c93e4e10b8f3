// The privileged-scheme switches a renderer reads from its command line.

#include "src/renderer/renderer_schemes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/blink/renderer/web_security_policy.h"
#include "platform/network/url/url_util.h"
#include "platform/win/app_user_model_id.h"
#include "src/common/build_flags.h"
#include "src/common/renderer_switches.h"
#include "src/common/scheme_switches.h"

namespace vireo {
namespace {

using blink::WebSecurityPolicy;

// The scheme registries and policies belong to the process, not to a test, so they are cleared on
// both sides of each test; otherwise the exact list comparisons below would see schemes left by an
// earlier one.
class RendererSchemesTest : public testing::Test {
 protected:
  void SetUp() override {
    url::ClearSchemesForTesting();
    WebSecurityPolicy::ClearForTesting();
  }
  void TearDown() override { SetUp(); }

  base::CommandLine command_line_{base::CommandLine::NO_PROGRAM};
};

// Asks for membership and not equality, because a policy's list may hold more than the switch's
// scheme: "file" joins some of them when the build flag grants it.
bool Has(const std::vector<std::string>& list, const std::string& scheme) {
  return std::find(list.begin(), list.end(), scheme) != list.end();
}

TEST_F(RendererSchemesTest, SwitchValuesAreTrimmedAndEmptyPiecesDropped) {
  struct Case {
    const char* value;
    std::vector<std::string> schemes;
  } cases[] = {
      {" app , ,x", {"app", "x"}}, {"", {}}, {",,", {}}, {"one", {"one"}},
      {"a,b,", {"a", "b"}},
  };
  // Worked through, " app , ,x" splits at the commas into " app ", " " and "x"; trimming leaves
  // "app", "" and "x", and dropping the empty piece leaves two schemes. The trailing comma of
  // "a,b," likewise adds nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // A new command line for each case keeps the previous case's value out of the result.
    base::CommandLine command_line(base::CommandLine::NO_PROGRAM);
    command_line.AppendSwitchASCII(switches::kStandardSchemes, c.value);
    EXPECT_EQ(ReadSchemeSwitch(command_line, switches::kStandardSchemes),
              c.schemes);
  }
}

TEST_F(RendererSchemesTest, EachSwitchReachesItsRegistry) {
  // Every switch carries a scheme name of its own, so a value that lands in the wrong registry
  // shows up. This one is untidy on purpose, to show that registration cleans its input as
  // ReadSchemeSwitch does.
  command_line_.AppendSwitchASCII(switches::kStandardSchemes, " app , ,x");
  command_line_.AppendSwitchASCII(switches::kSecureSchemes, "safe");
  command_line_.AppendSwitchASCII(switches::kCorsSchemes, "cors");
  command_line_.AppendSwitchASCII(switches::kStreamingSchemes, "stream");
  command_line_.AppendSwitchASCII(switches::kServiceWorkerSchemes, "sw");
  command_line_.AppendSwitchASCII(switches::kFetchSchemes, "fetchy");
  command_line_.AppendSwitchASCII(switches::kBypassCspSchemes, "nocsp");
  command_line_.AppendSwitchASCII(switches::kCodeCacheSchemes, "cached");
  RegisterPrivilegedSchemes(command_line_);
  // Compares the whole list, so order counts, and both schemes must be registered as having a
  // host.
  EXPECT_EQ(url::GetStandardSchemes(),
            (std::vector<std::pair<std::string, url::SchemeType>>{
                {"app", url::SCHEME_WITH_HOST}, {"x", url::SCHEME_WITH_HOST}}));
  EXPECT_EQ(url::GetSecureSchemes(), std::vector<std::string>{"safe"});
  EXPECT_EQ(url::GetCorsEnabledSchemes(), std::vector<std::string>{"cors"});
  EXPECT_EQ(url::GetServiceWorkerSchemes(), std::vector<std::string>{"sw"});
  EXPECT_EQ(WebSecurityPolicy::SchemesWith(
                WebSecurityPolicy::Policy::kStreamingMedia),
            std::vector<std::string>{"stream"});
  // Fetch, service-worker policy, bypass and code cache wait for the render
  // thread.
  EXPECT_TRUE(WebSecurityPolicy::SchemesWith(
                  WebSecurityPolicy::Policy::kSupportingFetchApi)
                  .empty());

  // The second step reads the same switches again. "sw" therefore ends up in two places: the URL
  // library's list from the first step and the service-worker policy from this one.
  ApplySchemePolicies(command_line_);
  struct Case {
    WebSecurityPolicy::Policy policy;
    const char* scheme;
  } cases[] = {
      {WebSecurityPolicy::Policy::kSupportingFetchApi, "fetchy"},
      {WebSecurityPolicy::Policy::kAllowingServiceWorkers, "sw"},
      {WebSecurityPolicy::Policy::kBypassingContentSecurityPolicy, "nocsp"},
      {WebSecurityPolicy::Policy::kCodeCacheWithHashing, "cached"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scheme);
    EXPECT_TRUE(Has(WebSecurityPolicy::SchemesWith(c.policy), c.scheme));
  }
  // The switch names no areas, and the bypass then covers all of them.
  EXPECT_EQ(WebSecurityPolicy::BypassAreasOf("nocsp"),
            WebSecurityPolicy::kPolicyAreaAll);
}

TEST_F(RendererSchemesTest, FileSchemePrivilegesFollowTheBuildFlag) {
  // The command line has no switches here, so "file" can come from nothing but the build flag.
  ApplySchemePolicies(command_line_);
  // Both checks compare against the flag's value, so the test holds in builds with the flag on and
  // with it off.
  const bool granted = BuildFlagGrantsFileSchemePrivileges();
  EXPECT_EQ(Has(WebSecurityPolicy::SchemesWith(
                    WebSecurityPolicy::Policy::kAllowingServiceWorkers),
                "file"),
            granted);
  EXPECT_EQ(
      Has(WebSecurityPolicy::SchemesWith(WebSecurityPolicy::Policy::kExtension),
          "file"),
      granted);
}

// The switch is present in both cases; an empty value counts as not given and stores nothing.
TEST_F(RendererSchemesTest, TheApplicationIdIsTakenOnlyWhenGiven) {
  struct Case {
    const char* value;
    std::vector<std::u16string> stored;
  } cases[] = {
      {"", {}},
      {"Vireo.App", {u"Vireo.App"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The journal adds up across calls within the process, so it is emptied before each case to
    // let the comparison show exactly what this one stored.
    win::ResetAppUserModelIdForTesting();
    base::CommandLine command_line(base::CommandLine::NO_PROGRAM);
    command_line.AppendSwitchASCII(switches::kAppUserModelId, c.value);
    ApplyAppUserModelId(command_line);
    EXPECT_EQ(win::GetAppUserModelIdJournalForTesting().stored, c.stored);
  }
  // Leaves no stored id behind for later tests in the same process.
  win::ResetAppUserModelIdForTesting();
}

}  // namespace
}  // namespace vireo
