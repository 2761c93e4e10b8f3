/*
 * Drives a NetworkService and the contexts it creates, checking that settings given to the service
 * reach its contexts and that calls on a context are answered in order. The service hands out weak
 * pointers and keeps the contexts itself, so it has to outlive their use in each test. The
 * resolver test also reads the platform journal, which is shared by the whole process and
 * therefore cleared before the service is made.
 */
#include "platform/network/public/mojom/network_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/platform_journal.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/network/net/proxy_resolution/proxy_config.h"
#include "platform/network/public/mojom/network_context.h"
#include "platform/network/url/gurl.h"

namespace network::mojom {
namespace {

// Strict secure DNS reaches the contexts made before and after it, and
// each configuration is journalled.
TEST(NetworkServiceTest, StubResolverSettingsReachEveryContext) {
  base::test::TaskEnvironment task_environment;
  base::PlatformJournal::ClearForTesting();
  NetworkService service;
  base::WeakPtr<NetworkContext> before =
      service.CreateNetworkContext(std::make_unique<NetworkContextParams>());
  DnsOverHttpsConfig servers;
  servers.servers = {"https://a.example/q{?dns}", "https://b.example/q"};
  // One context exists already and one is made afterwards, so the setting must be both pushed to
  // live contexts and remembered for new ones.
  service.ConfigureStubHostResolver(false, true, SecureDnsMode::kSecure,
                                    servers, false);
  base::WeakPtr<NetworkContext> after =
      service.CreateNetworkContext(std::make_unique<NetworkContextParams>());
  EXPECT_TRUE(before->secure_dns_only());
  EXPECT_TRUE(after->secure_dns_only());
  // Automatic mode may fall back to the system's resolver.
  service.ConfigureStubHostResolver(true, false, SecureDnsMode::kAutomatic,
                                    DnsOverHttpsConfig(), true);
  EXPECT_FALSE(before->secure_dns_only());
  EXPECT_FALSE(after->secure_dns_only());
  std::vector<std::string> calls;
  // Only entries for this call are compared, so whatever else is journalled cannot upset the
  // expected list.
  for (const std::string& entry : base::PlatformJournal::EntriesForTesting()) {
    if (entry.starts_with("network.ConfigureStubHostResolver(")) {
      calls.push_back(entry);
    }
  }
  EXPECT_EQ(calls,
            (std::vector<std::string>{
                "network.ConfigureStubHostResolver(false, true, secure, "
                "[https://a.example/q{?dns} https://b.example/q], false)",
                "network.ConfigureStubHostResolver(true, false, automatic, "
                "[], true)"}));
}

// A reload answers later, after the update sent before it.
TEST(NetworkServiceTest, ProxyReloadAnswersAfterEarlierUpdates) {
  base::test::TaskEnvironment task_environment;
  NetworkService service;
  base::WeakPtr<NetworkContext> context =
      service.CreateNetworkContext(std::make_unique<NetworkContextParams>());
  context->UpdateProxyConfig(net::ProxyConfig::CreateDirect());
  bool answered = false;
  base::RunLoop run_loop;
  // The callback holds a plain pointer to the local flag, which is sound because run_loop.Run()
  // waits for the callback before the test returns.
  context->ReloadProxyConfig(base::BindOnce(
      [](bool* answered, base::WeakPtr<NetworkContext> context,
         base::OnceClosure quit) {
        *answered = true;
        net::ProxyInfo info;
        EXPECT_TRUE(
            context->proxy_config().Resolve(GURL("http://a.test/"), &info));
        EXPECT_EQ(info.ToPacString(), "DIRECT");
        std::move(quit).Run();
      },
      &answered, context, run_loop.QuitClosure()));
  // Still false straight after the call: the answer must not run inside ReloadProxyConfig.
  EXPECT_FALSE(answered);
  run_loop.Run();
  EXPECT_TRUE(answered);
}

}  // namespace
}  // namespace network::mojom
