/*
 * Runs WebSocketConnection against real servers on the loopback address, with the test playing the
 * browser side over mojo. Page receives the outcome of the handshake, sends "hello", collects the
 * echo and then closes; Authenticator and HeaderClient are optional helpers that answer the
 * connection's questions. The fixture's Run wires them to one connection and spins a loop until
 * the page hears of a failure or a dropped channel. Tests then compare the strings Page recorded
 * and the request heads the server saw.
 */
#include "platform/network/websocket/websocket_connection.h"

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/run_loop.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/test/task_environment.h"
#include "platform/base/time/time.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/net/test/test_certificate_maker.h"
#include "platform/network/public/mojom/ssl_config.h"
#include "platform/network/websocket/websocket_frame.h"
#include "tests/support/loopback_websocket_server.h"
#include "tests/support/scripted_http_server.h"

namespace network {
namespace {

// Plays the page: hears the handshake's end, sends one text message and
// collects what comes back.
class Page : public mojom::WebSocketHandshakeClient,
             public mojom::WebSocketClient {
 public:
  void OnFailure(const std::string& message,
                 int32_t net_error,
                 int32_t response_code) override {
    // The two codes come before the message so that tests can match a prefix such as "-105 0 "
    // without depending on the wording.
    failure = std::to_string(net_error) + " " + std::to_string(response_code) +
              " " + message;
    Done();
  }
  void OnConnectionEstablished(
      mojo::PendingRemote<mojom::WebSocket> socket_remote,
      mojo::PendingReceiver<mojom::WebSocketClient> client,
      mojom::WebSocketHandshakeResponsePtr handshake,
      mojo::ScopedDataPipeConsumerHandle readable_end,
      mojo::ScopedDataPipeProducerHandle writable_end) override {
    response = std::move(handshake);
    socket.Bind(std::move(socket_remote));
    // The client end is bound before StartReceiving, so the frames that follow have somewhere to
    // arrive.
    client_receiver.Bind(std::move(client));
    readable = std::move(readable_end);
    writable = std::move(writable_end);
    socket->StartReceiving();
    // WriteData may change size to the number of bytes it took, and SendMessage announces that
    // number. The length announced therefore matches what is in the pipe.
    size_t size = 5;
    writable.WriteData("hello", &size);
    socket->SendMessage(mojom::WebSocketMessageType::kText, size);
  }
  void OnDataFrame(bool fin, mojom::WebSocketMessageType, uint64_t) override {
    // Loopback bytes are there before the notice that follows them.
    char buffer[64];
    size_t size = sizeof(buffer);
    if (readable.ReadData(buffer, &size) == mojo::MOJO_RESULT_OK) {
      echoed.append(buffer, size);
    }
    // The page closes only after the last frame of a message, so a reply split into several frames
    // is collected first.
    if (fin) {
      socket->StartClosingHandshake(1000, "bye");
    }
  }
  void OnDropChannel(bool was_clean,
                     uint16_t code,
                     const std::string& reason) override {
    // The flag is printed as a number, so a clean close with code 1000 and reason "bye" reads "1
    // 1000 bye".
    drop =
        std::to_string(was_clean) + " " + std::to_string(code) + " " + reason;
    Done();
  }
  void OnClosingHandshake() override {}

  void Done() {
    // Both endings come through here. The closure can run just once, so it is moved out, and the
    // check covers a page for which Run has not set one.
    if (quit) {
      std::move(quit).Run();
    }
  }

  mojo::Receiver<mojom::WebSocketHandshakeClient> handshake_receiver{this};
  mojo::Receiver<mojom::WebSocketClient> client_receiver{this};
  mojo::Remote<mojom::WebSocket> socket;
  mojo::ScopedDataPipeConsumerHandle readable;
  mojo::ScopedDataPipeProducerHandle writable;
  mojom::WebSocketHandshakeResponsePtr response;
  std::string failure;
  std::string echoed;
  std::string drop;
  base::OnceClosure quit;
};

// Answers a 401 with fixed credentials, or none.
class Authenticator : public mojom::WebSocketAuthenticationHandler {
 public:
  void OnAuthRequired(const net::AuthChallengeInfo& info,
                      const scoped_refptr<net::HttpResponseHeaders>&,
                      const net::IPEndPoint&,
                      OnAuthRequiredCallback callback) override {
    realms.push_back(info.scheme + " " + info.realm);
    challengers.push_back((info.is_proxy ? "proxy " : "") + info.challenger);
    // Empty credentials are an answer too: the callback is still run, which lets the connection go
    // on to fail instead of waiting for a reply.
    std::move(callback).Run(credentials);
  }
  // Left empty unless a test fills it before Run.
  std::optional<net::AuthCredentials> credentials;
  std::vector<std::string> realms;
  std::vector<std::string> challengers;
  mojo::Receiver<mojom::WebSocketAuthenticationHandler> receiver{this};
};

// Adds a header before sending and replaces the response headers.
class HeaderClient : public mojom::TrustedHeaderClient {
 public:
  void OnBeforeSendHeaders(const net::HttpRequestHeaders& headers,
                           OnBeforeSendHeadersCallback callback) override {
    saw_key = headers.HasHeader("Sec-WebSocket-Key");
    // The headers arrive as a const reference, so the addition is made on a copy, which then goes
    // back through the callback.
    net::HttpRequestHeaders changed = headers;
    changed.SetHeader("X-Added", "1");
    std::move(callback).Run(net::OK, changed);
  }
  void OnHeadersReceived(const std::string& headers,
                         const net::IPEndPoint&,
                         OnHeadersReceivedCallback callback) override {
    // Keeps the server's own head for the test, then answers with a different one. The replacement
    // still has status 101 but carries a single header, X-Ours, which makes it easy to tell from
    // the original.
    received = headers;
    std::move(callback).Run(net::OK,
                            "HTTP/1.1 101 Switching Protocols\r\nX-Ours: 1\r\n",
                            std::nullopt);
  }
  bool saw_key = false;
  std::string received;
  mojo::Receiver<mojom::TrustedHeaderClient> receiver{this};
};

class WebSocketConnectionTest : public testing::Test {
 protected:
  // Runs one connection to its end, or fails after a deadline.
  void Run(WebSocketConnection::Params params,
           Authenticator* auth = nullptr,
           HeaderClient* header = nullptr) {
    base::RunLoop loop;
    // Set before Start, so that a connection that fails early still finds a closure to end the
    // loop.
    page_->quit = loop.QuitClosure();
    bool ended = false;
    // The connection belongs to this function, and its end callback just sets a flag instead of
    // deleting it. The flag is declared first, so it outlives the connection that may write to it.
    auto connection = std::make_unique<WebSocketConnection>(
        std::move(params), page_->handshake_receiver.BindNewPipeAndPassRemote(),
        auth ? auth->receiver.BindNewPipeAndPassRemote()
             : mojo::PendingRemote<mojom::WebSocketAuthenticationHandler>(),
        header ? header->receiver.BindNewPipeAndPassRemote()
               : mojo::PendingRemote<mojom::TrustedHeaderClient>(),
        base::BindRepeating(&CreateCurlWebSocketTransport),
        base::BindOnce([](bool* ended, WebSocketConnection*) { *ended = true; },
                       &ended));
    connection->Start();
    bool timed_out = false;
    base::SequencedTaskRunner::GetCurrentDefault()->PostDelayedTask(
        FROM_HERE,
        base::BindOnce(
            [](bool* flag, base::RepeatingClosure quit) {
              *flag = true;
              quit.Run();
            },
            &timed_out, loop.QuitClosure()),
        base::Seconds(10));
    loop.Run();
    ASSERT_FALSE(timed_out);
    // By the time the page has heard the outcome, the connection must also have told its owner
    // that it is done.
    EXPECT_TRUE(ended);
  }

