// A document's import map: what specifiers resolve to through its imports,
// prefixes and scopes.

#include "platform/blink/renderer/import_map.h"

#include <gtest/gtest.h>

#include <string>

namespace blink {
namespace {

const GURL kBase("https://site.test/app/index.html");

TEST(ImportMapTest, ResolvesThroughImportsPrefixesAndScopes) {
  ImportMap map;
  const ImportMap::ParseResult parsed = map.Add(R"({
    "imports": {
      "a/": "/lib/a/",
      "a/b/": "/lib/ab/",
      "./local.mjs": "/lib/local.mjs",
      "data:text/javascript,x/": "/lib/never/"
    },
    "scopes": {
      "/app/": { "a/b/": "/scoped/ab/" },
      "/app/deep/": { "a/b/": "/deeper/ab/" },
      "/app/exact.mjs": { "a/": "/exact/" }
    }
  })",
                                                kBase);
  EXPECT_TRUE(parsed.error_name.empty()) << parsed.error_message;
  EXPECT_TRUE(parsed.warnings.empty());
  struct Case {
    const char* specifier;
    const char* referrer;
    const char* url;  // Empty for a TypeError.
  } cases[] = {
      // The longer prefix wins.
      {"a/x.mjs", "https://site.test/other.mjs",
       "https://site.test/lib/a/x.mjs"},
      {"a/b/x.mjs", "https://site.test/other.mjs",
       "https://site.test/lib/ab/x.mjs"},
      // The most specific scope wins over a wider one and the top level.
      {"a/b/x.mjs", "https://site.test/app/m.mjs",
       "https://site.test/scoped/ab/x.mjs"},
      {"a/b/x.mjs", "https://site.test/app/deep/m.mjs",
       "https://site.test/deeper/ab/x.mjs"},
      // A scope without a trailing slash matches its URL only.
      {"a/x.mjs", "https://site.test/app/exact.mjs",
       "https://site.test/exact/x.mjs"},
      {"a/x.mjs", "https://site.test/app/exact.mjs2",
       "https://site.test/lib/a/x.mjs"},
      // A URL-like key matches the URL any reference to it resolves to.
      {"../local.mjs", "https://site.test/app/deep/m.mjs",
       "https://site.test/lib/local.mjs"},
      // Prefixes never split a URL of a scheme without hierarchy.
      {"data:text/javascript,x/y", "https://site.test/m.mjs",
       "data:text/javascript,x/y"},
      {"b", "https://site.test/m.mjs", ""},
  };
  for (const Case& c : cases) {
    const ImportMap::Resolution resolution =
        map.Resolve(c.specifier, GURL(c.referrer));
    EXPECT_EQ(resolution.url.is_valid() ? resolution.url.spec() : "",
              std::string(c.url))
        << c.specifier << " from " << c.referrer;
    EXPECT_EQ(resolution.error.empty(), *c.url != '\0') << c.specifier;
  }
}

TEST(ImportMapTest, RefusesBadMapsAndSkipsBadEntries) {
  struct Case {
    const char* text;
    const char* error_name;
    size_t warnings;
  } cases[] = {
      {"{", "SyntaxError", 0},
      {"[]", "TypeError", 0},
      {R"({"imports": []})", "TypeError", 0},
      {R"({"scopes": {"/x/": 1}})", "TypeError", 0},
      {R"({"imports": {"": "/a.mjs", "n": 1, "p/": "/q", "u": "bare"}})", "",
       4},
      {R"({"imports": {}, "other": {}, "integrity": {}})", "", 1},
  };
  for (const Case& c : cases) {
    ImportMap map;
    const ImportMap::ParseResult parsed = map.Add(c.text, kBase);
    EXPECT_EQ(parsed.error_name, c.error_name) << c.text;
    EXPECT_EQ(parsed.warnings.size(), c.warnings) << c.text;
  }
  // Skipped entries block their names; a later map cannot replace an
  // earlier one's entry.
  ImportMap map;
  map.Add(R"({"imports": {"n": 1, "m": "/first.mjs"}})", kBase);
  EXPECT_EQ(
      map.Add(R"({"imports": {"m": "/second.mjs", "k": "/k.mjs"}})", kBase)
          .warnings.size(),
      1u);
  EXPECT_FALSE(map.Resolve("n", kBase).url.is_valid());
  EXPECT_NE(map.Resolve("n", kBase).error.find("blocked"), std::string::npos);
  EXPECT_EQ(map.Resolve("m", kBase).url.spec(), "https://site.test/first.mjs");
  EXPECT_EQ(map.Resolve("k", kBase).url.spec(), "https://site.test/k.mjs");
}

}  // namespace
}  // namespace blink
