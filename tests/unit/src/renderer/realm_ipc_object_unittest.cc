/*
 * Drives the script-facing IPC object against a recording browser end, with both ends of one
 * message pipe in the same process. A script's call on the object enters the pipe at realm_side_,
 * leaves it at browser_side_ and reaches MainEnd, which writes it down as a line of text. The
 * tests run the environment until idle before they read those lines. The object finds its channel
 * through a process-wide finder, which the fixture installs and takes away again.
 */
#include "src/renderer/realm_ipc_object.h"

#include <gtest/gtest.h>
#include <v8-json.h>
#include <v8-primitive.h>

#include <string>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/mojo/core/pipe_core.h"
#include "src/bridge/ipc_value_envelope.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

// The browser's end: each call as a line, values as JSON.
class MainEnd : public mojom::RendererToMainIpc {
 public:
  explicit MainEnd(test::NodeTestEnvironment* env) : env_(env) {}

  // The channel hands over an untyped endpoint when the interface is asked for by name; giving it
  // its type here routes the incoming calls to this object.
  void Bind(mojo::PendingAssociatedEndpoint endpoint) {
    receiver_.Bind(mojo::PendingAssociatedReceiver<mojom::RendererToMainIpc>(
        std::move(endpoint)));
  }

  void SendMessage(bool internal,
                   const std::string& channel,
                   blink::CloneableMessage payload) override {
    lines.push_back("send " + std::to_string(internal) + " " + channel + " " +
                    Json(payload));
  }
  void SendMessageWithReply(bool internal,
                            const std::string& channel,
                            blink::CloneableMessage payload,
                            AnswerCallback callback) override {
    lines.push_back("invoke " + std::to_string(internal) + " " + channel + " " +
                    Json(payload));
    blink::CloneableMessage answer;
    v8::HandleScope scope(env_->isolate());
    // The answer is 42 whatever was asked. ASSERT_TRUE returns from this method on failure, so the
    // callback would then not run.
    ASSERT_TRUE(SerializeForIpc(
        env_->isolate(), v8::Integer::New(env_->isolate(), 42), &answer));
    std::move(callback).Run(std::move(answer));
  }
  void PostTransferable(const std::string& channel,
                        blink::TransferableMessage payload) override {
    lines.push_back("post " + channel + " " + Json(payload));
  }
  void SendMessageSync(bool /*internal*/,
                       const std::string& /*channel*/,
                       blink::CloneableMessage /*payload*/,
                       AnswerCallback callback) override {
    // Records nothing and answers with an empty message, so that a synchronous caller still gets
    // its reply.
    std::move(callback).Run({});
  }
  void SendToEmbedder(const std::string& channel,
                      blink::CloneableMessage payload) override {
    lines.push_back("host " + channel + " " + Json(payload));
  }

  std::vector<std::string> lines;

 private:
  std::string Json(const blink::CloneableMessage& message) {
    v8::HandleScope scope(env_->isolate());
    v8::Local<v8::String> json;
    if (!v8::JSON::Stringify(env_->context(),
                             DeserializeFromIpc(env_->isolate(), message))
             .ToLocal(&json)) {
      // Stands in for a value that JSON cannot express, so that a comparison of lines fails
      // legibly instead of the handle being used empty.
      return "?";
    }
    return *v8::String::Utf8Value(env_->isolate(), json);
  }

  test::NodeTestEnvironment* const env_;
  mojo::AssociatedReceiver<mojom::RendererToMainIpc> receiver_{this};
};

// The channel the finder hands every context, or none.
mojo::AssociatedInterfaceChannel* g_realm_channel = nullptr;

