/*
 * Drives the browser process object over a temporary storage root: its local state file, the proxy
 * switches laid over that file, the locales, the runtime scheme, the network quality observer and
 * the policy flag. The fixture points the session data path at a fresh folder and clears the
 * global command line and path service around each test. A test that depends on switches therefore
 * sets them with InitCommandLine before it makes an AppBrowserProcess and calls InitPreferences.
 * Two table tests outside the fixture check plain functions: which proxy switch wins, and how a
 * connection is classed.
 */
#include "src/browser/app_browser_process.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/json/json_reader.h"
#include "platform/base/path_service.h"
#include "platform/base/prefs/pref_service.h"
#include "platform/base/prefs/proxy_config_dictionary.h"
#include "platform/base/prefs/value_map_pref_store.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/content/public/browser/child_process_security_policy.h"
#include "platform/content/public/browser/network_quality_observer_factory.h"
#include "platform/content/public/browser/network_service_instance.h"
#include "platform/network/net/base/network_quality_estimator.h"
#include "platform/network/public/cpp/network_quality_tracker.h"
#include "src/browser/browser_names.h"
#include "src/browser/system_network_manager.h"
#include "src/common/url_constants.h"

namespace vireo {
namespace {

using Dict = base::Value::Dict;

// The rows set competing switches side by side to pin their order: a PAC URL beats auto-detect,
// auto-detect beats a named server, and so does the switch for no proxy. A bypass list alone
// chooses no mode, so it must leave the store without a proxy value, which nullopt stands for.
TEST(ApplyProxySwitchesToPrefsTest, FirstMatchingSwitchWins) {
  struct Case {
    std::vector<std::string> switches;
    std::optional<Dict> expected;
  };
  std::vector<Case> cases;
  cases.push_back({{}, std::nullopt});
  cases.push_back({{"--proxy-bypass-list=a"}, std::nullopt});
  cases.push_back({{"--no-proxy-server", "--proxy-server=p:1"},
                   ProxyConfigDictionary::CreateDirect()});
  cases.push_back(
      {{"--proxy-pac-url=http://h/p.pac", "--proxy-auto-detect"},
       ProxyConfigDictionary::CreatePacScript("http://h/p.pac", false)});
  cases.push_back({{"--proxy-auto-detect", "--proxy-server=p:1"},
                   ProxyConfigDictionary::CreateAutoDetect()});
  cases.push_back(
      {{"--proxy-server=p:1", "--proxy-bypass-list=*.local"},
       ProxyConfigDictionary::CreateFixedServers("p:1", "*.local")});
  cases.push_back({{"--proxy-server=p:1"},
                   ProxyConfigDictionary::CreateFixedServers("p:1", "")});

  for (const Case& test_case : cases) {
    // The first argument is the program name, so the switches of a row have to start at the
    // second.
    std::vector<std::string> argv = {"vireo"};
    argv.insert(argv.end(), test_case.switches.begin(),
                test_case.switches.end());
    base::CommandLine command_line(argv);
    SCOPED_TRACE(command_line.GetCommandLineString());
    // Each row gets a new store; a value left from the row before would hide a switch that set
    // nothing.
    auto store = base::MakeRefCounted<ValueMapPrefStore>();
    ApplyProxySwitchesToPrefs(command_line, store.get());
    const base::Value* proxy = store->GetValue(proxy_config::prefs::kProxy);
    if (!test_case.expected) {
      EXPECT_EQ(proxy, nullptr);
      continue;
    }
    // The assertion ends the test on a missing value, because the next line reads through the
    // pointer.
    ASSERT_TRUE(proxy && proxy->is_dict());
    EXPECT_EQ(proxy->GetDict(), *test_case.expected);
  }
}

class AppBrowserProcessTest : public testing::Test {
 protected:
  // The path service and the command line outlive a single test, so both are cleared here and
  // again in TearDown. The override goes in after the path service is cleared.
  void SetUp() override {
    ASSERT_TRUE(root_.CreateUniqueTempDir());
    base::PathService::ResetForTesting();
    ASSERT_TRUE(
        base::PathService::Override(kSessionDataDirPathKey, root_.GetPath()));
    base::CommandLine::Reset();
  }
  void TearDown() override {
    base::CommandLine::Reset();
    base::PathService::ResetForTesting();
  }

  // The first element is the program name. Callers pass string literals, so the pointers stay
  // valid after this vector is gone.
  void InitCommandLine(std::vector<const char*> argv) {
    base::CommandLine::Init(static_cast<int>(argv.size()), argv.data());
  }