  WebSocketConnection::Params ParamsFor(const std::string& url) {
    WebSocketConnection::Params params;
    params.url = GURL(url);
    params.origin = "file://";
    // Other tests look for this value in the request heads to see that the user agent is sent.
    params.user_agent = "tests";
    return params;
  }

  std::string Url(const std::string& path) {
    return "ws://127.0.0.1:" + std::to_string(server_.port()) + path;
  }

  // Declared first and so destroyed last: the page's pipes need the task environment while they
  // are taken down.
  base::test::TaskEnvironment task_environment_;
  vireo::test::LoopbackWebSocketServer server_;
  // Tests that run several connections put a new page here before each one, so that the recorded
  // strings start empty and the receivers are not yet bound.
  std::unique_ptr<Page> page_ = std::make_unique<Page>();
};

// Straight, through the host rules and through a CONNECT proxy, a message
// goes there and back and the page's close ends it cleanly.
TEST_F(WebSocketConnectionTest, ReachesTheServerEveryWay) {
  const std::string port = std::to_string(server_.port());
  struct Case {
    const char* name;
    std::string url;
    std::string host_rules;
    std::string proxy_rules;
    // How the first request of the case begins. Through the proxy that is the CONNECT for
    // far.test:81, which comes before the WebSocket request itself.
    std::string first_head;
  };
  const Case kCases[] = {
      {"direct", Url("/echo"), "", "", "GET /echo HTTP/1.1"},
      {"host rules", "ws://echo.test:" + port + "/echo",
       "MAP echo.test 127.0.0.1", "", "GET /echo HTTP/1.1"},
      {"proxy", "ws://far.test:81/echo", "", "http=127.0.0.1:" + port,
       "CONNECT far.test:81 HTTP/1.1"},
  };
  // All cases share one server, whose list of heads keeps growing. This is the number seen before
  // the current case, so seen[heads] is the first head of this case and seen.back() its last.
  size_t heads = 0;
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.name);
    page_ = std::make_unique<Page>();
    WebSocketConnection::Params params = ParamsFor(test_case.url);
    params.host_rules.SetRulesFromString(test_case.host_rules);
    if (!test_case.proxy_rules.empty()) {
      params.proxy_config.proxy_rules().ParseFromString(test_case.proxy_rules);
    }
    Run(std::move(params));
    EXPECT_EQ(page_->failure, "");
    ASSERT_TRUE(page_->response);
    EXPECT_EQ(page_->response->status_code, 101);
    // Even echo.test and far.test must report the loopback address, since that is where the rule
    // or the proxy sent the connection.
    EXPECT_EQ(page_->response->remote_endpoint.address.ToString(), "127.0.0.1");
    EXPECT_EQ(page_->echoed, "hello");
    EXPECT_EQ(page_->drop, "1 1000 bye");
    const std::vector<std::string> seen = server_.heads();
    ASSERT_GT(seen.size(), heads);
    EXPECT_EQ(seen[heads].rfind(test_case.first_head, 0), 0u) << seen[heads];
    EXPECT_NE(seen.back().find("User-Agent: tests"), std::string::npos);
    heads = seen.size();
  }
}

