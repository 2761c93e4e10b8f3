/*
 * Checks how the app sets up network loading: what a process-bound file factory serves, how URL
 * loader factories are handed to the proxy maker, and what goes into a partition's network context
 * params. The UrlLoadingHooksTest cases lean on process-wide state, namely the path service, the
 * command line and the partition contexts. Each one points the session data path at a temporary
 * folder and sets the switches before it asks for a context, and afterwards destroys the contexts
 * and resets the rest so that the next test starts clean.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/path_service.h"
#include "platform/base/prefs/pref_service.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/content/public/browser/child_process_security_policy.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/net/base/filename_util.h"
#include "platform/network/net/proxy_resolution/proxy_config.h"
#include "platform/network/public/cpp/recording_url_loader_client.h"
#include "platform/network/public/mojom/network_context.h"
#include "src/browser/app_browser_client.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/app_browser_process.h"
#include "src/browser/browser_names.h"
#include "src/browser/process_guarded_file_loader_factory.h"
#include "src/common/build_flags.h"

namespace vireo {
namespace {

// Loads the same readable file for two process ids, so only the grant differs. Process 4 may
// request the "file" scheme and gets the bytes; process 5 has no grant and ends with error -10, an
// empty body and no response head.
TEST(ProcessGuardedFileLoaderFactoryTest, ServesOnlyWhatTheProcessMayRequest) {
  base::test::TaskEnvironment task_environment;
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  const base::FilePath file = dir.GetPath().Append("page.txt");
  ASSERT_TRUE(base::WriteFile(file, "bytes"));
  auto* policy = content::ChildProcessSecurityPolicy::GetInstance();
  // The policy is a singleton, so grants left by another test could let process 5 through; the
  // reset at the end keeps this test's grant from leaking in turn.
  policy->ResetForTesting();
  policy->GrantRequestScheme(4, "file");
  struct Case {
    int process;
    int error;
    const char* body;
  };
  const Case kCases[] = {{4, 0, "bytes"}, {5, -10, ""}};
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.process);
    mojo::Remote<network::mojom::URLLoaderFactory> factory(
        ProcessGuardedFileLoaderFactory::Create(test_case.process));
    base::RunLoop run_loop;
    network::RecordingURLLoaderClient client;
    // Has to be set before Start: quitting the loop on completion is what lets Run return, and the
    // status, body and head are read only after that.
    client.set_on_done(run_loop.QuitClosure());
    network::ResourceRequest request;
    request.url = net::FilePathToFileURL(file);
    client.Start(factory.get(), request);
    run_loop.Run();
    ASSERT_TRUE(client.status());
    EXPECT_EQ(client.status()->error_code, test_case.error);
    EXPECT_EQ(client.body(), test_case.body);
    EXPECT_EQ(client.head() != nullptr, test_case.error == 0);
  }
  // Each factory hears its pipe close in a task, and goes.
  task_environment.RunUntilIdle();
  policy->ResetForTesting();
}

// The arguments of one proxy maker call that the test looks at, copied out because the call itself
// is over by the time they are checked.
struct ProxyCall {
  int32_t process_id;
  int32_t routing_id;
  int32_t type;
  bool has_intercepts;
};
// RecordProxy is a plain function with no state of its own, so it reaches the test's local vector
// through this pointer. It must be set before the maker is installed.
std::vector<ProxyCall>* g_proxy_calls = nullptr;

// Stands in for the real proxy maker. The pipe ends arrive by value and close when it returns, so
// no request could be served through them; only the arguments are recorded.
void RecordProxy(
    content::BrowserContext* /*browser_context*/,
    const ProtocolHandlerMap* intercept_handlers,
    int32_t render_process_id,
    int32_t frame_routing_id,
    uint64_t* /*request_id_counter*/,
    std::optional<int64_t> /*navigation_id*/,
    mojo::PendingReceiver<network::mojom::URLLoaderFactory>,
    mojo::PendingRemote<network::mojom::URLLoaderFactory>,
    mojo::PendingReceiver<network::mojom::TrustedURLLoaderHeaderClient>,
    int32_t factory_type) {
  g_proxy_calls->push_back({render_process_id, frame_routing_id, factory_type,
                            intercept_handlers != nullptr});
}

