/*
 * Checks the conversions between C++ browser types and JavaScript values: web contents, frames,
 * referrers, permissions, small enumerations, cloneable messages and cache statistics. Each test
 * creates its own Node environment, converts a value, and compares the result as JSON or has a
 * script inspect it as the global `probe`. Tests that wrap web contents or frames first store the
 * EventEmitter prototype for the isolate. Converters that read from JavaScript report a wrong
 * value by returning false, while a frame that no longer exists is a success with a null result.
 */
#include "src/contents/content_converters.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/content/public/test/mock_render_process_host.h"
#include "platform/content/public/test/test_render_frame_host.h"
#include "platform/content/public/test/test_web_contents.h"
#include "src/bridge/converters/web_cache_converters.h"
#include "src/bridge/emitter_prototype.h"
#include "src/contents/web_contents_wrapper.h"
#include "tests/unit/src/bridge/converters/converter_test_util.h"

namespace vireo {
namespace {

using test::ToJson;

// Frame objects are event emitters.
void StoreEventEmitterPrototype(test::NodeTestEnvironment& env) {
  v8::Local<v8::Object> prototype =
      env.RunScript("require('events').EventEmitter.prototype")
          .As<v8::Object>();
  StoreEmitterPrototype(env.isolate(), &prototype);
}

TEST(ContentConvertersTest, WebContentsObjectsConvertWhileAlive) {
  test::NodeTestEnvironment env;
  // Web-contents objects are event emitters.
  v8::Local<v8::Object> prototype =
      env.RunScript("require('events').EventEmitter.prototype")
          .As<v8::Object>();
  StoreEmitterPrototype(env.isolate(), &prototype);
  content::TestWebContents contents;
  EXPECT_TRUE(ConvertWebContentsToV8(env.isolate(), nullptr)->IsNull());
  v8::Local<v8::Value> object =
      ConvertWebContentsToV8(env.isolate(), &contents);
  // Converting the same contents twice must give the identical object, so that scripts can compare
  // with === and keep what they attached to it.
  EXPECT_TRUE(
      object->StrictEquals(ConvertWebContentsToV8(env.isolate(), &contents)));
  content::WebContents* out = nullptr;
  ASSERT_TRUE(ConvertV8ToWebContents(env.isolate(), object, &out));
  EXPECT_EQ(&contents, out);

  // Only the wrapper goes away here. The script object is still referenced and `contents` is still
  // alive, yet the object must stop converting.
  delete WebContentsWrapper::FindFor(&contents);
  out = nullptr;
  EXPECT_FALSE(ConvertV8ToWebContents(env.isolate(), object, &out));
  EXPECT_FALSE(
      ConvertV8ToWebContents(env.isolate(), env.RunScript("({})"), &out));
  // Neither failed conversion may leave a pointer behind.
  EXPECT_EQ(nullptr, out);
}

// A frame has two script forms, an object and a routing reference, each with its own reader. Both
// are created while the frame lives and read again after it is destroyed.
TEST(ContentConvertersTest, FramesAndRoutingReferencesOutliveTheirFrame) {
  test::NodeTestEnvironment env;
  StoreEventEmitterPrototype(env);
  content::MockRenderProcessHost process(4);
  auto frame = std::make_unique<content::TestRenderFrameHost>(&process, 9);
  v8::Local<v8::Value> object = ConvertFrameToV8(env.isolate(), frame.get());
  v8::Local<v8::Value> reference =
      ConvertFrameHostToRoutingRef(env.isolate(), frame.get());
  EXPECT_TRUE(ConvertFrameToV8(env.isolate(), nullptr)->IsNull());
  EXPECT_TRUE(ConvertFrameHostToRoutingRef(env.isolate(), nullptr)->IsNull());

  content::RenderFrameHost* out = nullptr;
  ASSERT_TRUE(ConvertV8ToFrameMain(env.isolate(), object, &out));
  EXPECT_EQ(frame.get(), out);
  ASSERT_TRUE(ConvertV8ToFrameRoutingArgs(env.isolate(), reference, &out));
  EXPECT_EQ(frame.get(), out);
  // The two forms are not interchangeable: each reader refuses the other's value.
  EXPECT_FALSE(ConvertV8ToFrameMain(env.isolate(), reference, &out));
  EXPECT_FALSE(ConvertV8ToFrameRoutingArgs(env.isolate(), object, &out));
  EXPECT_FALSE(
      ConvertV8ToFrameRoutingArgs(env.isolate(), env.RunScript("({})"), &out));

  // The listener has to be in place before the conversions that warn, as it collects only what is
  // emitted afterwards.
  env.RunScript(
      "var warnings = []; process.on('warning', (w) => warnings.push(w));");
  frame.reset();
  ASSERT_TRUE(ConvertV8ToFrameMain(env.isolate(), object, &out));
  EXPECT_EQ(nullptr, out);
  content::TestRenderFrameHost other(&process, 10);
  // Points `out` at a live frame first. It is already null from the check before, so without this
  // a converter that wrote nothing would pass too.
  out = &other;
  ASSERT_TRUE(ConvertV8ToFrameRoutingArgs(env.isolate(), reference, &out));
  EXPECT_EQ(nullptr, out);
  ASSERT_TRUE(ConvertV8ToFrameRoutingArgs(env.isolate(), reference, &out));
  // Node delivers process warnings asynchronously, so the loop must run before the script counts
  // them.
  env.RunUntilIdle();
  // Three conversions ran after the frame was destroyed, one of the object and two of the
  // reference. The expected two warnings match the reference's, so a repeated use warns again.
  EXPECT_EQ("2 vireo",
            env.RunScriptToString("warnings.length + ' ' + warnings[0].name"));
}

TEST(ContentConvertersTest, ReferrersRoundTripWithPolicyNames) {
  test::NodeTestEnvironment env;
  // The position of a name is the numeric value of its policy, so the order must not change: index
  // 7 is "same-origin".
  const char* const names[] = {"unsafe-url",
                               "default",
                               "no-referrer-when-downgrade",
                               "no-referrer",
                               "origin",
                               "origin-when-cross-origin",
                               "strict-origin-when-cross-origin",
                               "same-origin",
                               "strict-origin"};
  // Runs one step past the named range 0 to 8 on either side. `named` keeps -1 and 9 from indexing
  // the array, and both are written as "unknown".
  for (int32_t policy = -1; policy <= 9; ++policy) {
    SCOPED_TRACE(policy);
    content::Referrer referrer;
    referrer.url = GURL("https://a.example/p");
    referrer.policy = static_cast<network::mojom::ReferrerPolicy>(policy);
    v8::Local<v8::Value> object = ConvertReferrerToV8(env.isolate(), referrer);
    const bool named = policy >= 0 && policy <= 8;
    EXPECT_EQ(std::string(R"({"url":"https://a.example/p","policy":")") +
                  (named ? names[policy] : "unknown") + "\"}",
              ToJson(env, object));
    content::Referrer read;
    // "default" and the fallback name are written but never read.
    EXPECT_EQ(named && policy != 1,
              ConvertV8ToReferrer(env.isolate(), object, &read));
  }
  content::Referrer read;
  // Policy names are read without regard to case, and the URL text is kept as given even though
  // "x" is not an absolute URL.
  ASSERT_TRUE(ConvertV8ToReferrer(
      env.isolate(), env.RunScript("({url: 'x', policy: 'Same-Origin'})"),
      &read));
  EXPECT_EQ(network::mojom::ReferrerPolicy::kSameOrigin, read.policy);
  EXPECT_EQ("x", read.url.spec());
  // Both properties are required; an object with just one of them is refused.
  EXPECT_FALSE(
      ConvertV8ToReferrer(env.isolate(), env.RunScript("({url: 'x'})"), &read));
  EXPECT_FALSE(ConvertV8ToReferrer(
      env.isolate(), env.RunScript("({policy: 'origin'})"), &read));
  blink::mojom::Referrer page_referrer;
  EXPECT_EQ(
      R"({"url":"","policy":"default"})",
      ToJson(env, ConvertWebContentsRecordToV8(env.isolate(), page_referrer)));
}

TEST(ContentConvertersTest, PermissionsAndSmallEnumerations) {
  test::NodeTestEnvironment env;
  StoreEventEmitterPrototype(env);
  // Types 8 and 9 share one name. 0 and 51 show the fallback, 51 being one past the highest named
  // value in the table.
  struct Case {
    int32_t type;
    const char* name;
  } const cases[] = {
      {0, "unknown"},      {1, "midiSysex"},     {3, "notifications"},
      {8, "media"},        {9, "media"},         {38, "keyboardLock"},
      {39, "pointerLock"}, {45, "bluetooth"},    {46, "fullscreen"},
      {47, "hid"},         {48, "openExternal"}, {49, "serial"},
      {50, "usb"},         {51, "unknown"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::string("\"") + c.name + "\"",
              ToJson(env, ConvertPermissionTypeToV8(env.isolate(), &c.type)));
  }

  content::MockRenderProcessHost process(5);
  content::TestRenderFrameHost frame(&process, 1);
  // The first two numbers identify the frame made above, process 5 and frame 1. The integers at
  // the end must come out as plain booleans, 7 as true and 0 as false.
  PermissionRequestDetails details{5, 1, "https://o.example", true, 7, 0};
  test::SetProbe(env, ConvertPermissionDetailsToV8(env.isolate(), details));
  EXPECT_EQ("true", env.RunScriptToString("typeof probe.frame === 'object' && "
                                          "probe.frame !== null"));
  // The replacer leaves out `frame`, which is a live object and has been checked separately, so
  // that the remaining fields compare as fixed text.
  EXPECT_EQ(
      R"({"securityOrigin":"https://o.example","isMainFrame":true,)"
      R"("hasUserGesture":true,"requestedAgain":false})",
      env.RunScriptToString(
          "JSON.stringify(probe, (k, v) => k === 'frame' ? undefined : v)"));
  // No frame has this id in process 5. The details still convert, with `frame` set to null.
  details.render_frame_id = 2;
  test::SetProbe(env, ConvertPermissionDetailsToV8(env.isolate(), details));
  EXPECT_EQ("null", env.RunScriptToString("probe.frame"));

  for (const char* falsy : {"''", "0", "null", "undefined"}) {
    // Starts at a value that is neither 0 nor 1, so a converter that returned true without writing
    // would be noticed. Values of any type are accepted by truthiness: falsy gives 1, truthy gives
    // 0.
    int32_t out = 5;
    EXPECT_TRUE(
        ConvertV8ToInvertedBool(env.isolate(), env.RunScript(falsy), &out));
    EXPECT_EQ(1, out);
  }
  int32_t out = 5;
  EXPECT_TRUE(
      ConvertV8ToInvertedBool(env.isolate(), env.RunScript("'x'"), &out));
  EXPECT_EQ(0, out);

  const char* const levels[] = {"debug", "info", "warning", "error"};
  for (int32_t level = 0; level < 4; ++level) {
    EXPECT_EQ(std::string("\"") + levels[level] + "\"",
              ToJson(env, ConvertWebContentsEnumToV8(env.isolate(), &level)));
  }
  const int32_t bad_level = 4;
  // A level past the last name ends the process instead of producing a fallback name. The death
  // test runs the call in a child process, so this test carries on.
  EXPECT_DEATH(ConvertWebContentsEnumToV8(env.isolate(), &bad_level), "");

  int32_t action = -1;
  EXPECT_TRUE(ConvertV8ToWebContentsEnum(
      env.isolate(), env.RunScript("'keepSelection'"), &action));
  EXPECT_EQ(1, action);
  // Unlike referrer policies, these names are case-sensitive, and a refused name leaves the
  // earlier result of 1 in place.
  EXPECT_FALSE(ConvertV8ToWebContentsEnum(
      env.isolate(), env.RunScript("'KeepSelection'"), &action));
  EXPECT_EQ(1, action);

  // The largest uint32_t shows that the value stays unsigned; passed through int32_t it would come
  // out as -1.
  const uint32_t big = 0xFFFFFFFF;
  EXPECT_EQ("4294967295", ToJson(env, ConvertUint32ToV8(env.isolate(), &big)));
}

TEST(ContentConvertersTest, CloneableMessagesRoundTrip) {
  test::NodeTestEnvironment env;
  blink::CloneableMessage message;
  // The Map is there because JSON cannot carry one. It is checked by looking up key 1 on the copy,
  // which gives the 2 at the end of the expected text.
  ASSERT_TRUE(ConvertV8ToCloneableMessage(
      env.isolate(), env.RunScript("({a: [1, 'b'], c: new Map([[1, 2]])})"),
      &message));
  test::SetProbe(env, ConvertCloneableMessageToV8(env.isolate(), message));
  EXPECT_EQ(R"({"a":[1,"b"]} 2)",
            env.RunScriptToString(
                "JSON.stringify({a: probe.a}) + ' ' + probe.c.get(1)"));
  {
    // A function cannot be cloned, and the attempt may throw in the isolate. The TryCatch keeps
    // such an exception from staying pending beyond this block.
    v8::TryCatch try_catch(env.isolate());
    EXPECT_FALSE(ConvertV8ToCloneableMessage(
        env.isolate(), env.RunScript("({f() {}})"), &message));
  }
}

TEST(ContentConvertersTest, ResourceStatistics) {
  test::NodeTestEnvironment env;
  blink::WebCacheResourceTypeStats stats;
  stats.images = {1, 2, 3};
  // 1 << 40 is 1099511627776, too large for 32 bits but below 2^53, so a JavaScript number holds
  // it exactly. The groups left unset must still appear, with zeros.
  stats.scripts = {4, 5, uint64_t{1} << 40};
  stats.other = {7, 8, 9};
  EXPECT_EQ(R"({"images":{"count":1,"size":2,"liveSize":3},)"
            R"("scripts":{"count":4,"size":5,"liveSize":1099511627776},)"
            R"("cssStyleSheets":{"count":0,"size":0,"liveSize":0},)"
            R"("xslStyleSheets":{"count":0,"size":0,"liveSize":0},)"
            R"("fonts":{"count":0,"size":0,"liveSize":0},)"
            R"("other":{"count":7,"size":8,"liveSize":9}})",
            ToJson(env, ConvertWebFrameRecordToV8(env.isolate(), stats)));
}

}  // namespace
}  // namespace vireo
