/*
 * Checks three steps of a script injection call: validating the parsed spec, turning a function
 * and its arguments into script text, and folding the results of several frames into one answer.
 * The first two tests feed specs through a shared helper that reads them from JSON, then call the
 * checked function directly. The last one builds its frame results by hand, so no tab or renderer
 * takes part.
 */
#include "src/extensions/api/scripting_execute.h"

#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "platform/base/json/json_reader.h"
#include "platform/base/json/json_writer.h"

namespace vireo {
namespace {

// The text must parse to a JSON object, as the result is dereferenced directly. A failed read of
// the dictionary is reported with the JSON, and the test goes on.
extension_api::ScriptInjectionSpec Spec(std::string_view json) {
  extension_api::ScriptInjectionSpec spec;
  EXPECT_TRUE(extension_api::ScriptInjectionSpec::ReadFromDictionary(
      base::JSONReader::Read(json)->GetDict(), &spec))
      << json;
  return spec;
}

constexpr char kTarget[] = R"("target": {"tabId": 1})";

TEST(ScriptInjectionTest, OneOfFunctionAndFiles) {
  struct Case {
    std::string fields;
    std::string error;
    InjectionSource source = InjectionSource::kFunction;
  } cases[] = {
      {R"("func": "() => 1")", ""},
      {R"("function": "() => 1")", ""},
      {R"("files": ["a.js"])", "", InjectionSource::kFiles},
      {R"("func": "f", "function": "g")",
       "'func' and its older name, 'function', cannot both be set in one "
       "call."},
      {"", "Exactly one of 'func' and 'files' must be specified"},
      {R"("func": "f", "files": ["a.js"])",
       "Exactly one of 'func' and 'files' must be specified"},
      {R"("files": ["a.js"], "args": [1])",
       "'args' can only be passed along with 'func'."},
  };
  for (const Case& c : cases) {
    // The separator is added only when a row has fields, so the empty row gives {"target":
    // {"tabId": 1}} with no leading comma, which would not parse.
    std::string json =
        "{" + c.fields + (c.fields.empty() ? "" : ", ") + kTarget + "}";
    extension_api::ScriptInjectionSpec spec = Spec(json);
    InjectionSource source = InjectionSource::kFunction;
    std::string error;
    // The spec goes in by pointer because the check changes it: `function` is unset after a
    // success even when the JSON set it.
    EXPECT_EQ(CheckScriptInjection(&spec, &source, &error), c.error.empty())
        << json;
    EXPECT_EQ(error, c.error) << json;
    if (c.error.empty()) {
      EXPECT_EQ(source, c.source) << json;
      // The older field is read as the function.
      EXPECT_FALSE(spec.function) << json;
    }
  }
}

TEST(ScriptInjectionTest, FunctionCallsCarryTheirArgumentsAsJson) {
  std::string script;
  std::string error;
  ASSERT_TRUE(BuildFunctionCall(
      Spec(R"({"func": "(a, b) => a + b", "args": [1, {"k": "*"}], )" +
           std::string(kTarget) + "}"),
      &script, &error));
  // The function text gets its own parentheses, so that an arrow function can be called on the
  // spot. The "*" inside an argument must come through unchanged.
  EXPECT_EQ(script, R"((((a, b) => a + b)(1,{"k":"*"})))");
  ASSERT_TRUE(BuildFunctionCall(
      Spec(R"({"func": "f", )" + std::string(kTarget) + "}"), &script, &error));
  EXPECT_EQ(script, "((f)())");

  // Arguments nested 200 deep pass, 201 deep do not.
  for (int depth : {200, 201}) {
    base::Value nested(base::Value::List{});
    // The empty list counts as depth 1 and each round wraps it once more, so depth 200 takes 199
    // rounds. The args list around it is not counted.
    for (int i = 1; i < depth; ++i) {
      base::Value::List outer;
      outer.Append(std::move(nested));
      nested = base::Value(std::move(outer));
    }
    extension_api::ScriptInjectionSpec spec =
        Spec(R"({"func": "f", )" + std::string(kTarget) + "}");
    spec.args = base::Value::List();
    spec.args->Append(std::move(nested));
    error.clear();
    EXPECT_EQ(BuildFunctionCall(spec, &script, &error), depth == 200);
    EXPECT_EQ(error, depth == 200 ? "" : "An argument does not serialize.");
  }
}

TEST(ScriptInjectionTest, ResultsPutTheTopFrameFirstAndDropFailures) {
  auto result = [](int frame, std::string error, int value) {
    FrameScriptResult r;
    r.frame_id = frame;
    r.document_id = "doc" + std::to_string(frame);
    r.error = std::move(error);
    r.value = base::Value(value);
    return r;
  };
  std::vector<FrameScriptResult> lone;
  lone.push_back(result(0, "Uncaught Error: no", 0));
  base::Value::List answer;
  std::string error;
  // When the only frame failed, its error becomes the error of the whole call.
  EXPECT_FALSE(CollectInjectionResults(std::move(lone), &answer, &error));
  EXPECT_EQ(error, "Uncaught Error: no");

  std::vector<FrameScriptResult> several;
  several.push_back(result(7, "", 70));
  several.push_back(result(9, "failed", 90));
  several.push_back(result(5, "", 50));
  several.push_back(result(0, "", 1));
  // Frame 0 moves to the front and frame 9 is dropped for its error. Frames 7 and 5 keep their
  // order of arrival and are not sorted by id.
  ASSERT_TRUE(CollectInjectionResults(std::move(several), &answer, &error));
  std::string json;
  base::JSONWriter::Write(base::Value(std::move(answer)), &json);
  EXPECT_EQ(json, R"([{"documentId":"doc0","frameId":0,"result":1},)"
                  R"({"documentId":"doc7","frameId":7,"result":70},)"
                  R"({"documentId":"doc5","frameId":5,"result":50}])");
}

}  // namespace
}  // namespace vireo