TEST(UrlLoadingHooksTest,
     EveryFactoryIsProxiedAFramelessOneWithRoutingIdMinus2) {
  base::test::TaskEnvironment task_environment;
  base::ScopedTempDir root;
  ASSERT_TRUE(root.CreateUniqueTempDir());
  base::PathService::ResetForTesting();
  ASSERT_TRUE(
      base::PathService::Override(kSessionDataDirPathKey, root.GetPath()));
  const char* argv[] = {"vireo"};
  base::CommandLine::Reset();
  base::CommandLine::Init(1, argv);
  std::vector<ProxyCall> calls;
  g_proxy_calls = &calls;
  AppBrowserClient::SetUrlLoaderFactoryProxyMaker(&RecordProxy);
  AppBrowserClient client;
  AppBrowserContext* context =
      AppBrowserContext::ForPartition("hooks", true, {});
  mojo::Remote<network::mojom::URLLoaderFactory> factory;
  // Passed by address below, because the client takes this receiver for the proxy and puts another
  // in its place.
  mojo::PendingReceiver<network::mojom::URLLoaderFactory> receiver =
      factory.BindNewPipeAndPassReceiver();
  EXPECT_TRUE(client.WillCreateURLLoaderFactory(
      context, nullptr, 9,
      content::ContentBrowserClient::URLLoaderFactoryType::kWorkerSubResource,
      std::nullopt, &receiver, nullptr, nullptr));
  // The engine gets a new receiver for its own factory.
  EXPECT_TRUE(receiver.is_valid());
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].process_id, 9);
  EXPECT_EQ(calls[0].routing_id, -2);
  EXPECT_EQ(calls[0].type, 3);
  // The map of intercept handlers is handed over even though this test registers none, so a proxy
  // maker gets a pointer and not null.
  EXPECT_TRUE(calls[0].has_intercepts);
  // The maker is removed before the pointer is cleared: a factory created in between would make
  // RecordProxy write through null.
  AppBrowserClient::SetUrlLoaderFactoryProxyMaker(nullptr);
  g_proxy_calls = nullptr;
  // The contexts go while the task environment and the temporary folder still exist, and the idle
  // run then finishes tasks their destruction may have posted.
  AppBrowserContext::DestroyAll();
  task_environment.RunUntilIdle();
  base::CommandLine::Reset();
  base::PathService::ResetForTesting();
}

