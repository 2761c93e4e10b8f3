/*
 * Runs an InterceptedWebSocket proxy between a fake page, a fake network service and a fake set of
 * web-request stages, and checks what passes between them. Start() creates the proxy, whose
 * factory hands its pipes to Network; a test then plays the network side by calling the remotes
 * kept there, and PageClient records what comes out at the page. FakeStages returns preset
 * results, so these must be set before Start(), which already runs the first stage. Messages
 * travel over mojo pipes, so a test drains the run loop before it looks at a journal. Tests that
 * start several proxies on one fixture reset the page receiver and Network in between.
 */
#include "src/net/intercepted_web_socket.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/extensions/web_request_info.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/net/base/net_errors.h"
#include "src/net/web_request_stage_handler.h"

namespace vireo {
namespace {

using network::mojom::WebSocketHandshakeResponsePtr;

// A web-request object whose asking stages return what the test says and
// keep their callbacks for the test to run.
class FakeStages : public WebRequestStageHandler {
 public:
  bool HasListeners() const override { return true; }
  int HandleBeforeRequest(extensions::WebRequestInfo* info,
                          const network::ResourceRequest&,
                          CompletionCallback callback,
                          GURL*) override {
    // The id comes from the fixture's counter_, which outlives one FakeStages, so a second proxy
    // in the same test shows up as "before-request 2".
    journal.push_back("before-request " + std::to_string(info->id));
    // The callback is kept whatever the result is, but the tests run it only after returning
    // net::ERR_IO_PENDING, when the answer is still owed.
    before_request = std::move(callback);
    return before_request_result;
  }
  int HandleBeforeSendHeaders(extensions::WebRequestInfo*,
                              const network::ResourceRequest&,
                              HeadersContinuation callback,
                              net::HttpRequestHeaders* headers) override {
    journal.push_back("before-send-headers");
    // The change is made in place on the proxy's header set before the stage returns, so it counts
    // even when the result is net::OK and no continuation runs.
    if (!added_header.empty()) {
      headers->SetHeader(added_header, "1");
    }
    before_send_headers = std::move(callback);
    return before_send_headers_result;
  }
  void NotifySendHeaders(extensions::WebRequestInfo*,
                         const network::ResourceRequest&,
                         const net::HttpRequestHeaders&) override {
    journal.push_back("send-headers");
  }
  int HandleHeadersReceived(
      extensions::WebRequestInfo*,
      const network::ResourceRequest&,
      CompletionCallback callback,
      const net::HttpResponseHeaders* original,
      scoped_refptr<net::HttpResponseHeaders>* override_headers,
      GURL*) override {
    // A null original leaves nothing after the space, so a missing response head shows as a
    // mismatch in the journal instead of a crash.
    journal.push_back("headers-received " +
                      (original ? original->GetStatusLine() : ""));
    // The override is a whole new head, not an edit of the original: the Upgrade line of
    // kSwitchingHead is absent from what the network gets back.
    if (override_status) {
      *override_headers =
          base::MakeRefCounted<net::HttpResponseHeaders>("HTTP/1.1 101 Ours");
      (*override_headers)->AddHeader("X-Ours", "1");
    }
    headers_received = std::move(callback);
    return headers_received_result;
  }
  void NotifyResponseStarted(extensions::WebRequestInfo* info,
                             const network::ResourceRequest&) override {
    // Reads the headers from the info object without a null check, so the proxy has to store them
    // there before it sends this notice.
    journal.push_back("response-started " +
                      info->response_headers->GetStatusLine());
  }
  void NotifyErrorOccurred(extensions::WebRequestInfo*,
                           const network::ResourceRequest&,
                           int net_error) override {
    journal.push_back("error " + std::to_string(net_error));
  }

  // For these three results net::OK lets the handshake go on, net::ERR_IO_PENDING makes the proxy
  // wait for the kept callback, and another net error, as in the before-request test, cancels.
  int before_request_result = net::OK;
  int before_send_headers_result = net::OK;
  int headers_received_result = net::OK;
  std::string added_header;
  bool override_status = false;
  CompletionCallback before_request;
  HeadersContinuation before_send_headers;
  CompletionCallback headers_received;
  // One list for all stages, so comparing it checks their order as well as their presence.
  std::vector<std::string> journal;
};

// The page's handshake client: records what reaches it.
class PageClient : public network::mojom::WebSocketHandshakeClient {
 public:
  void OnFailure(const std::string& message, int32_t error, int32_t) override {
    journal.push_back("failure " + std::to_string(error) + " " + message);
  }
  // Takes over all four handles: left in the parameters, they would close on return, and the test
  // could not read from the pipe or check the ends afterwards.
  void OnConnectionEstablished(
      mojo::PendingRemote<network::mojom::WebSocket> socket,
      mojo::PendingReceiver<network::mojom::WebSocketClient> client,
      WebSocketHandshakeResponsePtr response,
      mojo::ScopedDataPipeConsumerHandle readable,
      mojo::ScopedDataPipeProducerHandle writable) override {
    journal.push_back("established " + std::to_string(response->status_code));
    this->socket = std::move(socket);
    this->client = std::move(client);
    this->readable = std::move(readable);
    this->writable = std::move(writable);
  }

