/*
 * Checks the converters between script values and plain C++ types: paths, strings, string lists,
 * named values, callbacks and termination statuses. Most tests run a table of script snippets
 * through one converter, with the output prepared to a marker such as "kept" or -1. The marker
 * shows whether a conversion wrote its output, which the returned bool alone cannot tell. The
 * tests that run script create their own Node environment, so globals set by one do not reach
 * another.
 */
#include "src/bridge/converters/basic_converters.h"

#include <gtest/gtest.h>
#include <v8-exception.h>

#include <set>

#include "platform/base/functional/bind.h"
#include "platform/base/strings/string_util.h"
#include "src/bridge/script_dictionary.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

// Entries must stay in sorted order of their names; the assertion below turns a misplaced one into
// a build failure.
constexpr NameTable<4> kKinds = {{
    {"custom", 0},
    {"frequent", 1},
    {"recent", 2},
    {"tasks", 3},
}};
static_assert(IsNameTableSorted(kKinds));

// A prefix sorts before its extensions.
constexpr NameTable<3> kPrefixes = {{{"a", 10}, {"ab", 11}, {"abc", 12}}};
static_assert(IsNameTableSorted(kPrefixes));

TEST(AppConvertersTest, FilePathTreatsNullEmptyAndUndefinedApart) {
  test::NodeTestEnvironment env;
  // Null succeeds yet leaves the prepared path alone, whereas an empty string succeeds and writes
  // an empty path. Undefined fails, as numbers and objects do. The expected path is therefore
  // "/kept" for null as well as for the failures.
  struct Case {
    const char* script;
    bool converts;
    const char* path;
  } const cases[] = {
      {"null", true, "/kept"},       {"''", true, ""},
      {"'/a/b c'", true, "/a/b c"},  {"'/t/\\u00e9'", true, "/t/\xC3\xA9"},
      {"undefined", false, "/kept"}, {"5", false, "/kept"},
      {"({})", false, "/kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    base::FilePath path("/kept");
    EXPECT_EQ(c.converts,
              ConvertToFilePath(env.isolate(), env.RunScript(c.script), &path));
    EXPECT_EQ(c.path, path.value());
  }
}

TEST(AppConvertersTest, StringsAndUrlsTakeOnlyStrings) {
  test::NodeTestEnvironment env;
  std::u16string wide = u"kept";
  EXPECT_FALSE(ConvertToWideString(env.isolate(), env.RunScript("1"), &wide));
  EXPECT_EQ(u"kept", wide);
  EXPECT_TRUE(
      ConvertToWideString(env.isolate(), env.RunScript("'h\\u00e9'"), &wide));
  EXPECT_EQ(u"h\u00e9", wide);

  std::string url = "kept";
  EXPECT_FALSE(ConvertToUrl(env.isolate(), env.RunScript("null"), &url));
  EXPECT_EQ("kept", url);
  // The text is passed on without being parsed as a URL, so even this one converts.
  EXPECT_TRUE(ConvertToUrl(env.isolate(), env.RunScript("'not a url'"), &url));
  EXPECT_EQ("not a url", url);

  ScriptDictionary dictionary(env.isolate());
  EXPECT_FALSE(
      ConvertToDictionary(env.isolate(), env.RunScript("'x'"), &dictionary));
  // A failed read must leave the dictionary without a handle, as it was constructed.
  EXPECT_TRUE(dictionary.IsEmpty());
  EXPECT_TRUE(ConvertToDictionary(env.isolate(), env.RunScript("({ a: 1 })"),
                                  &dictionary));
  EXPECT_TRUE(dictionary.Has("a"));
}

TEST(AppConvertersTest, StringListsReplaceTheOutputOnlyWhenAllConvert) {
  test::NodeTestEnvironment env;
  // One bad element fails the whole list. With ['a', 1] the first element is fine, but the output
  // must still be {"kept"} and not {"a"}. The hole in [, 'a'] reads as undefined and fails too,
  // and the last case throws while its element is being read.
  struct Case {
    const char* script;
    bool converts;
    std::vector<std::string> list;
  } const cases[] = {
      {"[]", true, {}},
      {"['a', 'b\\u00e9']", true, {"a", "b\xC3\xA9"}},
      {"['a', 1]", false, {"kept"}},
      {"'a'", false, {"kept"}},
      {"[, 'a']", false, {"kept"}},
      {"Object.defineProperty([], 0, { get() { throw 1; } })", false, {"kept"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // The throwing getter raises a script exception during conversion. This scope catches it, so
    // it cannot disturb the following cases.
    v8::TryCatch try_catch(env.isolate());
    v8::Local<v8::Value> value = env.RunScript(c.script);
    std::vector<std::string> narrow = {"kept"};
    EXPECT_EQ(c.converts, ConvertToStringList(env.isolate(), value, &narrow));
    EXPECT_EQ(c.list, narrow);
    std::vector<std::u16string> wide = {u"kept"};
    EXPECT_EQ(c.converts, ConvertToWideStringList(env.isolate(), value, &wide));
    // Only the sizes are compared for the wide list. A failed conversion keeps its single prepared
    // element, which matches the one-element {"kept"}.
    ASSERT_EQ(c.list.size(), wide.size());
  }
}

TEST(AppConvertersTest, NameLookupMatchesWholeTextsAfterNormalising) {
  test::NodeTestEnvironment env;
  // A part of a name ('task') and a name with a tail ('tasksx') must both miss. The empty text
  // sorts before the first entry and 'zzz' after the last, so they try both ends of the table. The
  // value -1 is in no entry and marks an untouched output.
  struct Case {
    const char* script;
    bool fold_case;
    bool converts;
    int32_t value;
  } const cases[] = {
      {"'custom'", false, true, 0},   {"'tasks'", false, true, 3},
      {"'Recent'", false, false, -1}, {"'Recent'", true, true, 2},
      {"'task'", false, false, -1},   {"'tasksx'", false, false, -1},
      {"''", false, false, -1},       {"'zzz'", false, false, -1},
      {"3", false, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    int32_t value = -1;
    // Built anew for each case because a once callback is used up by its run. Left empty, it means
    // the text is compared as given, so 'Recent' matches only when folding is on.
    NameNormalizer normalizer;
    if (c.fold_case) {
      normalizer = base::BindOnce(
          [](std::string* text) { *text = base::ToLowerASCII(*text); });
    }
    EXPECT_EQ(c.converts,
              ConvertStringToEnum4(env.isolate(), env.RunScript(c.script),
                                   kKinds, &value, std::move(normalizer)));
    EXPECT_EQ(c.value, value);
  }
  // Each name here begins with the one before it, so a comparison that stopped at the shorter
  // length would confuse them. 'abcd' extends the last name and must miss.
  const std::pair<const char*, int32_t> prefixes[] = {
      {"'a'", 10}, {"'ab'", 11}, {"'abc'", 12}, {"'abcd'", -1}, {"'b'", -1}};
  for (const auto& [script, expected] : prefixes) {
    SCOPED_TRACE(script);
    int32_t value = -1;
    // The result is ignored because the value tells enough: -1 remains when nothing matched.
    ConvertStringToEnum3(env.isolate(), env.RunScript(script), kPrefixes,
                         &value);
    EXPECT_EQ(expected, value);
  }
}

TEST(AppConvertersTest, WideStringListBecomesAnArray) {
  test::NodeTestEnvironment env;
  v8::Local<v8::Value> array =
      ConvertWideStringListToV8(env.isolate(), {u"a", u"\u00e9", u""});
  ASSERT_FALSE(array.IsEmpty());
  v8::Local<v8::Object> global = env.context()->Global();
  ASSERT_TRUE(
      global->Set(env.context(), gin::StringToV8(env.isolate(), "list"), array)
          .FromMaybe(false));
  // Joining with a separator also shows the empty last string, which leaves the trailing bar.
  EXPECT_EQ("true",
            env.RunScriptToString("Array.isArray(list) && list.length === 3 && "
                                  "list.join('|') === 'a|\\u00e9|'"));
}

TEST(AppConvertersTest, TerminationStatusesHaveDistinctTexts) {
  test::NodeTestEnvironment env;
  std::set<std::string> texts;
  for (int32_t status = 0; status <= 10; ++status) {
    // A set drops duplicates, so two statuses sharing a text would bring the size below 11.
    texts.insert(gin::V8ToString(
        env.isolate(),
        ConvertTerminationStatusToV8(
            env.isolate(), static_cast<content::TerminationStatus>(status))));
  }
  EXPECT_EQ(11u, texts.size());
  EXPECT_FALSE(texts.contains(""));
}

TEST(AppConvertersTest, TerminationStatusOutsideTheEnumerationStops) {
  // The null isolate is fine because the process has to stop with this message before using it.
  // Both values lie just outside the range 0 to 10 covered above.
  EXPECT_DEATH(ConvertTerminationStatusToV8(
                   nullptr, static_cast<content::TerminationStatus>(11)),
               "termination status 11");
  EXPECT_DEATH(ConvertTerminationStatusToV8(
                   nullptr, static_cast<content::TerminationStatus>(-1)),
               "termination status -1");
}

TEST(AppConvertersTest, OnceCallbackFunctionRunsOnlyOnFirstCall) {
  test::NodeTestEnvironment env;
  int runs = 0;
  int32_t argument = 0;
  v8::Local<v8::Function> function = ConvertOnceCallbackToV8(
      env.isolate(),
      base::BindOnce(
          [](int* runs, int32_t* argument, gin::Arguments* args) {
            ++*runs;
            // Writes to the test's local variable, so an unchanged 7 later proves that the second
            // call never got here.
            args->GetNext(argument);
          },
          &runs, &argument));
  ASSERT_TRUE(
      env.context()
          ->Global()
          ->Set(env.context(), gin::StringToV8(env.isolate(), "once"), function)
          .FromMaybe(false));
  env.RunScript("once(7)");
  EXPECT_EQ(1, runs);
  EXPECT_EQ(7, argument);
  // The second call must throw inside script rather than return quietly. The function wrapper
  // keeps the const-free names local to this one evaluation.
  EXPECT_EQ("TypeError", env.RunScriptToString(
                             "(() => { try { once(8); } catch (e) { return "
                             "e.name; } return 'none'; })()"));
  EXPECT_EQ(1, runs);
  EXPECT_EQ(7, argument);
}

TEST(AppConvertersTest, OptionGettersReadPathsAndWideStrings) {
  test::NodeTestEnvironment env;
  ScriptDictionary options(
      env.isolate(), env.RunScript("({ path: '/p', title: 't', none: null })")
                         .As<v8::Object>());
  base::FilePath path("/kept");
  // A missing key makes the getter return false, while a key holding null returns true. Both leave
  // the path as it was, so only the result tells them apart.
  EXPECT_FALSE(options.Get("program", &path));
  EXPECT_EQ("/kept", path.value());
  EXPECT_TRUE(options.Get("none", &path));
  EXPECT_EQ("/kept", path.value());
  EXPECT_TRUE(options.Get("path", &path));
  EXPECT_EQ("/p", path.value());
  std::u16string title;
  EXPECT_TRUE(options.Get("title", &title));
  EXPECT_EQ(u"t", title);
}

}  // namespace
}  // namespace vireo
