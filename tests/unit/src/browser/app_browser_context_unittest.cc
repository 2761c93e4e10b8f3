/*
 * Checks which lookups of AppBrowserContext share one context, where each context keeps its data,
 * and what outlives it. The fixture gives each test an empty temporary directory as session data
 * root, a command line with no switches and a content client. Contexts live in process-wide state,
 * not in the fixture, so tests hold plain pointers that are good only until DestroyAll, which both
 * Restart and TearDown call. Tests of persistence write through one context, restart, then look
 * the same partition up again.
 */
#include "src/browser/app_browser_context.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/functional/bind.h"
#include "platform/base/path_service.h"
#include "platform/base/prefs/pref_service.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/content/public/browser/storage_partition.h"
#include "platform/content/public/common/content_client.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/public/cpp/recording_url_loader_client.h"
#include "src/browser/app_browser_client.h"
#include "src/browser/browser_context_names.h"
#include "src/browser/browser_names.h"
#include "src/browser/media_id_salt_record.h"
#include "tests/support/loopback_http_server.h"

namespace vireo {
namespace {

namespace names = browser_context_names;
using Dict = base::Value::Dict;

// Serves by its address, which is passed to GetKeyedService as the key; the value plays no part.
const char kLogKey = 0;

// Notes the storage path of its context when the context destroys it.
class DestructionLog : public content::KeyedService {
 public:
  // The log is borrowed, so it must outlive the context that owns this service: the destructor
  // still writes to it.
  DestructionLog(std::vector<std::string>* log, std::string name)
      : log_(log), name_(std::move(name)) {}
  // Since each entry is added on destruction, the order of the log is the order in which the
  // contexts died.
  ~DestructionLog() override { log_->push_back(name_); }

 private:
  std::vector<std::string>* const log_;
  const std::string name_;
};

class AppBrowserContextTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.CreateUniqueTempDir());
    base::PathService::ResetForTesting();
    // The directory has to exist before its path is registered, and both come before any test asks
    // for a context.
    ASSERT_TRUE(
        base::PathService::Override(kSessionDataDirPathKey, root_.GetPath()));
    InitCommandLine({"vireo"});
    content_client_.set_browser_for_testing(&browser_client_);
    content::SetContentClient(&content_client_);
  }
  void TearDown() override {
    // Contexts go first, while the content client, command line and paths they were made with are
    // still in place. RunUntilIdle then drains what their destruction posted, before root_ is
    // deleted along with the fixture.
    AppBrowserContext::DestroyAll();
    content::SetContentClient(nullptr);
    task_environment_.RunUntilIdle();
    base::CommandLine::Reset();
    base::PathService::ResetForTesting();
  }

  // Drops the current command line first, so a test can call this again midway, as
  // CacheSwitchesAndOption does for each case.
  void InitCommandLine(std::vector<const char*> argv) {
    base::CommandLine::Reset();
    base::CommandLine::Init(static_cast<int>(argv.size()), argv.data());
  }

  // Ends every context and lets its preference writes land, as a process
  // that exits would.
  void Restart() {
    // Pointers taken before this call dangle afterwards, so callers look their contexts up again.
    // Files under root_ stay, and they are all that a new context can pick up from the old one.
    AppBrowserContext::DestroyAll();
    task_environment_.RunUntilIdle();
  }

  // Members are destroyed in reverse order: the content client goes before the browser client it
  // points to, and the task environment goes last.
  base::test::TaskEnvironment task_environment_;
  base::ScopedTempDir root_;
  AppBrowserClient browser_client_;
  content::ContentClient content_client_;
};

TEST_F(AppBrowserContextTest, PartitionsMapToContexts) {
  AppBrowserContext* defaults = AppBrowserContext::DefaultWithOptions({});
  EXPECT_EQ(AppBrowserContext::ForPartition("", false, {}), defaults);
  AppBrowserContext* in_memory = AppBrowserContext::ForPartition("", true, {});
  EXPECT_NE(in_memory, defaults);
  EXPECT_TRUE(in_memory->IsOffTheRecord());
  EXPECT_FALSE(defaults->IsOffTheRecord());
  // In memory, a context keeps the storage root, like the default one.
  EXPECT_EQ(in_memory->GetPath(), root_.GetPath());
  EXPECT_EQ(defaults->GetPath(), root_.GetPath());

  AppBrowserContext* foo = AppBrowserContext::ForPartition("Foo", false, {});
  EXPECT_EQ(foo->GetPath(),
            root_.GetPath().Append(names::kPartitionsDirectory).Append("foo"));
  // Names that differ only in case share the one directory, so one context.
  EXPECT_EQ(AppBrowserContext::ForPartition("fOO", false, {}), foo);
  // In memory there is no directory to share, so names that differ in case give separate contexts.
  EXPECT_NE(AppBrowserContext::ForPartition("Foo", true, {}),
            AppBrowserContext::ForPartition("foo", true, {}));
  // The five are the default, the unnamed in-memory one, persistent "foo", and in-memory "Foo" and
  // "foo". The repeated lookups added none.
  EXPECT_EQ(AppBrowserContext::ListAll().size(), 5u);
  EXPECT_TRUE(AppBrowserContext::IsRegistered(foo));
}

