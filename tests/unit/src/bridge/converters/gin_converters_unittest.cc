/*
 * Checks that argument converters work through methods bound on a script object, not just when
 * called directly. The test binds small callbacks, exposes their object as the global probe and
 * calls them from script. Good arguments must reach the callback, and a bad one must raise an
 * error naming its position and type.
 */
#include "src/bridge/converters/gin_converters.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/functional/bind.h"
#include "src/bridge/script_dictionary.h"
#include "src/contents/content_converters.h"
#include "tests/unit/src/bridge/converters/converter_test_util.h"

namespace vireo {
namespace {

constexpr char kBadObject[] =
    "Argument 0 could not be converted: a value of type object was given.";

// The message of what `call` throws, or "none".
std::string Thrown(test::NodeTestEnvironment& env, const std::string& call) {
  // The value of the script is that of its last evaluated statement: 'none' after a call that
  // returns, the message after one that throws.
  return env.RunScriptToString("try { " + call +
                               "; 'none' } catch (e) { e.message }");
}

TEST(GinConvertersTest, BoundMethodsRaiseTheArgumentErrorOfTheFirstBadValue) {
  test::NodeTestEnvironment env;
  ScriptDictionary api = ScriptDictionary::CreateEmpty(env.isolate());
  gfx::Point last_point;
  ui::Accelerator last_accelerator;
  // The two bound pointers lead to the locals above, so the test can look at what the callback
  // received.
  api.SetMethod("place", base::BindRepeating(
                             [](gfx::Point* point, ui::Accelerator* accelerator,
                                gfx::Point p, ui::Accelerator a) {
                               *point = p;
                               *accelerator = a;
                             },
                             &last_point, &last_accelerator));
  api.SetMethod("keys", base::BindRepeating(
                            [](input::NativeWebKeyboardEvent e) { return e; }));
  api.SetMethod("referrer",
                base::BindRepeating([](content::Referrer r) { return r; }));
  test::SetProbe(env, api.GetHandle());

  EXPECT_EQ("none", Thrown(env, "probe.place({x: 1, y: 2}, 'Ctrl+A')"));
  EXPECT_EQ(gfx::Point(1, 2), last_point);
  EXPECT_EQ(ui::Accelerator(ui::VKEY_A, ui::EF_CONTROL_DOWN), last_accelerator);
  // Both arguments are bad, yet the error names argument 0: the first failure in order is the one
  // reported.
  EXPECT_EQ(kBadObject, Thrown(env, "probe.place({x: 1}, 'Nope+')"));
  EXPECT_EQ(
      "Argument 1 could not be converted: a value of type string was given.",
      Thrown(env, "probe.place({x: 1, y: 2}, 'Ctrl+Alt')"));
  EXPECT_EQ(gfx::Point(1, 2), last_point);

  // The event goes in and comes back out through its converters. Script gave only 'q', so "KeyQ"
  // was derived on the way.
  EXPECT_EQ("keyDown KeyQ",
            env.RunScriptToString("const k = probe.keys({type: 'keyDown', "
                                  "keyCode: 'q'}); k.type + ' ' + k.code"));
  EXPECT_EQ(kBadObject, Thrown(env, "probe.keys({type: 'keyDown'})"));
  // The policy is matched without letter case and written back in lower case. An unaccepted
  // policy, as in the next call, rejects the whole object.
  EXPECT_EQ("origin",
            env.RunScriptToString("probe.referrer({url: 'https://a/', policy: "
                                  "'ORIGIN'}).policy"));
  EXPECT_EQ(
      kBadObject,
      Thrown(env, "probe.referrer({url: 'https://a/', policy: 'default'})"));
}

}  // namespace
}  // namespace vireo