// A partition's network context takes the shared defaults and its own
// settings; its proxy comes from the switches, else from the system.
TEST(UrlLoadingHooksTest, PartitionContextsTakeDefaultsAndProxySwitches) {
  base::test::TaskEnvironment task_environment;
  base::ScopedTempDir root;
  ASSERT_TRUE(root.CreateUniqueTempDir());
  base::PathService::ResetForTesting();
  ASSERT_TRUE(
      base::PathService::Override(kSessionDataDirPathKey, root.GetPath()));
  struct Case {
    std::vector<const char*> argv;
    bool has_proxy;
  };
  // "--no-proxy-server" also counts as having a proxy config: it yields an explicit one that
  // resolves to DIRECT. Only the bare command line leaves the initial config unset.
  const Case kCases[] = {
      {{"vireo"}, false},
      {{"vireo", "--proxy-server=127.0.0.1:3128"}, true},
      {{"vireo", "--no-proxy-server"}, true},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.argv.back());
    // The command line is process-wide, so the previous case's switches are dropped before this
    // case's are installed, and both happen before the client and context exist.
    base::CommandLine::Reset();
    base::CommandLine::Init(static_cast<int>(test_case.argv.size()),
                            test_case.argv.data());
    AppBrowserClient client;
    AppBrowserContext* context =
        AppBrowserContext::ForPartition("params", true, {});
    // Set before the params are filled, since the checks below expect exactly this one origin with
    // its one allowed pattern.
    context->GetSharedCorsOriginAccessList()->SetForOrigin(
        url::Origin::Create(GURL("https://app.test")),
        {{"https", "api.test", 0, true}}, {});
    network::mojom::NetworkContextParams params;
    client.ConfigureNetworkContextParams(context, true, &params);
    // The session's cross-origin access list goes with it.
    ASSERT_EQ(params.cors_origin_access_list.size(), 1u);
    EXPECT_EQ(params.cors_origin_access_list[0].source_origin.Serialize(),
              "https://app.test");
    ASSERT_EQ(params.cors_origin_access_list[0].allow_patterns.size(), 1u);
    EXPECT_EQ(params.cors_origin_access_list[0].allow_patterns[0].domain,
              "api.test");
    EXPECT_TRUE(params.enable_brotli);
    EXPECT_TRUE(params.enable_referrers);
    EXPECT_TRUE(params.proxy_resolver_factory);
    EXPECT_EQ(params.user_agent, context->GetEffectiveUserAgent());
    EXPECT_TRUE(params.ssl_config_client_receiver.is_valid());
    // An ASSERT, because the config is dereferenced below whenever the case says there is one.
    ASSERT_EQ(params.initial_proxy_config.has_value(), test_case.has_proxy);
    if (test_case.has_proxy) {
      net::ProxyInfo info;
      ASSERT_TRUE(
          params.initial_proxy_config->Resolve(GURL("http://a.test/"), &info));
      // The third character of the last switch tells the two proxy cases apart: "--proxy-server"
      // has 'p' there and expects the proxy, "--no-proxy-server" has 'n' and expects DIRECT. The
      // bare "vireo" case does not get here.
      EXPECT_EQ(info.ToPacString(), test_case.argv.back()[2] == 'p'
                                        ? "PROXY 127.0.0.1:3128"
                                        : "DIRECT");
    }
    // Every case asks for the same partition name, so the context is destroyed inside the loop and
    // the next case builds its own under its own switches.
    AppBrowserContext::DestroyAll();
    task_environment.RunUntilIdle();
  }
  base::CommandLine::Reset();
  base::PathService::ResetForTesting();
}

// A persistent partition's network context keeps its files in a folder of
// its storage path, and moves them there when the local state says so; one
// in memory has no files.
TEST(UrlLoadingHooksTest, PersistentContextsGetFilePathsThatFollowTheSetting) {
  base::test::TaskEnvironment task_environment;
  base::ScopedTempDir root;
  ASSERT_TRUE(root.CreateUniqueTempDir());
  base::PathService::ResetForTesting();
  ASSERT_TRUE(
      base::PathService::Override(kSessionDataDirPathKey, root.GetPath()));
  const char* argv[] = {"vireo"};
  base::CommandLine::Reset();
  base::CommandLine::Init(1, argv);
  {
    // The inner block makes the process object, and the local state it owns, go away after the
    // contexts are destroyed but before the command line and paths are reset.
    AppBrowserProcess process;
    process.InitPreferences();
    AppBrowserClient client;
    for (const bool setting : {false, true}) {
      SCOPED_TRACE(setting);
      // Written before each configuration with the same client, so trigger_migration has to follow
      // the current value and not one remembered from the first round.
      process.local_state()->SetBoolean(kNetworkDataMigrationPref, setting);
      AppBrowserContext* persistent =
          AppBrowserContext::ForPartition("files", false, {});
      network::mojom::NetworkContextParams params;
      client.ConfigureNetworkContextParams(persistent, false, &params);
      ASSERT_TRUE(params.file_paths.has_value());
      const base::FilePath storage = persistent->GetPath();
      // The data lives in the "Network" subfolder, while the unsandboxed path stays the storage
      // folder itself, which is where a migration takes older files from.
      EXPECT_EQ(params.file_paths->data_directory, storage.Append("Network"));
      EXPECT_EQ(params.file_paths->unsandboxed_data_path, storage);
      EXPECT_EQ(params.file_paths->trigger_migration, setting);
      EXPECT_EQ(params.file_paths->cookie_database_name.value(), "Cookies");
      EXPECT_EQ(params.file_paths->shared_dictionary_directory,
                storage.Append("Shared Dictionary"));

      // Uses the same name as the persistent partition, so a mix-up between the two would show as
      // file paths where none belong.
      AppBrowserContext* in_memory =
          AppBrowserContext::ForPartition("files", true, {});
      network::mojom::NetworkContextParams memory_params;
      client.ConfigureNetworkContextParams(in_memory, true, &memory_params);
      EXPECT_FALSE(memory_params.file_paths.has_value());
    }
    AppBrowserContext::DestroyAll();
    task_environment.RunUntilIdle();
  }
  base::CommandLine::Reset();
  base::PathService::ResetForTesting();
}