TEST_F(AppBrowserContextTest, EscapedPartitionDirectoriesStayDistinct) {
  struct Case {
    const char* partition;
    const char* directory;
  };
  // "." and ".." are escaped because, as path components, they would name the partitions directory
  // itself or its parent. Lower-casing comes before escaping: "A%2Fb" becomes "a%2fb", then its
  // percent sign turns into "%25", giving "a%252fb". That keeps it apart from "a/b", whose slash
  // becomes "%2F".
  const Case cases[] = {
      {".", "%2E"},         {"..", "%2E%2E"}, {"a/b", "a%2Fb"},
      {"A%2Fb", "a%252fb"}, {"a b", "a%20b"}, {"x-y_z", "x-y_z"},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.partition);
    EXPECT_EQ(AppBrowserContext::ForPartition(test_case.partition, false, {})
                  ->GetPath(),
              root_.GetPath()
                  .Append(names::kPartitionsDirectory)
                  .Append(test_case.directory));
  }
}

TEST_F(AppBrowserContextTest, LaterOptionsLeaveTheContextAsMade) {
  Dict no_cache;
  no_cache.Set(names::kCacheOption, false);
  AppBrowserContext* first =
      AppBrowserContext::ForPartition("a", true, std::move(no_cache));
  // Asks for the opposite setting, so use_cache() would turn true if an existing context took up
  // the options of a later lookup.
  Dict cache;
  cache.Set(names::kCacheOption, true);
  EXPECT_EQ(AppBrowserContext::ForPartition("a", true, std::move(cache)),
            first);
  EXPECT_FALSE(first->use_cache());
}

TEST_F(AppBrowserContextTest, StoragePathsKeyWithoutTrailingSeparator) {
  base::FilePath dir = root_.GetPath().Append("store");
  AppBrowserContext* context = AppBrowserContext::ForStoragePath(dir, {});
  EXPECT_EQ(
      AppBrowserContext::ForStoragePath(base::FilePath(dir.value() + "/"), {}),
      context);
  EXPECT_EQ(context->GetPath(), dir);
  EXPECT_FALSE(context->IsOffTheRecord());
  // A path naming a partition's directory is still a context of its own.
  EXPECT_NE(AppBrowserContext::ForStoragePath(root_.GetPath(), {}),
            AppBrowserContext::DefaultWithOptions({}));
}

TEST_F(AppBrowserContextTest, CacheSwitchesAndOption) {
  struct Case {
    std::vector<const char*> argv;
    std::optional<bool> option;
    bool use_cache;
    int max_size;
  };
  // The option wins over the switch, as the third case shows: caching is disabled on the command
  // line yet ends up on. A size that is not a number reads as 0, the same as no switch.
  const Case cases[] = {
      {{"vireo"}, std::nullopt, true, 0},
      {{"vireo", "--disable-http-cache"}, std::nullopt, false, 0},
      {{"vireo", "--disable-http-cache"}, true, true, 0},
      {{"vireo"}, false, false, 0},
      {{"vireo", "--disk-cache-size=123"}, std::nullopt, true, 123},
      {{"vireo", "--disk-cache-size=x"}, std::nullopt, true, 0},
  };
  int index = 0;
  for (const Case& test_case : cases) {
    InitCommandLine(test_case.argv);
    SCOPED_TRACE(
        base::CommandLine::ForCurrentProcess()->GetCommandLineString());
    Dict options;
    // Without a value the key is left out altogether, which is not the same as false: the context
    // then goes by the command line.
    if (test_case.option) {
      options.Set(names::kCacheOption, *test_case.option);
    }
    // Each case needs a new name ("c0", "c1" and so on), since a repeated one would return the
    // earlier context with its old settings.
    AppBrowserContext* context = AppBrowserContext::ForPartition(
        "c" + std::to_string(index++), true, std::move(options));
    EXPECT_EQ(context->use_cache(), test_case.use_cache);
    EXPECT_EQ(context->max_cache_size(), test_case.max_size);
  }
}

