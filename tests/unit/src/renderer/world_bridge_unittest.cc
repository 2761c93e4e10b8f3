// Values crossing between two script contexts of one isolate.

#include "src/renderer/world_bridge.h"

#include <gtest/gtest.h>
#include <v8-context.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-message.h>
#include <v8-primitive.h>
#include <v8-script.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "src/renderer/world_bridge_names.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

// Runs script in one V8 context, carries the result into a second context of the same isolate and
// checks there what arrived. The usual source is `isolated_`, the Node environment's own context;
// `main_` is a bare context made beside it. Run turns source text into a value, CarryToGlobal
// passes it through WorldBridge::CarryValue and stores it as `v` on the destination's global, and
// RunToString evaluates a check against `v` as text. A later carry replaces `v`, so a case
// finishes its checks before the next begins. Tests of failure open a TryCatch before the carry
// and read the exception from it.
class WorldBridgeTest : public testing::Test {
 protected:
  WorldBridgeTest()
      : isolated_(env_.context()), main_(v8::Context::New(env_.isolate())) {}

  v8::Isolate* isolate() { return env_.isolate(); }

  // Runs `source` in `context`; empty when it threw.
  v8::Local<v8::Value> Run(v8::Local<v8::Context> context,
                           std::string_view source) {
    v8::Context::Scope scope(context);
    // Holds the script's own exception here, so a TryCatch in the calling test sees what the carry
    // throws and nothing from the setup script.
    v8::TryCatch try_catch(isolate());
    v8::Local<v8::String> text =
        v8::String::NewFromUtf8(isolate(), source.data(),
                                v8::NewStringType::kNormal,
                                static_cast<int>(source.size()))
            .ToLocalChecked();
    v8::Local<v8::Script> script;
    v8::Local<v8::Value> result;
    // Both steps leave their handle empty on an exception, and a compile error skips the run.
    if (!v8::Script::Compile(context, text).ToLocal(&script) ||
        !script->Run(context).ToLocal(&result)) {
      // This marks the test as failed but does not stop it, so a caller has to check for the empty
      // handle before using it.
      ADD_FAILURE() << "script threw: " << ExceptionText(try_catch);
      return {};
    }
    // No HandleScope is opened in this method, so the handle belongs to the caller's scope and
    // stays valid until that one closes.
    return result;
  }

  // Goes through the string conversion of the result, so a boolean check is compared with "true".
  // A script that threw gives "<threw>", which no expected text equals, besides the failure Run
  // has already recorded.
  std::string RunToString(v8::Local<v8::Context> context,
                          std::string_view source) {
    v8::Local<v8::Value> value = Run(context, source);
    if (value.IsEmpty())
      return "<threw>";
    v8::String::Utf8Value text(isolate(), value);
    // The pointer is null when the conversion to a string itself fails.
    return *text ? *text : "";
  }

  // Uses the exception's string conversion, so an error reads as its name and message, such as
  // "TypeError: m".
  std::string ExceptionText(const v8::TryCatch& try_catch) {
    if (!try_catch.HasCaught())
      return "<none>";
    v8::String::Utf8Value text(isolate(), try_catch.Exception());
    return *text ? *text : "";
  }

  // Carries `value` from `from` to `to` and stores it as `v` on `to`'s
  // global; false when the carry failed (the exception is in `caught`).
  bool CarryToGlobal(v8::Local<v8::Context> from,
                     v8::Local<v8::Context> to,
                     v8::Local<v8::Value> value,
                     bool dynamic,
                     v8::TryCatch* caught) {
    v8::Local<v8::Value> carried;
    // The error side is fixed to the source world; the test for the other side has to call
    // CarryValue itself.
    if (!WorldBridge::CarryValue(from, to, value, from->Global(), dynamic,
                                 CarryErrorSide::kThrowInSource)
             .ToLocal(&carried)) {
      return false;
    }
    // A carry that returned a value must not leave an exception behind as well.
    EXPECT_FALSE(caught->HasCaught());
    v8::Context::Scope scope(to);
    // Replaces the `v` of an earlier case. Check() ends the process if the store fails.
    to->Global()
        ->Set(to, v8::String::NewFromUtf8Literal(isolate(), "v"), carried)
        .Check();
    return true;
  }

