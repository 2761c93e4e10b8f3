/*
 * Drives a network manager against a network service that the tests can read back, shut down and
 * crash. Asking the manager for its context brings the service up and configures it; the tests
 * then compare what the service holds with the switches, the defaults or an explicit resolver
 * setting. The service, the command line, the path overrides and the encryption state are shared
 * by the whole process, so the fixture sets them up afresh and puts them back after each test.
 */
#include "src/browser/system_network_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/base_paths.h"
#include "platform/base/command_line.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/path_service.h"
#include "platform/base/test/task_environment.h"
#include "platform/content/public/browser/network_service_instance.h"
#include "platform/network/public/mojom/network_service.h"
#include "platform/os_crypt/os_crypt.h"
#include "src/common/build_flags.h"

namespace vireo {
namespace {

class SystemNetworkManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(key_root_.CreateUniqueTempDir());
    base::PathService::ResetForTesting();
    // Points the roaming application data folder at the temporary directory, so that what is
    // looked up there does not come from the user's own folder.
    ASSERT_TRUE(base::PathService::Override(base::DIR_ROAMING_APP_DATA,
                                            key_root_.GetPath()));
    os_crypt::ResetForTesting();
    UseSwitches({});
  }
  void TearDown() override {
    content::ShutDownNetworkService();
    // One test turns this on, so it is put back here, after the service has been shut down.
    content::SetNetworkServiceOutOfProcessForTesting(false);
    os_crypt::ResetForTesting();
    base::PathService::ResetForTesting();
    base::CommandLine::Reset();
  }

  // Replaces the process's command line. The first entry is the program name, so two switches make
  // an argument count of 3. The reset lets a test call this again after SetUp has already set an
  // empty list.
  static void UseSwitches(std::vector<const char*> switches) {
    std::vector<const char*> argv = {"vireo"};
    argv.insert(argv.end(), switches.begin(), switches.end());
    base::CommandLine::Reset();
    base::CommandLine::Init(static_cast<int>(argv.size()), argv.data());
  }

  static network::mojom::NetworkService* Service() {
    return content::GetNetworkService();
  }

  base::test::TaskEnvironment task_environment_;
  base::ScopedTempDir key_root_;
};

