/*
 * Runs the proxying loader from requester to network and back. Requester calls the proxy factory,
 * LoaderMaker puts a ProxyingUrlLoader behind each request, RecordingStages answers the
 * web-request stages, and JournalingTarget plays the network. Stages and network write to one
 * journal, so a test can compare their exact order. To script a listener, a test sets a `hold_`,
 * `redirect_to` or `override_with` member before the stage that reads it, and runs a kept callback
 * later for a held answer. Calls over a pipe take effect when the loop runs, so Run() belongs
 * between an action and its check.
 */
#include "src/net/proxying_url_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/functional/bind.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/network/net/base/net_errors.h"
#include "src/net/proxying_url_loader_factory.h"
#include "src/net/web_request_stage_handler.h"
#include "tests/support/scriptable_loader_factory.h"

namespace vireo {
namespace {

using Journal = std::vector<std::string>;

// An answer of the network's header-client question that nobody reads.
network::mojom::TrustedHeaderClient::OnHeadersReceivedCallback IgnoreHead() {
  return base::BindOnce([](int32_t, const std::optional<std::string>&,
                           const std::optional<GURL>&) {});
}

// The web-request object as the loader sees it: logs every stage, answers
// at once unless told to hold an asking stage, and keeps what it was
// given so a test can answer later.
class RecordingStages : public WebRequestStageHandler {
 public:
  explicit RecordingStages(Journal* journal) : journal_(journal) {}

  bool HasListeners() const override { return true; }
  int HandleBeforeRequest(extensions::WebRequestInfo* info,
                          const network::ResourceRequest& request,
                          CompletionCallback callback,
                          GURL* redirect_url) override {
    journal_->push_back("before request " + info->url.spec());
    // A snapshot, because the record belongs to the caller and may change in later stages.
    infos.push_back(*info);
    if (redirect_to.is_valid()) {
      *redirect_url = redirect_to;
      // Works once. The request passes this stage again after FollowRedirect, and a redirect still
      // set here would send it round again.
      redirect_to = GURL();
    }
    if (!hold_before_request) {
      return net::OK;
    }
    // ERR_IO_PENDING tells the loader to wait for this callback; another return value is the
    // answer itself, and the callback is then dropped unused.
    before_request = std::move(callback);
    return net::ERR_IO_PENDING;
  }
  int HandleBeforeSendHeaders(extensions::WebRequestInfo* info,
                              const network::ResourceRequest& request,
                              HeadersContinuation callback,
                              net::HttpRequestHeaders* headers) override {
    journal_->push_back("before send headers");
    // Keeps the address and not a copy, so a test can edit the headers in place while the stage is
    // held. The headers belong to the caller, so the pointer is good only as long as they are.
    request_headers = headers;
    if (!hold_before_send_headers) {
      return net::OK;
    }
    before_send_headers = std::move(callback);
    return net::ERR_IO_PENDING;
  }
  void NotifySendHeaders(extensions::WebRequestInfo* info,
                         const network::ResourceRequest& request,
                         const net::HttpRequestHeaders& headers) override {
    // Logs the names without values, joined by commas: Accept and Cookie give "send headers
    // [Accept,Cookie]".
    std::string names;
    for (const auto& header : headers.GetHeaderVector()) {
      names += (names.empty() ? "" : ",") + header.key;
    }
    journal_->push_back("send headers [" + names + "]");
  }
  int HandleHeadersReceived(
      extensions::WebRequestInfo* info,
      const network::ResourceRequest& request,
      CompletionCallback callback,
      const net::HttpResponseHeaders* original,
      scoped_refptr<net::HttpResponseHeaders>* override_headers,
      GURL* redirect_url) override {
    // A null `original` is logged as "-", so the stage can also run without response headers.
    journal_->push_back("headers received " +
                        (original ? original->GetStatusLine() : "-"));
    if (!override_with.empty()) {
      *override_headers =
          base::MakeRefCounted<net::HttpResponseHeaders>(override_with);
      // Works once, like `redirect_to`: the next response passes unchanged unless a test sets it
      // again.
      override_with.clear();
    }
    if (!hold_headers_received) {
      return net::OK;
    }
    headers_received = std::move(callback);
    return net::ERR_IO_PENDING;
  }
  void NotifyBeforeRedirect(extensions::WebRequestInfo* info,
                            const network::ResourceRequest& request,
                            const GURL& new_url) override {
    journal_->push_back("before redirect " + new_url.spec());
  }
  void NotifyResponseStarted(extensions::WebRequestInfo* info,
                             const network::ResourceRequest& request) override {
    // The code is read from the record, so the entry also shows that the loader filled it in
    // before this notice.
    journal_->push_back("response started " +
                        std::to_string(info->response_code));
  }
  void NotifyCompleted(extensions::WebRequestInfo* info,
                       const network::ResourceRequest& request,
                       int net_error) override {
    journal_->push_back("completed " + std::to_string(net_error));
  }
  void NotifyErrorOccurred(extensions::WebRequestInfo* info,
                           const network::ResourceRequest& request,
                           int net_error) override {
    // Copied here because the record belongs to the loader, while a test reads it after the
    // request has ended.
    last_info = *info;
    journal_->push_back("error " + std::to_string(net_error));
  }
  // In the tests that follow a request to its end, this is its last stage call. "forget" therefore
  // marks where the loader is finished with the listeners.
  void ForgetRequestInfo(const extensions::WebRequestInfo& info) override {
    journal_->push_back("forget");
  }

