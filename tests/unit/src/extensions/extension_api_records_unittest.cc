/*
 * Checks how the extension API's records and argument lists are read from JSON, refused, and
 * written back. Small helpers turn JSON text into values, and a table sends dictionaries through
 * Read() to test acceptance by itself. Further tests look at the fields after a read, at argument
 * lists where position matters, and at what a record leaves out when written. The last test
 * reaches the same checks through a function's schema, found by name.
 */
#include <optional>
#include <string>

#include "gtest/gtest.h"
#include "platform/base/json/json_reader.h"
#include "platform/base/values.h"
#include "src/extensions/api/generated_api.h"

namespace vireo::extension_api {
namespace {

// Text that does not parse marks the test as failed and yields an empty value, so the message
// shows the text at fault.
base::Value Json(std::string_view text) {
  std::optional<base::Value> value = base::JSONReader::Read(text);
  EXPECT_TRUE(value) << text;
  return value ? std::move(*value) : base::Value();
}

base::Value::Dict JsonDict(std::string_view text) {
  // GetDict() refers into a temporary, so the content is moved out before that temporary ends with
  // the statement.
  return std::move(Json(text).GetDict());
}

base::Value::List JsonList(std::string_view text) {
  return std::move(Json(text).GetList());
}

// Which record a case reads and whether it must read.
enum class Reader { kQuery, kZoom, kContentScript, kScriptSpec, kCss };

struct ReadCase {
  const char* label;
  Reader reader;
  const char* json;
  bool reads;
};

// The record is thrown away, since the table asks just whether the read succeeds.
bool Read(Reader reader, const base::Value::Dict& dict) {
  switch (reader) {
    case Reader::kQuery: {
      TabQueryFilter filter;
      return TabQueryFilter::ReadFromDictionary(dict, &filter);
    }
    case Reader::kZoom: {
      TabZoomSettings settings;
      return TabZoomSettings::ReadFromDictionary(dict, &settings);
    }
    case Reader::kContentScript: {
      RegisteredContentScript script;
      return RegisteredContentScript::ReadFromDictionary(dict, &script);
    }
    case Reader::kScriptSpec: {
      ScriptInjectionSpec spec;
      return ScriptInjectionSpec::ReadFromDictionary(dict, &spec);
    }
    case Reader::kCss: {
      CssInjectionSpec spec;
      return CssInjectionSpec::ReadFromDictionary(dict, &spec);
    }
  }
  // Reached for a value outside the enumeration alone, as the cases above all return.
  return false;
}

TEST(ExtensionArgsTest, DictionaryFormsReadAsTheSchemaSays) {
  // Optional keys may be absent but may not hold null, and undeclared keys are ignored. An integer
  // is accepted where a fraction is allowed, while the text "2" is not. Records nested under
  // "target" are checked as well, including the elements of their lists.
  const ReadCase kCases[] = {
      {"url as one string", Reader::kQuery, R"({"url": "https://a/*"})", true},
      {"url as strings", Reader::kQuery, R"({"url": ["a", "b"]})", true},
      {"url as a number", Reader::kQuery, R"({"url": 3})", false},
      {"url list with a number", Reader::kQuery, R"({"url": ["a", 1]})", false},
      {"known status", Reader::kQuery, R"({"status": "loading"})", true},
      {"unknown status", Reader::kQuery, R"({"status": "asleep"})", false},
      {"key holding none", Reader::kQuery, R"({"active": null})", false},
      {"keys not declared", Reader::kQuery, R"({"colour": 1})", true},
      {"flag as a number", Reader::kQuery, R"({"pinned": 1})", false},
      {"zoom factor integer", Reader::kZoom, R"({"defaultZoomFactor": 2})",
       true},
      {"zoom factor text", Reader::kZoom, R"({"defaultZoomFactor": "2"})",
       false},
      {"content script without id", Reader::kContentScript,
       R"({"js": ["a.js"]})", false},
      {"content script, id only", Reader::kContentScript, R"({"id": "x"})",
       true},
      {"content script bad run time", Reader::kContentScript,
       R"({"id": "x", "runAt": "later"})", false},
      {"script without target", Reader::kScriptSpec, R"({"func": "f"})", false},
      {"script target not a record", Reader::kScriptSpec, R"({"target": 1})",
       false},
      {"script target without tab", Reader::kScriptSpec,
       R"({"target": {"allFrames": true}})", false},
      {"script with any args", Reader::kScriptSpec,
       R"({"target": {"tabId": 1}, "args": [1, "a", null, {}]})", true},
      {"css with origin", Reader::kCss,
       R"({"target": {"tabId": 1, "frameIds": [0]}, "origin": "USER"})", true},
      {"css frame ids as texts", Reader::kCss,
       R"({"target": {"tabId": 1, "frameIds": ["0"]}})", false},
  };
  for (const ReadCase& c : kCases) {
    EXPECT_EQ(Read(c.reader, JsonDict(c.json)), c.reads) << c.label;
  }
}

TEST(ExtensionArgsTest, ReadValuesLandInTheirFields) {
  TabQueryFilter filter;
  ASSERT_TRUE(TabQueryFilter::ReadFromDictionary(
      JsonDict(R"({"url": "https://a/*", "windowType": "popup"})"), &filter));
  ASSERT_TRUE(filter.url);
  // The url field takes one string or a list. The form that was read is set and the other stays
  // empty.
  EXPECT_EQ(filter.url->as_string, "https://a/*");
  EXPECT_FALSE(filter.url->as_strings);
  EXPECT_EQ(filter.window_type, WindowType::kPopup);
  EXPECT_EQ(filter.status, TabStatus::kNone);
  EXPECT_FALSE(filter.active);

  TabZoomSettings zoom;
  ASSERT_TRUE(TabZoomSettings::ReadFromDictionary(
      JsonDict(R"({"defaultZoomFactor": 2, "scope": "per-tab"})"), &zoom));
  // The JSON holds the integer 2, which is stored as a double.
  EXPECT_EQ(zoom.default_zoom_factor, 2.0);
  EXPECT_EQ(zoom.scope, ZoomSettingsScope::kPerTab);
  EXPECT_EQ(zoom.mode, ZoomSettingsMode::kNone);
}

TEST(ExtensionArgsTest, AFailedFieldIsResetAndEarlierFieldsKept) {
  TabQueryFilter filter;
  // Set beforehand to show that the read clears it, although the JSON has no status.
  filter.status = TabStatus::kComplete;
  EXPECT_FALSE(TabQueryFilter::ReadFromDictionary(
      JsonDict(R"({"active": true, "title": "t", "url": 5})"), &filter));
  // The fields read before the bad url keep their new values, so a failed read leaves a partly
  // filled record that callers should not use.
  EXPECT_EQ(filter.active, true);
  EXPECT_EQ(filter.title, "t");
  EXPECT_FALSE(filter.url);
  // Enumerations start from none on every read.
  EXPECT_EQ(filter.status, TabStatus::kNone);
}

TEST(ExtensionArgsTest, ArgumentListsTreatNoneAsAbsentOnlyByPosition) {
  struct Case {
    const char* json;
    bool parses;
    std::optional<int> tab_id;
  };
  // Null stands for the optional tab id in first place, but not for the required properties in
  // second place, nor for a key inside them. The id cannot simply be left out either: a lone {} is
  // not moved along to the second place.
  const Case kCases[] = {
      {R"([null, {}])", true, std::nullopt},
      {R"([7, {"pinned": true}])", true, 7},
      {R"([{}])", false, std::nullopt},
      {R"([])", false, std::nullopt},
      {R"([1, {}, 2])", false, std::nullopt},
      {R"(["1", {}])", false, std::nullopt},
      {R"([1, null])", false, std::nullopt},
      {R"([1, {"pinned": null}])", false, std::nullopt},
  };
  for (const Case& c : kCases) {
    std::optional<TabUpdateArguments> args =
        TabUpdateArguments::ParseArgumentList(JsonList(c.json));
    // The optional is compared with the expected outcome first, and the tab id is read just when
    // there is one.
    ASSERT_EQ(args.has_value(), c.parses) << c.json;
    if (args) {
      EXPECT_EQ(args->tab_id, c.tab_id) << c.json;
    }
  }
}

TEST(ExtensionArgsTest, StringsRequestNamesOneComponent) {
  struct Case {
    const char* json;
    bool parses;
  };
  // Exactly one known component name is accepted. An unknown name, another type, an empty list or
  // an extra argument is refused.
  const Case kCases[] = {
      {R"(["pdf"])", true},     {R"(["identity"])", true},
      {R"(["viewer"])", false}, {R"([2])", false},
      {R"([null])", false},     {R"([])", false},
      {R"(["pdf", 1])", false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(StringsRequestArguments::ParseArgumentList(JsonList(c.json))
                  .has_value(),
              c.parses)
        << c.json;
  }
  EXPECT_EQ(StringsRequestArguments::ParseArgumentList(JsonList(R"(["pdf"])"))
                ->component,
            Component::kPdf);
}

TEST(ExtensionArgsTest, RecordsWriteOnlyWhatTheyHold) {
  RegisteredContentScript script;
  ASSERT_TRUE(RegisteredContentScript::ReadFromDictionary(
      JsonDict(R"({"id": "x"})"), &script));
  EXPECT_FALSE(script.matches);
  EXPECT_FALSE(script.js);
  EXPECT_EQ(script.run_at, RunAt::kNone);
  EXPECT_EQ(script.world, ExecutionWorld::kNone);
  // Reading and writing back gives the same dictionary: absent fields, and enumerations at none,
  // add no keys.
  EXPECT_EQ(script.WriteToDictionary(), JsonDict(R"({"id": "x"})"));

  script.world = ExecutionWorld::kMain;
  script.js = std::vector<std::string>{"a.js"};
  EXPECT_EQ(script.WriteToDictionary(),
            JsonDict(R"({"id": "x", "js": ["a.js"], "world": "MAIN"})"));

  TabRecord tab;
  // An empty title is still a title and is written, unlike url, which was not set at all.
  tab.title = "";
  tab.muted_info.emplace();
  tab.muted_info->reason = MutedInfoReason::kUser;
  base::Value::Dict written = tab.WriteToDictionary();
  EXPECT_EQ(*written.FindString("title"), "");
  EXPECT_FALSE(written.contains("url"));
  EXPECT_FALSE(written.contains("id"));
  EXPECT_FALSE(written.contains("status"));
  // "muted" was not set but is not optional, so it appears with its default of false.
  EXPECT_EQ(*written.FindDict("mutedInfo"),
            JsonDict(R"({"muted": false, "reason": "user"})"));
  // Also not optional, so it is written as 0 rather than left out.
  EXPECT_EQ(written.FindDouble("lastAccessed"), 0.0);

  ScriptInjectionResult result;
  result.result = Json(R"({"a": [1]})");
  result.document_id = "d";
  // A script's result may be any JSON value and is written as it stands. The frame id appears even
  // when it is 0.
  EXPECT_EQ(result.WriteToDictionary(),
            JsonDict(R"({"result": {"a": [1]}, "frameId": 0,
                         "documentId": "d"})"));
}

TEST(ExtensionArgsDeathTest, AnEnumerationOutsideItsValuesStops) {
  TabRecord tab;
  // 9 matches no enumerator. The write must stop with a message naming the type rather than emit a
  // made-up string; the death test runs it in a child process, so the other tests carry on.
  tab.status = static_cast<TabStatus>(9);
  EXPECT_DEATH(tab.WriteToDictionary(), "TabStatus");
}

TEST(ExtensionArgsTest, EveryFunctionHasAChecker) {
  const FunctionSchema* update = FindFunctionSchema("tabs.update");
  ASSERT_TRUE(update);
  // These are the list rules shown above for TabUpdateArguments, reached through the checker
  // stored in the schema.
  EXPECT_TRUE(update->check_arguments(JsonList(R"([null, {}])")));
  EXPECT_FALSE(update->check_arguments(JsonList(R"([{}])")));
  // One letter short of a real name finds nothing, so the whole name has to match.
  EXPECT_FALSE(FindFunctionSchema("tabs.updat"));
  EXPECT_FALSE(FindFunctionSchema(""));
}

}  // namespace
}  // namespace vireo::extension_api
