/*
 * Runs script timers in a V8 context and drains the environment's loop by hand. Callbacks leave
 * their marks in a script array, while an exception arrives as text through the callback given to
 * the timers' constructor.
 */
#include "platform/blink/renderer/script_timers.h"

#include <gtest/gtest.h>
#include <v8.h>

#include <string>

#include "platform/base/functional/bind.h"
#include "tests/support/node/node_test_environment.h"

namespace blink {
namespace {

// An interval runs until its own callback clears it, a cleared timeout
// never runs, and a throw is reported with the timer's context.
TEST(ScriptTimersTest, IntervalsTimeoutsAndThrows) {
  vireo::test::NodeTestEnvironment env;
  v8::HandleScope handle_scope(env.isolate());
  std::string reported;
  ScriptTimers timers(base::BindRepeating(
      [](std::string* out, v8::Isolate* isolate, v8::Local<v8::Context> context,
         v8::Local<v8::Value> exception) {
        *out = std::string(*v8::String::Utf8Value(isolate, exception)) +
               (context == isolate->GetCurrentContext() ? " here" : "");
      },
      &reported, env.isolate()));
  env.RunScript("globalThis.trace = [];");
  auto function = [&](const char* source) {
    return env.RunScript(source).As<v8::Function>();
  };
  env.context()
      ->Global()
      ->Set(env.context(),
            v8::String::NewFromUtf8Literal(env.isolate(), "stop"),
            v8::Function::New(
                env.context(),
                [](const v8::FunctionCallbackInfo<v8::Value>& info) {
                  // The External carries a plain pointer to the timers on the test's stack, so
                  // script may call stop() only while they live. The call comes from inside the
                  // interval's own third tick.
                  static_cast<ScriptTimers*>(
                      info.Data().As<v8::External>()->Value())
                      ->ClearAll();
                },
                v8::External::New(env.isolate(), &timers))
                .ToLocalChecked())
      .Check();
  const int interval = timers.Set(
      env.context(),
      function("() => { trace.push('tick'); if (trace.length === 3) stop(); }"),
      0, true);
  const int cleared = timers.Set(
      env.context(), function("() => trace.push('never')"), 0, false);
  // Cleared before the loop has run at all, so even a delay of 0 gives the callback no chance.
  timers.Clear(cleared);
  timers.Set(env.context(), function("() => { throw 'thrown'; }"), 0, false);
  // Six passes leave room after the third tick, so an interval that outlived stop() would show up
  // as extra ticks.
  for (int i = 0; i < 6; ++i) {
    env.RunUntilIdle();
  }
  EXPECT_NE(interval, 0);
  EXPECT_EQ(env.RunScriptToString("trace.join()"), "tick,tick,tick");
  EXPECT_EQ(reported, "thrown here");
}

}  // namespace
}  // namespace blink