  // Must stay the first member: the constructor takes both contexts from it, and members are
  // initialised in the order of declaration.
  test::NodeTestEnvironment env_;
  v8::Local<v8::Context> isolated_;
  v8::Local<v8::Context> main_;
};

// Strict equality makes this stricter than comparing texts: a new symbol with the description 's'
// would fail. The BigInt is above both 2^53 and the signed 64-bit maximum, so passing it through a
// double or an int64_t would change it.
TEST_F(WorldBridgeTest, PrimitivesArriveIdentical) {
  const char* const kValues[] = {
      "'text'",      "4.5",       "true",
      "null",        "undefined", "12345678901234567890n",
      "Symbol('s')",
  };
  for (const char* source : kValues) {
    SCOPED_TRACE(source);
    v8::Local<v8::Value> value = Run(isolated_, source);
    v8::Local<v8::Value> carried;
    ASSERT_TRUE(WorldBridge::CarryValue(isolated_, main_, value,
                                        isolated_->Global(), false,
                                        CarryErrorSide::kThrowInSource)
                    .ToLocal(&carried));
    EXPECT_TRUE(carried->StrictEquals(value));
  }
}

// Each case builds a value in the isolated world and checks its copy in the
// main world with an expression that must be true there.
struct CopyCase {
  const char* name;
  const char* source;
  // Handed to CarryValue. False turns a getter into a plain value read during the copy; true keeps
  // accessors that call back into the source object.
  bool dynamic;
  const char* check;
};

TEST_F(WorldBridgeTest, CopiesBelongToTheDestination) {
  // The getter cases count reads from 0. Without the flag the copy reads once and `v.g` stays 1;
  // with it the carry reads nothing, so two reads from the main world give 1 and then 2. A class
  // instance loses its non-enumerable member and its prototype's method, and a TypeError arrives
  // as a plain Error. The nested cases are the deepest that pass: 999 arrays or 499 objects, one
  // level below those in FailuresThrowInTheSourceWorld. The setter case leaves `box` on the source
  // global for the check after the loop, where writing 4 has stored 4 * 2 = 8.
  const CopyCase kCases[] = {
      {"cycle", "(() => { const o = {a: 1}; o.self = o; return o; })()", false,
       "v.self === v && v.a === 1 && "
       "Object.getPrototypeOf(v) === Object.prototype"},
      {"shared member", "(() => { const s = {k: 1}; return {x: s, y: s}; })()",
       false, "v.x === v.y && v.x.k === 1"},
      {"array", "[1, 'two', {three: 3}]", false,
       "Array.isArray(v) && v instanceof Array && v.length === 3 && "
       "v[2].three === 3"},
      {"class instance",
       "(() => { class K { constructor() { this.a = 1; "
       "Object.defineProperty(this, 'hidden', {value: 2}); } m() {} } "
       "return new K(); })()",
       false,
       "v.a === 1 && !('hidden' in v) && v.m === undefined && "
       "Object.getPrototypeOf(v) === Object.prototype"},
      {"index and symbol keys",
       "(() => { const o = {7: 'seven'}; o[Symbol.for('k')] = 'sym'; "
       "return o; })()",
       false, "v[7] === 'seven' && v[Symbol.for('k')] === 'sym'"},
      {"getter without the flag",
       "globalThis.reads = 0; ({ get g() { return ++globalThis.reads; } })",
       false,
       "v.g === 1 && v.g === 1 && "
       "Object.getOwnPropertyDescriptor(v, 'g').get === undefined"},
      {"getter with the flag",
       "globalThis.reads = 0; ({ get g() { return ++globalThis.reads; } })",
       true, "v.g === 1 && v.g === 2"},
      {"setter with the flag",
       "globalThis.box = {n: 0, set n2(x) { this.n = x * 2; }}; box", true,
       "(v.n2 = 4, true)"},
      {"map", "new Map([[1, 'a']])", false,
       "v instanceof Map && v.get(1) === 'a'"},
      {"set", "new Set([1, 2])", false, "v instanceof Set && v.has(2)"},
      {"date", "new Date(5)", false, "v instanceof Date && v.getTime() === 5"},
      {"regexp", "/a+b/g", false,
       "v instanceof RegExp && v.source === 'a+b' && v.global"},
      {"typed array", "new Uint8Array([1, 2, 3])", false,
       "v instanceof Uint8Array && v[2] === 3"},
      {"error", "new TypeError('m')", false,
       "v instanceof Error && v.constructor === Error && v.message === 'm'"},
      {"999 nested arrays",
       "(() => { let v = 1; for (let i = 0; i < 999; i++) v = [v]; "
       "return v; })()",
       false,
       "(() => { let n = 0; let x = v; while (Array.isArray(x)) "
       "{ x = x[0]; n++; } return n === 999 && x === 1; })()"},
      {"499 nested objects",
       "(() => { let v = 1; for (let i = 0; i < 499; i++) v = {v}; "
       "return v; })()",
       false,
       "(() => { let n = 0; let x = v; while (typeof x === 'object') "
       "{ x = x.v; n++; } return n === 499 && x === 1; })()"},
      {"one function twice",
       "(() => { const f = () => 1; return {x: f, y: f}; })()", false,
       "typeof v.x === 'function' && v.x === v.y && v.x() === 1"},
  };
  for (const CopyCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Releases the handles of one case before the next, which matters with values nested hundreds
    // deep.
    v8::HandleScope scope(isolate());
    v8::TryCatch try_catch(isolate());
    v8::Local<v8::Value> value = Run(isolated_, c.source);
    ASSERT_FALSE(value.IsEmpty());
    // A failed assertion leaves the whole test, so the later cases do not run either.
    ASSERT_TRUE(CarryToGlobal(isolated_, main_, value, c.dynamic, &try_catch))
        << ExceptionText(try_catch);
    EXPECT_EQ(RunToString(main_, c.check), "true");
  }
  // The setter case ran the source setter with the source object.
  EXPECT_EQ(RunToString(isolated_, "box.n"), "8");
}