// With the network context's shared state its resolver finds the server,
// after the process's host rules, and names it cannot find fail.
TEST_F(WebSocketConnectionTest, ContextResolverFindsTheServer) {
  const std::string port = std::to_string(server_.port());
  const char* argv[] = {
      "vireo", "--host-rules=MAP echo.test 127.0.0.1, MAP gone.test ~NOTFOUND"};
  // Clears what the process was started with, so that the host rules given here are the ones in
  // force.
  base::CommandLine::Reset();
  base::CommandLine::Init(2, argv);
  // Made after Init, so the rules are on the command line before the context exists. Both hosts
  // then share this one context.
  auto context =
      base::MakeRefCounted<TransferContext>(TransferContext::Settings());
  for (const char* host : {"echo.test", "gone.test"}) {
    SCOPED_TRACE(host);
    page_ = std::make_unique<Page>();
    WebSocketConnection::Params params =
        ParamsFor(std::string("ws://") + host + ":" + port + "/echo");
    params.transfer_context = context;
    Run(std::move(params));
    if (std::string(host) == "echo.test") {
      EXPECT_EQ(page_->echoed, "hello");
      // The rule changes where the connection goes, not what it asks for: the Host header still
      // names echo.test.
      EXPECT_NE(server_.heads().back().find("Host: echo.test:" + port),
                std::string::npos);
    } else {
      // The response code is 0 because the lookup failed before any server could answer.
      EXPECT_EQ(page_->failure.rfind("-105 0 ", 0), 0u) << page_->failure;
    }
  }
  // The command line belongs to the whole process, so the rules are removed before another test
  // can pick them up.
  base::CommandLine::Reset();
}

