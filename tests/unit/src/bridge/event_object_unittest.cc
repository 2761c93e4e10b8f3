/*
 * Checks the event object that native code hands to script listeners, and the calls from native
 * code into script methods. A test builds an emitter in script, emits from native code and then
 * looks at both sides: the native flag and the globals that the listeners wrote. The remaining
 * tests cover what happens when a call cannot go normally, through a wrong receiver, a throwing
 * listener or a context without Node.
 */
#include "src/bridge/event_object.h"

#include <gtest/gtest.h>
#include <v8-context.h>

#include "src/bridge/binding_names.h"
#include "src/bridge/invoke_js_method.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

// Shared setup: a Node environment per test, and helpers that create an emitter and send it one
// event.
class EventObjectTest : public testing::Test {
 protected:
  // A fresh emitter, `globalThis.emitter`.
  v8::Local<v8::Object> MakeEmitter() {
    return env_
        .RunScript(
            "globalThis.emitter = new (require('events').EventEmitter)()")
        .As<v8::Object>();
  }

  // Emits 'ping' with a fresh event object; its prevented flag.
  bool EmitPing(v8::Local<v8::Object> emitter) {
    // Holds the wrapper's handle until the flag has been read, which happens after the listeners
    // have run.
    v8::HandleScope scope(env_.isolate());
    auto [wrapper, event] = NewEventObject(env_.isolate());
    EXPECT_TRUE(event);
    EmitEventWithArgs(env_.isolate(), emitter, "ping", wrapper);
    return event->IsDefaultPrevented();
  }

  test::NodeTestEnvironment env_;
};

TEST_F(EventObjectTest, ListenersSetThePreventedFlagNativeCodeReads) {
  v8::Local<v8::Object> emitter = MakeEmitter();
  EXPECT_FALSE(EmitPing(emitter)) << "no listener";

  // Listeners pile up on the same emitter, so this one also runs in the third emit. Outside strict
  // mode, writing a read-only property is ignored without an exception, so the listener reaches
  // its last line.
  env_.RunScript(
      "emitter.on('ping', (event) => {"
      "  globalThis.before = event.defaultPrevented;"
      "  event.defaultPrevented = true;"
      "  globalThis.afterWrite = event.defaultPrevented;"
      "});");
  EXPECT_FALSE(EmitPing(emitter));
  EXPECT_EQ("false false", env_.RunScriptToString("before + ' ' + afterWrite"))
      << "the property is read-only";

  // Calling preventDefault twice shows that it sets the flag and does not toggle it.
  env_.RunScript(
      "emitter.on('ping', (event) => {"
      "  event.preventDefault(); event.preventDefault();"
      "  globalThis.after = event.defaultPrevented;"
      "});");
  EXPECT_TRUE(EmitPing(emitter));
  EXPECT_EQ("true", env_.RunScriptToString("after"));
}

TEST_F(EventObjectTest, EventMethodsRefuseOtherReceivers) {
  v8::Local<v8::Object> emitter = MakeEmitter();
  // The listener catches the error itself, so it ends up in a global to compare and not in the
  // uncaught exception handling.
  env_.RunScript(
      "emitter.on('ping', (event) => {"
      "  try { event.preventDefault.call({}); } catch (e) {"
      "    globalThis.error = String(e); }"
      "});");
  EmitPing(emitter);
  EXPECT_EQ(
      std::string("TypeError: ") + kWrongReceiverErrorPrefix + kEventTypeName,
      env_.RunScriptToString("error"));
}

TEST_F(EventObjectTest, ThrowingListenerReachesUncaughtExceptionHandling) {
  v8::Local<v8::Object> emitter = MakeEmitter();
  // The handler has to be in place before the emit, because Node ends the process on an uncaught
  // exception without one.
  env_.RunScript(
      "globalThis.caught = [];"
      "process.on('uncaughtException', (e) => caught.push(e.message));"
      "emitter.on('ping', () => { throw new Error('boom'); });"
      "emitter.on('pong', () => 'fine');");
  {
    v8::HandleScope scope(env_.isolate());
    v8::Local<v8::Value> result =
        EmitEventWithArgs(env_.isolate(), emitter, "ping");
    // A throwing listener yields the value false, not an empty handle, so callers can use the
    // result without a check for emptiness.
    ASSERT_FALSE(result.IsEmpty());
    EXPECT_TRUE(result->IsFalse());
  }
  EXPECT_EQ("boom", env_.RunScriptToString("caught.join()"));
  // Native code goes on: the next call works.
  v8::Local<v8::Value> result = CallJsMethodWithArgs(
      env_.isolate(), emitter, "listenerCount", std::string("pong"));
  // Still one exception: the second call added none.
  EXPECT_EQ("1", env_.RunScriptToString("String(caught.length)"));
  ASSERT_TRUE(result->IsNumber());
  EXPECT_EQ(1, result.As<v8::Number>()->Value());
}

TEST_F(EventObjectTest, InvokeJsMethodNeedsANodeEnvironment) {
  v8::Local<v8::Object> receiver =
      env_.RunScript(
              "globalThis.calls = 0; ({ method() { ++calls; return 'ran'; } })")
          .As<v8::Object>();
  {
    // A context made directly through V8 has no Node environment. Being the current one, it makes
    // the call return false without running the method, although the receiver comes from the Node
    // context.
    v8::Local<v8::Context> bare = v8::Context::New(env_.isolate());
    v8::Context::Scope scope(bare);
    v8::Local<v8::Value> result =
        InvokeJsMethod(env_.isolate(), receiver, "method", {});
    EXPECT_TRUE(result->IsFalse());
  }
  EXPECT_EQ("0", env_.RunScriptToString("String(calls)"));
  // With the bare context left, the same call on the same receiver runs.
  EXPECT_EQ("ran", gin::V8ToString(
                       env_.isolate(),
                       InvokeJsMethod(env_.isolate(), receiver, "method", {})));
}

}  // namespace
}  // namespace vireo