struct FailureCase {
  const char* name;
  const char* source;
  // Null where the case only requires that something is thrown, without fixing its text.
  const char* error;  // Exception text, in the source world.
};

// Checks both that the carry fails and which world the error object belongs to, since script there
// can only match it with `instanceof` against its own constructors.
TEST_F(WorldBridgeTest, FailuresThrowInTheSourceWorld) {
  // Has to outlive the table below, which keeps pointers into it.
  const std::string too_deep = std::string("TypeError: ") + kCarryTooDeepError;
  // Arrays fail at 1000 levels and objects at 500. An array holding itself ends in the same depth
  // error, although the object cycle in CopiesBelongToTheDestination is copied with its identity
  // kept. A failing member fails the whole copy: `ok: 1` does not arrive without `bad`.
  const FailureCase kCases[] = {
      {"1000 nested arrays",
       "(() => { let v = 1; for (let i = 0; i < 1000; i++) v = [v]; "
       "return v; })()",
       too_deep.c_str()},
      {"500 nested objects",
       "(() => { let v = 1; for (let i = 0; i < 500; i++) v = {v}; "
       "return v; })()",
       too_deep.c_str()},
      {"array holding itself",
       "(() => { const a = []; a.push(a); return a; })()", too_deep.c_str()},
      {"member of a failing copy",
       "(() => { const a = []; a.push(a); return {ok: 1, bad: a}; })()",
       too_deep.c_str()},
      {"map holding a function", "new Map([[1, () => 1]])", nullptr},
  };
  for (const FailureCase& c : kCases) {
    SCOPED_TRACE(c.name);
    v8::HandleScope scope(isolate());
    v8::Local<v8::Value> value = Run(isolated_, c.source);
    ASSERT_FALSE(value.IsEmpty());
    v8::TryCatch try_catch(isolate());
    EXPECT_FALSE(CarryToGlobal(isolated_, main_, value, false, &try_catch));
    ASSERT_TRUE(try_catch.HasCaught());
    if (c.error) {
      EXPECT_EQ(ExceptionText(try_catch), c.error);
    }
    v8::Local<v8::Context> thrown_in;
    // The creation context is the one whose constructors made the error object, whichever context
    // happens to be entered now.
    ASSERT_TRUE(
        try_catch.Exception().As<v8::Object>()->GetCreationContext().ToLocal(
            &thrown_in));
    EXPECT_TRUE(thrown_in == isolated_);
  }
}