  // Resetting this is how a test makes the page go away. It also has to be unbound before a
  // further Start(), which binds it to a new pipe.
  mojo::Receiver<network::mojom::WebSocketHandshakeClient> receiver{this};
  std::vector<std::string> journal;
  mojo::PendingRemote<network::mojom::WebSocket> socket;
  mojo::PendingReceiver<network::mojom::WebSocketClient> client;
  mojo::ScopedDataPipeConsumerHandle readable;
  mojo::ScopedDataPipeProducerHandle writable;
};

// Plays the network service: keeps the pipes the factory is given.
struct Network {
  // The callback holds a plain pointer to this object, so Network must outlive a proxy that has
  // not opened yet; as a fixture member it does. It is a once-callback, so each proxy needs a
  // factory of its own.
  InterceptedWebSocket::WebSocketFactory Factory() {
    return base::BindOnce(
        [](Network* self, const GURL& url,
           std::vector<network::mojom::HttpHeader> headers,
           mojo::PendingRemote<network::mojom::WebSocketHandshakeClient> client,
           mojo::PendingRemote<network::mojom::WebSocketAuthenticationHandler>
               auth,
           mojo::PendingRemote<network::mojom::TrustedHeaderClient> header) {
          self->opened_url = url;
          self->additional_headers = std::move(headers);
          self->client.Bind(std::move(client));
          self->auth.Bind(std::move(auth));
          // The header client is optional. Binding it only when it is there lets header.is_bound()
          // tell whether the proxy asked for the extra headers.
          if (header) {
            self->header.Bind(std::move(header));
          }
        },
        base::Unretained(this));
  }

  // Back to the state before a handshake was opened. Without it a client bound by an earlier proxy
  // would make client.is_bound() true for one that never called its factory.
  void Reset() {
    opened_url = GURL();
    additional_headers.clear();
    client.reset();
    auth.reset();
    header.reset();
  }

  GURL opened_url;
  std::vector<network::mojom::HttpHeader> additional_headers;
  mojo::Remote<network::mojom::WebSocketHandshakeClient> client;
  mojo::Remote<network::mojom::WebSocketAuthenticationHandler> auth;
  mojo::Remote<network::mojom::TrustedHeaderClient> header;
};

// The raw response head as the network passes it to OnHeadersReceived(), closed by the blank line
// that ends an HTTP head.
constexpr char kSwitchingHead[] =
    "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n\r\n";

// Holds the fakes and the message loop that the proxies share. Members are destroyed in reverse
// order, so task_environment_ comes first and outlasts the pipes and remotes declared after it.
class InterceptedWebSocketTest : public testing::Test {
 protected:
  // Starts a proxy for ws://127.0.0.1:9/chat with the header client.
  InterceptedWebSocket* Start(WebRequestStageHandler* stages,
                              bool extra_headers = true) {
    // Nothing here deletes the proxy; it ends by itself, for instance when the page's receiver is
    // reset. The returned pointer is therefore good only while the handshake is alive.
    auto* proxy =
        new InterceptedWebSocket(stages, network_.Factory(), Request(),
                                 page_.receiver.BindNewPipeAndPassRemote(),
                                 extra_headers, 4, 5, &counter_);
    proxy->Start();
    // On return the before-request stage has been asked and, if it let the request through, the
    // factory has run, so tests can use network_ at once.
    base::RunLoop().RunUntilIdle();
    return proxy;
  }

  static network::ResourceRequest Request() {
    network::ResourceRequest request;
    request.url = GURL("ws://127.0.0.1:9/chat");
    // The one header of the page's request; tests look for its value "page" among the headers
    // given to the factory.
    request.headers.SetHeader("User-Agent", "page");
    return request;
  }

