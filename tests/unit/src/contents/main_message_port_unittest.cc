// Message ports of the main process: entangled pairs, start, close,
// transfer lists and ports carried with messages.

#include "src/contents/main_message_port.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/gin/converter.h"
#include "src/bridge/emitter_prototype.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

// Each Run call evaluates a separate script, so the tests keep channels and results in globals
// prefixed t_ to carry them from one call to the next. Native code and scripts meet in newChannel,
// and results come back as strings.
class MainMessagePortTest : public testing::Test {
 protected:
  void SetUp() override {
    // The scripts call on() on their ports, which is a method of Node's EventEmitter.prototype, so
    // that prototype is stored before a script can make a channel.
    v8::Local<v8::Object> prototype =
        env_.RunScript("require('events').EventEmitter.prototype")
            .As<v8::Object>();
    StoreEmitterPrototype(env_.isolate(), &prototype);
    env_.context()
        ->Global()
        ->Set(env_.context(), gin::StringToV8(env_.isolate(), "newChannel"),
              v8::Function::New(
                  env_.context(),
                  [](const v8::FunctionCallbackInfo<v8::Value>& info) {
                    info.GetReturnValue().Set(
                        MainMessagePort::CreateChannel(info.GetIsolate()));
                  })
                  .ToLocalChecked())
        .Check();
  }
  void TearDown() override {
    // Deleting the t_ globals drops the references that would keep a test's ports reachable, so
    // the collection that follows can take them. newChannel lacks the prefix and stays.
    env_.RunScript(
        "for (const key of Object.keys(globalThis)) "
        "if (key.startsWith('t_')) delete globalThis[key];");
    env_.CollectGarbage();
  }

  std::string Run(const std::string& source) {
    return env_.RunScriptToString(source);
  }

  test::NodeTestEnvironment env_;
};

TEST_F(MainMessagePortTest, MessagesPostedBeforeStartArriveAfterItInOrder) {
  // Adding a listener does not start port2, so all three messages have to wait. The last post has
  // no argument at all.
  Run("globalThis.t_c = newChannel(); globalThis.t_got = [];\n"
      "t_c.port2.on('message', (e) => t_got.push(e.data));\n"
      "t_c.port1.postMessage(1); t_c.port1.postMessage({two: 2});\n"
      "t_c.port1.postMessage();");
  env_.RunUntilIdle();
  // The loop has already run idle here, so the empty list means the messages were held, not merely
  // late.
  EXPECT_EQ(Run("JSON.stringify(t_got)"), "[]");
  Run("t_c.port2.start()");
  env_.RunUntilIdle();
  // JSON.stringify writes an undefined array element as null, so the last entry stands for the
  // post without an argument.
  EXPECT_EQ(Run("JSON.stringify(t_got)"), "[1,{\"two\":2},null]");
}

TEST_F(MainMessagePortTest, TransferListsAreChecked) {
  // Closing t_other.port1 first supplies a detached port, while t_other.port2 stays usable. t_try
  // turns a throw into text, so one string comparison checks both the error's class and its
  // message.
  Run("globalThis.t_c = newChannel(); globalThis.t_other = newChannel();\n"
      "t_other.port1.close();\n"
      "globalThis.t_try = (transfer) => {\n"
      "  try { t_c.port1.postMessage(1, transfer); return 'sent'; }\n"
      "  catch (e) { return `${e.constructor.name}: ${e.message}`; } };");
  // Each transfer is JavaScript source pasted into the t_try call. The rows share the same ports,
  // so a refused row must leave them as they were: t_other.port2 is valid at index 0 in the row
  // that fails at index 1, and later rows use it again.
  struct Case {
    const char* transfer;
    const char* result;
  } cases[] = {
      {"'x'", "TypeError: Transfer list must be an array of objects only"},
      {"[1]", "TypeError: Transfer list must be an array of objects only"},
      {"[t_other.port2, {}]", "TypeError: Port at index 1 is not a valid port"},
      {"[t_c.port2, t_c.port1]",
       "Error: Port at index 1 contains the source port."},
      {"[t_other.port2, t_other.port2]",
       "Error: Port at index 1 is a duplicate."},
      {"[t_other.port1]", "Error: Port at index 0 is already detached."},
      {"[]", "sent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.transfer);
    EXPECT_EQ(Run(std::string("t_try(") + c.transfer + ")"), c.result);
  }
  // A refused list transfers nothing: the port still posts.
  EXPECT_EQ(Run("t_try([t_other.port2])"), "sent");
  // The send just above detached the port, so the very same expression is now refused.
  EXPECT_EQ(Run("t_try([t_other.port2])"),
            "Error: Port at index 0 is already detached.");
}

TEST_F(MainMessagePortTest, CloseEmitsOnceHereAndOnceAtThePeer) {
  // Each listener pushes its own port's number, so [1,2] shows the closing side reporting first,
  // the peer second, and the repeated close adding nothing.
  Run("globalThis.t_c = newChannel(); globalThis.t_closes = [];\n"
      "t_c.port1.on('close', () => t_closes.push(1));\n"
      "t_c.port2.on('close', () => t_closes.push(2));\n"
      "t_c.port2.start();\n"
      "t_c.port1.close(); t_c.port1.close();");
  env_.RunUntilIdle();
  EXPECT_EQ(Run("JSON.stringify(t_closes)"), "[1,2]");
}

TEST_F(MainMessagePortTest, AStartedPortWithoutReferencesSurvivesCollection) {
  // Only port1 leaves the function. No script variable holds port2 afterwards, so its listener can
  // run after the collection only if the started port is kept alive another way.
  Run("globalThis.t_got = [];\n"
      "globalThis.t_port1 = (() => {\n"
      "  const { port1, port2 } = newChannel();\n"
      "  port2.on('message', (e) => t_got.push(e.data));\n"
      "  port2.start();\n"
      "  return port1; })();");
  env_.CollectGarbage();
  Run("t_port1.postMessage('still here')");
  env_.RunUntilIdle();
  EXPECT_EQ(Run("JSON.stringify(t_got)"), "[\"still here\"]");
}

TEST_F(MainMessagePortTest, PortsSentWithAMessageTalkToTheirPeers) {
  Run("globalThis.t_c = newChannel(); globalThis.t_inner = newChannel();\n"
      "globalThis.t_got = [];\n"
      "t_c.port2.on('message', (e) => {\n"
      "  const [port] = e.ports;\n"
      "  port.on('message', (m) => t_got.push(m.data));\n"
      "  port.start();\n"
      "  t_got.push(e.data, e.ports.length);\n"
      "});\n"
      "t_c.port2.start();\n"
      "t_c.port1.postMessage('here', [t_inner.port1]);");
  env_.RunUntilIdle();
  // The first idle run lets the handler listen on and start the port it received. This message
  // then goes in at the end that was never transferred and comes out at the one that was.
  Run("t_inner.port2.postMessage('through')");
  env_.RunUntilIdle();
  EXPECT_EQ(Run("JSON.stringify(t_got)"), "[\"here\",1,\"through\"]");
}

}  // namespace
}  // namespace vireo
