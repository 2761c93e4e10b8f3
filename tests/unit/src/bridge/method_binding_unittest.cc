/*
 * Checks how native functions and methods are exposed to scripts: argument conversion, the
 * receiver check, and callbacks that may run only once. The fixture puts a free function and a
 * wrapped native object on the global object. Tests then evaluate short calls and compare the
 * returned value or the thrown text.
 */
#include "src/bridge/method_binding.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/gin/arguments.h"
#include "src/bridge/binding_names.h"
#include "src/bridge/module_binding.h"
#include "tests/support/node/node_test_environment.h"
#include "tests/unit/src/bridge/bridge_test_objects.h"

namespace vireo {
namespace {

using test::CountedObject;

// The types decide what is accepted: 9 and 2 give 4.5 because `a` is a double, while 2.5 is
// refused for `b` because it is not a 32-bit integer.
double Divide(double a, int32_t b) {
  return a / b;
}

class MethodBindingTest : public testing::Test {
 protected:
  MethodBindingTest() {
    v8::Local<v8::Object> global = env_.context()->Global();
    EXPECT_TRUE(SetExportMethod(env_.isolate(), global, "divide", &Divide));
    object_ = new CountedObject(&deletions_);
    v8::Local<v8::Object> wrapper =
        object_->EnsureWrapper(env_.isolate(), &CountedObject::kWrapperInfo);
    EXPECT_TRUE(global
                    ->Set(env_.context(),
                          gin::StringToV8(env_.isolate(), "counted"), wrapper)
                    .FromMaybe(false));
  }
  // Runs before the members are destroyed, so the object goes while the isolate and `deletions_`
  // still exist.
  ~MethodBindingTest() override { delete object_; }

  // The text of what `call` throws, or "returned <value>".
  std::string Outcome(const std::string& call) {
    // Turns both results into the script's completion value, so an exception does not leave the
    // script. The parentheses keep `call` a single operand of the concatenation.
    return env_.RunScriptToString("try { 'returned ' + (" + call +
                                  ") } catch (e) { String(e) }");
  }

  test::NodeTestEnvironment env_;
  int deletions_ = 0;
  CountedObject* object_;
};

TEST_F(MethodBindingTest, ConvertsArgumentsAndNamesTheFailingOne) {
  const std::string kTooFew =
      std::string("TypeError: ") + gin::kInsufficientArgumentsError;
  const std::string kWrongReceiver = std::string("TypeError: ") +
                                     kWrongReceiverErrorPrefix +
                                     CountedObject::kTypeName;
  struct Case {
    const char* call;
    std::string outcome;
  };
  // A missing argument gives the "insufficient arguments" text, not a failed conversion of
  // undefined. An argument of the wrong type is named by its index from 0, with the type that was
  // given.
  const Case kCases[] = {
      {"divide(9, 2)", "returned 4.5"},
      {"divide(9)", kTooFew},
      {"divide()", kTooFew},
      {"divide('9', 2)",
       "TypeError: Argument 0 could not be converted: a value of type string "
       "was given."},
      {"divide(9, 2.5)",
       "TypeError: Argument 1 could not be converted: a value of type number "
       "was given."},
      {"counted.repeat('ab', 3)", "returned ababab"},
      // Indexes count script arguments, not the receiver.
      {"counted.repeat('ab', {})",
       "TypeError: Argument 1 could not be converted: a value of type object "
       "was given."},
      {"counted.repeat('ab')", kTooFew},
      {"counted.repeat.call({}, 'ab', 1)", kWrongReceiver},
      {"counted.repeat.call(7, 'ab', 1)", kWrongReceiver},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(c.outcome, Outcome(c.call));
  }
}

TEST_F(MethodBindingTest, ReceiverWithoutTypeNameGetsTheGenericText) {
  // The null type name leaves nothing to put into the receiver message, so the generic text is
  // expected.
  v8::Local<v8::Function> function =
      CreateMethodTemplate(env_.isolate(), &CountedObject::Repeat,
                           {true, nullptr})
          ->GetFunction(env_.context())
          .ToLocalChecked();
  ASSERT_TRUE(env_.context()
                  ->Global()
                  ->Set(env_.context(),
                        gin::StringToV8(env_.isolate(), "unnamed"), function)
                  .FromMaybe(false));
  EXPECT_EQ(std::string("TypeError: ") + kIllegalInvocationError,
            Outcome("unnamed.call({}, 'a', 1)"));
  // With the right receiver the same function works, so it was the receiver that was refused
  // above.
  EXPECT_EQ("returned aa", Outcome("unnamed.call(counted, 'a', 2)"));
}

TEST_F(MethodBindingTest, OnceFunctionRunsOnceAndThenThrows) {
  int once_runs = 0;
  int repeat_runs = 0;
  // The bound pointer counts the runs on the native side, and returning the number of arguments
  // shows that they reached the callback.
  auto count = [](int* runs, gin::Arguments* args) {
    ++*runs;
    args->Return(args->Length());
  };
  v8::Local<v8::Object> global = env_.context()->Global();
  ASSERT_TRUE(
      global
          ->Set(env_.context(), gin::StringToV8(env_.isolate(), "once"),
                CreateFunctionFromNativeCallback(
                    env_.isolate(), base::BindRepeating(count, &once_runs),
                    NativeFunctionUse::kOnce))
          .FromMaybe(false));
  // Made without a use argument, so this covers the default, which allows repeated calls.
  ASSERT_TRUE(
      global
          ->Set(env_.context(), gin::StringToV8(env_.isolate(), "repeat"),
                CreateFunctionFromNativeCallback(
                    env_.isolate(), base::BindRepeating(count, &repeat_runs)))
          .FromMaybe(false));

  EXPECT_EQ("returned 2", Outcome("once(1, 2)"));
  EXPECT_EQ(std::string("TypeError: ") + kCalledTwiceError,
            Outcome("once(1, 2)"));
  // The second call threw before reaching the callback, so the count stays at 1.
  EXPECT_EQ(1, once_runs);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ("returned 0", Outcome("repeat()"));
  }
  EXPECT_EQ(3, repeat_runs);
}

}  // namespace
}  // namespace vireo