TEST_F(AppBrowserContextTest, DefaultContextIsDestroyedLast) {
  std::vector<std::string> log;
  // The inner lambda captures nothing, as BindOnce requires, so the log pointer and the name are
  // bound as arguments.
  auto add_log = [&log](AppBrowserContext* context, std::string name) {
    context->GetKeyedService(
        &kLogKey,
        base::BindOnce(
            [](std::vector<std::string>* log,
               std::string name) -> std::unique_ptr<content::KeyedService> {
              return std::make_unique<DestructionLog>(log, name);
            },
            &log, std::move(name)));
  };
  add_log(AppBrowserContext::ForPartition("a", true, {}), "a");
  // Made second of four, so neither creation order nor its reverse would put the default context
  // last by chance.
  add_log(AppBrowserContext::DefaultWithOptions({}), "default");
  add_log(AppBrowserContext::ForPartition("b", false, {}), "b");
  add_log(AppBrowserContext::ForStoragePath(root_.GetPath().Append("p"), {}),
          "path");
  // Has to happen inside the test: by TearDown the local log would be gone while the services
  // still pointed to it.
  AppBrowserContext::DestroyAll();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log.back(), "default");
  EXPECT_TRUE(AppBrowserContext::ListAll().empty());
}

TEST_F(AppBrowserContextTest, PersistentPreferencesOutliveTheContext) {
  const char kPref[] = "selectfile.last_directory";
  AppBrowserContext* context = AppBrowserContext::ForPartition("p", false, {});
  context->prefs()->SetFilePath(kPref, base::FilePath("/saved"));
  // This context reports the storage root as its path, so a stray write would create the very file
  // looked for there below.
  AppBrowserContext* in_memory = AppBrowserContext::ForPartition("", true, {});
  in_memory->prefs()->SetFilePath(kPref, base::FilePath("/memory"));
  Restart();

  context = AppBrowserContext::ForPartition("p", false, {});
  EXPECT_TRUE(
      base::PathExists(context->GetPath().Append(names::kPreferencesFileName)));
  EXPECT_EQ(context->prefs()->GetFilePath(kPref), base::FilePath("/saved"));
  // The in-memory context wrote no file; the default context has none.
  EXPECT_FALSE(
      base::PathExists(root_.GetPath().Append(names::kPreferencesFileName)));
  EXPECT_EQ(AppBrowserContext::ForPartition("", true, {})
                ->prefs()
                ->GetFilePath(kPref),
            base::FilePath());
}

TEST_F(AppBrowserContextTest, SaltIsStableUntilReset) {
  AppBrowserContext* context = AppBrowserContext::ForPartition("s", false, {});
  const std::string salt = context->GetMediaSalt();
  EXPECT_FALSE(salt.empty());
  Restart();
  context = AppBrowserContext::ForPartition("s", false, {});
  EXPECT_EQ(context->GetMediaSalt(), salt);
  // Clears the salt under a live context, so the next call must notice the change and make a new
  // one, not return a remembered value.
  MediaIdSaltRecord::Reset(context->prefs());
  EXPECT_NE(context->GetMediaSalt(), salt);
  EXPECT_FALSE(context->GetMediaSalt().empty());
}

TEST_F(AppBrowserContextTest, UserAgentOverrideCountsOnceSet) {
  AppBrowserContext* context = AppBrowserContext::ForPartition("u", true, {});
  // An empty string is an override too and must not fall back to a default agent; a later call
  // replaces it.
  context->OverrideUserAgent("");
  EXPECT_EQ(context->GetEffectiveUserAgent(), "");
  context->OverrideUserAgent("agent/1");
  EXPECT_EQ(context->GetEffectiveUserAgent(), "agent/1");
}

