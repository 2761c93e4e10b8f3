#include <gtest/gtest.h>
#include <v8.h>

#include <cstdint>
#include <string>

#include "platform/base/command_line.h"
#include "platform/gin/converter.h"
#include "platform/ui/gfx/sys_color_change_listener.h"
#include "platform/win/window_class.h"
#include "platform/win/window_world.h"
#include "src/bridge/emitter_prototype.h"
#include "src/bridge/process_type_flags.h"
#include "src/ui/system_preferences/system_preferences_names.h"
#include "src/ui/system_preferences/system_preferences_wrapper.h"
#include "src/win/system_colors_names.h"
#include "tests/support/child_process.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

int ColorWindows() {
  int count = 0;
  for (HWND hwnd : win::GetZOrderForTesting()) {
    const win::WindowRecord* record = win::GetWindowRecordForTesting(hwnd);
    count +=
        record && record->class_name == system_colors_names::kColorWindowClass;
  }
  return count;
}

TEST(SystemPreferencesTest, AccentColourReadsRedGreenBlueAlpha) {
  struct Case {
    uint32_t value;
    const char* text;
  } cases[] = {
      {0xFF0078D7, "0078d7ff"},
      {0x800078D7, "0078d780"},
      {0, "00000000"},
      {0x01020304, "02030401"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.text, FormatAccentColorHex(c.value));
  }
}

TEST(SystemPreferencesTest, ColourNamesAreSortedAndUnique) {
  const auto& table = system_colors_names::kSystemColors;
  for (size_t i = 1; i < std::size(table); ++i) {
    EXPECT_LT(table[i - 1].name, table[i].name);
  }
}

// Two initialisations (two contexts) register the window class once and
// make one window each; a collected object's window is gone with it, so a
// later broadcast reaches nothing of it.
TEST(SystemPreferencesTest, SecondInitialisationAndCollectedObjects) {
  test::NodeTestEnvironment env;
  v8::Local<v8::Object> prototype =
      env.RunScript("require('events').EventEmitter.prototype")
          .As<v8::Object>();
  StoreEmitterPrototype(env.isolate(), &prototype);
  {
    v8::HandleScope scope(env.isolate());
    v8::Local<v8::Context> other = v8::Context::New(env.isolate());
    for (v8::Local<v8::Context> context : {env.context(), other}) {
      v8::Context::Scope context_scope(context);
      InitSystemPreferencesModule(v8::Object::New(env.isolate()), context);
    }
    EXPECT_EQ(2, ColorWindows());
  }
  env.CollectGarbage();
  EXPECT_EQ(0, ColorWindows());
  EXPECT_EQ(0, win::BroadcastMessageForTesting(0x320, 0xFF0078D7, 0));
}

// In a utility process the object has neither window nor colour listener,
// and its methods answer.
TEST(SystemPreferencesTest, UtilityProcessObjectHasNoWindowOrListener) {
  const char* argv[] = {"vireo", "--type=utility"};
  base::CommandLine::Init(2, argv);
  ASSERT_TRUE(InUtilityProcess());
  test::NodeTestEnvironment env;
  v8::Local<v8::Object> prototype =
      env.RunScript("require('events').EventEmitter.prototype")
          .As<v8::Object>();
  StoreEmitterPrototype(env.isolate(), &prototype);
  v8::Local<v8::Object> exports = v8::Object::New(env.isolate());
  InitSystemPreferencesModule(exports, env.context());
  ASSERT_TRUE(env.context()
                  ->Global()
                  ->Set(env.context(),
                        gin::StringToV8(env.isolate(), "exports"), exports)
                  .FromMaybe(false));
  EXPECT_EQ(0, ColorWindows());
  EXPECT_EQ(0, gfx::SysColorChangeListenerCountForTesting());
  EXPECT_EQ("granted 18",
            env.RunScriptToString(
                "{ const p = exports.systemPreferences;"
                "let length = 0;"
                "try { p.getMediaAccessStatus('video'); }"
                "catch (e) { length = e.message.length; }"
                "`${p.getMediaAccessStatus('screen')} ${length}` }"));
  // The object goes with its script object, before the isolate.
  env.RunScript("exports = undefined;");
  env.CollectGarbage();
}

// The script surface with the system's inputs: colours, accent colour from
// the registry and from broadcasts, media access, colour changes after
// ready and animation settings.
TEST(SysPrefsTest, MainScriptChecksPass) {
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/system_preferences"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err.find("failed:"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace vireo