// A 401 asks the authentication handler: credentials retry with them,
// none fail with the status.
TEST_F(WebSocketConnectionTest, ChallengeGoesToTheAuthenticationHandler) {
  for (bool answered : {true, false}) {
    SCOPED_TRACE(answered);
    page_ = std::make_unique<Page>();
    Authenticator auth;
    if (answered) {
      auth.credentials.emplace(u"user", u"pass");
    }
    Run(ParamsFor(Url("/auth")), &auth);
    // One entry in both rounds: the handler is asked once, and credentials the server accepts
    // bring no second question.
    EXPECT_EQ(auth.realms, std::vector<std::string>{"basic loopback"});
    if (answered) {
      EXPECT_EQ(page_->echoed, "hello");
      // The last head is the request that was repeated with the credentials set above.
      EXPECT_NE(
          server_.heads().back().find("Authorization: Basic dXNlcjpwYXNz"),
          std::string::npos);
    } else {
      // Unlike a failed lookup, this failure carries the status the server sent, 401, after the
      // net error.
      EXPECT_EQ(page_->failure.rfind("-2 401 ", 0), 0u) << page_->failure;
    }
  }
}

// A proxy's 407 for the tunnel asks the authentication handler too:
// credentials open the tunnel with them, none (or no handler) fail with
// the proxy's status.
TEST_F(WebSocketConnectionTest, ProxyChallengeGoesToTheAuthenticationHandler) {
  // The loopback server plays the proxy here, so the tunnel request and the WebSocket request
  // inside the tunnel both show up in its heads.
  const std::string proxy = "127.0.0.1:" + std::to_string(server_.port());
  struct Case {
    const char* name;
    // Kept apart from answered because having no handler at all is a different path from a handler
    // that gives no credentials, though both must end in the same failure.
    bool handler;
    bool answered;
  };
  const Case kCases[] = {
      {"answered", true, true},
      {"unanswered", true, false},
      {"no handler", false, false},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.name);
    page_ = std::make_unique<Page>();
    Authenticator auth;
    if (test_case.answered) {
      auth.credentials.emplace(u"user", u"pass");
    }
    WebSocketConnection::Params params = ParamsFor("ws://auth.test:81/echo");
    params.proxy_config.proxy_rules().ParseFromString("http=" + proxy);
    Run(std::move(params), test_case.handler ? &auth : nullptr);
    // Without a handler the Authenticator is never connected, so its lists stay empty and there is
    // nothing to compare.
    if (test_case.handler) {
      EXPECT_EQ(auth.realms, std::vector<std::string>{"basic tunnel"});
      // The "proxy " prefix is added by Authenticator when the challenge says it came from a
      // proxy; the rest must be the proxy's own address, not that of auth.test.
      EXPECT_EQ(auth.challengers,
                std::vector<std::string>{"proxy http://" + proxy});
    }
    if (test_case.answered) {
      EXPECT_EQ(page_->failure, "");
      EXPECT_EQ(page_->echoed, "hello");
      const std::vector<std::string> heads = server_.heads();
      // Guards the index below, since size() - 2 would wrap round with fewer than two heads.
      ASSERT_GE(heads.size(), 2u);
      // The last head is the WebSocket request sent through the tunnel, so the CONNECT that opened
      // it is the one before. The proxy's credentials belong there.
      EXPECT_NE(heads[heads.size() - 2].find(
                    "Proxy-Authorization: Basic dXNlcjpwYXNz"),
                std::string::npos)
          << heads[heads.size() - 2];
    } else {
      EXPECT_EQ(page_->failure.rfind("-127 407 ", 0), 0u) << page_->failure;
    }
  }
}

// The header client sees the request headers before they go and the
// response before it counts; its answers are what the server and the
// page get.
TEST_F(WebSocketConnectionTest, HeaderClientSeesBothHeadsFirst) {
  HeaderClient header;
  Run(ParamsFor(Url("/echo")), nullptr, &header);
  // The key was already in place when the client was asked, so the client sees the handshake
  // headers and not just the caller's own.
  EXPECT_TRUE(header.saw_key);
  EXPECT_NE(server_.heads().back().find("X-Added: 1"), std::string::npos);
  // The client got the server's real head, with X-Loopback, while the page below gets nothing but
  // the X-Ours header that replaced it.
  EXPECT_NE(header.received.find("X-Loopback: 1"), std::string::npos);
  ASSERT_TRUE(page_->response);
  ASSERT_EQ(page_->response->headers.size(), 1u);
  EXPECT_EQ(page_->response->headers[0].name, "X-Ours");
  EXPECT_EQ(page_->echoed, "hello");
}