  bool hold_before_request = false;
  bool hold_before_send_headers = false;
  bool hold_headers_received = false;
  GURL redirect_to;
  std::string override_with;
  // There is one slot per stage, so a second request held at the same stage would replace the
  // first one's callback.
  CompletionCallback before_request;
  HeadersContinuation before_send_headers;
  CompletionCallback headers_received;
  net::HttpRequestHeaders* request_headers = nullptr;
  // Has one entry per before-request stage, so a redirect that is followed adds a second entry for
  // the same request.
  std::vector<extensions::WebRequestInfo> infos;
  std::optional<extensions::WebRequestInfo> last_info;

 private:
  Journal* const journal_;
};

// Connects the factory to the loader under test. Ordinary requests get the constructor that takes
// the requester's pipes; a preflight has no requester, so its constructor takes neither pipes,
// options nor a network request id. The loaders share one `stages_`, which is borrowed.
class LoaderMaker : public WebRequestProxyingHandler {
 public:
  explicit LoaderMaker(RecordingStages* stages) : stages_(stages) {}
  bool HasListeners() const override { return true; }
  std::unique_ptr<ProxiedUrlRequest> CreateRequest(
      ProxyingUrlLoaderFactory* factory,
      uint64_t web_request_id,
      int32_t frame_routing_id,
      int32_t network_request_id,
      uint32_t options,
      const network::ResourceRequest& request,
      int32_t traffic_annotation,
      mojo::PendingReceiver<network::mojom::URLLoader> loader,
      mojo::PendingRemote<network::mojom::URLLoaderClient> client) override {
    return std::make_unique<ProxyingUrlLoader>(
        factory, stages_, web_request_id, frame_routing_id, network_request_id,
        options, request, traffic_annotation, std::move(loader),
        std::move(client));
  }
  std::unique_ptr<ProxiedUrlRequest> CreatePreflightRequest(
      ProxyingUrlLoaderFactory* factory,
      uint64_t web_request_id,
      int32_t frame_routing_id,
      const network::ResourceRequest& request) override {
    return std::make_unique<ProxyingUrlLoader>(factory, stages_, web_request_id,
                                               frame_routing_id, request);
  }

