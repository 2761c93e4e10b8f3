/*
 * Checks the loader that turns a script's Readable stream into the response of a URL load. A test
 * puts a stream in globalThis.s and starts a load over a mojo pipe; the factory hands that stream
 * to the loader, and the recording client notes the head, body and status that come out. The
 * stream must be in place before the load is started, because the factory looks it up when the
 * request arrives. Script then pushes to, ends or destroys the stream, and the listener counts
 * left on it show whether the loader has let go.
 */
#include "src/net/script_stream_url_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/run_loop.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/public/cpp/recording_url_loader_client.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

// Serves every load from the script's stream `globalThis.s`.
class StreamFactory : public network::mojom::URLLoaderFactory {
 public:
  explicit StreamFactory(test::NodeTestEnvironment* env) : env_(env) {}
  void CreateLoaderAndStart(
      mojo::PendingReceiver<network::mojom::URLLoader> loader,
      int32_t /*request_id*/,
      uint32_t /*options*/,
      const network::ResourceRequest& /*request*/,
      mojo::PendingRemote<network::mojom::URLLoaderClient> client,
      int32_t /*traffic_annotation*/) override {
    auto head = std::make_unique<network::mojom::URLResponseHead>();
    head->headers =
        base::MakeRefCounted<net::HttpResponseHeaders>("HTTP/1.1 200 OK");
    ScriptStreamUrlLoader::Start(
        std::move(loader), std::move(client), env_->isolate(),
        env_->RunScript("globalThis.s").As<v8::Object>(), std::move(head));
  }
  void Clone(mojo::PendingReceiver<network::mojom::URLLoaderFactory>) override {
  }

 private:
  // Not owned: the tests declare the environment before the factory, so it is destroyed after it.
  test::NodeTestEnvironment* const env_;
};

TEST(ScriptStreamUrlLoaderTest, ChunksEndsAndErrorsInAnyOrder) {
  struct Case {
    const char* name;
    // Runs once the loader listens; `s` is the stream.
    const char* script;
    // What the client holds at the end, even when the load fails: "error after data" still
    // delivers yz, as its 5 ms timer lets the chunk out before the stream is destroyed.
    const char* body;
    int error;
  };
  const Case kCases[] = {
      {"chunks then end",
       "s.push(Buffer.from('ab')); s.push('cd'); s.push(null)", "abcd", 0},
      // The end arrives while the only chunk is being written.
      {"end during a write", "s.push(Buffer.from('x')); s.push(null)", "x", 0},
      {"nothing at all", "s.push(null)", "", 0},
      {"error before data", "s.destroy(new Error('broken'))", "", -2},
      {"error after data",
       "s.push(Buffer.from('yz')); setTimeout(() => s.destroy(new Error('b')), "
       "5)",
       "yz", -2},
      {"a value of no use", "s.push(42)", "", -2},
  };
  // One environment and one factory pipe serve the whole table; each case puts a new stream in
  // globalThis.s.
  test::NodeTestEnvironment env;
  StreamFactory stream_factory(&env);
  mojo::Remote<network::mojom::URLLoaderFactory> factory;
  mojo::Receiver<network::mojom::URLLoaderFactory> receiver(
      &stream_factory, factory.BindNewPipeAndPassReceiver());
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.name);
    // A byte stream would reject push(42) by itself, and the loader would see just a stream error.
    // Object mode lets the number through to the loader. The case is found by its name, so the two
    // strings must stay equal.
    const bool object_mode = std::string(test_case.name) == "a value of no use";
    // The empty read() means that data comes from the case's script alone.
    env.RunScript(object_mode ? "globalThis.s = new (require('stream')"
                                ".Readable)({objectMode: true, read() {}})"
                              : "globalThis.s = new (require('stream')"
                                ".Readable)({read() {}})");
    network::RecordingURLLoaderClient client;
    network::ResourceRequest request;
    request.url = GURL("app://host/");
    client.Start(factory.get(), request);
    env.RunUntilIdle();
    // The head goes out before the stream has given anything, and nothing else has followed it
    // yet.
    ASSERT_EQ(client.journal(), std::vector<std::string>{"response"});
    // From a timer, as the runtime's scripts run: the stream's ticks then
    // run after it.
    env.RunScript("setTimeout(() => { " + std::string(test_case.script) +
                  " }, 0)");
    // One run may return before the script's timers have fired. The limit of 50 makes a load that
    // never ends fail at the status check instead of hanging.
    for (int i = 0; i < 50 && !client.done(); ++i) {
      env.RunUntilIdle();
    }
    ASSERT_TRUE(client.status());
    EXPECT_EQ(client.status()->error_code, test_case.error);
    EXPECT_EQ(client.body(), test_case.body);
    if (test_case.error == 0) {
      // The length counts the bytes of the chunks together: ab and cd give 4.
      EXPECT_EQ(client.status()->decoded_body_length,
                static_cast<int64_t>(std::string(test_case.body).size()));
    }
    // The loader is gone, and with it its three listeners.
    EXPECT_EQ(env.RunScriptToString("['end', 'error', 'readable'].map((e) => "
                                    "s.listenerCount(e)).join()"),
              "0,0,0");
  }
}

TEST(ScriptStreamUrlLoaderTest, ARequesterThatLeavesDestroysTheStream) {
  test::NodeTestEnvironment env;
  StreamFactory stream_factory(&env);
  mojo::Remote<network::mojom::URLLoaderFactory> factory;
  mojo::Receiver<network::mojom::URLLoaderFactory> receiver(
      &stream_factory, factory.BindNewPipeAndPassReceiver());
  env.RunScript("globalThis.s = new (require('stream').Readable)({read() {}})");
  network::RecordingURLLoaderClient client;
  network::ResourceRequest request;
  request.url = GURL("app://host/");
  client.Start(factory.get(), request);
  env.RunUntilIdle();
  // Shows that the loader was listening, without which the zeros below would prove nothing.
  EXPECT_EQ(env.RunScriptToString("s.listenerCount('readable')"), "1");
  // Drops the requester's end; the loader learns of it when the loop runs.
  client.Close();
  env.RunUntilIdle();
  EXPECT_EQ(
      env.RunScriptToString(
          "[s.destroyed, s.listenerCount('end'), "
          "s.listenerCount('error'), s.listenerCount('readable')].join()"),
      "true,0,0,0");
}

}  // namespace
}  // namespace vireo