  // The network service's established connection; `reader` gets the end
  // the page should read from.
  void Establish(mojo::ScopedDataPipeProducerHandle* page_reads_from) {
    mojo::ScopedDataPipeConsumerHandle readable;
    mojo::ScopedDataPipeProducerHandle writable;
    mojo::ScopedDataPipeConsumerHandle unused;
    // The producer end goes out to the caller and the consumer end to the page, so bytes the test
    // writes come out at page_.readable. A failed ASSERT leaves only this helper, not the calling
    // test.
    ASSERT_EQ(mojo::CreateDataPipe(nullptr, *page_reads_from, readable),
              mojo::MOJO_RESULT_OK);
    // The page's writing end. Its consumer closes when this method returns, which is enough for
    // tests that only check that the handle is valid.
    ASSERT_EQ(mojo::CreateDataPipe(nullptr, writable, unused),
              mojo::MOJO_RESULT_OK);
    auto response =
        std::make_unique<network::mojom::WebSocketHandshakeResponse>();
    response->status_code = 101;
    response->status_text = "Switching Protocols";
    response->headers.push_back({"Upgrade", "websocket"});
    mojo::MessagePipe socket;
    mojo::MessagePipe client;
    // The far ends stay open for the fixture's lifetime; dropping them here would close the peers
    // of the socket and client ends being handed over.
    kept_.push_back(std::move(socket.handle1));
    kept_.push_back(std::move(client.handle1));
    // Goes through the client remote that the factory bound, so the handshake must have been
    // opened before Establish() is called.
    network_.client->OnConnectionEstablished(
        mojo::PendingRemote<network::mojom::WebSocket>(
            std::move(socket.handle0)),
        mojo::PendingReceiver<network::mojom::WebSocketClient>(
            std::move(client.handle0)),
        std::move(response), std::move(readable), std::move(writable));
    base::RunLoop().RunUntilIdle();
  }

