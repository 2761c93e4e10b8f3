/*
 * Checks proxy lookups and host lookups against a real NetworkContext made in the test process.
 * The fixture installs a context as the system one, and both ProxyLookupQueue and
 * ResolveHostClient are given null where they could be given another source. Answers come from the
 * message loop, so tests queue work, optionally swap the context or drop their references, and
 * then run the loop. Swapping the context stands for a network side that goes away with work in
 * flight.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/public/mojom/network_context.h"
#include "src/net/proxy_lookup_queue.h"
#include "src/net/resolve_host_client.h"

namespace vireo {
namespace {

// The proxy settings are fixed when the context is made, so a test that needs other rules installs
// a new context.
std::unique_ptr<network::mojom::NetworkContext> MakeContext(
    const net::ProxyConfig& config) {
  auto params = std::make_unique<network::mojom::NetworkContextParams>();
  params->initial_proxy_config = config;
  return std::make_unique<network::mojom::NetworkContext>(std::move(params));
}

net::ProxyConfig FixedRules(const char* rules, const char* bypass) {
  net::ProxyConfig config;
  config.proxy_rules().ParseFromString(rules);
  config.proxy_rules().bypass_rules.ParseFromString(bypass);
  return config;
}

class NetworkLookupsTest : public testing::Test {
 protected:
  // The body runs before the members are destroyed, so the global pointer is cleared while
  // context_ is still alive.
  ~NetworkLookupsTest() override { SetSystemNetworkContextForTesting(nullptr); }

  // Assigning context_ destroys the previous context, which breaks the lookups it had in flight;
  // later ones go to the new context.
  void UseContext(std::unique_ptr<network::mojom::NetworkContext> context) {
    context_ = std::move(context);
    SetSystemNetworkContextForTesting(context_.get());
  }

  // Queues a lookup whose answer is appended to `answers_`.
  void Lookup(ProxyLookupQueue* queue, const char* url) {
    // The callback writes through a pointer to answers_, so the fixture must outlive the queue's
    // pending lookups.
    queue->ResolveProxy(GURL(url), base::BindOnce(
                                       [](std::vector<std::string>* answers,
                                          const std::string& answer) {
                                         answers->push_back(answer);
                                       },
                                       &answers_));
  }

  base::test::TaskEnvironment task_environment_;
  std::unique_ptr<network::mojom::NetworkContext> context_;
  std::vector<std::string> answers_;
};

TEST_F(NetworkLookupsTest, ProxyLookupsAnswerInTheOrderAsked) {
  UseContext(MakeContext(FixedRules("http=h:1;https=s:2", "skip.test")));
  auto queue = base::MakeRefCounted<ProxyLookupQueue>(nullptr);
  // By the rules, https goes to s:2, skip.test is on the bypass list and gives DIRECT, and plain
  // http goes to h:1.
  Lookup(queue.get(), "https://a.test/");
  Lookup(queue.get(), "http://skip.test/");
  Lookup(queue.get(), "http://a.test/");
  // No answer may arrive from inside ResolveProxy(), even for a fixed rule.
  EXPECT_TRUE(answers_.empty());
  task_environment_.RunUntilIdle();
  EXPECT_EQ(answers_,
            (std::vector<std::string>{"PROXY s:2", "DIRECT", "PROXY h:1"}));
}

TEST_F(NetworkLookupsTest, NoInformationOrABrokenLookupAnswersEmpty) {
  UseContext(MakeContext(net::ProxyConfig::CreateFromCustomPacURL(
      GURL("http://pac.test/"), /*mandatory=*/true)));
  auto queue = base::MakeRefCounted<ProxyLookupQueue>(nullptr);
  Lookup(queue.get(), "http://a.test/");
  Lookup(queue.get(), "http://b.test/");
  // The network side goes away with the first lookup in flight; the second
  // goes to the context that replaces it.
  UseContext(MakeContext(FixedRules("p:9", "")));
  task_environment_.RunUntilIdle();
  EXPECT_EQ(answers_, (std::vector<std::string>{"", "PROXY p:9"}));

  // A mandatory script no engine runs: no information, "".
  UseContext(MakeContext(net::ProxyConfig::CreateFromCustomPacURL(
      GURL("http://pac.test/"), /*mandatory=*/true)));
  Lookup(queue.get(), "http://c.test/");
  task_environment_.RunUntilIdle();
  EXPECT_EQ(answers_.back(), "");
}

TEST_F(NetworkLookupsTest, DroppedQueueRunsNoCallbacks) {
  UseContext(MakeContext(FixedRules("p:9", "")));
  auto queue = base::MakeRefCounted<ProxyLookupQueue>(nullptr);
  Lookup(queue.get(), "http://a.test/");
  Lookup(queue.get(), "http://b.test/");
  // Drops the last reference held here with both lookups unanswered; neither callback may run
  // afterwards.
  queue = nullptr;
  task_environment_.RunUntilIdle();
  EXPECT_TRUE(answers_.empty());
}

TEST_F(NetworkLookupsTest, HostAnswersReachCreatorsThatLetGo) {
  UseContext(MakeContext(net::ProxyConfig()));
  // An address literal resolves to itself, and localhost to both loopback addresses, IPv6 first.
  // Ports are 0 because only a host is asked for.
  struct Case {
    const char* host;
    int64_t error;
    std::vector<std::string> endpoints;
  } const cases[] = {
      {"10.1.2.3", net::OK, {"10.1.2.3:0"}},
      {"localhost", net::OK, {"[::1]:0", "127.0.0.1:0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    base::RunLoop run_loop;
    // Starts at 1, which is neither net::OK (0) nor a net error (negative), so a callback that
    // never ran cannot pass for a result.
    int64_t error = 1;
    std::vector<std::string> endpoints;
    auto client = base::MakeRefCounted<ResolveHostClient>(
        nullptr, c.host, nullptr,
        base::BindOnce(
            [](int64_t* error, std::vector<std::string>* endpoints,
               base::RunLoop* run_loop, int64_t result,
               const ResolveHostClient::Addresses& addresses) {
              *error = result;
              if (addresses) {
                for (const net::IPEndPoint& endpoint : *addresses)
                  endpoints->push_back(endpoint.ToString());
              }
              run_loop->Quit();
            },
            &error, &endpoints, &run_loop));
    client->Start();
    // The creator lets go before the answer. The running request has to keep the client alive, or
    // the callback that quits run_loop would never come.
    client = nullptr;
    run_loop.Run();
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(endpoints, c.endpoints);
  }

  // A network side that goes away unanswered still answers, with a failure.
  int64_t error = 1;
  auto client = base::MakeRefCounted<ResolveHostClient>(
      nullptr, "127.0.0.1", nullptr,
      base::BindOnce(
          [](int64_t* error, int64_t result,
             const ResolveHostClient::Addresses&) { *error = result; },
          &error));
  client->Start();
  client = nullptr;
  // The address literal would resolve with net::OK if left alone, so net::ERR_FAILED shows that
  // the answer came from losing the context.
  UseContext(MakeContext(net::ProxyConfig()));
  task_environment_.RunUntilIdle();
  EXPECT_EQ(error, net::ERR_FAILED);
}

}  // namespace
}  // namespace vireo
