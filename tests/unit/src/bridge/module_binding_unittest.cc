/*
 * Exercises a native module binding inside a running Node.js environment: a plain function export,
 * a constructible class, its deletion by garbage collection and its explicit destruction. The
 * binding record is registered during static initialisation, so it is in place before a fixture
 * starts Node.js. The fixture then stores the EventEmitter prototype and loads the binding into a
 * script global. The tests drive native code through script strings and read results back as text,
 * while a static count of live objects shows when the native side has been deleted.
 */
#include "src/bridge/module_binding.h"

#include <gtest/gtest.h>

#include "src/bridge/binding_names.h"
#include "src/bridge/constructible_object_base.h"
#include "src/bridge/emitter_prototype.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/prototype_template_builder.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

// A constructible class: `new Widget(name)`.
class Widget : public ConstructibleObjectBase {
 public:
  static gin::WrapperInfo kWrapperInfo;
  static constexpr char kClassName[] = "Widget";
  static int live_count;

  // Tests compare the count with one read beforehand, not with zero, so widgets left over from
  // other scripts do not upset them.
  explicit Widget(std::string name) : name_(std::move(name)) { ++live_count; }
  ~Widget() override { --live_count; }

  const std::string& name() const { return name_; }

  static void Construct(gin::Arguments* args) {
    std::string name;
    // GetNext fails when the argument is missing or does not convert. Returning before the
    // allocation means that a failed construction leaves no widget behind.
    if (!args->GetNext(&name)) {
      args->ThrowError();
      return;
    }
    (new Widget(name))->BindToConstructorReceiver(args);
  }

  static void FillPrototypeTemplate(v8::Isolate* isolate,
                                    v8::Local<v8::ObjectTemplate> prototype) {
    PrototypeTemplateBuilder(isolate, prototype)
        .SetAccessor("name", CreateMethodTemplate(isolate, &Widget::name,
                                                  {true, kClassName}));
  }

 private:
  const std::string name_;
};

gin::WrapperInfo Widget::kWrapperInfo;
int Widget::live_count = 0;

int32_t Twice(int32_t value) {
  return 2 * value;
}

void FillTestExports(v8::Isolate* isolate,
                     v8::Local<v8::Context> context,
                     v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "twice", &Twice);
  v8::Local<v8::FunctionTemplate> templ;
  v8::Local<v8::Function> widget =
      GetConstructorFunction(isolate, context,
                             {&Widget::kWrapperInfo, Widget::kClassName,
                              base::BindRepeating(&Widget::Construct),
                              &Widget::FillPrototypeTemplate});
  ASSERT_FALSE(widget.IsEmpty());
  ASSERT_TRUE(
      exports
          ->Set(context, gin::StringToV8(isolate, Widget::kClassName), widget)
          .FromMaybe(false));
}

// Registration is handed the address of this record, so it lives at namespace scope. It stands
// above g_registered because initialisers in one source file run in order of definition.
node::node_module g_test_module =
    VIREO_MODULE_BINDING_RECORD("vireo_test_module",
                                InitializeModuleBinding<&FillTestExports>);

// Linked bindings must be registered before Node.js starts.
const bool g_registered = [] {
  RegisterModuleBinding(&g_test_module);
  return true;
}();

class ModuleBindingTest : public testing::Test {
 protected:
  // The prototype is stored before the binding is loaded, because loading runs FillTestExports,
  // which builds the constructor whose objects have to be EventEmitters.
  ModuleBindingTest() {
    v8::Local<v8::Object> prototype =
        env_.RunScript("require('events').EventEmitter.prototype")
            .As<v8::Object>();
    StoreEmitterPrototype(env_.isolate(), &prototype);
    env_.RunScript(
        "globalThis.binding = process._linkedBinding('vireo_test_module');");
  }

  test::NodeTestEnvironment env_;
};

TEST_F(ModuleBindingTest, LinkedBindingExportsPlainFunctions) {
  ASSERT_TRUE(g_registered);
  EXPECT_EQ("14", env_.RunScriptToString("binding.twice(7)"));
}

TEST_F(ModuleBindingTest, ConstructedObjectsAreEventEmitters) {
  // The braces keep w out of the global scope; the block's completion value is its last
  // expression, the joined text.
  EXPECT_EQ("true true a",
            env_.RunScriptToString(
                "{ const w = new binding.Widget('a');"
                "globalThis.heard = [];"
                "w.on('poke', (x) => heard.push(x));"
                "w.emit('poke', 5);"
                "String(w instanceof require('events').EventEmitter) + ' ' +"
                "String(heard[0] === 5) + ' ' + w.name }"));
}

TEST_F(ModuleBindingTest, BindingCallsAnInitialiserFunctionOnly) {
  // The hook runs with the new object as its receiver, at a point where name can already be read.
  // With 7 in its place nothing is called and construction still succeeds.
  EXPECT_EQ("true", env_.RunScriptToString(
                        "binding.Widget.prototype._init = function() {"
                        "  this.initialised = this.name; };"
                        "String(new binding.Widget('i').initialised === 'i')"));
  EXPECT_EQ("j", env_.RunScriptToString("binding.Widget.prototype._init = 7;"
                                        "new binding.Widget('j').name"));
}

TEST_F(ModuleBindingTest, CollectedConstructedObjectIsDeleted) {
  const int before = Widget::live_count;
  // The trailing 0 becomes the completion value, so the call returns no handle that could keep the
  // widget alive through the collection.
  env_.RunScript("globalThis.kept = new binding.Widget('b'); 0");
  EXPECT_EQ(before + 1, Widget::live_count);
  env_.RunScript("delete globalThis.kept;");
  env_.CollectGarbage();
  EXPECT_EQ(before, Widget::live_count);
}

TEST_F(ModuleBindingTest, DestroyMethodsDeleteOnceAndReportIt) {
  v8::Local<v8::Context> context = env_.context();
  v8::Local<v8::FunctionTemplate> templ =
      v8::FunctionTemplate::New(env_.isolate());
  // This wrapper does not come from GetConstructorFunction, so its internal field and destroy
  // methods are set up by hand.
  templ->InstanceTemplate()->SetInternalFieldCount(1);
  InstallDestroyMethods(env_.isolate(), templ);
  v8::Local<v8::Object> wrapper = templ->GetFunction(context)
                                      .ToLocalChecked()
                                      ->NewInstance(context)
                                      .ToLocalChecked();
  const int before = Widget::live_count;
  (new Widget("c"))->BindToWrapper(env_.isolate(), wrapper);
  ASSERT_TRUE(
      context->Global()
          ->Set(context, gin::StringToV8(env_.isolate(), "widget"), wrapper)
          .FromMaybe(false));
  EXPECT_EQ("false", env_.RunScriptToString("widget.isDestroyed()"));
  // The second call has to do nothing: a repeated delete would take the count to one below its
  // starting value.
  env_.RunScript("widget.destroy(); widget.destroy();");
  EXPECT_EQ(before, Widget::live_count);
  EXPECT_EQ("true", env_.RunScriptToString("widget.isDestroyed()"));
  EXPECT_EQ(nullptr, UnwrapConstructibleObject(env_.isolate(), wrapper));
  // Bound methods refuse the destroyed receiver.
  EXPECT_EQ(
      std::string("TypeError: ") + kDestroyedObjectError,
      env_.RunScriptToString(
          "try { Object.getOwnPropertyDescriptor(binding.Widget.prototype,"
          " 'name').get.call(widget) } catch (e) { String(e) }"));
}

}  // namespace
}  // namespace vireo
