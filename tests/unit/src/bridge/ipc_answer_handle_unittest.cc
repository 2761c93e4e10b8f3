// The main script's answer to a page's message that expects one.

#include "src/bridge/ipc_answer_handle.h"

#include <gtest/gtest.h>
#include <v8-json.h>
#include <v8-primitive.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/base/functional/bind.h"
#include "src/bridge/ipc_value_envelope.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

class IpcAnswerHandleTest : public testing::Test {
 protected:
  // Puts a new handle on the global object as `handle`; its answers are
  // kept as JSON in `answers_`.
  void MakeHandle() {
    // No local handle outlives this scope, so after `MakeHandle` the global property is what keeps
    // the wrapper reachable and deleting it makes the wrapper collectable.
    v8::HandleScope scope(env_.isolate());
    auto [wrapper, handle] = IpcAnswerHandle::Create(
        env_.isolate(),
        base::BindOnce(
            [](IpcAnswerHandleTest* self, blink::CloneableMessage message) {
              v8::Isolate* isolate = self->env_.isolate();
              v8::HandleScope scope(isolate);
              v8::Local<v8::String> json;
              ASSERT_TRUE(
                  v8::JSON::Stringify(self->env_.context(),
                                      DeserializeFromIpc(isolate, message))
                      .ToLocal(&json));
              // Appended, not assigned, so a second answer would show up as an extra entry.
              self->answers_.push_back(*v8::String::Utf8Value(isolate, json));
            },
            base::Unretained(this)));
    ASSERT_TRUE(handle);
    ASSERT_TRUE(
        env_.context()
            ->Global()
            ->Set(env_.context(),
                  v8::String::NewFromUtf8Literal(env_.isolate(), "handle"),
                  wrapper)
            .FromMaybe(false));
  }

  test::NodeTestEnvironment env_;
  // Destroyed before `env_`, as members go in reverse order. An answer sent while the isolate is
  // torn down would reach a dead vector, so a handle has to be collected before the test ends.
  std::vector<std::string> answers_;
};

TEST_F(IpcAnswerHandleTest, AnswersOnceAndRefusesUncloneableValues) {
  MakeHandle();
  // The function cannot be cloned, so the first call throws, but it does not use up the handle:
  // `{ok: 1}` is still sent and gives true. The third call finds the handle used and gives false
  // without sending 2.
  EXPECT_EQ(env_.RunScriptToString(
                "const results = [];\n"
                "try { handle.answer(() => 1); results.push('sent'); }\n"
                "catch (e) { results.push(e.constructor.name); }\n"
                "results.push(handle.answer({ok: 1}));\n"
                "results.push(handle.answer(2));\n"
                "results.join()"),
            "Error,true,false");
  EXPECT_EQ(answers_, std::vector<std::string>{"{\"ok\":1}"});
  // Collected before the isolate goes, so its native half is freed.
  env_.RunScript("delete globalThis.handle");
  env_.CollectGarbage();
}

TEST_F(IpcAnswerHandleTest, ACollectedUnansweredHandleAnswersAnError) {
  MakeHandle();
  env_.RunScript("delete globalThis.handle");
  env_.CollectGarbage();
  // Collection itself sends the answer, so the page's side is not left waiting for a handle that
  // no longer exists.
  EXPECT_EQ(answers_,
            std::vector<std::string>{"{\"error\":\"Reply was never sent\"}"});
}

}  // namespace
}  // namespace vireo