 private:
  RecordingStages* const stages_;
};

// The network, logging where each load starts.
class JournalingTarget : public test::ScriptableLoaderFactory {
 public:
  explicit JournalingTarget(Journal* journal) : journal_(journal) {}
  void CreateLoaderAndStart(
      mojo::PendingReceiver<network::mojom::URLLoader> loader,
      int32_t network_request_id,
      uint32_t options,
      const network::ResourceRequest& request,
      mojo::PendingRemote<network::mojom::URLLoaderClient> client,
      int32_t traffic_annotation) override {
    // Logged before the call is passed on, so this entry precedes whatever the started load
    // causes.
    journal_->push_back("network start " + request.method + " " +
                        request.url.spec());
    ScriptableLoaderFactory::CreateLoaderAndStart(
        std::move(loader), network_request_id, options, request,
        std::move(client), traffic_annotation);
  }

 private:
  Journal* const journal_;
};

// The requester; its calls arrive over a pipe, so it logs apart.
class Requester : public network::mojom::URLLoaderClient {
 public:
  explicit Requester(Journal* journal) : journal_(journal) {}

  void Start(network::mojom::URLLoaderFactory* factory,
             const network::ResourceRequest& request,
             int32_t network_request_id,
             uint32_t options = 0) {
    // Binds both pipes, which must be unbound at this point. A requester that is used again needs
    // Close() first, as in the tests that loop.
    factory->CreateLoaderAndStart(loader.BindNewPipeAndPassReceiver(),
                                  network_request_id, options, request,
                                  receiver_.BindNewPipeAndPassRemote(), 0);
  }
  // Drops both pipes at once, which is how a test plays a requester that goes away.
  void Close() {
    loader.reset();
    receiver_.reset();
  }

  void OnReceiveResponse(network::mojom::URLResponseHeadPtr head,
                         mojo::ScopedDataPipeConsumerHandle body) override {
    // "with body" says that a data pipe came along, not what is in it: a response with an empty
    // body is logged the same way. The handle is closed unread on return.
    journal_->push_back("client response " + head->headers->GetStatusLine() +
                        (body.is_valid() ? " with body" : ""));
    response_head = std::move(head);
  }
  void OnReceiveRedirect(const net::RedirectInfo& info,
                         network::mojom::URLResponseHeadPtr head) override {
    journal_->push_back("client redirect " + std::to_string(info.status_code) +
                        " " + info.new_method + " " + info.new_url.spec());
    redirect = info;
    redirect_head = std::move(head);
  }
  void OnComplete(
      const network::mojom::URLLoaderCompletionStatus& status) override {
    journal_->push_back("client complete " + std::to_string(status.error_code));
  }

  mojo::Remote<network::mojom::URLLoader> loader;
  std::optional<net::RedirectInfo> redirect;
  network::mojom::URLResponseHeadPtr redirect_head;
  network::mojom::URLResponseHeadPtr response_head;

 private:
  Journal* const journal_;
  mojo::Receiver<network::mojom::URLLoaderClient> receiver_{this};
};

class ProxyingUrlLoaderTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* argv[] = {"vireo"};
    base::CommandLine::Reset();
    base::CommandLine::Init(1, argv);
  }
  void TearDown() override {
    // The requester's pipes and the factory remote close first, and the loop then runs while the
    // stages and the target still exist for the proxy to call.
    requester_.Close();
    factory_.reset();
    Run();
    base::CommandLine::Reset();
  }

