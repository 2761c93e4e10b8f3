#include "src/net/proxying_url_loader_factory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/functional/bind.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"

namespace vireo {
namespace {

// The browser context's real factory: records what reaches it and keeps
// each load's pipes.
class TargetFactory : public network::mojom::URLLoaderFactory {
 public:
  // Holds copies of the call's arguments, so a test can compare them after the call has returned.
  struct Load {
    int32_t network_request_id;
    uint32_t options;
    network::ResourceRequest request;
    int32_t traffic_annotation;
  };

  void CreateLoaderAndStart(
      mojo::PendingReceiver<network::mojom::URLLoader> loader,
      int32_t network_request_id,
      uint32_t options,
      const network::ResourceRequest& request,
      mojo::PendingRemote<network::mojom::URLLoaderClient> client,
      int32_t traffic_annotation) override {
    loads.push_back({network_request_id, options, request, traffic_annotation});
    // Dropping these handles would close the pipes, and the load would look as if the network had
    // ended it.
    pipes.push_back(loader.PassPipe());
    pipes.push_back(client.PassPipe());
  }
  // The pending receiver is destroyed on return, which closes its pipe, so a clone of this factory
  // serves no load.
  void Clone(mojo::PendingReceiver<network::mojom::URLLoaderFactory>) override {
  }

  // Adds a connection to this same object and returns its remote end. Several proxies can
  // therefore share one target, as in the two-proxy test.
  mojo::PendingRemote<network::mojom::URLLoaderFactory> Bind() {
    receivers.push_back(
        std::make_unique<mojo::Receiver<network::mojom::URLLoaderFactory>>(
            this));
    return receivers.back()->BindNewPipeAndPassRemote();
  }

  std::vector<Load> loads;
  std::vector<mojo::ScopedMessagePipeHandle> pipes;
  // A mojo::Receiver cannot be moved, so the growing vector holds pointers. Being the last member
  // it is destroyed first, and no call can arrive after `loads` and `pipes` are gone.
  std::vector<std::unique_ptr<mojo::Receiver<network::mojom::URLLoaderFactory>>>
      receivers;
};

// Loads nothing; it writes its calls and its own end to the borrowed journal, tagged with the web
// request id. That makes the factory's ownership of a request visible to a test.
class FakeProxiedRequest : public ProxiedUrlRequest {
 public:
  explicit FakeProxiedRequest(std::vector<std::string>* journal, uint64_t id)
      : journal_(journal), id_(id) {}
  // This entry marks the moment the owner lets the request go, which the DropRequest checks depend
  // on.
  ~FakeProxiedRequest() override {
    journal_->push_back("gone " + std::to_string(id_));
  }
  void Restart() override {
    journal_->push_back("restart " + std::to_string(id_));
  }
  void OnLoaderCreated(
      mojo::PendingReceiver<network::mojom::TrustedHeaderClient>) override {
    journal_->push_back("header client " + std::to_string(id_));
  }

 private:
  std::vector<std::string>* const journal_;
  const uint64_t id_;
};

// `has_listeners` switches the proxy between handing requests over and passing them by. The
// requests made here write to the same `journal`, so creation, restart and destruction form one
// ordered list.
class FakeWebRequest : public WebRequestProxyingHandler {
 public:
  bool HasListeners() const override { return has_listeners; }
  std::unique_ptr<ProxiedUrlRequest> CreateRequest(
      ProxyingUrlLoaderFactory* factory,
      uint64_t web_request_id,
      int32_t frame_routing_id,
      int32_t network_request_id,
      uint32_t /*options*/,
      const network::ResourceRequest& /*request*/,
      int32_t /*traffic_annotation*/,
      mojo::PendingReceiver<network::mojom::URLLoader> /*loader*/,
      mojo::PendingRemote<network::mojom::URLLoaderClient> /*client*/)
      override {
    // Gives a test the factory to call DropRequest on, since the fake requests never finish by
    // themselves. There is one entry per created request, not per proxy.
    factories.push_back(factory);
    journal.push_back("create " + std::to_string(web_request_id) + " frame " +
                      std::to_string(frame_routing_id) + " net " +
                      std::to_string(network_request_id));
    return std::make_unique<FakeProxiedRequest>(&journal, web_request_id);
  }
  std::unique_ptr<ProxiedUrlRequest> CreatePreflightRequest(
      ProxyingUrlLoaderFactory* /*factory*/,
      uint64_t web_request_id,
      int32_t /*frame_routing_id*/,
      const network::ResourceRequest& request) override {
    journal.push_back("preflight " + std::to_string(web_request_id) + " " +
                      request.method);
    return std::make_unique<FakeProxiedRequest>(&journal, web_request_id);
  }

