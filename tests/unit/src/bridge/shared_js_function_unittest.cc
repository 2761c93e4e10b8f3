/*
 * Checks a JavaScript function that C++ code can hold, copy, call and release, even from another
 * thread. MakeFunction() evaluates source text in the fixture's Node environment and wraps the
 * resulting function; the tests then call it directly or as a base callback, or drop it. The last
 * test does the same for a bound handle to a plain object.
 */
#include "src/bridge/shared_js_function.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/base/functional/bind.h"
#include "platform/base/task/thread_pool.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

class SharedJsFunctionTest : public testing::Test {
 protected:
  SharedJsFunction MakeFunction(std::string_view source) {
    return SharedJsFunction::Create(env_.isolate(),
                                    env_.RunScript(source).As<v8::Function>());
  }

  test::NodeTestEnvironment env_;
};

TEST_F(SharedJsFunctionTest, HeldFunctionRunsWithConvertedArguments) {
  SharedJsFunction add = MakeFunction("(a, b) => a + b");
  EXPECT_EQ((RunSharedJsFunction<int>(env_.isolate(), add, 2, 3)), 5);
  base::RepeatingCallback<std::string(std::string)> shout =
      BindSharedJsFunction<std::string, std::string>(
          env_.isolate(), MakeFunction("(s) => s.toUpperCase() + '!'"));
  EXPECT_EQ(shout.Run("hi"), "HI!");
  // Nothing held, or a throwing function: the result's default.
  EXPECT_EQ((RunSharedJsFunction<int>(env_.isolate(), SharedJsFunction(), 1)),
            0);
  // Node ends the process on an uncaught exception that has no listener, so this must be in place
  // before the throwing function runs.
  env_.RunScript("process.on('uncaughtException', () => {})");
  EXPECT_EQ((RunSharedJsFunction<int>(env_.isolate(),
                                      MakeFunction("() => { throw 1; }"))),
            0);
}

TEST_F(SharedJsFunctionTest, HasFunctionOnlyWithAFunction) {
  EXPECT_FALSE(SharedJsFunction().HasFunction());
  EXPECT_FALSE(SharedJsFunction::Create(env_.isolate(), {}).HasFunction());
  SharedJsFunction held = MakeFunction("() => 1");
  SharedJsFunction copy = held;
  // Dropping one holder must not empty the other: the copy shares the function and does not depend
  // on the original.
  held = SharedJsFunction();
  EXPECT_TRUE(copy.HasFunction());
}

TEST_F(SharedJsFunctionTest, LastReleaseOffTheThreadDisposesOnTheThread) {
  SharedJsFunction held = MakeFunction("() => 1");
  // The capture is the last holder, and assigning an empty function releases it on this thread.
  // The lambda is mutable because the assignment changes its capture.
  std::thread releaser(
      [moved = std::move(held)]() mutable { moved = SharedJsFunction(); });
  // Joining first makes sure the release has happened before the loop below runs what it posted.
  releaser.join();
  // The handle is disposed by a task on the isolate's thread.
  env_.RunUntilIdle();
  SUCCEED();
}

TEST_F(SharedJsFunctionTest, CopiedBoundHandleOutlivesTheOriginal) {
  auto original = std::make_unique<IsolateBoundHandle>(
      env_.isolate(), env_.RunScript("({answer: 42})"));
  IsolateBoundHandle copy(*original);
  // The copy has to keep the object alive by itself from here on, and still read 42 from it.
  original.reset();
  ASSERT_FALSE(copy.IsEmpty());
  v8::Local<v8::Object> object = copy.Get().As<v8::Object>();
  EXPECT_EQ(
      object->Get(env_.context(), gin::StringToV8(env_.isolate(), "answer"))
          .ToLocalChecked()
          ->Int32Value(env_.context())
          .FromJust(),
      42);
}

}  // namespace
}  // namespace vireo
