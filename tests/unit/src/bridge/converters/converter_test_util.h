#ifndef TESTS_UNIT_SRC_BRIDGE_CONVERTERS_CONVERTER_TEST_UTIL_H_
#define TESTS_UNIT_SRC_BRIDGE_CONVERTERS_CONVERTER_TEST_UTIL_H_

#include <node.h>
#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

#include <string>

#include "platform/gin/converter.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo::test {

// Makes `value` the global `probe` of the environment's context.
inline void SetProbe(NodeTestEnvironment& env, v8::Local<v8::Value> value) {
  env.context()
      ->Global()
      ->Set(env.context(), gin::StringToV8(env.isolate(), "probe"), value)
      .Check();
}

// The JSON text of a script value (keys in their order of creation).
inline std::string ToJson(NodeTestEnvironment& env,
                          v8::Local<v8::Value> value) {
  SetProbe(env, value);
  return env.RunScriptToString("JSON.stringify(probe)");
}

// Runs what `process.nextTick` queued: closing a callback scope does, as
// after every task of the runtime's main thread.
inline void RunNextTicks(NodeTestEnvironment& env) {
  node::CallbackScope scope(env.isolate(), v8::Object::New(env.isolate()),
                            {0, 0});
}

}  // namespace vireo::test

#endif  // TESTS_UNIT_SRC_BRIDGE_CONVERTERS_CONVERTER_TEST_UTIL_H_