// Plays a page that closes right after a send whose bytes are still on
// their way through the pipe.
class ClosingPage : public Page {
 public:
  void OnConnectionEstablished(
      mojo::PendingRemote<mojom::WebSocket> socket_remote,
      mojo::PendingReceiver<mojom::WebSocketClient> client,
      mojom::WebSocketHandshakeResponsePtr handshake,
      mojo::ScopedDataPipeConsumerHandle readable_end,
      mojo::ScopedDataPipeProducerHandle writable_end) override {
    response = std::move(handshake);
    socket.Bind(std::move(socket_remote));
    client_receiver.Bind(std::move(client));
    readable = std::move(readable_end);
    writable = std::move(writable_end);
    socket->StartReceiving();
    // Announces five bytes while the pipe is still empty, so the connection knows the length of
    // the message before it can read any of it.
    socket->SendMessage(mojom::WebSocketMessageType::kText, 5);
    // The close is requested while those five bytes are still owed. A connection that acted on it
    // at once would lose the message.
    socket->StartClosingHandshake(1000, "bye");
    // The bytes come well after the close reached the connection.
    base::SequencedTaskRunner::GetCurrentDefault()->PostDelayedTask(
        FROM_HERE,
        base::BindOnce(
            [](mojo::ScopedDataPipeProducerHandle* pipe) {
              // Exactly the length announced above, so the message becomes complete and the
              // waiting close can go out.
              size_t size = 5;
              pipe->WriteData("hello", &size);
            },
            &writable),
        base::Milliseconds(100));
  }
};

// A close goes out after the messages the page sent before it.
TEST_F(WebSocketConnectionTest, CloseFollowsTheMessagesSentBeforeIt) {
  // The inherited OnDataFrame asks for a close as well when the echo arrives, so the connection
  // gets a second request after the first. The result must still be one clean drop.
  page_ = std::make_unique<ClosingPage>();
  Run(ParamsFor(Url("/echo")));
  EXPECT_EQ(page_->failure, "");
  // The echo proves that the message left before the close did, although its bytes were written
  // later.
  EXPECT_EQ(page_->echoed, "hello");
  EXPECT_EQ(page_->drop, "1 1000 bye");
}

// What the server answers decides: anything but a proper upgrade fails.
TEST_F(WebSocketConnectionTest, RefusesWhatIsNoWebSocket) {
  struct Case {
    const char* name;
    std::string url;
    // Each prefix has response code 0, because none of these attempts gets as far as an HTTP
    // response.
    const char* failure_prefix;
  };
  const Case kCases[] = {
      {"not ws", "http://127.0.0.1:1/", "-300 0 "},
      {"refused", "ws://127.0.0.1:1/", "-102 0 "},
      {"not found", "ws://gone.test/", "-105 0 "},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.name);
    page_ = std::make_unique<Page>();
    WebSocketConnection::Params params = ParamsFor(test_case.url);
    // Set for every case but matching gone.test alone, which makes that lookup fail without asking
    // a real name server.
    params.host_rules.SetRulesFromString("MAP gone.test ~NOTFOUND");
    Run(std::move(params));
    EXPECT_EQ(page_->failure.rfind(test_case.failure_prefix, 0), 0u)
        << page_->failure;
  }
}