TEST_F(SystemNetworkManagerTest, AuthenticationSettingsFromTheSwitches) {
  const std::vector<std::string> schemes = {"basic", "digest", "ntlm",
                                            "negotiate"};
  struct Case {
    std::vector<const char*> switches;
    bool ntlm_v2;
    bool negotiate_port;
    const char* servers;
    const char* delegates;
  } const cases[] = {
      {{}, true, false, "", ""},
      {{"--disable-ntlm-v2", "--enable-auth-negotiate-port",
        "--auth-server-allowlist=*.corp",
        "--auth-negotiate-delegate-allowlist=d"},
       false,
       true,
       "*.corp",
       "d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.servers);
    // In place before the manager exists, so whatever step reads the switches finds this case's.
    UseSwitches(c.switches);
    SystemNetworkManager manager(nullptr);
    ASSERT_TRUE(manager.GetNetworkContext());
    const network::mojom::HttpAuthDynamicParams* auth =
        Service()->http_auth_dynamic_params();
    ASSERT_TRUE(auth);
    EXPECT_EQ(Service()->http_auth_setups(), 1);
    EXPECT_EQ(auth->allowed_schemes, schemes);
    EXPECT_EQ(auth->ntlm_v2_enabled, c.ntlm_v2);
    EXPECT_EQ(auth->enable_negotiate_port, c.negotiate_port);
    EXPECT_EQ(auth->server_allowlist, c.servers);
    EXPECT_EQ(auth->delegate_allowlist, c.delegates);
    ASSERT_TRUE(Service()->stub_resolver_config());
    // No resolver setting was given to this manager, so these are its defaults: secure DNS off and
    // the additional types on.
    EXPECT_EQ(Service()->stub_resolver_config()->secure_dns_mode,
              network::mojom::SecureDnsMode::kOff);
    EXPECT_TRUE(
        Service()->stub_resolver_config()->additional_dns_types_enabled);
    // Ends this case's service, so the next manager configures a new one and the setup count is 1
    // again.
    content::ShutDownNetworkService();
  }
}

TEST_F(SystemNetworkManagerTest, TheSystemContextsParameters) {
  SystemNetworkManager manager(nullptr);
  const network::mojom::NetworkContextParams& params =
      manager.GetNetworkContext()->params();
  EXPECT_FALSE(params.http_cache_enabled);
  ASSERT_TRUE(params.initial_ssl_config);
  EXPECT_EQ(params.initial_ssl_config->version_min,
            network::mojom::SSLVersion::kTLS12);
  EXPECT_TRUE(params.enable_brotli);
  EXPECT_TRUE(params.enable_zstd);
  EXPECT_TRUE(params.enable_referrers);
  EXPECT_TRUE(params.has_cert_verifier_params);
  EXPECT_TRUE(params.proxy_resolver_factory);
  EXPECT_TRUE(params.initial_proxy_config);

  network::mojom::NetworkContextParams first, second;
  SystemNetworkManager::ApplyDefaultNetworkContextParams(&first);
  SystemNetworkManager::ApplyDefaultNetworkContextParams(&second);
  // Without this, a null first factory would pass the comparison below as long as the second was
  // set.
  ASSERT_TRUE(first.proxy_resolver_factory);
  // Two calls must not share one resolver factory, since each set of parameters gets its own.
  EXPECT_NE(first.proxy_resolver_factory, second.proxy_resolver_factory);
}

TEST_F(SystemNetworkManagerTest, OneFactoryUntilTheServiceCrashes) {
  SystemNetworkManager manager(nullptr);
  network::mojom::NetworkContext* context = manager.GetNetworkContext();
  network::mojom::URLLoaderFactory* factory = manager.GetUrlLoaderFactory();
  EXPECT_EQ(manager.GetUrlLoaderFactory(), factory);
  EXPECT_EQ(manager.GetNetworkContext(), context);
  // Two calls for the factory left one set of parameters in the context, so the second call reused
  // the first factory.
  ASSERT_EQ(context->factory_params().size(), 1u);
  EXPECT_EQ(context->factory_params()[0].process_id, 0);
  EXPECT_TRUE(context->factory_params()[0].disable_opaque_response_blocking);

  // From here on only `renewed` is used: `context` and `factory` belonged to the service that
  // crashed.
  content::CrashNetworkServiceForTesting();
  network::mojom::NetworkContext* renewed = manager.GetNetworkContext();
  ASSERT_TRUE(renewed);
  // The new service was configured again, and a new factory is made on it.
  EXPECT_EQ(Service()->http_auth_setups(), 1);
  ASSERT_EQ(Service()->contexts().size(), 1u);
  // Called for its effect: the new context must then show one factory of its own, as the old one
  // cannot serve any more.
  manager.GetUrlLoaderFactory();
  EXPECT_EQ(renewed->factory_params().size(), 1u);
}

TEST_F(SystemNetworkManagerTest, TheResolverSettingsOutliveACrash) {
  SystemNetworkManager manager(nullptr);
  // Brings the service up first, so the setting below is applied to one that is already running.
  manager.GetNetworkContext();
  // The secure mode and the final false differ from the defaults seen in the first test (off, and
  // true), so a service that fell back to the defaults after a crash would fail the checks.
  network::mojom::StubResolverConfig config{
      true, true, network::mojom::SecureDnsMode::kSecure,
      network::mojom::DnsOverHttpsConfig{{"https://dns.example/q"}}, false};
  manager.ConfigureStubHostResolver(config);
  // The first round reads the running service. Each round ends with a crash, so the second and
  // third read new services, which shows that the manager keeps the setting for more than one
  // restart.
  for (const char* stage : {"configured", "after a crash", "after two"}) {
    SCOPED_TRACE(stage);
    network::mojom::NetworkContext* context = manager.GetNetworkContext();
    ASSERT_TRUE(context);
    EXPECT_TRUE(context->secure_dns_only());
    const auto& applied = Service()->stub_resolver_config();
    ASSERT_TRUE(applied);
    EXPECT_TRUE(applied->insecure_dns_client_enabled);
    EXPECT_TRUE(applied->happy_eyeballs_v3_enabled);
    EXPECT_EQ(applied->secure_dns_mode, network::mojom::SecureDnsMode::kSecure);
    EXPECT_EQ(applied->dns_over_https_config.servers,
              config.dns_over_https_config.servers);
    EXPECT_FALSE(applied->additional_dns_types_enabled);
    content::CrashNetworkServiceForTesting();
  }
}

TEST_F(SystemNetworkManagerTest, TheKeyGoesOnlyToAServiceOutOfProcess) {
  {
    // The inner block ends this manager before its service is shut down and the mode is changed.
    SystemNetworkManager manager(nullptr);
    manager.GetNetworkContext();
    EXPECT_FALSE(Service()->encryption_key());
  }
  content::ShutDownNetworkService();
  // Changed while no service is running, so the next manager starts one in the new mode.
  content::SetNetworkServiceOutOfProcessForTesting(true);
  SystemNetworkManager manager(nullptr);
  manager.GetNetworkContext();
  // Even out of process, a key is sent only in builds that encrypt cookies; otherwise there must
  // be none.
  EXPECT_EQ(Service()->encryption_key().has_value(),
            BuildFlagEncryptsCookies());
  if (Service()->encryption_key()) {
    EXPECT_EQ(Service()->encryption_key()->size(), 32u);
  }
}

}  // namespace
}  // namespace vireo