  base::test::TaskEnvironment task_environment_;
  uint64_t counter_ = 0;
  Network network_;
  PageClient page_;
  std::vector<mojo::ScopedMessagePipeHandle> kept_;
};

// With no stage waiting the handshake runs through, every stage in order,
// and the page gets the network's own pipes.
TEST_F(InterceptedWebSocketTest, RunsThroughWithoutWaiting) {
  struct Case {
    bool extra_headers;
    std::vector<std::string> stages;
  };
  // Both ways must give the same journal apart from the id. With the header client the status line
  // comes from kSwitchingHead; without it nobody sends that head, and the same line has to be made
  // from the 101 and "Switching Protocols" that Establish() puts in the response.
  const Case kCases[] = {
      {true,
       {"before-request 1", "before-send-headers", "send-headers",
        "headers-received HTTP/1.1 101 Switching Protocols",
        "response-started HTTP/1.1 101 Switching Protocols"}},
      {false,
       {"before-request 2", "before-send-headers", "send-headers",
        "headers-received HTTP/1.1 101 Switching Protocols",
        "response-started HTTP/1.1 101 Switching Protocols"}},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.extra_headers);
    network_.Reset();
    page_.journal.clear();
    page_.receiver.reset();
    FakeStages stages;
    Start(&stages, test_case.extra_headers);
    ASSERT_TRUE(network_.client.is_bound());
    EXPECT_EQ(network_.opened_url.spec(), "ws://127.0.0.1:9/chat");
    ASSERT_EQ(network_.additional_headers.size(), 1u);
    EXPECT_EQ(network_.additional_headers[0].value, "page");
    EXPECT_EQ(network_.header.is_bound(), test_case.extra_headers);
    if (test_case.extra_headers) {
      // With the header client the network asks about the headers itself, so the test plays both
      // questions before the connection is established. Their answers are ignored here;
      // ListenersChangeTheHeaders checks them.
      network_.header->OnBeforeSendHeaders(
          net::HttpRequestHeaders(),
          base::BindOnce(
              [](int32_t, const std::optional<net::HttpRequestHeaders>&) {}));
      network_.header->OnHeadersReceived(
          kSwitchingHead, net::IPEndPoint(),
          base::BindOnce([](int32_t, const std::optional<std::string>&,
                            const std::optional<GURL>&) {}));
      base::RunLoop().RunUntilIdle();
    }
    mojo::ScopedDataPipeProducerHandle network_writes;
    Establish(&network_writes);
    EXPECT_EQ(stages.journal, test_case.stages);
    ASSERT_EQ(page_.journal, std::vector<std::string>{"established 101"});
    // The page reads what the network side wrote: the same pipe.
    size_t size = 2;
    // The size is in-out: it goes in as the bytes offered or the room available and comes back as
    // the count moved, so it is set to 2 again before the read.
    ASSERT_EQ(network_writes.WriteData("hi", &size), mojo::MOJO_RESULT_OK);
    char read[2];
    size = 2;
    ASSERT_EQ(page_.readable.ReadData(read, &size), mojo::MOJO_RESULT_OK);
    EXPECT_EQ(std::string(read, size), "hi");
    EXPECT_TRUE(page_.socket.is_valid());
    EXPECT_TRUE(page_.client.is_valid());
    EXPECT_TRUE(page_.writable.is_valid());
  }
}

// A cancel before the request, returned or answered, fails with -20 and
// never opens the handshake.
TEST_F(InterceptedWebSocketTest, BeforeRequestCancelNeverOpens) {
  // The first round returns -20 from the stage itself; the second returns net::ERR_IO_PENDING and
  // gives -20 through the kept callback. Both must end alike.
  for (bool answered_later : {false, true}) {
    SCOPED_TRACE(answered_later);
    network_.Reset();
    page_.receiver.reset();
    FakeStages stages;
    stages.before_request_result =
        answered_later ? net::ERR_IO_PENDING : net::ERR_BLOCKED_BY_CLIENT;
    Start(&stages);
    if (answered_later) {
      std::move(stages.before_request).Run(net::ERR_BLOCKED_BY_CLIENT);
      base::RunLoop().RunUntilIdle();
    }
    // An unbound client means the factory never ran, since running it binds the client first thing
    // after storing the URL and headers.
    EXPECT_FALSE(network_.client.is_bound());
    EXPECT_EQ(stages.journal.back(), "error -20");
  }
}

// What a before-send-headers listener adds reaches the network, and the
// override headers of headers-received are what the network and
// response-started see.
TEST_F(InterceptedWebSocketTest, ListenersChangeTheHeaders) {
  FakeStages stages;
  stages.added_header = "X-Added";
  stages.override_status = true;
  Start(&stages);
  std::optional<net::HttpRequestHeaders> sent;
  // The question carries the page's headers, so the answer must hold the full set: User-Agent from
  // the page and X-Added from the stage.
  network_.header->OnBeforeSendHeaders(
      Request().headers,
      base::BindOnce(
          [](std::optional<net::HttpRequestHeaders>* out, int32_t result,
             const std::optional<net::HttpRequestHeaders>& headers) {
            EXPECT_EQ(result, net::OK);
            *out = headers;
          },
          &sent));
  std::optional<std::string> received;
  network_.header->OnHeadersReceived(
      kSwitchingHead, net::IPEndPoint(),
      base::BindOnce(
          [](std::optional<std::string>* out, int32_t result,
             const std::optional<std::string>& headers,
             const std::optional<GURL>&) {
            EXPECT_EQ(result, net::OK);
            *out = headers;
          },
          &received));
  base::RunLoop().RunUntilIdle();
  ASSERT_TRUE(sent);
  EXPECT_TRUE(sent->HasHeader("X-Added"));
  EXPECT_TRUE(sent->HasHeader("User-Agent"));
  ASSERT_TRUE(received);
  // The status line, the added header and the closing blank line, each ended by CRLF; the original
  // head has been replaced entirely.
  EXPECT_EQ(*received, "HTTP/1.1 101 Ours\r\nX-Ours: 1\r\n\r\n");
  // Establish() is not called in this test, so with the header client the response-started notice
  // follows the headers-received stage and does not wait for the connection.
  EXPECT_EQ(stages.journal.back(), "response-started HTTP/1.1 101 Ours");
  page_.receiver.reset();  // The page goes: the proxy ends.
  base::RunLoop().RunUntilIdle();
}

// The proxy's failures: an authentication question without a callback,
// and its end while both of the network's questions wait, which answers
// each with -3; no error follows an established connection.
TEST_F(InterceptedWebSocketTest, FailuresAndWhatTheyAnswer) {
  {
    FakeStages stages;
    InterceptedWebSocket* proxy = Start(&stages);
    // Calls the proxy directly instead of through the auth remote, to pass an empty callback. The
    // error is expected in the journal without draining the loop, so the notice is sent within the
    // call.
    proxy->OnAuthRequired(net::AuthChallengeInfo(),
                          base::MakeRefCounted<net::HttpResponseHeaders>(
                              "HTTP/1.1 401 Unauthorized"),
                          net::IPEndPoint(), {});
    EXPECT_EQ(stages.journal.back(), "error -2");
  }
  {
    network_.Reset();
    page_.receiver.reset();
    FakeStages stages;
    // With both stages pending, two network callbacks are outstanding at once, and the end of the
    // proxy has to answer both.
    stages.before_send_headers_result = net::ERR_IO_PENDING;
    stages.headers_received_result = net::ERR_IO_PENDING;
    Start(&stages);
    std::vector<int> answers;
    network_.header->OnBeforeSendHeaders(
        net::HttpRequestHeaders(),
        base::BindOnce(
            [](std::vector<int>* out, int32_t result,
               const std::optional<net::HttpRequestHeaders>& headers) {
              EXPECT_FALSE(headers);
              out->push_back(result);
            },
            &answers));
    network_.header->OnHeadersReceived(
        kSwitchingHead, net::IPEndPoint(),
        base::BindOnce(
            [](std::vector<int>* out, int32_t result,
               const std::optional<std::string>& headers,
               const std::optional<GURL>&) {
              EXPECT_FALSE(headers);
              out->push_back(result);
            },
            &answers));
    base::RunLoop().RunUntilIdle();
    ASSERT_TRUE(answers.empty());
    // Each waiting question gets net::ERR_ABORTED (-3) and no headers, while the stages are told
    // of net::ERR_FAILED (-2): the two sides see different codes for the same end.
    page_.receiver.reset();  // The page goes: the proxy ends.
    base::RunLoop().RunUntilIdle();
    EXPECT_EQ(answers, (std::vector<int>{net::ERR_ABORTED, net::ERR_ABORTED}));
    EXPECT_EQ(stages.journal.back(), "error -2");
    // A continuation that comes after the proxy went does nothing.
    std::move(stages.headers_received).Run(net::OK);
    std::move(stages.before_send_headers).Run({}, {}, net::OK);
    base::RunLoop().RunUntilIdle();
    EXPECT_EQ(stages.journal.back(), "error -2");
  }
  {
    network_.Reset();
    page_.receiver.reset();
    // Clears what the earlier blocks may have recorded, as the whole journal is compared below.
    page_.journal.clear();
    FakeStages stages;
    Start(&stages, /*extra_headers=*/false);
    mojo::ScopedDataPipeProducerHandle network_writes;
    Establish(&network_writes);
    // The network side drops its end after success. The page must hear no failure and the stages
    // no error.
    network_.client.reset();
    base::RunLoop().RunUntilIdle();
    EXPECT_EQ(page_.journal, std::vector<std::string>{"established 101"});
    for (const std::string& entry : stages.journal) {
      // rfind() with position 0 matches only at the start, so 0 would mean an entry beginning with
      // "error".
      EXPECT_NE(entry.rfind("error", 0), 0u) << entry;
    }
  }
}

// A 401 asks the stages once and answers the network with no credentials;
// the network's failure then reaches the page, with one error notice.
TEST_F(InterceptedWebSocketTest, AuthChallengeEndsWithOneError) {
  FakeStages stages;
  Start(&stages);
  // The outer optional tells whether the callback ran, the inner one whether it brought
  // credentials. The test needs the first set and the second empty, which a single optional could
  // not tell from no answer.
  std::optional<std::optional<net::AuthCredentials>> answer;
  network_.auth->OnAuthRequired(
      net::AuthChallengeInfo(),
      base::MakeRefCounted<net::HttpResponseHeaders>(
          "HTTP/1.1 401 Unauthorized"),
      net::IPEndPoint(),
      base::BindOnce(
          [](std::optional<std::optional<net::AuthCredentials>>* out,
             const std::optional<net::AuthCredentials>& credentials) {
            *out = credentials;
          },
          &answer));
  base::RunLoop().RunUntilIdle();
  ASSERT_TRUE(answer);
  EXPECT_FALSE(*answer);
  // The failure arrives twice, as a message and as the reason for closing the pipe. The page must
  // get it once, as "failure -2 401", where 401 is the message text.
  network_.client->OnFailure("401", net::ERR_FAILED, 401);
  network_.client.ResetWithReason(1, "401");
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(page_.journal, std::vector<std::string>{"failure -2 401"});
  int errors = 0;
  for (const std::string& entry : stages.journal) {
    // Adds 1 for each entry that starts with "error". Looking at the last entry alone would not
    // notice a second notice from the closing pipe.
    errors += entry.rfind("error", 0) == 0;
  }
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(stages.journal.back(), "error -2");
}

}  // namespace
}  // namespace vireo
