// The accessibility page's controller: its data document (modes now and at
// creation, API types), the documents its source serves and the tree
// requests it accepts.

#include "src/window/accessibility_ui.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/base/command_line.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/path_service.h"
#include "platform/base/prefs/pref_service.h"
#include "platform/base/test/task_environment.h"
#include "platform/content/public/browser/browser_accessibility_state.h"
#include "platform/content/public/browser/web_ui_data_source.h"
#include "platform/ui/base/resource/resource_bundle.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/app_lifecycle.h"
#include "src/browser/browser_context_names.h"
#include "src/browser/browser_names.h"
#include "src/browser/locale_resources.h"
#include "src/common/accessibility_page.h"

namespace vireo {
namespace {

using content::BrowserAccessibilityState;

// The mode bits as the test sets them: bit 4 shows in the data document as "html" and bit 0 as
// "nativeAPIs".
constexpr uint64_t kHtmlBit = 1u << 4;
constexpr uint64_t kNativeBit = 1u << 0;

// Gives each test a temporary session directory, a command line and a browser context. The paths,
// the command line and the accessibility state belong to the whole process, so TearDown puts them
// back for the next test.
class AccessibilityUiTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.CreateUniqueTempDir());
    // Clears overrides left from before, so that the session directory below is the one in force.
    base::PathService::ResetForTesting();
    ASSERT_TRUE(
        base::PathService::Override(kSessionDataDirPathKey, root_.GetPath()));
    const char* argv[] = {"vireo"};
    base::CommandLine::Init(1, argv);
    context_ = AppBrowserContext::ForPartition("a11y", true, {});
  }
  void TearDown() override {
    // The state is a singleton that outlives the fixture; a mode or a block left here would show
    // in later tests.
    State()->SetPlatformModeForTesting(0);
    State()->SetModeChangesAllowedForTesting(true);
    // Contexts go while the command line and the path overrides they were created under still
    // stand.
    AppBrowserContext::DestroyAll();
    base::CommandLine::Reset();
    base::PathService::ResetForTesting();
  }
  static BrowserAccessibilityState* State() {
    return BrowserAccessibilityState::GetInstance();
  }

  base::test::TaskEnvironment env_;
  AppLifecycle lifecycle_;
  base::ScopedTempDir root_;
  // Not owned: DestroyAll in TearDown ends its life.
  AppBrowserContext* context_ = nullptr;
};

TEST_F(AccessibilityUiTest, TheCreationModeNeedsTheFlagThenAndChangesAllowed) {
  struct Case {
    bool allowed;
    // Handed to the builder as an argument, while the present mode is read from the accessibility
    // state. In the third case 16 + 1 = 17 at creation and 0 now give a creation mode with html on
    // and native off.
    uint64_t at_creation;
    uint64_t now;
    bool native_now, native_then, html_now, html_then;
  } const cases[] = {
      {true, kNativeBit | kHtmlBit, kNativeBit | kHtmlBit, true, true, true,
       true},
      // Set after creation: shows now only.
      {true, 0, kNativeBit | kHtmlBit, true, false, true, false},
      // Off now: the low bits follow, the html bit keeps its creation value.
      {true, kNativeBit | kHtmlBit, 0, false, false, false, true},
      // Changes not allowed: nothing at creation.
      {false, kNativeBit | kHtmlBit, kNativeBit | kHtmlBit, true, false, true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.allowed << " " << c.at_creation << " " << c.now);
    State()->SetModeChangesAllowedForTesting(c.allowed);
    State()->SetPlatformModeForTesting(c.now);
    base::Value::Dict data =
        AccessibilityUi::BuildPageDataDict(context_, c.at_creation);
    const base::Value::Dict* then = data.FindDict("creationMode");
    ASSERT_TRUE(then);
    // FindBool returns an optional, so a missing key fails the comparison just as a wrong value
    // does.
    EXPECT_EQ(data.FindBool("nativeAPIs"), c.native_now);
    EXPECT_EQ(data.FindBool("html"), c.html_now);
    EXPECT_EQ(then->FindBool("nativeAPIs"), c.native_then);
    EXPECT_EQ(then->FindBool("html"), c.html_then);
    EXPECT_EQ(data.FindBool("modeChangesBlocked"), !c.allowed);
  }
}