// Uses the self-holding array that fails in the source world above, so the only difference is the
// requested side, and the error object must now come from `main_`.
TEST_F(WorldBridgeTest, FailuresThrowInTheDestinationWhenAsked) {
  v8::Local<v8::Value> value =
      Run(isolated_, "(() => { const a = []; a.push(a); return a; })()");
  v8::TryCatch try_catch(isolate());
  EXPECT_TRUE(WorldBridge::CarryValue(isolated_, main_, value,
                                      isolated_->Global(), false,
                                      CarryErrorSide::kThrowInDestination)
                  .IsEmpty());
  ASSERT_TRUE(try_catch.HasCaught());
  v8::Local<v8::Context> thrown_in;
  ASSERT_TRUE(
      try_catch.Exception().As<v8::Object>()->GetCreationContext().ToLocal(
          &thrown_in));
  EXPECT_TRUE(thrown_in == main_);
}

// Changes an existing member and adds a new one after the carry, because a copy that still
// forwarded to its source could show either.
TEST_F(WorldBridgeTest, CopyIsASnapshot) {
  v8::Local<v8::Value> value = Run(isolated_, "globalThis.src = {n: 1}; src");
  v8::TryCatch try_catch(isolate());
  ASSERT_TRUE(CarryToGlobal(isolated_, main_, value, false, &try_catch));
  Run(isolated_, "src.n = 2; src.added = true");
  EXPECT_EQ(RunToString(main_, "v.n === 1 && !('added' in v)"), "true");
}

// Carries a function out and back. The first trip must give a different function object, and the
// second must unwrap it instead of adding another proxy, or the final strict comparison would
// fail.
TEST_F(WorldBridgeTest, FunctionGoingHomeArrivesAsItself) {
  v8::Local<v8::Value> function = Run(isolated_, "(() => 1)");
  v8::Local<v8::Value> proxy;
  ASSERT_TRUE(WorldBridge::CarryValue(isolated_, main_, function,
                                      isolated_->Global(), false,
                                      CarryErrorSide::kThrowInSource)
                  .ToLocal(&proxy));
  ASSERT_TRUE(proxy->IsFunction());
  EXPECT_FALSE(proxy->StrictEquals(function));
  v8::Local<v8::Value> back;
  // The contexts trade places for the way back, and the global passed along is that of the new
  // source.
  ASSERT_TRUE(WorldBridge::CarryValue(main_, isolated_, proxy, main_->Global(),
                                      false, CarryErrorSide::kThrowInSource)
                  .ToLocal(&back));
  EXPECT_TRUE(back->StrictEquals(function));
}

// Each case carries `source` (a function, or an object holding one) into
// the main world as `v`, then runs `call` there; `after`, when given, runs
// in the isolated world afterwards. Both give the expected texts.
struct CallCase {
  const char* name;
  const char* source;
  const char* call;
  const char* expected;
  // Null when the case has nothing to check in the isolated world; `after_expected` is then
  // unused.
  const char* after;
  const char* after_expected;
};