  bool has_listeners = true;
  std::vector<std::string> journal;
  std::vector<ProxyingUrlLoaderFactory*> factories;
};

class ProxyingUrlLoaderFactoryTest : public testing::Test {
 protected:
  void SetUp() override {
    // The list has blanks around the first name and an empty entry. DecidesPerRequest still
    // expects example.com and b.org to match and plain.test not to, so names are trimmed and the
    // empty entry matches no host.
    const char* argv[] = {"vireo",
                          "--unthrottled-host-domains= example.com ,,b.org"};
    // Init leaves an existing command line alone, so without the Reset this argv could be ignored.
    base::CommandLine::Reset();
    base::CommandLine::Init(2, argv);
  }
  void TearDown() override {
    // Closing the kept ends and then running the loop delivers the disconnects while the fixture's
    // members still exist.
    kept_.clear();
    base::RunLoop().RunUntilIdle();
    base::CommandLine::Reset();
  }

  // A proxy in front of `target_`; `factory` is the clients' side.
  void MakeProxy(
      mojo::Remote<network::mojom::URLLoaderFactory>* factory,
      WebRequestProxyingHandler* web_request,
      int32_t frame_routing_id = 7,
      int32_t factory_type = 0,
      mojo::PendingReceiver<network::mojom::TrustedURLLoaderHeaderClient>
          header_client = {}) {
    // `intercepts_` and `counter_` are passed by address: a test fills the first before it starts
    // a load, and reads the second afterwards.
    ProxyingUrlLoaderFactory::Create(
        web_request, &intercepts_, 3, frame_routing_id, &counter_, std::nullopt,
        factory->BindNewPipeAndPassReceiver(), target_.Bind(),
        std::move(header_client), factory_type);
  }

  // Starts one load and lets the pipes deliver it.
  void Start(network::mojom::URLLoaderFactory* factory,
             const std::string& url,
             uint32_t options = 0,
             int32_t network_request_id = 11) {
    network::ResourceRequest request;
    request.url = GURL(url);
    mojo::MessagePipe loader;
    mojo::MessagePipe client;
    factory->CreateLoaderAndStart(
        mojo::PendingReceiver<network::mojom::URLLoader>(
            std::move(loader.handle0)),
        network_request_id, options, request,
        mojo::PendingRemote<network::mojom::URLLoaderClient>(
            std::move(client.handle0)),
        23);
    // If these ends closed on return, the load would look abandoned by its client.
    kept_.push_back(std::move(loader.handle1));
    kept_.push_back(std::move(client.handle1));
    base::RunLoop().RunUntilIdle();
  }

  // Declared first so that it exists before a pipe is bound and outlives the members that hold
  // pipes.
  base::test::TaskEnvironment task_environment_;
  TargetFactory target_;
  ProtocolHandlerMap intercepts_;
  uint64_t counter_ = 0;
  std::vector<std::string> handled_;
  std::vector<mojo::ScopedMessagePipeHandle> kept_;
};

TEST_F(ProxyingUrlLoaderFactoryTest, DecidesPerRequest) {
  intercepts_["https"] = ProtocolHandlerEntry{
      1,
      base::BindRepeating(
          [](std::vector<std::string>* handled,
             const network::ResourceRequest& request, ProtocolAnswerCallback) {
            handled->push_back(request.url.spec());
          },
          &handled_)};
  struct Case {
    const char* url;
    uint32_t options;
    bool reaches_target;
    bool promoted;
  };
  // A listed name matches itself and its subdomains: a.example.com is promoted, while
  // badexample.com is not, because its matching tail does not begin at a dot. The last two rows
  // share a URL and differ in the bypass bit, which sends the request past the https handler to
  // the target.
  const Case kCases[] = {
      {"http://plain.test/x", 0, true, false},
      {"http://a.example.com/", 0, true, true},
      {"http://example.com/", 0, true, true},
      {"http://badexample.com/", 0, true, false},
      {"http://x.b.org/", 0, true, true},
      {"https://a.test/", 0, false, false},
      {"https://a.test/", kBypassCustomSchemeHandlers, true, false},
  };
  FakeWebRequest no_listeners;
  no_listeners.has_listeners = false;
  mojo::Remote<network::mojom::URLLoaderFactory> factory;
  MakeProxy(&factory, &no_listeners);
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.url);
    // One proxy serves the whole table, so the records of the previous row have to go first.
    target_.loads.clear();
    handled_.clear();
    Start(factory.get(), test_case.url, test_case.options);
    ASSERT_EQ(target_.loads.size(), test_case.reaches_target ? 1u : 0u);
    EXPECT_EQ(handled_.size(), test_case.reaches_target ? 0u : 1u);
    if (!test_case.reaches_target) {
      continue;
    }
    const TargetFactory::Load& load = target_.loads[0];
    EXPECT_EQ(load.request.url.spec(), GURL(test_case.url).spec());
    EXPECT_EQ(load.network_request_id, 11);
    EXPECT_EQ(load.options, test_case.options);
    EXPECT_EQ(load.traffic_annotation, 23);
    // Start() sets neither priority nor load flags, so an unpromoted request shows the defaults,
    // lowest and 0.
    EXPECT_EQ(load.request.priority, test_case.promoted
                                         ? network::kRequestPriorityHighest
                                         : network::kRequestPriorityLowest);
    EXPECT_EQ(load.request.load_flags, test_case.promoted ? 0x400 : 0);
  }
  // Without listeners the handler creates nothing, and no id is drawn from the counter.
  EXPECT_TRUE(no_listeners.journal.empty());
  EXPECT_EQ(counter_, 0u);
}