// Only a persistent partition's context gets the cache size of the
// switch, cookie values encrypted as build flag 2 says, and session cookies
// neither restored nor kept; one in memory keeps the defaults.
TEST(UrlLoadingHooksTest,
     CacheSizeAndCookieEncryptionGoToPersistentContextsOnly) {
  base::test::TaskEnvironment task_environment;
  base::ScopedTempDir root;
  ASSERT_TRUE(root.CreateUniqueTempDir());
  base::PathService::ResetForTesting();
  ASSERT_TRUE(
      base::PathService::Override(kSessionDataDirPathKey, root.GetPath()));
  const char* argv[] = {"vireo", "--disk-cache-size=5000000"};
  base::CommandLine::Reset();
  base::CommandLine::Init(2, argv);
  // Kept so that the real value can be put back at the end; the override below is process-wide and
  // would otherwise reach later tests.
  const bool built_flag = BuildFlagEncryptsCookies();
  struct Case {
    bool in_memory;
    bool flag;
    int32_t cache_size;
    bool encrypted;
  };
  // Both flag values are run for both kinds of partition: the flag switches encryption for the
  // persistent one and must change nothing for the one in memory, whose cache size stays 0 despite
  // the switch.
  const Case kCases[] = {
      {false, true, 5000000, true},
      {false, false, 5000000, false},
      {true, true, 0, false},
      {true, false, 0, false},
  };
  AppBrowserProcess process;
  process.InitPreferences();
  AppBrowserClient client;
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(testing::Message() << "in memory " << test_case.in_memory
                                    << ", flag " << test_case.flag);
    // The contexts are not destroyed between cases, yet the expected encryption changes with the
    // flag, so the flag must take effect when the params are configured.
    SetBuildFlagForTesting(2, test_case.flag);
    AppBrowserContext* context =
        AppBrowserContext::ForPartition("records", test_case.in_memory, {});
    network::mojom::NetworkContextParams params;
    // Both start as true so that false afterwards proves the client wrote them; left at false, the
    // check could pass without the client touching them.
    params.restore_old_session_cookies = true;
    params.persist_session_cookies = true;
    client.ConfigureNetworkContextParams(context, test_case.in_memory, &params);
    EXPECT_EQ(params.http_cache_max_size, test_case.cache_size);
    EXPECT_EQ(params.enable_encrypted_cookies, test_case.encrypted);
    if (!test_case.in_memory) {
      EXPECT_FALSE(params.restore_old_session_cookies);
      EXPECT_FALSE(params.persist_session_cookies);
    }
  }
  SetBuildFlagForTesting(2, built_flag);
  AppBrowserContext::DestroyAll();
  task_environment.RunUntilIdle();
  base::CommandLine::Reset();
  base::PathService::ResetForTesting();
}

}  // namespace
}  // namespace vireo
