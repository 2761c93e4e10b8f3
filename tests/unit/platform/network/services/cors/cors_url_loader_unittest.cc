/*
 * Sends page requests through a NetworkContext's factories to scripted loopback servers and checks
 * both sides: the status and head the client gets, and the requests the servers saw. The fixture
 * owns the servers and the context; a test makes a factory, builds a request from a foreign page
 * origin and runs the load to its end. Since the servers record each request, a missing entry
 * shows that a load was stopped before it left. Between them the tests cover simple requests,
 * preflights and their cache, ways round the checks, a header client and redirects.
 */
#include "platform/network/services/cors/cors_url_loader.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/receiver_set.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/public/cpp/recording_url_loader_client.h"
#include "platform/network/public/mojom/network_context.h"
#include "tests/support/scripted_http_server.h"

namespace network::cors {
namespace {

using mojom::CorsError;
using vireo::test::ScriptedHttpServer;
using Request = ScriptedHttpServer::Request;
using Response = ScriptedHttpServer::Response;

// The page origin used by default. The servers answer on loopback with ports of their own, so a
// request from it is cross-origin unless a test replaces the initiator.
constexpr char kOrigin[] = "http://app.test";

// Builds a whole response. The lines must each end in "\r\n", because Content-Length is appended
// directly after them; it is computed from the body, so an empty body is announced as 0.
Response Answer(const std::string& status,
                const std::string& lines,
                const std::string& body = "") {
  return {"HTTP/1.1 " + status + "\r\n" + lines +
          "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body};
}

// What the server behind every test answers: /api lets the app's origin
// PUT with X-Token for a minute, /refuse answers its preflight without
// CORS headers, /open lets anyone read it and shows X-Shown, /plain has
// no CORS headers at all.
Response Serve(const Request& request) {
  const std::string& path = request.target;
  // Only /api looks at this. The other paths answer OPTIONS and the real request alike, which is
  // why a preflight to /refuse fails: its 204 carries no permission.
  const bool preflight = request.method == "OPTIONS";
  if (path == "/api" && preflight) {
    return Answer("204 No Content",
                  "Access-Control-Allow-Origin: http://app.test\r\n"
                  "Access-Control-Allow-Methods: PUT\r\n"
                  "Access-Control-Allow-Headers: X-Token\r\n"
                  "Access-Control-Max-Age: 60\r\n");
  }
  if (path == "/api") {
    // The body repeats the method, so a test can tell from what the client received that the real
    // request was answered and not the preflight.
    return Answer("200 OK", "Access-Control-Allow-Origin: http://app.test\r\n",
                  request.method);
  }
  if (path == "/refuse") {
    return Answer("204 No Content", "");
  }
  if (path == "/open") {
    return Answer("200 OK",
                  "Access-Control-Allow-Origin: *\r\n"
                  "Access-Control-Expose-Headers: X-Shown\r\n"
                  "X-Shown: 1\r\nX-Hidden: 2\r\n",
                  "open");
  }
  return Answer("200 OK", "", "plain");
}

// Counts the preflights a factory's header client is told of, and sees
// their headers both ways.
class PreflightHeaderClient : public mojom::TrustedURLLoaderHeaderClient,
                              public mojom::TrustedHeaderClient {
 public:
  mojo::PendingRemote<mojom::TrustedURLLoaderHeaderClient> Bind() {
    return factory_receiver_.BindNewPipeAndPassRemote();
  }
  const std::vector<ResourceRequest>& preflights() const { return preflights_; }
  int headers_seen() const { return headers_seen_; }
  // An answer header the client adds to what it sees of preflights.
  void set_added_line(std::string line) { added_line_ = std::move(line); }

  void OnLoaderCreated(
      int32_t /*request_id*/,
      mojo::PendingReceiver<mojom::TrustedHeaderClient> /*client*/) override {}
  void OnLoaderForCorsPreflightCreated(
      const ResourceRequest& request,
      mojo::PendingReceiver<mojom::TrustedHeaderClient> client) override {
    preflights_.push_back(request);
    // Keeps the pipe open under this object. Without it the two callbacks below would not be
    // called for the preflight.
    receivers_.Add(this, std::move(client));
  }
  void OnBeforeSendHeaders(const net::HttpRequestHeaders& /*headers*/,
                           OnBeforeSendHeadersCallback callback) override {
    ++headers_seen_;
    std::move(callback).Run(net::OK, std::nullopt);
  }
  void OnHeadersReceived(const std::string& headers,
                         const net::IPEndPoint& /*endpoint*/,
                         OnHeadersReceivedCallback callback) override {
    std::string changed = headers;
    // Inserts before the last two characters, the "\r\n" of the closing blank line, so the
    // addition lands inside the header block. This needs a text that ends with that blank line,
    // and an added line that ends with its own "\r\n". The default empty line changes nothing.
    changed.insert(changed.size() - 2, added_line_);
    std::move(callback).Run(net::OK, changed, std::nullopt);
  }

 private:
  std::vector<ResourceRequest> preflights_;
  int headers_seen_ = 0;
  std::string added_line_;
  mojo::Receiver<mojom::TrustedURLLoaderHeaderClient> factory_receiver_{this};
  mojo::ReceiverSet<mojom::TrustedHeaderClient> receivers_;
};

// Holds what each test shares: two servers with the same script and one context without access
// patterns. A test makes its own factory, because the parameters that matter here are fixed when
// the factory is created.
class CorsUrlLoaderTest : public testing::Test {
 protected:
  CorsUrlLoaderTest() : server_(&Serve), other_(&Serve) { MakeContext({}); }

  void MakeContext(std::vector<CorsOriginAccessPatterns> access_list) {
    auto params = std::make_unique<mojom::NetworkContextParams>();
    params->cors_origin_access_list = std::move(access_list);
    // Replaces and destroys any earlier context, and factories bound to that one are closed with
    // it. A test that calls this again has to make its factory afterwards.
    context_ = std::make_unique<mojom::NetworkContext>(std::move(params));
    // Goes direct, so that a proxy configured on the machine cannot come between the loads and the
    // loopback servers.
    context_->UpdateProxyConfig(net::ProxyConfig::CreateDirect());
  }

  // A page's factory: untrusted, maybe with its web security off.
  void MakeFactory(mojo::Remote<mojom::URLLoaderFactory>* factory,
                   bool web_security_disabled = false,
                   PreflightHeaderClient* header_client = nullptr) {
    auto params = std::make_unique<mojom::URLLoaderFactoryParams>();
    params->process_id = 7;
    params->is_web_security_disabled = web_security_disabled;
    if (header_client) {
      // Only the remote end travels with the params. The client object stays with the test, which
      // declares it before the factory so that it outlives the factory's remote.
      params->header_client = header_client->Bind();
    }
    context_->CreateURLLoaderFactory(factory->BindNewPipeAndPassReceiver(),
                                     std::move(params));
  }

  // Makes a request as the page at kOrigin would. The defaults, cors mode with same-origin
  // credentials, subject a request to another origin to the full check.
  static ResourceRequest PageRequest(
      const std::string& method,
      const std::string& url,
      int32_t mode = kRequestModeCors,
      int32_t credentials = kCredentialsModeSameOrigin) {
    ResourceRequest request;
    request.method = method;
    request.url = GURL(url);
    request.request_initiator = kOrigin;
    request.mode = mode;
    request.credentials_mode = credentials;
    return request;
  }

  // Runs one load to its end, so the client's status, head and body can be read as soon as this
  // returns. The closure is set before Start so that completion is sure to stop the loop.
  void Load(mojom::URLLoaderFactory* factory,
            const ResourceRequest& request,
            RecordingURLLoaderClient* client) {
    base::RunLoop run_loop;
    client->set_on_done(run_loop.QuitClosure());
    client->Start(factory, request);
    run_loop.Run();
  }

  // The methods the server saw, in order.
  static std::vector<std::string> Methods(const ScriptedHttpServer& server) {
    // Writes each request as the method, a space and the target, such as "OPTIONS /api", so one
    // comparison checks count, order and path together.
    std::vector<std::string> methods;
    for (const Request& request : server.requests()) {
      methods.push_back(request.method + " " + request.target);
    }
    return methods;
  }

  // Declared first, so it is built before the servers and the context and destroyed after them;
  // context_ comes last and goes first.
  base::test::TaskEnvironment task_environment_;
  ScriptedHttpServer server_;
  ScriptedHttpServer other_;
  std::unique_ptr<mojom::NetworkContext> context_;
};

TEST_F(CorsUrlLoaderTest, SimpleRequestsAreCheckedWithoutAsking) {
  struct Case {
    const char* name;
    const char* path;
    int32_t mode;
    int32_t credentials;
    int error;
    std::optional<CorsError> cors_error;
    bool reaches_server;
  };
  // Separates where a load fails. A missing or unfit allow-origin header is noticed only in the
  // response, so the server has been reached, whereas same-origin mode rejects a foreign URL
  // before anything is sent. In no-cors mode a response without CORS headers still completes with
  // OK.
  const Case kCases[] = {
      {"allowed", "/open", kRequestModeCors, kCredentialsModeSameOrigin,
       net::OK, std::nullopt, true},
      {"no allow-origin", "/plain", kRequestModeCors,
       kCredentialsModeSameOrigin, net::ERR_FAILED,
       CorsError::kMissingAllowOriginHeader, true},
      {"wildcard with credentials", "/open", kRequestModeCors,
       kCredentialsModeInclude, net::ERR_FAILED,
       CorsError::kWildcardOriginNotAllowed, true},
      {"same-origin mode", "/open", kRequestModeSameOrigin,
       kCredentialsModeSameOrigin, net::ERR_FAILED,
       CorsError::kDisallowedByMode, false},
      {"no-cors is left alone", "/plain", kRequestModeNoCors,
       kCredentialsModeInclude, net::OK, std::nullopt, true},
  };
  mojo::Remote<mojom::URLLoaderFactory> factory;
  MakeFactory(&factory);
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.name);
    // The server is shared by the cases and its record keeps growing, so each case measures
    // against the count it started from: one more if the request went out, the same if not.
    const size_t before = server_.requests().size();
    RecordingURLLoaderClient client;
    Load(factory.get(),
         PageRequest("GET", server_.Url(test_case.path), test_case.mode,
                     test_case.credentials),
         &client);
    ASSERT_TRUE(client.status());
    EXPECT_EQ(client.status()->error_code, test_case.error);
    EXPECT_EQ(client.status()->cors_error_status.has_value(),
              test_case.cors_error.has_value());
    // Tests both sides again, since the EXPECT above does not stop the test and either optional
    // could be empty.
    if (test_case.cors_error && client.status()->cors_error_status) {
      EXPECT_EQ(client.status()->cors_error_status->cors_error,
                *test_case.cors_error);
    }
    const std::vector<Request> seen = server_.requests();
    ASSERT_EQ(seen.size(), before + (test_case.reaches_server ? 1 : 0));
    if (test_case.reaches_server) {
      EXPECT_EQ(seen.back().method, "GET");
      // The Origin header goes with the cors request only; the no-cors GET is sent without one.
      EXPECT_EQ(seen.back().Header("Origin"),
                test_case.mode == kRequestModeCors ? kOrigin : "");
    }
  }
}

TEST_F(CorsUrlLoaderTest, ACorsResponseShowsWhatItExposes) {
  mojo::Remote<mojom::URLLoaderFactory> factory;
  MakeFactory(&factory);
  RecordingURLLoaderClient client;
  Load(factory.get(), PageRequest("GET", server_.Url("/open")), &client);
  ASSERT_TRUE(client.head());
  EXPECT_EQ(client.head()->response_type, mojom::FetchResponseType::kCors);
  // X-Hidden was sent too but is not in the expose list, so it must not appear, and the name that
  // does is in lower case.
  EXPECT_EQ(client.head()->cors_exposed_header_names,
            std::vector<std::string>{"x-shown"});
  EXPECT_EQ(client.body(), "open");

  // A request of the server's own origin is a basic one.
  ResourceRequest own = PageRequest("GET", server_.Url("/plain"));
  // Takes the origin from the server's own URL, port included. That makes the request same-origin,
  // so /plain can be read although it has no CORS headers.
  own.request_initiator =
      url::Origin::Create(GURL(server_.Url("/"))).Serialize();
  RecordingURLLoaderClient same;
  Load(factory.get(), own, &same);
  ASSERT_TRUE(same.head());
  EXPECT_EQ(same.head()->response_type, mojom::FetchResponseType::kBasic);
  EXPECT_EQ(same.body(), "plain");
  EXPECT_EQ(server_.requests().back().Header("Origin"), "");
}

TEST_F(CorsUrlLoaderTest, PreflightsGoFirstAndTheirAnswersAreKept) {
  mojo::Remote<mojom::URLLoaderFactory> factory;
  MakeFactory(&factory);
  ResourceRequest put = PageRequest("PUT", server_.Url("/api"));
  // Both the PUT method and this header call for a preflight, and /api allows exactly these two.
  put.headers.SetHeader("X-Token", "secret");
  RecordingURLLoaderClient first;
  Load(factory.get(), put, &first);
  ASSERT_TRUE(first.status());
  EXPECT_EQ(first.status()->error_code, net::OK);
  EXPECT_EQ(first.body(), "PUT");
  EXPECT_EQ(Methods(server_),
            (std::vector<std::string>{"OPTIONS /api", "PUT /api"}));
  const Request preflight = server_.requests()[0];
  EXPECT_EQ(preflight.Header("Origin"), kOrigin);
  EXPECT_EQ(preflight.Header("Access-Control-Request-Method"), "PUT");
  EXPECT_EQ(preflight.Header("Access-Control-Request-Headers"), "x-token");
  // The preflight names the header but must not carry its value; that goes out only with the PUT
  // once permission is given.
  EXPECT_EQ(preflight.Header("X-Token"), "");
  EXPECT_EQ(server_.requests()[1].Header("X-Token"), "secret");

  // Within its max-age the answer stands for the same request.
  RecordingURLLoaderClient second;
  Load(factory.get(), put, &second);
  // Three requests in total and a single OPTIONS: the second PUT used the stored answer, which
  // /api grants for 60 seconds.
  EXPECT_EQ(second.status()->error_code, net::OK);
  EXPECT_EQ(Methods(server_),
            (std::vector<std::string>{"OPTIONS /api", "PUT /api", "PUT /api"}));

  // A method the answer does not cover asks again, and goes no further.
  RecordingURLLoaderClient other;
  // The stored answer allows PUT, so DELETE sends a new preflight. The server gives the same
  // answer as before, which does not list DELETE, so the load fails.
  Load(factory.get(), PageRequest("DELETE", server_.Url("/api")), &other);
  ASSERT_TRUE(other.status()->cors_error_status);
  EXPECT_EQ(other.status()->error_code, net::ERR_FAILED);
  EXPECT_EQ(other.status()->cors_error_status->cors_error,
            CorsError::kMethodDisallowedByPreflightResponse);
  // The last request seen is the preflight, so the DELETE itself was not sent.
  EXPECT_EQ(Methods(server_).back(), "OPTIONS /api");
}

TEST_F(CorsUrlLoaderTest, ARefusedPreflightSendsNothingMore) {
  mojo::Remote<mojom::URLLoaderFactory> factory;
  MakeFactory(&factory);
  ResourceRequest put = PageRequest("PUT", server_.Url("/refuse"));
  put.headers.SetHeader("X-Token", "secret");
  RecordingURLLoaderClient client;
  Load(factory.get(), put, &client);
  ASSERT_TRUE(client.status());
  EXPECT_EQ(client.status()->error_code, net::ERR_FAILED);
  ASSERT_TRUE(client.status()->cors_error_status);
  EXPECT_EQ(client.status()->cors_error_status->cors_error,
            CorsError::kPreflightMissingAllowOriginHeader);
  EXPECT_EQ(Methods(server_), std::vector<std::string>{"OPTIONS /refuse"});
  // A refused preflight leaves nothing behind in the cache, so a later request cannot pass on the
  // strength of it.
  EXPECT_EQ(context_->cors_context()->preflight_cache()->size(), 0u);

  // One the network refuses unsent is never asked about.
  ResourceRequest malformed = PageRequest("PUT", server_.Url("/api"));
  // The line break inside the value makes the header malformed. The load ends with
  // ERR_INVALID_ARGUMENT, and the server's record still holds only the earlier OPTIONS, so the
  // check comes before any preflight.
  malformed.headers.SetHeader("X-Token", "a\r\nX-Other: b");
  RecordingURLLoaderClient refused;
  Load(factory.get(), malformed, &refused);
  EXPECT_EQ(refused.status()->error_code, net::ERR_INVALID_ARGUMENT);
  EXPECT_EQ(Methods(server_), std::vector<std::string>{"OPTIONS /refuse"});
}

TEST_F(CorsUrlLoaderTest, WebSecurityOffAndTheAccessListLiftTheChecks) {
  // /refuse gives no CORS headers for either request, so this load can succeed only if the checks
  // are skipped altogether. Both blocks send the same request.
  ResourceRequest put = PageRequest("PUT", server_.Url("/refuse"));
  put.headers.SetHeader("X-Token", "secret");
  {
    SCOPED_TRACE("web security off");
    mojo::Remote<mojom::URLLoaderFactory> factory;
    MakeFactory(&factory, /*web_security_disabled=*/true);
    RecordingURLLoaderClient client;
    Load(factory.get(), put, &client);
    EXPECT_EQ(client.status()->error_code, net::OK);
    // No OPTIONS comes first: with web security off the preflight is left out, not just its result
    // ignored.
    EXPECT_EQ(Methods(server_), std::vector<std::string>{"PUT /refuse"});
  }
  {
    SCOPED_TRACE("access list");
    CorsOriginAccessPatterns patterns;
    patterns.source_origin = url::Origin::Create(GURL(kOrigin));
    // Port 0 matches any port, which is needed here because the server's port is not fixed. The
    // host is given in full, so subdomains are left out.
    patterns.allow_patterns.push_back({"http", "127.0.0.1", 0, false});
    // Puts a new context in place of the old one, since the access list is passed in with the
    // context's parameters. The server stays, which is why its record holds two PUTs at the end.
    MakeContext({patterns});
    mojo::Remote<mojom::URLLoaderFactory> factory;
    MakeFactory(&factory);
    RecordingURLLoaderClient client;
    Load(factory.get(), put, &client);
    EXPECT_EQ(client.status()->error_code, net::OK);
    ASSERT_TRUE(client.head());
    // The response counts as basic, as if the page and the server shared an origin, and not as a
    // CORS response with filtered headers.
    EXPECT_EQ(client.head()->response_type, mojom::FetchResponseType::kBasic);
    EXPECT_EQ(Methods(server_),
              (std::vector<std::string>{"PUT /refuse", "PUT /refuse"}));
  }
}

TEST_F(CorsUrlLoaderTest, TheFactorysHeaderClientSeesThePreflight) {
  PreflightHeaderClient header_client;
  // What the header client adds to the preflight's answer is what the
  // check reads.
  header_client.set_added_line(
      "Access-Control-Allow-Origin: http://app.test\r\n"
      "Access-Control-Allow-Methods: PUT\r\n"
      "Access-Control-Allow-Headers: X-Token\r\n");
  mojo::Remote<mojom::URLLoaderFactory> factory;
  MakeFactory(&factory, false, &header_client);
  ResourceRequest put = PageRequest("PUT", server_.Url("/refuse"));
  put.headers.SetHeader("X-Token", "secret");
  RecordingURLLoaderClient client;
  Load(factory.get(), put, &client);
  // The client helps only the preflight. The PUT's own answer is still checked as the server sent
  // it, so the load fails in the end.
  EXPECT_EQ(client.status()->error_code, net::ERR_FAILED);
  ASSERT_EQ(header_client.preflights().size(), 1u);
  const ResourceRequest& preflight = header_client.preflights()[0];
  EXPECT_EQ(preflight.method, "OPTIONS");
  EXPECT_EQ(preflight.url, GURL(server_.Url("/refuse")));
  // The request was made with same-origin credentials, but its preflight is sent with none.
  EXPECT_EQ(preflight.credentials_mode, kCredentialsModeOmit);
  std::string asked;
  EXPECT_TRUE(
      preflight.headers.GetHeader("Access-Control-Request-Method", &asked));
  EXPECT_EQ(asked, "PUT");
  // One and not two: this object binds a receiver for the preflight only, and OnLoaderCreated
  // drops the one it is given, so the PUT's headers are not counted.
  EXPECT_EQ(header_client.headers_seen(), 1);
  // The preflight passed on the client's word; the PUT itself answered
  // without CORS headers.
  EXPECT_EQ(Methods(server_),
            (std::vector<std::string>{"OPTIONS /refuse", "PUT /refuse"}));
  EXPECT_EQ(client.status()->cors_error_status->cors_error,
            CorsError::kMissingAllowOriginHeader);
}

TEST_F(CorsUrlLoaderTest, RedirectsKeepToTheRules) {
  // A third server that does nothing but redirect to other_. Being on a port of its own, it is
  // foreign both to the page and to the target.
  ScriptedHttpServer hop([&](const Request& request) {
    if (request.target == "/to-other") {
      return Answer("302 Found",
                    "Access-Control-Allow-Origin: *\r\n"
                    "Location: " +
                        other_.Url("/open") + "\r\n");
    }
    if (request.target == "/unchecked") {
      return Answer("302 Found", "Location: " + other_.Url("/open") + "\r\n");
    }
    // Any other path, "/credentials" in the table below, redirects to a URL with a user name and
    // password. The redirect itself allows every origin, so only the credentials in the location
    // can fail it.
    return Answer("302 Found",
                  "Access-Control-Allow-Origin: *\r\n"
                  "Location: http://user:pw@127.0.0.1:" +
                      std::to_string(other_.port()) + "/open\r\n");
  });
  mojo::Remote<mojom::URLLoaderFactory> factory;
  MakeFactory(&factory);
  {
    SCOPED_TRACE("from one foreign origin to another");
    RecordingURLLoaderClient client;
    // The request goes from app.test to hop and on to other_. The second step leaves one foreign
    // origin for another, so the Origin header turns into "null", which /open still accepts
    // through its "*".
    Load(factory.get(), PageRequest("GET", hop.Url("/to-other")), &client);
    EXPECT_EQ(client.status()->error_code, net::OK);
    EXPECT_EQ(client.body(), "open");
    // The origin no longer speaks for the request.
    EXPECT_EQ(other_.requests().back().Header("Origin"), "null");
  }
  struct Case {
    const char* path;
    CorsError error;
  };
  // The first case fails on the redirect response itself, which lacks an allow-origin header even
  // though its target would have allowed the read.
  const Case kCases[] = {
      {"/unchecked", CorsError::kMissingAllowOriginHeader},
      {"/credentials", CorsError::kRedirectContainsCredentials},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.path);
    // The earlier block already reached other_, so its record is not empty. An unchanged count
    // shows that the redirect was stopped and not followed.
    const size_t before = other_.requests().size();
    RecordingURLLoaderClient client;
    Load(factory.get(), PageRequest("GET", hop.Url(test_case.path)), &client);
    ASSERT_TRUE(client.status()->cors_error_status);
    EXPECT_EQ(client.status()->cors_error_status->cors_error, test_case.error);
    EXPECT_EQ(other_.requests().size(), before);
  }
}

}  // namespace
}  // namespace network::cors