TEST_F(WorldBridgeTest, ProxyCallsRunInTheHomeWorld) {
  // Has to outlive the table, which keeps a pointer into it.
  const std::string no_message =
      std::string("true|") + kProxyThrewWithoutMessage;
  // In the first case `o.k = 2` changes only the copy, so the caller's `a.k` stays 1 while the
  // returned copy has 2. The receiver case ignores how `who` is called: even `w.call({})` runs
  // with `held`. With `new`, the function sees no `new.target` and its 1 is not what the caller
  // gets, which is an object. An argument that fails to carry stops the call before the function
  // runs, so `ran` stays false. In the last case the callback is itself proxied into the isolated
  // world and returns 41, and 41 + 1 travels back as 42.
  const CallCase kCases[] = {
      {"arguments and result are copies",
       "(o) => { o.k = 2; return {got: o, own: o instanceof Object}; }",
       "(() => { const a = {k: 1}; const r = v(a); "
       "return [a.k, r.got.k, r.own, r instanceof Object].join(); })()",
       "1,2,true,true", nullptr, nullptr},
      {"thrown TypeError", "() => { throw new TypeError('m'); }",
       "(() => { try { v(); } catch (e) { "
       "return (e.constructor === Error) + '|' + e.message; } })()",
       "true|m", nullptr, nullptr},
      {"thrown string", "() => { throw 'plain'; }",
       "(() => { try { v(); } catch (e) { "
       "return (e.constructor === Error) + '|' + e.message; } })()",
       no_message.c_str(), nullptr, nullptr},
      {"receiver is the source object",
       "globalThis.held = { who() { return this === globalThis.held; } }; held",
       "(() => { const w = v.who; return [v.who(), w(), w.call({})].join(); "
       "})()",
       "true,true,true", nullptr, nullptr},
      {"new makes a plain call",
       "globalThis.targets = []; "
       "(function () { targets.push(new.target === undefined); return 1; })",
       "typeof new v()", "object", "targets.join()", "true"},
      {"result that cannot be carried back",
       "() => { const a = []; a.push(a); return a; }",
       "(() => { try { v(); } catch (e) { return (e.constructor === Error) + "
       "'|' + e.message.includes('nested too deeply'); } })()",
       "true|true", nullptr, nullptr},
      {"argument that cannot be carried",
       "globalThis.ran = false; () => { ran = true; }",
       "(() => { const a = []; a.push(a); try { v(a); } catch (e) { "
       "return e instanceof TypeError; } })()",
       "true", "ran", "false"},
      {"proxy of a proxy for a third world", "(f) => f() + 1", "v(() => 41)",
       "42", nullptr, nullptr},
  };
  for (const CallCase& c : kCases) {
    SCOPED_TRACE(c.name);
    v8::HandleScope scope(isolate());
    v8::TryCatch try_catch(isolate());
    v8::Local<v8::Value> value = Run(isolated_, c.source);
    ASSERT_FALSE(value.IsEmpty());
    ASSERT_TRUE(CarryToGlobal(isolated_, main_, value, false, &try_catch));
    EXPECT_EQ(RunToString(main_, c.call), c.expected);
    if (c.after) {
      // Runs after the call, since it reads what the source function left on its own global.
      EXPECT_EQ(RunToString(isolated_, c.after), c.after_expected);
    }
  }
}

// The promise in the main world must be one of its own, and its outcome is copied when the source
// settles, so a failure to copy can only show up as a rejection.
TEST_F(WorldBridgeTest, ForwardedPromisesSettleWithCopies) {
  // Expected texts join the outcome with two details. For `{k: 1}` that is `k` and whether the
  // value is a main-world Object; `[1, 2]` has no `k`, so its length 2 is used. The last source
  // promise is fulfilled, yet its value cannot be copied, so the main world sees a rejection; the
  // handler blanks the long depth message, leaving "rejected|true|".
  struct {
    const char* source;
    const char* expected;
  } const kCases[] = {
      {"Promise.resolve({k: 1})", "fulfilled|1|true"},
      {"Promise.reject(new TypeError('bad'))", "rejected|true|bad"},
      {"new Promise(r => setTimeout(() => r([1, 2]), 0))", "fulfilled|2|true"},
      {"Promise.resolve((() => { const a = []; a.push(a); return a; })())",
       "rejected|true|"},
  };
  int index = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.source);
    v8::HandleScope scope(isolate());
    v8::TryCatch try_catch(isolate());
    v8::Local<v8::Value> value = Run(isolated_, c.source);
    ASSERT_TRUE(CarryToGlobal(isolated_, main_, value, false, &try_catch));
    // One outcome per case, so a late settlement cannot land in another's.
    const std::string outcome = "outcome" + std::to_string(index++);
    Run(main_,
        "globalThis." + outcome +
            " = 'pending'; "
            "v instanceof Promise && v.then("
            "x => { " +
            outcome +
            " = 'fulfilled|' + (x.k ?? x.length) + '|' + "
            "(x instanceof Object); }, "
            "e => { " +
            outcome +
            " = 'rejected|' + (e.constructor === Error) + "
            "'|' + (e.message.includes('nested too deeply') ? '' : e.message); "
            "})");
    // A timer settles the third case: wait for it, within a bound.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The body runs before the deadline is looked at, so the loop is turned at least once even on
    // a slow machine.
    do {
      env_.RunUntilIdle();
      // Runs promise reactions still queued after the event loop went idle, including the handlers
      // that write the outcome.
      isolate()->PerformMicrotaskCheckpoint();
      if (RunToString(main_, outcome) != "pending") {
        break;
      }
      // Gives the timer time to come due without spinning.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < deadline);
    // When the bound runs out the outcome is still "pending", so the case fails here instead of
    // hanging.
    EXPECT_EQ(RunToString(main_, outcome), c.expected);
  }
}

}  // namespace
}  // namespace vireo