  void MakeProxy(bool header_client, int32_t factory_type = 0) {
    mojo::PendingReceiver<network::mojom::TrustedURLLoaderHeaderClient> hc;
    if (header_client) {
      // The network keeps the remote end and the proxy gets the receiver in `hc`. If this is
      // skipped, `hc` stays invalid and the proxy works without a header client.
      target_.set_header_client(hc.InitWithNewPipeAndPassRemote());
    }
    // The null argument means there are no scheme handlers. 3 and 7 are the process and frame ids
    // that the last test reads back from the record.
    ProxyingUrlLoaderFactory::Create(
        &maker_, nullptr, 3, 7, &counter_, std::nullopt,
        factory_.BindNewPipeAndPassReceiver(), target_.Bind(), std::move(hc),
        factory_type);
  }
  // Sends one request and runs the loop, so on return it has gone as far as it can without an
  // answer from a held stage or from the network. Tests without a header client pass id 0, those
  // with one pass 5.
  void Start(const std::string& url,
             int32_t network_request_id,
             const std::string& method = "GET",
             uint32_t options = 0) {
    network::ResourceRequest request;
    request.url = GURL(url);
    request.method = method;
    request.headers.SetHeader("Accept", "*/*");
    // Methods other than GET carry a two-byte body, so the redirect tests can tell whether the
    // body is kept.
    if (method != "GET") {
      request.request_body =
          base::MakeRefCounted<network::ResourceRequestBody>();
      request.request_body->AppendBytes({'a', 'b'});
    }
    request.request_initiator = initiator_;
    requester_.Start(factory_.get(), request, network_request_id, options);
    Run();
  }
  void Run() { base::RunLoop().RunUntilIdle(); }
  test::ScriptableLoaderFactory::Load& load(size_t i = 0) {
    // at() throws if the network never got such a load, instead of reading past the end.
    return *target_.loads.at(i);
  }

  // Answers the network's two header-client questions of load `i`.
  void AskHeaderClient(size_t i, const std::string& raw) {
    net::HttpRequestHeaders headers;
    headers.SetHeader("Accept", "*/*");
    // The cookie is present only in the network's version of the headers. A "send headers" entry
    // that lists it therefore came from this question and not from the original request.
    headers.SetHeader("Cookie", "a=b");
    load(i).header_client->OnBeforeSendHeaders(
        headers,
        base::BindOnce(
            [](Journal* journal, int32_t result,
               const std::optional<net::HttpRequestHeaders>& sent) {
              journal->push_back("network headers " + std::to_string(result));
            },
            &journal_));
    Run();
    // Asked whether or not the first question was answered. With both stages held, two answers are
    // left open at the same time, which the destruction test needs.
    load(i).header_client->OnHeadersReceived(
        raw, net::IPEndPoint(),
        base::BindOnce(
            [](Journal* journal, int32_t result,
               const std::optional<std::string>& headers,
               const std::optional<GURL>&) {
              // " override" is added when the answer carries replacement headers; an absent value
              // leaves the network's own head in force.
              journal->push_back("network head answer " +
                                 std::to_string(result) +
                                 (headers ? " override" : ""));
            },
            &journal_));
    Run();
  }

  base::test::TaskEnvironment task_environment_;
  // Order matters in these members. The journal comes before the objects that store its address,
  // and the remotes come after the stages and the target, so they are destroyed before them.
  Journal journal_;
  RecordingStages stages_{&journal_};
  LoaderMaker maker_{&stages_};
  JournalingTarget target_{&journal_};
  uint64_t counter_ = 0;
  std::string initiator_ = "http://a.test";
  mojo::Remote<network::mojom::URLLoaderFactory> factory_;
  Journal client_journal_;
  Requester requester_{&client_journal_};
};

TEST_F(ProxyingUrlLoaderTest, PlainPathRunsTheStagesBeforeTheNetwork) {
  MakeProxy(/*header_client=*/false);
  Start("http://a.test/x", 0);
  load().Respond("HTTP/1.1 200 OK\r\nA: b\r\n", "body");
  Run();
  load().Complete(net::OK);
  Run();
  // With no header client, the header stages run before the network starts and see only the
  // requester's own Accept.
  EXPECT_EQ(
      journal_,
      (Journal{"before request http://a.test/x", "before send headers",
               "send headers [Accept]", "network start GET http://a.test/x",
               "headers received HTTP/1.1 200 OK", "response started 200",
               "completed 0", "forget"}));
  EXPECT_EQ(client_journal_,
            (Journal{"client response HTTP/1.1 200 OK with body",
                     "client complete 0"}));
  // No header client: the use-header-client bit stays off.
  EXPECT_EQ(load().options & 16u, 0u);
}