  // Declared first, so it is built before and destroyed after the folder. A process object made in
  // a test body is a local and is gone before either.
  base::test::TaskEnvironment task_environment_;
  base::ScopedTempDir root_;
};

TEST_F(AppBrowserProcessTest, LocalStateIsKeptInTheStorageRoot) {
  InitCommandLine({"vireo"});
  base::FilePath path = root_.GetPath().Append(kLocalStateFileName);
  EXPECT_EQ(AppBrowserProcess::GetLocalStateFilePath(), path);
  {
    // The scope ends the first process object, which must set g_browser_process back to null
    // before a second one is made over the same folder.
    AppBrowserProcess process;
    EXPECT_EQ(g_browser_process, &process);
    process.InitPreferences();
    PrefService* local_state = process.local_state();
    ASSERT_NE(local_state, nullptr);
    EXPECT_EQ(local_state->GetDict(proxy_config::prefs::kProxy),
              ProxyConfigDictionary::CreateSystem());
    local_state->SetDict(proxy_config::prefs::kProxy,
                         ProxyConfigDictionary::CreateAutoDetect());
    // The write finishes later, so the loop runs until the commit calls the quit closure; reading
    // the file earlier could find the old state or no file.
    base::RunLoop run_loop;
    local_state->CommitPendingWrite(run_loop.QuitClosure());
    run_loop.Run();
  }
  EXPECT_EQ(g_browser_process, nullptr);

  std::string contents;
  ASSERT_TRUE(base::ReadFileToString(path, &contents));
  std::optional<base::Value> json = base::JSONReader::Read(contents);
  ASSERT_TRUE(json && json->is_dict());
  const Dict* proxy = json->GetDict().FindDict(proxy_config::prefs::kProxy);
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(*proxy, ProxyConfigDictionary::CreateAutoDetect());

  // A second object over the same root must load auto-detect from the file, not fall back to the
  // system setting that the first one started with.
  AppBrowserProcess process;
  process.InitPreferences();
  EXPECT_EQ(process.local_state()->GetDict(proxy_config::prefs::kProxy),
            ProxyConfigDictionary::CreateAutoDetect());
}

TEST_F(AppBrowserProcessTest, ProxySwitchesCoverTheFileAndAreNotSaved) {
  base::FilePath path = root_.GetPath().Append(kLocalStateFileName);
  ASSERT_TRUE(base::WriteFile(
      path, R"({"proxy": {"mode": "auto_detect"}, "other": 1})"));
  InitCommandLine({"vireo", "--no-proxy-server"});
  AppBrowserProcess process;
  process.InitPreferences();
  EXPECT_EQ(process.local_state()->GetDict(proxy_config::prefs::kProxy),
            ProxyConfigDictionary::CreateDirect());
  // Taken from switches, the proxy value is no change to write.
  process.ShutdownServices();
  // Gives a write that was wrongly scheduled the chance to reach the file, so that the check below
  // would notice it.
  task_environment_.RunUntilIdle();
  std::string contents;
  ASSERT_TRUE(base::ReadFileToString(path, &contents));
  EXPECT_NE(contents.find("auto_detect"), std::string::npos);
}

// The two locales differ on purpose: if one setter wrote over the other's value, one of the reads
// would fail.
TEST_F(AppBrowserProcessTest, KeepsBothLocales) {
  AppBrowserProcess process;
  process.StoreLocale("fr-CA");
  process.SetApplicationLocale("fr");
  EXPECT_EQ(process.GetSystemLocale(), "fr-CA");
  EXPECT_EQ(process.GetApplicationLocale(), "fr");
}

TEST_F(AppBrowserProcessTest, RuntimeSchemeIsWebSafe) {
  auto* policy = content::ChildProcessSecurityPolicy::GetInstance();
  // The policy is one object for the whole test program, so a scheme registered by an earlier test
  // would break the first expectation.
  policy->ResetForTesting();
  AppBrowserProcess process;
  EXPECT_FALSE(policy->IsWebSafeScheme(kRuntimeScheme));
  process.CreateSystemNetwork();
  EXPECT_TRUE(policy->IsWebSafeScheme(kRuntimeScheme));
}

// The observer made at start follows the tracker, which follows the
// transfers' estimates; the classes come from round trip and rate.
TEST_F(AppBrowserProcessTest, QualityObserverFollowsTheTransfers) {
  net::NetworkQualityEstimator* estimator = net::NetworkQualityEstimator::Get();
  // The estimator is shared by the whole program too; estimates from earlier transfers would spoil
  // the unknown class expected at the start.
  estimator->ResetForTesting();
  AppBrowserProcess process;
  EXPECT_EQ(process.network_quality_observer(), nullptr);
  process.StartServices();
  content::NetworkQualityObserver* observer =
      process.network_quality_observer();
  ASSERT_NE(observer, nullptr);
  EXPECT_EQ(observer->effective_connection_type(),
            net::EFFECTIVE_CONNECTION_TYPE_UNKNOWN);

  // 600 ms to the first byte, 64 KiB over a second: 3G by both.
  estimator->OnTransferTimed(base::Milliseconds(600), 64 * 1024,
                             base::Seconds(1));
  // Runs the pending tasks, so that the new estimate has passed through the tracker before the
  // observer is read.
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(observer->effective_connection_type(),
            net::EFFECTIVE_CONNECTION_TYPE_3G);
  EXPECT_EQ(observer->http_rtt(), base::Milliseconds(600));
  // 64 KiB are 65536 bytes or 524288 bits; sent in one second that is 524.288 kbps, cut to 524.
  EXPECT_EQ(observer->downstream_throughput_kbps(), 524);
  EXPECT_EQ(process.GetNetworkQualityTracker()->GetEffectiveConnectionType(),
            net::EFFECTIVE_CONNECTION_TYPE_3G);
  content::ShutDownNetworkService();
  estimator->ResetForTesting();
}

TEST(EffectiveConnectionTypeTest, SlowerOfRoundTripAndRateWins) {
  struct Case {
    // In both measures -1 means not known, and the other one then decides alone.
    int rtt_ms;
    int kbps;
    net::EffectiveConnectionType type;
  };
  // The pairs 1420/1419 and 272/271 sit on both sides of a limit, and the slower class includes
  // the limit itself. In the last two rows the measures disagree: 50 ms alone would be 4G, but 100
  // kbps makes it 3G; 10000 kbps would be 4G, but 1500 ms makes it 2G.
  const Case cases[] = {
      {-1, -1, net::EFFECTIVE_CONNECTION_TYPE_UNKNOWN},
      {2010, -1, net::EFFECTIVE_CONNECTION_TYPE_SLOW_2G},
      {1420, -1, net::EFFECTIVE_CONNECTION_TYPE_2G},
      {1419, -1, net::EFFECTIVE_CONNECTION_TYPE_3G},
      {272, -1, net::EFFECTIVE_CONNECTION_TYPE_3G},
      {271, -1, net::EFFECTIVE_CONNECTION_TYPE_4G},
      {-1, 39, net::EFFECTIVE_CONNECTION_TYPE_SLOW_2G},
      {-1, 74, net::EFFECTIVE_CONNECTION_TYPE_2G},
      {-1, 400, net::EFFECTIVE_CONNECTION_TYPE_4G},
      {50, 100, net::EFFECTIVE_CONNECTION_TYPE_3G},
      {1500, 10000, net::EFFECTIVE_CONNECTION_TYPE_2G},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        net::EffectiveConnectionTypeFor(base::Milliseconds(c.rtt_ms), c.kbps),
        c.type)
        << c.rtt_ms << " ms, " << c.kbps << " kbps";
  }
}

TEST_F(AppBrowserProcessTest, PolicyFlagIsTheLocalStateSettingElseTheDefault) {
  InitCommandLine({"vireo"});
  // Without a browser process, or before its local state, the default.
  EXPECT_FALSE(SystemNetworkManager::ReadPolicyFlag());
  AppBrowserProcess process;
  EXPECT_FALSE(SystemNetworkManager::ReadPolicyFlag());
  process.InitPreferences();
  EXPECT_FALSE(SystemNetworkManager::ReadPolicyFlag());
  process.local_state()->SetBoolean(kNetworkDataMigrationPref, true);
  EXPECT_TRUE(SystemNetworkManager::ReadPolicyFlag());
  process.local_state()->SetBoolean(kNetworkDataMigrationPref, false);
  EXPECT_FALSE(SystemNetworkManager::ReadPolicyFlag());
  // Clearing removes the stored false, so this read falls back to the default again.
  process.local_state()->ClearPref(kNetworkDataMigrationPref);
  EXPECT_FALSE(SystemNetworkManager::ReadPolicyFlag());
}

}  // namespace
}  // namespace vireo
