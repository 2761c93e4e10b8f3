#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/base/functional/bind.h"
#include "platform/gin/arguments.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/script_dictionary.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

// What a method reading a trailing optional options argument saw:
// "<first>:<options' key a or none>:<short of arguments>:<rest>".
std::string Describe(gin::Arguments* args, int32_t first) {
  std::optional<ScriptDictionary> options;
  EXPECT_TRUE(ReadOptionalNextArgument(args, &options));
  std::string key = "none";
  if (options) {
    std::string value;
    key = options->Get("a", &value) ? value : "empty";
  }
  std::string rest;
  args->GetNext(&rest);
  return std::to_string(first) + ":" + key + ":" +
         (args->insufficient_arguments() ? "short" : "full") + ":" + rest;
}

TEST(OptionalArgumentsTest, ATrailingOptionsArgumentNeverFailsTheCall) {
  test::NodeTestEnvironment env;
  v8::Local<v8::Object> global = env.context()->Global();
  ASSERT_TRUE(SetExportMethod(env.isolate(), global, "describe",
                              base::BindRepeating(&Describe)));
  struct Case {
    const char* call;
    const char* seen;
  };
  const Case kCases[] = {
      {"describe(1, {a: 'x'}, 'r')", "1:x:full:r"},
      {"describe(1, {}, 'r')", "1:empty:full:r"},
      // Not an object: consumed and ignored.
      {"describe(1, 5, 'r')", "1:none:full:r"},
      {"describe(1, null, 'r')", "1:none:full:r"},
      {"describe(1, 'text', 'r')", "1:none:full:r"},
      // Inherited keys count.
      {"describe(1, Object.create({a: 'up'}))", "1:up:short:"},
      // Left out: the cursor is only marked short.
      {"describe(1)", "1:none:short:"},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.call);
    EXPECT_EQ(env.RunScriptToString(test_case.call), test_case.seen);
  }
  // The required argument before it still fails.
  EXPECT_EQ(
      env.RunScriptToString("try { describe(); 'ran' } catch (e) { e.name }"),
      "TypeError");
}

}  // namespace
}  // namespace vireo
