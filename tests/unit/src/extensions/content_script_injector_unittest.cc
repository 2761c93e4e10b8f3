/*
 * Checks which content scripts are picked for a URL, frame and stage, which world they run in, and
 * how the browser's JSON list becomes extension records. The fixture loads two extensions whose
 * settings differ in file access, sub-frames and exclusions, so a table row can show one rule by
 * which of them answers. The parser test uses no fixture and feeds raw text.
 */
#include "src/extensions/content_script_injector.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/network/url/gurl.h"

namespace vireo {
namespace {

// Sets the match patterns, stage and script text and leaves the rest at its defaults; SetUp() adds
// exclusions, styles and frame settings where a case needs them.
RendererContentScript Script(std::vector<std::string> matches,
                             RunLocation run_at,
                             std::string js) {
  RendererContentScript script;
  script.matches = std::move(matches);
  script.run_at = run_at;
  script.js_texts = {std::move(js)};
  return script;
}

class ContentScriptInjectorTest : public testing::Test {
 protected:
  void SetUp() override {
    // Left without file access, and its scripts stay in the main frame.
    RendererExtension first;
    first.id = std::string(32, 'a');
    first.content_scripts = {
        Script({"http://127.0.0.1/*"}, RunLocation::kDocumentStart, "s1"),
        Script({"<all_urls>"}, RunLocation::kDocumentEnd, "e1"),
    };
    // Index 1 is the "e1" script, so "s1" has no exclusion.
    first.content_scripts[1].exclude_matches = {"*://*/private/*"};
    first.content_scripts[1].css_texts = {"p { color: red }"};
    RendererExtension second;
    second.id = std::string(32, 'b');
    second.allow_file_access = true;
    second.content_scripts = {
        Script({"<all_urls>"}, RunLocation::kDocumentEnd, "e2"),
    };
    second.content_scripts[0].all_frames = true;
    // The order given here is the order of the injections and of the world numbers.
    injector_.SetExtensions({first, second});
  }

  ContentScriptInjector injector_;
};

TEST_F(ContentScriptInjectorTest, PicksScriptsByStageUrlAndFrame) {
  struct Case {
    const char* label;
    const char* url;
    bool main_frame;
    RunLocation location;
    std::vector<std::string> js;
  };
  // Both document-end scripts match all URLs, so a missing "e1" points to the rule at work: the
  // exclusion, the sub-frame or the file page. On the runtime's own scheme even "e2" is absent, so
  // <all_urls> does not cover it.
  const Case kCases[] = {
      {"start",
       "http://127.0.0.1:8080/a",
       true,
       RunLocation::kDocumentStart,
       {"s1"}},
      {"end",
       "http://127.0.0.1/a",
       true,
       RunLocation::kDocumentEnd,
       {"e1", "e2"}},
      {"idle has none",
       "http://127.0.0.1/a",
       true,
       RunLocation::kDocumentIdle,
       {}},
      {"other host",
       "https://example.test/",
       true,
       RunLocation::kDocumentStart,
       {}},
      {"excluded",
       "https://example.test/private/x",
       true,
       RunLocation::kDocumentEnd,
       {"e2"}},
      {"sub-frame",
       "http://127.0.0.1/a",
       false,
       RunLocation::kDocumentEnd,
       {"e2"}},
      {"file page needs file access",
       "file:///srv/page.html",
       true,
       RunLocation::kDocumentEnd,
       {"e2"}},
      {"the runtime's own pages",
       "vireo-extensions://x/y",
       true,
       RunLocation::kDocumentEnd,
       {}},
  };
  for (const Case& c : kCases) {
    std::vector<std::string> js;
    for (const ContentScriptInjection& injection :
         injector_.GetInjections(GURL(c.url), c.main_frame, c.location)) {
      // Joins the texts in the order returned, so the comparison checks the order of the
      // extensions too.
      js.insert(js.end(), injection.js_texts.begin(), injection.js_texts.end());
    }
    EXPECT_EQ(js, c.js) << c.label;
  }
}

TEST_F(ContentScriptInjectorTest, EachExtensionHasAWorldOfItsOwn) {
  std::vector<ContentScriptInjection> injections = injector_.GetInjections(
      GURL("http://127.0.0.1/"), true, RunLocation::kDocumentEnd);
  ASSERT_EQ(injections.size(), 2u);
  EXPECT_EQ(injections[0].world_id, 1048576);
  // The second extension gets the next number after the first, which keeps their scripts' globals
  // apart.
  EXPECT_EQ(injections[1].world_id, 1048577);
  EXPECT_EQ(injections[0].css_texts,
            (std::vector<std::string>{"p { color: red }"}));
  // The style is embedded as a quoted script string. Its inner quote must be escaped, or it would
  // end that string early; the closing tag passes through unchanged.
  EXPECT_NE(StyleInjectionScript("a\"b</style>").find(R"("a\"b</style>")"),
            std::string::npos);
}

}  // namespace
}  // namespace vireo

namespace vireo {
namespace {

// The browser's list reaches the renderer whole; entries of another form
// are dropped rather than half-read.
TEST(RendererExtensionListTest, ParsesTheBrowsersList) {
  // Of the four entries, one lacks an id and one is plain text, so two remain.
  std::vector<RendererExtension> list = ParseRendererExtensions(R"([
    {"id": "one", "manifestVersion": 3, "allowFileAccess": true,
     "apiPermissions": ["tabs", 7], "contentScripts": [
       {"matches": ["<all_urls>"], "js": ["a", "b"], "css": ["p {}"],
        "runAt": "document_start", "allFrames": true},
       {"matches": ["http://x.test/*"], "runAt": "document_end"},
       {"matches": ["http://y.test/*"], "runAt": "whenever"},
       "not a script"]},
    {"manifestVersion": 2},
    "not an extension",
    {"id": "two"}])");
  ASSERT_EQ(list.size(), 2u);
  const RendererExtension& one = list[0];
  EXPECT_EQ(one.id, "one");
  EXPECT_EQ(one.manifest_version, 3);
  EXPECT_TRUE(one.allow_file_access);
  // The number 7 is dropped by itself, without losing the extension or the permission beside it.
  EXPECT_EQ(one.api_permissions, std::vector<std::string>{"tabs"});
  ASSERT_EQ(one.content_scripts.size(), 3u);
  EXPECT_EQ(one.content_scripts[0].js_texts,
            (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(one.content_scripts[0].css_texts, std::vector<std::string>{"p {}"});
  EXPECT_TRUE(one.content_scripts[0].all_frames);
  EXPECT_EQ(one.content_scripts[0].run_at, RunLocation::kDocumentStart);
  EXPECT_EQ(one.content_scripts[1].run_at, RunLocation::kDocumentEnd);
  // "whenever" is not a known stage. The script is kept and falls back to document idle.
  EXPECT_EQ(one.content_scripts[2].run_at, RunLocation::kDocumentIdle);
  const RendererExtension& two = list[1];
  // An entry with no version is taken as manifest version 2.
  EXPECT_EQ(two.manifest_version, 2);
  EXPECT_FALSE(two.allow_file_access);
  EXPECT_TRUE(two.content_scripts.empty());
  // Broken JSON, and valid JSON that is not a list, both give an empty result rather than a
  // failure.
  EXPECT_TRUE(ParseRendererExtensions("{").empty());
  EXPECT_TRUE(ParseRendererExtensions(R"({"id": "x"})").empty());
}

}  // namespace
}  // namespace vireo