// The SHA-256 of a PEM certificate's DER, as the context keeps it.
std::string FingerprintOf(const std::string& pem) {
  // The BIO reads the string's own memory without copying it, so pem has to stay alive until the
  // BIO is freed.
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  unsigned char* der = nullptr;
  // With a null pointer passed in, i2d_X509 allocates the buffer and returns its length, so the
  // caller has to release it with OPENSSL_free.
  const int length = i2d_X509(certificate, &der);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(der, static_cast<size_t>(length), digest, &size, EVP_sha256(),
             nullptr);
  OPENSSL_free(der);
  X509_free(certificate);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  // The high half of each byte comes first, in lower case: 0xAF becomes "af". SHA-256 gives 32
  // bytes and so 64 characters, and AllowCertificate is given the text in this form.
  for (unsigned int i = 0; i < size; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

// wss follows the context's TLS rules: a certificate of no known root goes
// on only where the context let it through for that host, and a server
// below the context's minimum version fails.
TEST_F(WebSocketConnectionTest, SecureSocketsFollowTheContextsTlsRules) {
  net::TestCertificateOptions options;
  // The certificate names the address used in the URLs below, so a refusal comes from its unknown
  // root and not from a wrong name.
  options.ip_addresses = {"127.0.0.1"};
  net::TestCertificate leaf;
  std::string error;
  ASSERT_TRUE(net::MakeTestCertificate(options, &leaf, &error)) << error;
  // Upgrades, says hello and closes.
  auto handler = [](const vireo::test::ScriptedHttpServer::Request& request) {
    vireo::test::ScriptedHttpServer::Response response;
    response.bytes =
        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
        "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
        ComputeWebSocketAccept(request.Header("Sec-WebSocket-Key")) +
        "\r\n\r\n";
    vireo::test::LoopbackWebSocketServer::AppendFrame(1, true, "hello", false,
                                                      &response.bytes);
    // Frame type 8 is a close, and its payload is the status code with the high byte first: 0x03E8
    // is 1000. This server doesn't answer the page's own frames, so sending the close unasked is
    // what lets the connection end.
    vireo::test::LoopbackWebSocketServer::AppendFrame(
        8, true, std::string("\x03\xe8", 2), false, &response.bytes);
    response.close = true;
    return response;
  };
  // Both servers use the same certificate, so one fingerprint fits either. They differ in the TLS
  // versions they offer, which separates the certificate cases from the version cases.
  vireo::test::ScriptedHttpServer any_version(
      handler, {leaf.certificate_pem, leaf.key_pem});
  vireo::test::ScriptedHttpServer tls12_only(
      handler, {leaf.certificate_pem, leaf.key_pem, false, TLS1_2_VERSION});
  const std::string fingerprint = FingerprintOf(leaf.certificate_pem);
  struct Case {
    const char* name;
    const vireo::test::ScriptedHttpServer* server;
    // The host the context let the certificate through for; "" for none.
    const char* allowed_host;
    mojom::SSLVersion version_min;
    // "" when the socket opens.
    const char* failure_prefix;
  };
  const Case kCases[] = {
      {"unknown root", &any_version, "", mojom::SSLVersion::kTLS12, "-202 0 "},
      {"let through", &any_version, "127.0.0.1", mojom::SSLVersion::kTLS12, ""},
      {"let through elsewhere", &any_version, "localhost",
       mojom::SSLVersion::kTLS12, "-202 0 "},
      {"at the minimum", &tls12_only, "127.0.0.1", mojom::SSLVersion::kTLS12,
       ""},
      {"below the minimum", &tls12_only, "127.0.0.1", mojom::SSLVersion::kTLS13,
       "-107 0 "},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.name);
    page_ = std::make_unique<Page>();
    TransferContext::Settings settings;
    settings.ssl_config.version_min = test_case.version_min;
    // A new context for each case, since a certificate let through in one would otherwise still
    // count in the next.
    auto context = base::MakeRefCounted<TransferContext>(settings);
    if (*test_case.allowed_host) {
      context->AllowCertificate(test_case.allowed_host, fingerprint);
    }
    WebSocketConnection::Params params = ParamsFor(
        "wss://127.0.0.1:" + std::to_string(test_case.server->port()) + "/");
    params.transfer_context = context;
    Run(std::move(params));
    if (*test_case.failure_prefix) {
      EXPECT_EQ(page_->failure.rfind(test_case.failure_prefix, 0), 0u)
          << page_->failure;
      // The page stores a response only when the socket opens, so a null one shows that the
      // handshake never got through.
      EXPECT_FALSE(page_->response);
    } else {
      EXPECT_EQ(page_->failure, "");
      EXPECT_TRUE(page_->response);
    }
  }
}

}  // namespace
}  // namespace network