class RealmIpcObjectTest : public testing::Test {
 protected:
  RealmIpcObjectTest() {
    browser_side_.AddAssociatedInterface(
        mojom::RendererToMainIpc::Name_,
        base::BindRepeating(&MainEnd::Bind, base::Unretained(&main_)));
    // The finder below captures nothing and reads this global at each call, so a test can change
    // the channel after the finder is installed.
    g_realm_channel = &realm_side_;
    RealmIpcObject::SetInterfaceChannelFinder(
        [](v8::Local<v8::Context>) { return g_realm_channel; });
  }
  ~RealmIpcObjectTest() override {
    // Unreached, the wrapper is collected at the environment's end and
    // deletes the object.
    env_.RunScript("globalThis.ipc = undefined;");
    // The finder and the global outlast the fixture, while the channel they lead to is a member of
    // it.
    RealmIpcObject::SetInterfaceChannelFinder(nullptr);
    g_realm_channel = nullptr;
  }

  // Members are destroyed in reverse order: the channels go before main_, which browser_side_
  // holds unretained, and main_ goes before the environment whose isolate it uses.
  test::NodeTestEnvironment env_;
  MainEnd main_{&env_};
  mojo::MessagePipe pipe_;
  mojo::AssociatedInterfaceChannel realm_side_{std::move(pipe_.handle0)};
  mojo::AssociatedInterfaceChannel browser_side_{std::move(pipe_.handle1)};
};

TEST_F(RealmIpcObjectTest, SendsReachTheBrowserInOrder) {
  v8::Local<v8::Object> ipc =
      RealmIpcObject::CreateForCurrentRealm(env_.isolate());
  ASSERT_FALSE(ipc.IsEmpty());
  // Scripts reach the object by this global name. FromMaybe(false) turns a failed Set into a test
  // failure.
  ASSERT_TRUE(env_.context()
                  ->Global()
                  ->Set(env_.context(),
                        v8::String::NewFromUtf8Literal(env_.isolate(), "ipc"),
                        ipc)
                  .FromMaybe(false));
  env_.RunScript(
      "ipc.send(false, 'one', [1]);\n"
      "ipc.invoke(true, 'ask', ['q']).then((a) => ipc.send(false, 'got', a));\n"
      "ipc.toEmbedder('host', [2]);\n"
      "ipc.postMessage('post', {p: 3});");
  env_.RunUntilIdle();
  // The flag prints as 0 or 1, so invoke(true, ...) reads "invoke 1". The script's four direct
  // calls come first, in call order; "got" comes last because its send waits in a then() for the
  // 42 that MainEnd answers.
  EXPECT_EQ(main_.lines,
            (std::vector<std::string>{"send 0 one [1]", "invoke 1 ask [\"q\"]",
                                      "host host [2]", "post post {\"p\":3}",
                                      "send 0 got 42"}));
}

TEST_F(RealmIpcObjectTest, RefusesAnotherReceiverAndContextsOfNoRealm) {
  v8::Local<v8::Object> ipc =
      RealmIpcObject::CreateForCurrentRealm(env_.isolate());
  ASSERT_FALSE(ipc.IsEmpty());
  ASSERT_TRUE(env_.context()
                  ->Global()
                  ->Set(env_.context(),
                        v8::String::NewFromUtf8Literal(env_.isolate(), "ipc"),
                        ipc)
                  .FromMaybe(false));
  // The script's value is 'sent' if the call goes through, else the name of the error's
  // constructor. The arguments are well formed, which leaves the plain {} receiver as the reason
  // for the throw.
  EXPECT_EQ(env_.RunScriptToString(
                "try { ipc.send.call({}, false, 'x', []); 'sent' }\n"
                "catch (e) { e.constructor.name }"),
            "TypeError");
  // A message that had slipped out would arrive during this run, so the empty list below means
  // that none was sent.
  env_.RunUntilIdle();
  EXPECT_TRUE(main_.lines.empty());
  // From here the finder answers null, as for a context with no realm, and creation must give an
  // empty handle.
  g_realm_channel = nullptr;
  EXPECT_TRUE(RealmIpcObject::CreateForCurrentRealm(env_.isolate()).IsEmpty());
}

}  // namespace
}  // namespace vireo
