// Dictionary match patterns read as the URL pattern library reads them,
// for the patterns this store takes: the library answers in a script
// runtime process over the same table.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/network/net/shared_dictionary/shared_dictionary_store.h"
#include "tests/support/child_process.h"

namespace net {
namespace {

// The table is JSON text, so a quote or backslash must be escaped: the pattern /lit\* goes out as
// "/lit\\*". Other characters pass unchanged, so the inputs must hold no control characters.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
    }
    out.push_back(c);
  }
  return out + "\"";
}

// Pairs 13 patterns with 19 URLs, so 247 rows go to one child process instead of starting one per
// row.
TEST(DictionaryPatternLibraryTest, MatchesAsTheUrlPatternLibrary) {
  const std::string base = "https://a.test/dict/d.dat";
  const std::vector<std::string> patterns = {"/app/*",   "/v/:ver/main.js",
                                             "/exact",   "/s?v=*",
                                             "/lit\\*",  "/a/*/b",
                                             "/*.js",    "/:name",
                                             "/app/*?*", "https://a.test/app/*",
                                             "/p/:a-:b", "/d/:id.json",
                                             "/*"};
  const std::vector<std::string> urls = {
      "https://a.test/app/main.js",   "https://a.test/app/",
      "https://a.test/app/x?v=2",     "https://a.test/v/12/main.js",
      "https://a.test/v/1/2/main.js", "https://a.test/exact",
      "https://a.test/exact?q=1",     "https://a.test/s?v=3",
      "https://a.test/s?w=3",         "https://a.test/lit*",
      "https://a.test/a/x/y/b",       "https://a.test/x.js",
      "https://a.test/dir/x.js",      "https://a.test/one",
      "https://a.test/p/x-y",         "https://a.test/d/7.json",
      "https://b.test/app/main.js",   "http://a.test/app/main.js",
      "https://a.test/app/x#frag"};
  std::ostringstream table;
  std::vector<std::pair<std::string, std::string>> cases;
  table << "[";
  for (const std::string& pattern : patterns) {
    for (const std::string& url : urls) {
      // The comma depends on cases still being empty, so a row must be written before its pair is
      // stored.
      table << (cases.empty() ? "" : ",") << "[" << Quoted(pattern) << ","
            << Quoted(base) << "," << Quoted(url) << "]";
      cases.emplace_back(pattern, url);
    }
  }
  table << "]";
  vireo::test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = "1";
  // The table travels as a command-line argument, so its size is bounded by what the system allows
  // there.
  vireo::test::ChildResult result = vireo::test::RunChild(
      {vireo::test::VireoExecutable(),
       vireo::test::SourceDir() + "/tests/support/url_pattern_check.js",
       table.str()},
      options);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  std::istringstream answers(result.out);
  // Answers carry no label: line n belongs to row n, which holds because the table and cases grew
  // in the same loop.
  for (const auto& [pattern, url] : cases) {
    SCOPED_TRACE(pattern + " " + url);
    std::string answer;
    // Too few answers stop the test here instead of leaving an empty string to read as "no match".
    ASSERT_TRUE(std::getline(answers, answer));
    std::optional<DictionaryPattern> ours =
        DictionaryPattern::Create(pattern, GURL(base));
    ASSERT_TRUE(ours);
    // An "E" is not "1" either, so without this check it would pass as agreement whenever our
    // pattern does not match.
    ASSERT_NE(answer, "E");
    EXPECT_EQ(ours->Matches(GURL(url)), answer == "1");
  }
}

}  // namespace
}  // namespace net
