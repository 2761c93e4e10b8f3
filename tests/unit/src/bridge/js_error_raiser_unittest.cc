/*
 * Checks that native code can throw an Error or a TypeError on the current isolate without being
 * handed that isolate.
 */
#include "src/bridge/js_error_raiser.h"

#include <gtest/gtest.h>
#include <v8-exception.h>

#include "platform/gin/converter.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

TEST(JsErrorRaiserTest, ThrowsErrorsOfBothKindsOnTheCurrentIsolate) {
  test::NodeTestEnvironment env;
  EXPECT_EQ(env.isolate(), JsErrorRaiser().isolate());
  struct Case {
    bool type_error;
    const char* expected;
  };
  // The two bytes are one UTF-8 character, so text taken as Latin-1 would not match.
  const Case kCases[] = {{false, "Error: bad \xC3\xBC"},
                         {true, "TypeError: bad \xC3\xBC"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.expected);
    // New for each case, so an exception caught earlier cannot satisfy the check.
    v8::TryCatch catcher(env.isolate());
    const JsErrorRaiser raiser;
    if (c.type_error) {
      raiser.RaiseTypeError("bad \xC3\xBC");
    } else {
      raiser.RaiseError("bad \xC3\xBC");
    }
    ASSERT_TRUE(catcher.HasCaught());
    EXPECT_EQ(
        c.expected,
        gin::V8ToString(
            env.isolate(),
            catcher.Exception()->ToString(env.context()).ToLocalChecked()));
  }
}

}  // namespace
}  // namespace vireo
