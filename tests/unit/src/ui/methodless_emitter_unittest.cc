/*
 * Checks that a module exporting a bare event emitter gives the same object to every context that
 * initialises it, and that this object adds no methods to those it inherits. The fixture stores
 * Node's emitter prototype first, then the test initialises the module in two contexts of one
 * isolate and compares the exports. A script finally listens and emits on the shared object.
 */
#include <gtest/gtest.h>
#include <v8.h>

#include "platform/gin/converter.h"
#include "src/bridge/emitter_prototype.h"
#include "src/ui/methodless_emitter/methodless_emitter_names.h"
#include "src/ui/methodless_emitter/methodless_emitter_wrapper.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

namespace names = methodless_emitter_names;

class MethodlessEmitterTest : public testing::Test {
 protected:
  // The prototype is stored before a test body runs, so it is in place by the time Initialise sets
  // up the module.
  MethodlessEmitterTest() {
    v8::Local<v8::Object> prototype =
        env_.RunScript("require('events').EventEmitter.prototype")
            .As<v8::Object>();
    StoreEmitterPrototype(env_.isolate(), &prototype);
  }

  // The module's exports entry after an initialisation in `context`.
  v8::Local<v8::Value> Initialise(v8::Local<v8::Context> context) {
    // Object::New creates its object in the entered context, so this scope must come first.
    v8::Context::Scope scope(context);
    v8::Local<v8::Object> exports = v8::Object::New(env_.isolate());
    InitMethodlessEmitterModule(exports, context);
    return exports
        ->Get(context, gin::StringToV8(env_.isolate(), names::kExportKey))
        .ToLocalChecked();
  }

  test::NodeTestEnvironment env_;
};

TEST_F(MethodlessEmitterTest, TwoInitialisationsShareOneEmitterOfNoOwnMethods) {
  v8::Local<v8::Context> other = v8::Context::New(env_.isolate());
  v8::Local<v8::Value> first = Initialise(env_.context());
  v8::Local<v8::Value> second = Initialise(other);
  ASSERT_TRUE(first->IsObject());
  // Strict equality of objects is identity, so an equal second emitter would not pass.
  EXPECT_TRUE(first->StrictEquals(second));

  v8::Local<v8::Object> global = env_.context()->Global();
  // The script below counts own names before it calls on(), because Node keeps listeners in
  // properties of the emitter itself. emit() runs listeners synchronously, so heard is already 7
  // when the result text is built.
  ASSERT_TRUE(global
                  ->Set(env_.context(),
                        gin::StringToV8(env_.isolate(), "emitter"), first)
                  .FromMaybe(false));
  // Every name on its own prototype chain up to the emitter prototype is
  // an emitter's; the object and its class add none.
  EXPECT_EQ("true 0 0 7",
            env_.RunScriptToString(
                "const EE = require('events').EventEmitter;"
                "const own = Object.getOwnPropertyNames(emitter).length;"
                "const proto = Object.getPrototypeOf(emitter);"
                "const extra = Object.getOwnPropertyNames(proto)"
                "    .filter((n) => n !== 'constructor').length;"
                "let heard = 0;"
                "emitter.on('ping', (n) => { heard = n; });"
                "emitter.emit('ping', 7);"
                "`${emitter instanceof EE} ${own} ${extra} ${heard}`"));
  EXPECT_NE(MethodlessEmitterWrapper::Get(), nullptr);
}

}  // namespace
}  // namespace vireo
