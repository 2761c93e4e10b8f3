/*
 * Checks how PrepareExtensionCall matches a script's arguments to a function's signature and
 * decides how the answer travels back. A table of calls covers callback, promise and no answer, as
 * well as refused calls, and a second test fixes the full text of a type error. Both write the
 * arguments as JSON text.
 */
#include "src/extensions/api/extension_call_checker.h"

#include <string>

#include "gtest/gtest.h"
#include "platform/base/json/json_reader.h"

namespace vireo {
namespace {

// The text must be a valid JSON list, since the parsed value is used as a list at once.
base::Value::List JsonList(std::string_view text) {
  return std::move(base::JSONReader::Read(text)->GetList());
}

TEST(ExtensionCallCheckerTest, TrailingFunctionElsePromiseForVersionThree) {
  struct Case {
    const char* label;
    const char* name;
    // A trailing null stands for the script's function argument.
    const char* args;
    bool trailing_function;
    int manifest_version;
    // Null means that the call is refused, and the error must then contain the function's name.
    std::optional<CallAnswer> answer;
    // Counts the arguments without the script's function: [{}, null] sends 1, and [null] sends 0.
    size_t sent_arguments;
  };
  const Case kCases[] = {
      {"callback, version 2", "browserAction.getTitle", R"([{}, null])", true,
       2, CallAnswer::kCallback, 1},
      {"callback, version 3", "browserAction.getTitle", R"([{}, null])", true,
       3, CallAnswer::kCallback, 1},
      {"promise", "browserAction.getTitle", R"([{}])", false, 3,
       CallAnswer::kPromise, 1},
      {"nothing", "browserAction.getTitle", R"([{}])", false, 2,
       CallAnswer::kNone, 1},
      {"optional argument left out", "browserAction.enable", R"([null])", true,
       3, CallAnswer::kCallback, 0},
      {"wrong type", "browserAction.getTitle", R"([5])", false, 3, std::nullopt,
       0},
      {"wrong type before a callback", "tabs.update", R"(["1", {}, null])",
       true, 2, std::nullopt, 0},
      {"too many", "browserAction.enable", R"([1, 2])", false, 3, std::nullopt,
       0},
      {"no such function", "browserAction.explode", R"([])", false, 3,
       std::nullopt, 0},
  };
  for (const Case& c : kCases) {
    std::string error;
    std::optional<PreparedExtensionCall> call =
        PrepareExtensionCall(c.name, JsonList(c.args), c.trailing_function,
                             c.manifest_version, &error);
    // An assertion, because the branch below dereferences the expected answer whenever the call
    // was accepted.
    ASSERT_EQ(call.has_value(), c.answer.has_value()) << c.label << error;
    if (call) {
      EXPECT_EQ(call->answer, *c.answer) << c.label;
      EXPECT_EQ(call->arguments.size(), c.sent_arguments) << c.label;
    } else {
      EXPECT_NE(error.find(c.name), std::string::npos) << c.label;
    }
  }
}

TEST(ExtensionCallCheckerTest, TheTypeErrorNamesTheParameters) {
  std::string error;
  EXPECT_FALSE(PrepareExtensionCall("tabs.update", JsonList(R"([1, 2])"), false,
                                    3, &error));
  // The 1 fits the optional tabId, but the 2 is no object, so the whole signature is quoted.
  EXPECT_EQ(error,
            "Error in invocation of tabs.update(optional integer tabId, "
            "TabUpdateProperties updateProperties): No matching signature.");
}

}  // namespace
}  // namespace vireo