TEST_F(ProxyingUrlLoaderFactoryTest,
       ListenersTakeRequestsWithIdsFromOneCounter) {
  FakeWebRequest web_request;
  mojo::Remote<network::mojom::URLLoaderFactory> first;
  mojo::Remote<network::mojom::URLLoaderFactory> second;
  MakeProxy(&first, &web_request);
  MakeProxy(&second, &web_request, /*frame_routing_id=*/-2);
  Start(first.get(), "http://a.test/");
  Start(second.get(), "http://b.test/", 0, 0);
  Start(first.get(), "http://c.test/", kBypassCustomSchemeHandlers, 12);
  // The fakes start no network load, so a request that a listener takes must not show up at the
  // target as well.
  EXPECT_TRUE(target_.loads.empty());
  EXPECT_EQ(web_request.journal,
            (std::vector<std::string>{"create 1 frame 7 net 11", "restart 1",
                                      "create 2 frame -2 net 0", "restart 2",
                                      "create 3 frame 7 net 12", "restart 3"}));

  // With its clients gone a factory lives until its last request is done.
  web_request.journal.clear();
  // The first entry belongs to request 1, which came through `first`. The proxy still owns
  // requests 1 and 3 after the reset, so the pointer stays valid.
  ProxyingUrlLoaderFactory* proxy = web_request.factories[0];
  first.reset();
  base::RunLoop().RunUntilIdle();
  // The arguments are the network request id and then the web request id: (11, 1) is the request
  // logged as "create 1 frame 7 net 11".
  proxy->DropRequest(11, 1);
  EXPECT_EQ(web_request.journal, std::vector<std::string>{"gone 1"});
  // Request 3 is the last one this proxy owns, so `proxy` must not be used after this call.
  proxy->DropRequest(12, 3);
  EXPECT_EQ(web_request.journal,
            (std::vector<std::string>{"gone 1", "gone 3"}));

  // Request 2 was the only one made through `second`, so entry 1 is that proxy.
  ProxyingUrlLoaderFactory* other = web_request.factories[1];
  second.reset();
  base::RunLoop().RunUntilIdle();
  other->DropRequest(0, 2);
  EXPECT_EQ(web_request.journal,
            (std::vector<std::string>{"gone 1", "gone 3", "gone 2"}));
}

// The network's header-client calls reach the request they name; a
// preflight becomes a request of its own.
TEST_F(ProxyingUrlLoaderFactoryTest, HeaderClientCallsReachTheirRequests) {
  FakeWebRequest web_request;
  mojo::Remote<network::mojom::URLLoaderFactory> factory;
  mojo::Remote<network::mojom::TrustedURLLoaderHeaderClient> header_client;
  MakeProxy(&factory, &web_request, 7, 0,
            header_client.BindNewPipeAndPassReceiver());
  Start(factory.get(), "http://a.test/", 0, 11);
  web_request.journal.clear();

  mojo::Remote<network::mojom::TrustedHeaderClient> known;
  mojo::Remote<network::mojom::TrustedHeaderClient> unknown;
  mojo::Remote<network::mojom::TrustedHeaderClient> preflight;
  header_client->OnLoaderCreated(11, known.BindNewPipeAndPassReceiver());
  header_client->OnLoaderCreated(99, unknown.BindNewPipeAndPassReceiver());
  network::ResourceRequest preflight_request;
  preflight_request.method = "OPTIONS";
  preflight_request.url = GURL("http://b.test/");
  header_client->OnLoaderForCorsPreflightCreated(
      preflight_request, preflight.BindNewPipeAndPassReceiver());
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(web_request.journal,
            (std::vector<std::string>{"header client 1", "preflight 2 OPTIONS",
                                      "header client 2", "restart 2"}));
  // The unknown id's pipe was dropped.
  EXPECT_FALSE(unknown.is_connected());
  // The fake requests never end by themselves: the proxy goes once they
  // are dropped.
  ProxyingUrlLoaderFactory* proxy = web_request.factories[0];
  proxy->DropRequest(11, 1);
  proxy->DropRequest(0, 2);
}

}  // namespace
}  // namespace vireo