TEST_F(ProxyingUrlLoaderTest, HeaderClientPathAsksTheNetworkForHeaders) {
  MakeProxy(/*header_client=*/true);
  Start("http://a.test/x", 5);
  AskHeaderClient(0, "HTTP/1.1 200 OK\r\nSet-Cookie: c=d\r\n");
  // The head was already shown to the listeners through the header client. This response must not
  // raise "headers received" again, so the journal has that entry once.
  load().Respond("HTTP/1.1 200 OK\r\n", "");
  Run();
  load().Complete(net::OK);
  Run();
  // Here the load starts first, and the header stages wait for the network's questions. That is
  // why Cookie appears in the list. Both questions are answered 0, and the second has no override
  // because the stage supplied none.
  EXPECT_EQ(
      journal_,
      (Journal{"before request http://a.test/x",
               "network start GET http://a.test/x", "before send headers",
               "send headers [Accept,Cookie]", "network headers 0",
               "headers received HTTP/1.1 200 OK", "network head answer 0",
               "response started 200", "completed 0", "forget"}));
  EXPECT_EQ(client_journal_,
            (Journal{"client response HTTP/1.1 200 OK with body",
                     "client complete 0"}));
  EXPECT_EQ(load().options & 16u, 16u);
}

TEST_F(ProxyingUrlLoaderTest, ListenerRedirectIsA307WithoutTheNetwork) {
  // Both ways of running the header stages must treat a listener's redirect alike, so the same
  // steps run without and with a header client.
  for (bool header_client : {false, true}) {
    SCOPED_TRACE(header_client);
    journal_.clear();
    target_.loads.clear();
    // The second pass reuses the requester, whose pipes must be closed before they can be bound
    // again. The old factory remote goes for the same reason.
    requester_.Close();
    requester_.redirect.reset();
    factory_.reset();
    MakeProxy(header_client);
    stages_.redirect_to = GURL("http://a.test/other");
    Start("http://a.test/x", header_client ? 5 : 0, "POST");
    // The redirect is made up by the proxy: the requester gets a 307 with a Location header
    // although no load has started.
    EXPECT_TRUE(target_.loads.empty());
    ASSERT_TRUE(requester_.redirect);
    EXPECT_EQ(requester_.redirect->status_code, 307);
    EXPECT_EQ(requester_.redirect->new_method, "POST");
    EXPECT_EQ(requester_.redirect->new_referrer, "");
    std::string location;
    ASSERT_TRUE(requester_.redirect_head->headers->GetNormalizedHeader(
        "Location", &location));
    EXPECT_EQ(location, "http://a.test/other");
    EXPECT_EQ(requester_.redirect_head->headers->response_code(), 307);
    // The redirect is decided in the before-request stage, so the header stage must not have run
    // for the old URL.
    EXPECT_EQ(
        std::count(journal_.begin(), journal_.end(), "before send headers"), 0);
    // Followed, the request keeps its method and body.
    requester_.loader->FollowRedirect({}, {}, {}, std::nullopt);
    Run();
    ASSERT_EQ(target_.loads.size(), 1u);
    EXPECT_EQ(load().request.url.spec(), "http://a.test/other");
    EXPECT_EQ(load().request.method, "POST");
    EXPECT_TRUE(load().request.request_body);
  }
}

TEST_F(ProxyingUrlLoaderTest, CrossOriginListenerRedirectHidesTheInitiator) {
  // Three origins take part: c.test asks for a.test/x, and the listener sends it on to b.test/y.
  // Since a.test is not the initiator's own origin, crossing to another one makes the network see
  // the opaque "null".
  initiator_ = "http://c.test";
  MakeProxy(false);
  stages_.redirect_to = GURL("http://b.test/y");
  Start("http://a.test/x", 0);
  requester_.loader->FollowRedirect({}, {}, {}, std::nullopt);
  Run();
  ASSERT_EQ(target_.loads.size(), 1u);
  EXPECT_EQ(load().request.request_initiator, "null");
  // The stages still see the first initiator.
  ASSERT_EQ(stages_.infos.size(), 2u);
  // The second entry was recorded after the redirect, so the record keeps c.test although the
  // network request no longer shows it.
  EXPECT_EQ(stages_.infos[1].initiator, "http://c.test");
}

