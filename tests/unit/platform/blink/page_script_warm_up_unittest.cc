#include <gtest/gtest.h>
#include <v8-context.h>
#include <v8-script.h>

#include <string>

#include "platform/blink/renderer/es_builtins.h"
#include "platform/blink/renderer/page_script_class_sources.h"
#include "tests/support/node/node_test_environment.h"

namespace blink {
namespace {

// What a spare renderer compiles ahead: every page class's source as the
// classes compile it, and the built-ins, which a later context still gets
// in full while the warm-up's own context leaves nothing behind.
TEST(PageScriptWarmUpTest, CompilesEverySourceAndLaterContextsStillInstall) {
  vireo::test::NodeTestEnvironment env;
  v8::Isolate* isolate = env.isolate();
  v8::HandleScope scope(isolate);
  EXPECT_TRUE(WarmPageScriptClasses(isolate));
  WarmEsBuiltins(isolate);

  v8::Local<v8::Context> context = v8::Context::New(isolate);
  InstallEsBuiltins(context);
  v8::Context::Scope context_scope(context);
  const char* kProbe =
      "[typeof Promise.withResolvers, typeof Array.fromAsync,"
      " [3, 1, 2].toSorted().join(''), typeof new Set([1]).union,"
      " typeof globalThis['__core-js_shared__']].join(' ')";
  v8::Local<v8::Value> result =
      v8::Script::Compile(
          context, v8::String::NewFromUtf8(isolate, kProbe).ToLocalChecked())
          .ToLocalChecked()
          ->Run(context)
          .ToLocalChecked();
  v8::String::Utf8Value text(isolate, result);
  EXPECT_EQ(std::string(*text), "function function 123 function undefined");
}

}  // namespace
}  // namespace blink