TEST_F(AccessibilityUiTest, AStoredTypeCountsOnlyWhenSupported) {
  struct Case {
    const char* stored;
    const char* reported;
  } const cases[] = {
      {"engine", "engine"},
      {"views", "views"},
      {"", "views"},
      {"platform", "views"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // The same context serves all cases, each overwriting the last one's choice. The empty text
    // and the unsupported "platform" both fall back to "views".
    context_->prefs()->SetString(browser_context_names::kAccessibilityApiType,
                                 c.stored);
    base::Value::Dict data = AccessibilityUi::BuildPageDataDict(context_, 0);
    // Stops the test before the next line would dereference a null pointer.
    ASSERT_TRUE(data.FindString("apiType"));
    EXPECT_EQ(*data.FindString("apiType"), c.reported);
  }
  // The text form of the same data, which has to be a JSON object.
  EXPECT_TRUE(AccessibilityUi::BuildPageData(context_, 0).starts_with("{"));
}

TEST_F(AccessibilityUiTest, TheSourceServesItsDocumentsToItsOwnHost) {
  // The script and the page are read from the resource bundle, so it must be loaded before any
  // request.
  LoadLocaleResources("en-US");
  // The controller needs a page's web UI; the source's part is built here
  // as the controller builds it.
  content::WebUIDataSource* source =
      content::WebUIDataSource::CreateAndAdd(context_, "accessibility");
  // Makes the source answer strings.js itself; otherwise that path would get the default page.
  source->UseStringsJs();
  source->AddResourcePath("accessibility.js", kAccessibilityPageScriptResource);
  // Answers each path that nothing else claims: the empty path and elsewhere.html both get the
  // page.
  source->SetDefaultResource(kAccessibilityPageHtmlResource);
  // Paths the filter accepts go to the second callback and the others fall through to the
  // resources. The callback echoes its path, which shows that the query is cut off:
  // "current-data.json?x=1" arrives as "current-data.json".
  source->SetRequestFilter(
      base::BindRepeating(&AccessibilityUi::ShouldHandleRequest),
      base::BindRepeating([](const std::string& path,
                             content::WebUIDataSource::GotDataCallback done) {
        std::move(done).Run("data of " + path);
      }));
  struct Case {
    const char* url;
    // No value means the request was refused, as for the gpu host, which has no source here.
    std::optional<std::string> bytes;
  } const cases[] = {
      {"vireoui://accessibility/current-data.json",
       "data of current-data.json"},
      {"vireoui://accessibility/current-data.json?x=1",
       "data of current-data.json"},
      {"vireoui://accessibility/accessibility.js",
       std::string(AccessibilityPageScript())},
      {"vireoui://accessibility/", std::string(AccessibilityPageHtml())},
      {"vireoui://accessibility/elsewhere.html",
       std::string(AccessibilityPageHtml())},
      {"vireoui://accessibility/strings.js", "window.loadTimeData = {};\n"},
      {"vireoui://gpu/", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // Differs from each expected answer, a refusal included, so a callback that never ran fails
    // the comparison.
    std::optional<std::string> got = "unanswered";
    // The answer is written through a pointer to a local variable. That works because it comes
    // within this call; no loop is run to wait for it.
    content::WebUIDataSource::StartRequest(
        context_, GURL(c.url),
        base::BindOnce([](std::optional<std::string>* out,
                          std::optional<std::string> bytes) { *out = bytes; },
                       &got));
    EXPECT_EQ(got, c.bytes);
  }
  source->OverrideContentSecurityPolicy(content::CspDirective::kTrustedTypes,
                                        "trusted-types a;");
  EXPECT_EQ(source->GetContentSecurityPolicy(), "trusted-types a;");
  // Comes last, since the requests above read from the bundle. It is shared by the process, and
  // the next test may load its own.
  ui::ResourceBundle::CleanupSharedInstance();
}

TEST(AccessibilityDataSourceTest, MimeTypesFollowTheEndingInAnyCase) {
  // An unknown ending and a missing one both give text/html, so x.txt is not served as plain text.
  struct Case {
    const char* path;
    const char* type;
  } const cases[] = {
      {"a.js", "application/javascript"},
      {"A.MJS", "application/javascript"},
      {"d.Json", "application/json"},
      {"s.css", "text/css"},
      {"i.HTML", "text/html"},
      {"p.svg", "image/svg+xml"},
      {"p.png", "image/png"},
      {"p.JPG", "image/jpeg"},
      {"p.gif", "image/gif"},
      {"f.woff2", "application/font-woff2"},
      {"noending", "text/html"},
      {"x.txt", "text/html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(content::WebUIDataSource::GetMimeType(c.path), c.type);
  }
}

TEST(AccessibilityPageHandlerTest, ReadsOnlyTheRequestsThePageSends) {
  // Builds the arguments as the page sends them: a list holding one dictionary. Without an id the
  // key is left out, which must refuse the request and not read as window 0.
  auto request = [](const char* type, std::string allow, bool with_id) {
    base::Value::Dict dict;
    dict.Set("requestType", type);
    dict.Set("filterAllowed", std::move(allow));
    dict.Set("filterAllowedEmpty", "");
    dict.Set("filterDenied", "");
    if (with_id) {
      dict.Set("id", 3);
    }
    base::Value::List args;
    args.Append(std::move(dict));
    return args;
  };
  // With the other two filters empty, a filter text of 4999 characters is read and one of 5000 is
  // refused.
  struct Case {
    base::Value::List args;
    bool read;
  } cases[] = {
      {request("copyTree", "role=*", true), true},
      {request("showOrRefreshTree", std::string(4999, 'a'), true), true},
      {request("showOrRefreshTree", std::string(5000, 'a'), true), false},
      {request("other", "", true), false},
      {request("copyTree", "", false), false},
      {base::Value::List(), false},
  };
  // Turns the last case into a list whose item is a string where a dictionary belongs. The index
  // is fixed, so a case inserted ahead of it needs a new number here.
  cases[5].args.Append("copyTree");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.read);
    std::optional<AccessibilityPageHandler::TreeRequest> read =
        AccessibilityPageHandler::ReadTreeRequest(c.args);
    EXPECT_EQ(read.has_value(), c.read);
    // Refused requests hold no value to look into.
    if (read) {
      EXPECT_EQ(read->window_id, 3);
    }
  }
}

}  // namespace
}  // namespace vireo
