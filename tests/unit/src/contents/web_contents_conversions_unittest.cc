/*
 * Checks how script values become native contents types, and how the map of contents ids behaves
 * while it is walked. The first two tests evaluate script literals in a Node environment, pass
 * them to converters and option readers, and look at both the returned bool and the output, which
 * keeps its earlier value on failure. The third test works on the shared map that Get() returns,
 * so it uses negative ids of its own and removes them again before it ends.
 */
#include "src/contents/web_contents_conversions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/contents/web_contents_id_map.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

TEST(WebContentsConversionsTest, SaveFormatsMatchAfterAsciiLowerCasing) {
  test::NodeTestEnvironment env;
  struct Case {
    const char* value;
    bool converts;
    SavePageFormat format;
  };
  const Case kCases[] = {
      {"'htmlonly'", true, SavePageFormat::kHtmlOnly},
      {"'HTMLComplete'", true, SavePageFormat::kHtmlComplete},
      {"'MHTML'", true, SavePageFormat::kMhtml},
      // Capitals outside A to Z are left as they are.
      {"'MHTM\\u0130'", false, SavePageFormat::kHtmlOnly},
      {"'ＭＨＴＭＬ'", false, SavePageFormat::kHtmlOnly},
      {"' mhtml'", false, SavePageFormat::kHtmlOnly},
      {"2", false, SavePageFormat::kHtmlOnly},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.value);
    // Failing rows list this starting value, so the second expectation shows that a failed
    // conversion leaves the output alone.
    SavePageFormat format = SavePageFormat::kHtmlOnly;
    EXPECT_EQ(ConvertToSavePageFormat(env.isolate(),
                                      env.RunScript(test_case.value), &format),
              test_case.converts);
    EXPECT_EQ(format, test_case.format);
  }
  // The bytes C3 89 are one accented capital in UTF-8 and stay as they are. So do @ and [, the
  // ASCII neighbours of A and Z, which pins both ends of the range.
  std::string text = "AbZ\xC3\x89z@[";
  AsciiLowercaseKeyNormalizer(&text);
  EXPECT_EQ(text, "abz\xC3\x89z@[");
  EXPECT_EQ(ContentsTypeName(5), "offscreen");
  EXPECT_EQ(ContentsTypeName(6), "");
  EXPECT_EQ(ContentsTypeName(-1), "");
}

TEST(WebContentsConversionsTest, OptionReadersAndListConverters) {
  test::NodeTestEnvironment env;
  v8::Isolate* isolate = env.isolate();
  ScriptDictionary options(
      isolate, env.RunScript("({__proto__: {n: 7, mode: 'b'}, u: undefined, "
                             "text: 'x', bad: 'z'})")
                   .As<v8::Object>());
  int32_t number = -1;
  EXPECT_TRUE(options.Get("n", &number));  // From the prototype.
  EXPECT_EQ(number, 7);
  // A property that is present but undefined counts as missing, and number keeps its 7.
  EXPECT_FALSE(options.Get("u", &number));
  EXPECT_EQ(number, 7);
  std::u16string text;
  EXPECT_TRUE(options.Get("text", &text));
  EXPECT_FALSE(options.Get("n", &text));
  const NameTable<3> kModes = {{{"a", 10}, {"b", 20}, {"c", 30}}};
  int32_t mode = 0;
  EXPECT_TRUE(GetEnumOption(options, "mode", kModes, &mode));
  EXPECT_EQ(mode, 20);
  // Neither a name outside the table nor a missing property touches mode, which stays 20.
  EXPECT_FALSE(GetEnumOption(options, "bad", kModes, &mode));
  EXPECT_FALSE(GetEnumOption(options, "none", kModes, &mode));
  EXPECT_EQ(mode, 20);

  std::vector<base::FilePath> paths = {base::FilePath("kept")};
  // Success replaces the old content, so "kept" is gone, and null becomes an empty path.
  EXPECT_TRUE(
      ConvertToFilePathList(isolate, env.RunScript("['a', null]"), &paths));
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0].value(), "a");
  EXPECT_TRUE(paths[1].empty());
  // 'b' would convert, but 5 does not, and the two earlier paths remain.
  EXPECT_FALSE(
      ConvertToFilePathList(isolate, env.RunScript("['b', 5]"), &paths));
  EXPECT_EQ(paths.size(), 2u);
  EXPECT_TRUE(ConvertToFilePathList(isolate, env.RunScript("[]"), &paths));
  EXPECT_TRUE(paths.empty());

  std::vector<ScriptDictionary> list;
  // An array element passes as a dictionary, being an object; a number does not.
  EXPECT_TRUE(
      ConvertToDictionaryList(isolate, env.RunScript("[{}, []]"), &list));
  EXPECT_EQ(list.size(), 2u);
  EXPECT_FALSE(
      ConvertToDictionaryList(isolate, env.RunScript("[{}, 5]"), &list));
  EXPECT_FALSE(ConvertToDictionaryList(isolate, env.RunScript("({})"), &list));
  EXPECT_EQ(list.size(), 2u);
}

TEST(WebContentsIdMapTest, AWalkSkipsWhatIsRemovedDuringIt) {
  WebContentsIdMap& map = WebContentsIdMap::Get();
  // Stand-in pointers: the map never touches its wrappers.
  auto* fake = reinterpret_cast<WebContentsWrapper*>(0x10);
  for (int32_t id : {-101, -102, -103}) {
    map.Add(id, fake);
  }
  std::vector<int32_t> seen;
  map.Walk([&](int32_t id, WebContentsWrapper*) {
    // Entries that other code put in the shared map are passed over.
    if (id > -101 || id < -103) {
      return;
    }
    seen.push_back(id);
    // The first one seen takes the other two with it.
    for (int32_t other : {-101, -102, -103}) {
      // No walk order is assumed: whichever id comes first removes the others, so one is seen
      // either way.
      if (other != id) {
        map.Remove(other);
      }
    }
    EXPECT_EQ(map.Find(id), fake);
  });
  EXPECT_EQ(seen.size(), 1u);
  int left = 0;
  for (int32_t id : {-101, -102, -103}) {
    left += map.Find(id) ? 1 : 0;
  }
  EXPECT_EQ(left, 1);
  map.Remove(seen[0]);
  // An id removed during a walk can be added again in it.
  map.Add(-104, fake);
  map.Walk([&](int32_t id, WebContentsWrapper*) {
    if (id == -104) {
      map.Remove(-104);
      map.Add(-104, fake);
    }
  });
  EXPECT_EQ(map.Find(-104), fake);
  map.Remove(-104);
  EXPECT_EQ(map.Find(-104), nullptr);
}

}  // namespace
}  // namespace vireo