TEST_F(ProxyingUrlLoaderTest, OverrideRedirectsResolveTheirLocation) {
  struct Case {
    const char* location;
    const char* expected;
  } cases[] = {
      {"http://b.test/abs", "http://b.test/abs"},
      {"/rel?q", "http://a.test/rel?q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    journal_.clear();
    target_.loads.clear();
    requester_.Close();
    requester_.redirect.reset();
    factory_.reset();
    MakeProxy(false);
    // The listener swaps the network's 200 for a 302, which the loader has to treat like a
    // redirect from the server.
    stages_.override_with =
        std::string("HTTP/1.1 302 Found\r\nLocation: ") + c.location + "\r\n";
    Start("http://a.test/dir/x", 0);
    load().Respond("HTTP/1.1 200 OK\r\n", "not seen");
    Run();
    ASSERT_TRUE(requester_.redirect);
    EXPECT_EQ(requester_.redirect->status_code, 302);
    EXPECT_EQ(requester_.redirect->new_url.spec(), c.expected);
    // The requester must see the redirect alone; the 200 and its body are discarded.
    EXPECT_FALSE(requester_.response_head);
  }
}

TEST_F(ProxyingUrlLoaderTest, NetworkRedirectToGetDropsTheBody) {
  MakeProxy(false);
  Start("http://a.test/x", 0, "POST");
  // A 302 answer to a POST is followed as a GET, and the new method comes from the network's
  // redirect info.
  load().Redirect(302, "GET", GURL("http://a.test/y"));
  Run();
  EXPECT_EQ(client_journal_.back(), "client redirect 302 GET http://a.test/y");
  requester_.loader->FollowRedirect({}, {}, {}, std::nullopt);
  Run();
  // The network loader follows; the stages saw a body-less GET.
  EXPECT_EQ(load().journal, (std::vector<std::string>{"follow [] []"}));
  // The last snapshot comes from the before-request stage that runs again when the redirect is
  // followed, so the record has to be updated by then.
  EXPECT_EQ(stages_.infos.back().method, "GET");
}

TEST_F(ProxyingUrlLoaderTest, DeferredFollowRedirectWaitsForTheHeaderAnswer) {
  MakeProxy(false);
  Start("http://a.test/x", 0);
  load().Redirect(307, "GET", GURL("http://a.test/y"));
  Run();
  // Set only now, so the header stage of the first URL has already passed and the one caused by
  // FollowRedirect is held.
  stages_.hold_before_send_headers = true;
  net::HttpRequestHeaders modified;
  modified.SetHeader("X-Requester", "1");
  requester_.loader->FollowRedirect({"Accept"}, modified, {}, std::nullopt);
  Run();
  // The network must not hear of the follow yet, since the listener can still change the headers
  // that go with it.
  EXPECT_TRUE(load().journal.empty());
  // The listener removed one header and set one.
  stages_.request_headers->RemoveHeader("X-Requester");
  stages_.request_headers->SetHeader("X-Listener", "2");
  // The arguments are the removed names, the set names and the result. The edits above changed the
  // headers themselves; these lists tell the loader which names were touched.
  std::move(stages_.before_send_headers)
      .Run({"X-Requester"}, {"X-Listener"}, net::OK);
  Run();
  // Each list joins both sources, the requester's part first. Accept comes from the requester's
  // removals and X-Requester from the listener's; X-Requester=1 comes from the requester's
  // additions and X-Listener=2 from the listener's.
  EXPECT_EQ(load().journal,
            (std::vector<std::string>{
                "follow [Accept,X-Requester] [X-Requester=1,X-Listener=2]"}));
}

TEST_F(ProxyingUrlLoaderTest, RequesterGoingDuringBeforeRequestAborts) {
  MakeProxy(false);
  stages_.hold_before_request = true;
  Start("http://a.test/x", 0);
  requester_.Close();
  Run();
  // -3 is net::ERR_ABORTED. The listeners get an error and the final "forget" even though their
  // own answer is still open.
  EXPECT_EQ(journal_,
            (Journal{"before request http://a.test/x", "error -3", "forget"}));
  // A late answer finds nothing.
  std::move(stages_.before_request).Run(net::OK);
  Run();
  EXPECT_TRUE(target_.loads.empty());
  EXPECT_EQ(journal_.size(), 3u);
}

TEST_F(ProxyingUrlLoaderTest, DestructionAnswersBothHeaderQuestionsAborted) {
  MakeProxy(true);
  Start("http://a.test/x", 5);
  // With a header client these stages run when the network asks, not at the start, so setting the
  // holds after Start() is early enough.
  stages_.hold_before_send_headers = true;
  stages_.hold_headers_received = true;
  AskHeaderClient(0, "HTTP/1.1 200 OK\r\n");
  requester_.Close();
  Run();
  // Both replies must be run before they are destroyed, because mojo does not allow a reply
  // callback to be dropped while its pipe is open. They come after "forget", once the listeners
  // are done with the request.
  Journal tail(journal_.end() - 3, journal_.end());
  EXPECT_EQ(tail, (Journal{"forget", "network headers -3",
                           "network head answer -3"}));
}

TEST_F(ProxyingUrlLoaderTest, PreflightKeepsA407UntilItsPipeCloses) {
  // Preflights are announced through the header client, so the proxy needs one here.
  MakeProxy(true);
  target_.AnnouncePreflight(GURL("http://b.test/api"));
  Run();
  ASSERT_EQ(stages_.infos.size(), 1u);
  EXPECT_EQ(stages_.infos[0].method, "OPTIONS");
  EXPECT_TRUE(stages_.infos[0].is_async);
  (*target_.preflights[0])
      ->OnHeadersReceived("HTTP/1.1 407 Proxy Authentication Required\r\n",
                          net::IPEndPoint(), IgnoreHead());
  Run();
  // A 407 does not finish the preflight: no response or completion notice follows while the
  // network keeps its end of the pipe.
  EXPECT_EQ(journal_.back(),
            "headers received HTTP/1.1 407 Proxy Authentication Required");
  // Closing the network's end finishes the request as aborted. The record still carries 407, so
  // the listeners can tell what the last answer was.
  target_.preflights[0].reset();
  Run();
  EXPECT_EQ(stages_.last_info->response_code, 407);
  EXPECT_EQ(journal_.back(), "forget");
  EXPECT_EQ(journal_[journal_.size() - 2], "error -3");

  // One that passes ends with its notices.
  journal_.clear();
  // The first slot stays in the list after its reset, so this preflight is number 1.
  target_.AnnouncePreflight(GURL("http://b.test/api"));
  Run();
  (*target_.preflights[1])
      ->OnHeadersReceived("HTTP/1.1 204 No Content\r\n", net::IPEndPoint(),
                          IgnoreHead());
  Run();
  // A 204 finishes the preflight as soon as its headers pass, without waiting for the pipe to
  // close. No header-sending entry appears, because this test never asks that question.
  EXPECT_EQ(journal_,
            (Journal{"before request http://b.test/api",
                     "headers received HTTP/1.1 204 No Content",
                     "response started 204", "completed 0", "forget"}));
}

TEST_F(ProxyingUrlLoaderTest, PreflightRedirectedByAListenerFails) {
  MakeProxy(true);
  stages_.redirect_to = GURL("http://c.test/");
  target_.AnnouncePreflight(GURL("http://b.test/api"));
  Run();
  // -2 is net::ERR_FAILED. A preflight has no client to hand a redirect to, so the listener's new
  // URL ends the request with an error.
  EXPECT_EQ(journal_, (Journal{"before request http://b.test/api", "error -2",
                               "forget"}));
}

TEST_F(ProxyingUrlLoaderTest, PriorityBeforeTheStartIsDropped) {
  MakeProxy(false);
  stages_.hold_before_request = true;
  Start("http://a.test/x", 0);
  // There is no network loader yet. Running the loop before the stage is answered makes sure that
  // this call arrives too early.
  requester_.loader->SetPriority(3, 0);
  Run();
  std::move(stages_.before_request).Run(net::OK);
  Run();
  requester_.loader->SetPriority(4, 0);
  Run();
  // Priority 3 is not saved up for the later start; the network sees only the call made once its
  // loader exists.
  EXPECT_EQ(load().journal, (std::vector<std::string>{"priority 4"}));
}

TEST_F(ProxyingUrlLoaderTest, PendingHeadersAnswerHoldsTheBody) {
  MakeProxy(false);
  stages_.hold_headers_received = true;
  Start("http://a.test/x", 0);
  // Both the response and the completion reach the proxy while the stage is held, so the
  // completion has to wait as well and must not overtake the response.
  load().Respond("HTTP/1.1 200 OK\r\n", "body");
  load().Complete(net::OK);
  Run();
  EXPECT_EQ(journal_.back(), "headers received HTTP/1.1 200 OK");
  // The requester learns nothing until the listeners have answered, since they could still replace
  // the head or redirect.
  EXPECT_TRUE(client_journal_.empty());
  std::move(stages_.headers_received).Run(net::OK);
  Run();
  Journal tail(journal_.end() - 3, journal_.end());
  EXPECT_EQ(tail, (Journal{"response started 200", "completed 0", "forget"}));
  EXPECT_EQ(client_journal_,
            (Journal{"client response HTTP/1.1 200 OK with body",
                     "client complete 0"}));
}

TEST_F(ProxyingUrlLoaderTest, CancelFailsWithBlockedByClient) {
  MakeProxy(false);
  stages_.hold_before_request = true;
  Start("http://a.test/x", 0);
  // -20 in the journals is this error. It goes unchanged to the listeners as the error notice and
  // to the requester as the completion status.
  std::move(stages_.before_request).Run(net::ERR_BLOCKED_BY_CLIENT);
  Run();
  EXPECT_EQ(journal_,
            (Journal{"before request http://a.test/x", "error -20", "forget"}));
  EXPECT_EQ(client_journal_, (Journal{"client complete -20"}));
  EXPECT_TRUE(target_.loads.empty());
}

TEST_F(ProxyingUrlLoaderTest, MissingNetworkFailsTheRequest) {
  MakeProxy(false);
  stages_.hold_before_request = true;
  Start("http://a.test/x", 0);
  // The network goes away while the listener is still deciding, so the loader finds no factory
  // when it is told to go on. The request must then end with -2, net::ERR_FAILED, instead of
  // hanging.
  target_.Disconnect();
  Run();
  std::move(stages_.before_request).Run(net::OK);
  Run();
  EXPECT_EQ(journal_.back(), "forget");
  EXPECT_EQ(journal_[journal_.size() - 2], "error -2");
}

TEST_F(ProxyingUrlLoaderTest, RecordShowsTheSyncBitAndServiceWorkerFactory) {
  MakeProxy(false, kServiceWorkerScriptFactoryType);
  // Option bit 4 marks a synchronous load, so `is_async` must be false; the preflight test shows
  // the opposite value. The service worker mark comes from the factory type given to MakeProxy,
  // not from the request.
  Start("http://a.test/x", 0, "GET", /*options=*/4);
  ASSERT_EQ(stages_.infos.size(), 1u);
  EXPECT_FALSE(stages_.infos[0].is_async);
  EXPECT_TRUE(stages_.infos[0].is_service_worker_script);
  EXPECT_EQ(stages_.infos[0].render_process_id, 3);
  EXPECT_EQ(stages_.infos[0].frame_routing_id, 7);
}

}  // namespace
}  // namespace vireo