TEST_F(AppBrowserContextTest, SslSettingsReachTheNetworkContext) {
  AppBrowserContext* context = AppBrowserContext::ForPartition("t", true, {});
  // Fetched before the settings are applied, so the change has to reach a network context that
  // already exists.
  network::mojom::NetworkContext* network =
      context->GetDefaultStoragePartition()->GetNetworkContext();
  auto config = std::make_unique<network::mojom::SSLConfig>();
  config->version_min = network::mojom::SSLVersion::kTLS13;
  config->disabled_cipher_suites = {1, 3, 5};
  // Copied now because the move below leaves config null.
  network::mojom::SSLConfig expected = *config;
  context->ApplySslSettings(std::move(config));
  task_environment_.RunUntilIdle();
  EXPECT_EQ(network->ssl_config(), expected);
  EXPECT_EQ(*context->CopySslConfig(), expected);
}

TEST_F(AppBrowserContextTest, DeviceGrantsMatchByTheirTypesMembers) {
  AppBrowserContext* context = AppBrowserContext::ForPartition("d", true, {});
  // A missing vendor or a null serial leaves its key out of the dictionary instead of storing an
  // empty value.
  auto device = [](std::optional<int> vendor, const char* serial) {
    Dict dict;
    if (vendor) {
      dict.Set("vendorId", *vendor);
    }
    dict.Set("productId", 2);
    if (serial) {
      dict.Set("serialNumber", serial);
    }
    return dict;
  };
  const std::string origin = "https://a.test";
  context->RecordDeviceGrant(origin, device(1, "s"), 47);
  context->RecordDeviceGrant(origin, device(1, nullptr), 47);
  context->RecordDeviceGrant(origin, device(1, "t"), 47);
  EXPECT_TRUE(context->HasDeviceGrant(origin, device(1, "s"), 47));
  EXPECT_FALSE(context->HasDeviceGrant(origin, device(std::nullopt, "s"), 47));
  // Still false although this same device was recorded above: without a serial number the grant
  // does not match.
  EXPECT_FALSE(context->HasDeviceGrant(origin, device(1, nullptr), 47));
  EXPECT_FALSE(context->HasDeviceGrant("https://b.test", device(1, "s"), 47));
  EXPECT_FALSE(context->HasDeviceGrant(origin, device(1, "s"), 12));
  // Records the device a second time, so the single forget below must leave no duplicate behind,
  // while the grant for "t" stays.
  context->RecordDeviceGrant(origin, device(1, "s"), 47);
  context->ForgetDeviceGrant(origin, device(1, "s"), 47);
  EXPECT_FALSE(context->HasDeviceGrant(origin, device(1, "s"), 47));
  EXPECT_TRUE(context->HasDeviceGrant(origin, device(1, "t"), 47));
}

TEST_F(AppBrowserContextTest, SharedFactoryFetchesFromTheNetwork) {
  test::LoopbackHttpServer server(
      "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n");
  test::LoopbackHttpServer body_server(
      "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody");
  AppBrowserContext* context = AppBrowserContext::ForPartition("n", false, {});
  network::mojom::URLLoaderFactory* factory = context->GetSharedLoaderFactory();
  EXPECT_EQ(context->GetSharedLoaderFactory(), factory);
  const auto& params = context->GetDefaultStoragePartition()
                           ->GetNetworkContext()
                           ->factory_params();
  // One entry after two calls shows that the second reused the factory. It is an assertion because
  // params[0] is read next.
  ASSERT_EQ(params.size(), 1u);
  EXPECT_EQ(params[0].process_id, 0);
  EXPECT_TRUE(params[0].is_trusted);
  EXPECT_FALSE(params[0].has_header_client);

  struct Case {
    std::string url;
    const char* status_line;
    const char* body;
  };
  const Case cases[] = {
      {server.Url("/"), "HTTP/1.1 204 No Content", ""},
      {body_server.Url("/b"), "HTTP/1.1 200 OK", "body"},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.url);
    // Made anew for each case, as a RunLoop can run only once. The quit closure is set before
    // Start so that completion cannot be missed.
    base::RunLoop run_loop;
    network::RecordingURLLoaderClient client;
    client.set_on_done(run_loop.QuitClosure());
    network::ResourceRequest request;
    request.url = GURL(test_case.url);
    client.Start(factory, request);
    run_loop.Run();
    ASSERT_TRUE(client.head());
    EXPECT_EQ(client.head()->headers->GetStatusLine(), test_case.status_line);
    EXPECT_EQ(client.body(), test_case.body);
    ASSERT_TRUE(client.status());
    EXPECT_EQ(client.status()->error_code, net::OK);
  }
}

}  // namespace
}  // namespace vireo
