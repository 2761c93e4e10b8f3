/*
 * Runs the extension system over manifests written to temporary folders and checks what it
 * answers, logs and registers. The fixture installs process-wide state (paths, command line,
 * content client, extensions client) before any browser context is made and takes it down after
 * the contexts are gone. Tests of the loader call it directly for an extension and a text; the
 * others make a context, take its system and load through a callback that ends a run loop.
 * Observers placed on the registry or the event router record the order and number of notices.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/functional/bind.h"
#include "platform/base/logging.h"
#include "platform/base/path_service.h"
#include "platform/base/run_loop.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/task/thread_pool.h"
#include "platform/base/test/task_environment.h"
#include "platform/base/time/time.h"
#include "platform/content/browser/browser_thread_impl.h"
#include "platform/content/public/browser/browser_thread.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/common/content_client.h"
#include "platform/content/public/common/content_paths.h"
#include "platform/extensions/browser/event_router.h"
#include "platform/extensions/browser/extension_registry.h"
#include "platform/extensions/browser/viewer_manifest.h"
#include "platform/extensions/common/manifest_constants.h"
#include "src/browser/app_browser_client.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/browser_names.h"
#include "src/common/url_constants.h"
#include "src/extensions/app_extension_delegates.h"
#include "src/extensions/app_extension_system.h"
#include "src/extensions/app_extension_web_contents_observer.h"
#include "src/extensions/app_extensions_browser_client.h"
#include "src/extensions/extension_names.h"

namespace vireo {
namespace {

namespace names = extension_names;
using Result = AppExtensionLoader::LoadResult;

// Two temporary roots are kept apart: root_ holds the session data and the resources folder, while
// folders_ holds the extensions under test, so these lie outside the resources.
class ExtensionSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.CreateUniqueTempDir());
    ASSERT_TRUE(folders_.CreateUniqueTempDir());
    // The path service outlives a single test, so overrides left by an earlier one are dropped
    // before new ones are set.
    base::PathService::ResetForTesting();
    ASSERT_TRUE(
        base::PathService::Override(kSessionDataDirPathKey, root_.GetPath()));
    ASSERT_TRUE(base::PathService::Override(
        content::DIR_RESOURCES, root_.GetPath().Append("resources")));
    const char* argv[] = {"vireo"};
    base::CommandLine::Reset();
    base::CommandLine::Init(1, argv);
    // The clients are linked before they are published, and both are in place before a test makes
    // its first context, whose creation already sets up an extension system.
    content_client_.set_browser_for_testing(&browser_client_);
    content::SetContentClient(&content_client_);
    extensions_client_.Init();
    extensions::ExtensionsBrowserClient::Set(&extensions_client_);
  }
  void TearDown() override {
    // Contexts go first, while the clients they may call are still set. The global pointers are
    // then cleared because they point to members of this fixture, which is destroyed after
    // TearDown returns.
    AppBrowserContext::DestroyAll();
    extensions::ExtensionsBrowserClient::Set(nullptr);
    content::SetContentClient(nullptr);
    task_environment_.RunUntilIdle();
    base::CommandLine::Reset();
    base::PathService::ResetForTesting();
    // The manifest text is global too; without this, the broken text of one test would reach the
    // contexts of the next.
    extensions::SetViewerManifestTextForTesting("");
  }

  // Writes <folders_>/<name>/manifest.json and returns the folder. The manifest is not checked
  // here, so tests can pass broken text such as "{".
  base::FilePath Folder(std::string_view name, std::string_view manifest) {
    base::FilePath dir = folders_.GetPath().Append(name);
    EXPECT_TRUE(base::CreateDirectory(dir));
    EXPECT_TRUE(base::WriteFile(dir.Append("manifest.json"), manifest));
    return dir;
  }

  // The lines logged while `run` runs.
  static std::vector<std::string> LoggedBy(const std::function<void()>& run) {
    // The sink's lambda captures nothing and reaches the current vector through this static
    // pointer. Calls must therefore not be nested: the inner one would leave the pointer null for
    // the rest of the outer one.
    static std::vector<std::string>* lines = nullptr;
    std::vector<std::string> logged;
    lines = &logged;
    logging::LogSink previous =
        logging::SetLogSink([](logging::LogSeverity, const std::string& line) {
          lines->push_back(line);
        });
    run();
    // The old sink comes back before the pointer is cleared, so no later line is pushed through a
    // null pointer.
    logging::SetLogSink(previous);
    lines = nullptr;
    return logged;
  }

  // The partition is not in memory, which is what gives the context an extension system.
  AppBrowserContext* Persistent() {
    return AppBrowserContext::ForPartition("ext", false, {});
  }

  // Turns the asynchronous load into a blocking call. The callback writes through a raw pointer to
  // the local result, which stays valid because this frame waits in Run until the callback has
  // quit the loop.
  Result Load(AppExtensionSystem* system, const base::FilePath& dir) {
    Result result;
    base::RunLoop run_loop;
    system->LoadExtension(
        dir, extensions::kFollowSymlinksAnywhere,
        base::BindOnce(
            [](Result* out, base::OnceClosure done,
               scoped_refptr<const extensions::Extension> extension,
               std::string text) {
              *out = {std::move(extension), std::move(text)};
              std::move(done).Run();
            },
            &result, run_loop.QuitClosure()));
    run_loop.Run();
    return result;
  }

  // Declared first and so destroyed last: the task environment outlasts the clients and the
  // temporary folders.
  base::test::TaskEnvironment task_environment_;
  base::ScopedTempDir root_;
  base::ScopedTempDir folders_;
  AppBrowserClient browser_client_;
  content::ContentClient content_client_;
  AppExtensionsBrowserClient extensions_client_;
};

constexpr char kGood[] =
    R"({"manifest_version": 3, "name": "good", "version": "1"})";

// The loader is called without a context. The extension pointer tells success from failure; the
// text alone does not, since a successful load may carry a warning.
TEST_F(ExtensionSystemTest, LoaderResultTexts) {
  base::FilePath missing = folders_.GetPath().Append("missing");
  Result result = AppExtensionLoader::LoadUnpacked(missing, 32);
  EXPECT_FALSE(result.first);
  EXPECT_EQ(result.second, names::kMissingFolderPrefix + missing.value());

  base::FilePath bad = Folder("bad", "{");
  result = AppExtensionLoader::LoadUnpacked(bad, 32);
  EXPECT_FALSE(result.first);
  std::string head = names::kLoadFailedPrefix + bad.value() + " failed with: ";
  // Only the fixed head is compared, as the reason after it comes from parsing. The next check
  // still demands that some reason follows.
  EXPECT_EQ(result.second.substr(0, head.size()), head);
  EXPECT_GT(result.second.size(), head.size());

  base::FilePath unknown =
      Folder("unknown", R"({"manifest_version": 3, "name": "u", "version": "1",
                    "first": 1, "second": 2})");
  std::vector<std::string> logged =
      LoggedBy([&] { result = AppExtensionLoader::LoadUnpacked(unknown, 32); });
  ASSERT_TRUE(result.first);
  EXPECT_EQ(result.second, "");
  // Unknown keys are logged, one line each, never answered.
  ASSERT_EQ(logged.size(), 2u);
  // One line per key, in the order "first", "second". The search is for a substring, so the log
  // may put its own prefix before the text.
  for (size_t i = 0; i < 2; ++i) {
    const std::string line =
        names::kWarningPrefix + unknown.value() + names::kLogSeparator +
        extensions::FormatUnknownKeyWarning(i == 0 ? "first" : "second");
    EXPECT_NE(logged[i].find(line), std::string::npos) << logged[i];
  }

  base::FilePath worker =
      Folder("worker", R"({"manifest_version": 3, "name": "w", "version": "1",
                   "odd": 1, "background": {"service_worker": "w.js"}})");
  // This warning is returned with a loaded extension. Comparing the whole text also shows that the
  // unknown key "odd" is left out of it.
  result = AppExtensionLoader::LoadUnpacked(worker, 32);
  ASSERT_TRUE(result.first);
  EXPECT_EQ(result.second,
            names::kWarningPrefix + worker.value() + ":\n  " +
                extensions::manifest_errors::kServiceWorkerNotRun + "\n");
}

// The folder comes from the caller: a link in the reserved place is only
// unlinked, never followed.
TEST_F(ExtensionSystemTest, ReservedFolderGoesFirstWithoutFollowingLinks) {
  base::FilePath dir = Folder("reserved", kGood);
  base::FilePath reserved = dir.Append(names::kReservedFolderName);
  // A file two levels down makes sure that the removal is recursive and not limited to an empty
  // folder.
  ASSERT_TRUE(base::CreateDirectory(reserved.Append("deep")));
  ASSERT_TRUE(base::WriteFile(reserved.Append("deep/file"), "x"));
  EXPECT_TRUE(AppExtensionLoader::LoadUnpacked(dir, 32).first);
  EXPECT_FALSE(base::PathExists(reserved));

  base::FilePath target = folders_.GetPath().Append("target");
  ASSERT_TRUE(base::CreateDirectory(target));
  ASSERT_TRUE(base::WriteFile(target.Append("kept"), "kept"));
  // symlink() fails if the name is taken, so this step also relies on the first load having
  // removed the real folder.
  ASSERT_EQ(symlink(target.value().c_str(), reserved.value().c_str()), 0);
  EXPECT_TRUE(AppExtensionLoader::LoadUnpacked(dir, 32).first);
  EXPECT_FALSE(base::IsLink(reserved));
  // Had the removal gone through the link, this file would be gone with it.
  EXPECT_TRUE(base::PathExists(target.Append("kept")));
}

// The system is ready as soon as ForPartition returns, with no task run in between, and the viewer
// is already registered as a component.
TEST_F(ExtensionSystemTest, PersistentContextsGetASystemWithTheViewer) {
  AppBrowserContext* context = Persistent();
  AppExtensionSystem* system = AppExtensionSystem::Get(context);
  ASSERT_TRUE(system);
  EXPECT_TRUE(system->is_ready());
  const extensions::Extension* viewer =
      extensions::ExtensionRegistry::Get(context)->GetExtensionById(
          kPdfViewerExtensionId, extensions::ExtensionRegistry::kEverything);
  ASSERT_TRUE(viewer);
  EXPECT_TRUE(viewer->is_component());
  EXPECT_EQ(
      viewer->path(),
      root_.GetPath().Append("resources").Append(names::kViewerFolderName));
  EXPECT_TRUE(system->GetDependentExtensions(viewer).empty());

  // An in-memory context has a registry but no extension system, hence no viewer in that registry.
  AppBrowserContext* in_memory = AppBrowserContext::ForPartition("m", true, {});
  EXPECT_FALSE(extensions::ExtensionSystem::Get(in_memory));
  EXPECT_FALSE(extensions::ExtensionRegistry::Get(in_memory)->GetExtensionById(
      kPdfViewerExtensionId, extensions::ExtensionRegistry::kEverything));
  // Initialization has already finished once, and a second call ends the process. The death test
  // runs it in a child process, so this one goes on unharmed.
  EXPECT_DEATH(system->FinishInitialization(), "");
}

TEST_F(ExtensionSystemTest, BadViewerManifestStillReadies) {
  // The text has to be set before the context exists, because the viewer's manifest is read while
  // the context is being made. That is also why the log is captured around Persistent().
  extensions::SetViewerManifestTextForTesting("[1,");
  AppBrowserContext* context = nullptr;
  std::vector<std::string> logged = LoggedBy([&] { context = Persistent(); });
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find(names::kViewerManifestInvalid), std::string::npos);
  AppExtensionSystem* system = AppExtensionSystem::Get(context);
  ASSERT_TRUE(system);
  EXPECT_TRUE(system->is_ready());
  EXPECT_TRUE(extensions::ExtensionRegistry::Get(context)
                  ->GenerateInstalledExtensionsSet()
                  .empty());
  // Losing the viewer costs only the viewer: the registry starts empty, yet other folders still
  // load.
  EXPECT_TRUE(Load(system, Folder("good", kGood)).first);
}

TEST_F(ExtensionSystemTest, LoadRegistersRecordsTimeAndRemoves) {
  AppBrowserContext* context = Persistent();
  AppExtensionSystem* system = AppExtensionSystem::Get(context);
  std::vector<std::string> notices;
  // Keeps the notices as text in one list, so that their order across different extensions can be
  // compared as well.
  struct Recorder : extensions::ExtensionRegistryObserver {
    std::vector<std::string>* notices;
    void OnExtensionLoaded(content::BrowserContext*,
                           const extensions::Extension* e) override {
      notices->push_back("loaded " + e->name());
    }
    void OnExtensionReady(content::BrowserContext*,
                          const extensions::Extension* e) override {
      notices->push_back("ready " + e->name());
    }
    void OnExtensionUnloaded(content::BrowserContext*,
                             const extensions::Extension* e,
                             extensions::UnloadedExtensionReason) override {
      notices->push_back("unloaded " + e->name());
    }
  } recorder;
  recorder.notices = &notices;
  extensions::ExtensionRegistry* registry =
      extensions::ExtensionRegistry::Get(context);
  // Added after the context was made, so the viewer's own notices are not in the list.
  registry->AddObserver(&recorder);

  int64_t before =
      base::Time::Now().ToDeltaSinceWindowsEpoch().InMicroseconds();
  Result result = Load(system, Folder("good", kGood));
  int64_t after = base::Time::Now().ToDeltaSinceWindowsEpoch().InMicroseconds();
  ASSERT_TRUE(result.first);
  const std::string id = result.first->id();
  const base::Value::Dict* settings =
      system->extension_prefs()->GetExtensionPrefs(id);
  ASSERT_TRUE(settings);
  // The time is stored as decimal text and has to be parsed back into 64 bits. It counts
  // microseconds from the Windows epoch, as do the two readings around the load.
  const std::string* time = settings->FindStringByDottedPath(
      std::string(names::kPreferencesKey) + "." + names::kInstallTimeKey);
  ASSERT_TRUE(time);
  int64_t recorded = 0;
  ASSERT_TRUE(base::StringToInt64(*time, &recorded));
  // Equality is allowed at both ends, since the clock may not advance between two readings.
  EXPECT_GE(recorded, before);
  EXPECT_LE(recorded, after);

  // A second folder's load gets its own answer.
  Result other = Load(system, Folder("other", R"({"manifest_version": 2,
      "name": "other", "version": "2"})"));
  ASSERT_TRUE(other.first);
  EXPECT_NE(other.first->id(), id);

  system->RemoveExtension(id);
  EXPECT_FALSE(registry->GetExtensionById(
      id, extensions::ExtensionRegistry::kEverything));
  // The list is checked without running the loop after RemoveExtension, so the unload notice must
  // arrive before that call returns. "other" stays loaded.
  EXPECT_EQ(notices, (std::vector<std::string>{"loaded good", "ready good",
                                               "loaded other", "ready other",
                                               "unloaded good"}));
  // The recorder is a local, while the registry lives on until TearDown destroys the contexts.
  registry->RemoveObserver(&recorder);

  // Loads in flight answer in the order their file work was posted.
  std::vector<std::string> answers;
  base::RunLoop run_loop;
  const char* kNames[] = {"third", "fourth", "fifth"};
  for (const char* name : kNames) {
    // All three loads are started before the loop runs. The manifest is joined from pieces: for
    // "third" the raw string ends at the opening quote of the name, and third"} completes it.
    system->LoadExtension(
        Folder(name, std::string(R"({"manifest_version": 3, "version": "1",
            "name": ")") +
                         name + "\"}"),
        extensions::kFollowSymlinksAnywhere,
        base::BindOnce(
            [](std::vector<std::string>* out, base::OnceClosure done,
               scoped_refptr<const extensions::Extension> extension,
               std::string) {
              out->push_back(extension ? extension->name() : "failed");
              // Only the third answer ends the loop. A failed load still counts as "failed", so
              // the test ends with a mismatch and does not hang.
              if (out->size() == 3) {
                std::move(done).Run();
              }
            },
            &answers, run_loop.QuitClosure()));
  }
  run_loop.Run();
  EXPECT_EQ(answers, (std::vector<std::string>{"third", "fourth", "fifth"}));
}

// The browser client's kiosk delegate is made once; background pages are
// allowed everywhere and none waits at start-up.
TEST_F(ExtensionSystemTest, KioskAndProcessManagerDelegates) {
  extensions::KioskDelegate* kiosk = extensions_client_.GetKioskDelegate();
  ASSERT_TRUE(kiosk);
  EXPECT_EQ(extensions_client_.GetKioskDelegate(), kiosk);
  EXPECT_FALSE(
      kiosk->IsAutoLaunchedKioskApp("abcdefghijklmnopabcdefghijklmnop"));
  AppBrowserContext* context = Persistent();
  scoped_refptr<const extensions::Extension> extension =
      Load(AppExtensionSystem::Get(context), Folder("good", kGood)).first;
  ASSERT_TRUE(extension);
  const extensions::ProcessManagerDelegate* process =
      extensions_client_.GetProcessManagerDelegate();
  ASSERT_TRUE(process);
  EXPECT_TRUE(process->AreBackgroundPagesAllowed(context));
  // Nothing in this manifest asks for a background page, and the answer is still true.
  EXPECT_TRUE(process->IsExtensionBackgroundPageAllowed(context, *extension));
  EXPECT_FALSE(process->DeferCreatingStartupBackgroundHosts(context));
}

TEST_F(ExtensionSystemTest, DelegateAnswers) {
  AppBrowserContext* context = Persistent();
  scoped_refptr<const extensions::Extension> extension =
      Load(AppExtensionSystem::Get(context), Folder("good", kGood)).first;
  ASSERT_TRUE(extension);
  AppManagementApiDelegate management;
  const std::string prefix =
      std::string(names::kIconUrlPrefix) + extension->id();
  struct Case {
    int size;
    int match;
    bool grey;
    std::string tail;
  } cases[] = {
      {16, 0, false, "/16/0"},
      {128, 2, true, std::string("/128/2") + names::kIconGreyscaleQuery},
  };
  // The URL is prefix, id, size, match and an optional query. Size 128 with match 2 in grey gives
  // "/128/2" after the id, followed by the greyscale query.
  for (const Case& c : cases) {
    EXPECT_EQ(management.IconUrlOf(*extension, c.size, c.match, c.grey),
              GURL(prefix + c.tail));
  }
  EXPECT_TRUE(management.UpdateUrlOf(*extension, context).spec().empty());
  EXPECT_FALSE(management.RecordAppLaunch(*extension, context));
  // Starts empty so that false can only come from the callback. No loop is run, so the prompt has
  // to answer before MakeEnablePrompt returns.
  std::optional<bool> enabled;
  management.MakeEnablePrompt(
      nullptr, context, *extension,
      base::BindOnce([](std::optional<bool>* out, bool v) { *out = v; },
                     &enabled));
  EXPECT_EQ(enabled, false);

  AppRuntimeApiDelegate runtime(context);
  AppRuntimeApiDelegate::PlatformInfo info =
      AppRuntimeApiDelegate::PlatformFor("win", "x64");
  EXPECT_EQ(std::make_pair(info.os, info.arch), std::make_pair(2, 4));
  // The struct still holds the answer for "win", so the change of os from 2 to 5 shows that
  // DescribePlatform overwrites it with the running platform's.
  EXPECT_TRUE(runtime.DescribePlatform(&info));
  EXPECT_EQ(std::make_pair(info.os, info.arch), std::make_pair(5, 4));
  std::string error;
  EXPECT_FALSE(runtime.RestartDevice(&error));
  // Pins only the length of the error text, not its wording.
  EXPECT_EQ(error.size(), 36u);
  bool called = false;
  // A false return means that the callback is dropped without being run, so a caller must not wait
  // for it.
  EXPECT_FALSE(runtime.RequestUpdateCheck(
      extension->id(),
      base::BindOnce([](bool* called, bool) { *called = true; }, &called)));
  EXPECT_FALSE(called);
  // An unknown platform name ends the process; there is no fallback value.
  EXPECT_DEATH(AppRuntimeApiDelegate::PlatformFor("plan9", "x64"), "");

  AppMessagingDelegate messaging;
  EXPECT_FALSE(messaging.GetTabInfo(nullptr));
  EXPECT_FALSE(messaging.GetWebContentsByTabId(context, -1));
}

TEST_F(ExtensionSystemTest, BrowserClientContextsAndResources) {
  AppBrowserContext* defaults = AppBrowserContext::DefaultWithOptions({});
  AppBrowserContext* in_memory = AppBrowserContext::ForPartition("m", true, {});
  // An in-memory context leads back to the default context, but it has no instance of its own, as
  // the next check shows.
  EXPECT_EQ(extensions_client_.GetOriginalContext(in_memory), defaults);
  EXPECT_EQ(extensions_client_.GetContextOwnInstance(in_memory), nullptr);
  EXPECT_EQ(extensions_client_.GetContextOwnInstance(defaults), defaults);
  EXPECT_TRUE(extensions_client_.IsValidContext(in_memory));

  // A nonzero start makes the reset visible: a path outside the resources folder has to write 0,
  // not leave the old value.
  int id = 7;
  EXPECT_TRUE(extensions_client_
                  .GetBundleResourcePath(GURL("vireo-extensions://x/a.js"),
                                         folders_.GetPath(), &id)
                  .empty());
  EXPECT_EQ(id, 0);

  // Inside the resources folder only what the lookup knows is a resource.
  extensions_client_.set_component_resource_lookup(
      [](const base::FilePath&, const base::FilePath& relative) {
        return relative.value() == "ui/a.js" ? 42 : 0;
      });
  base::FilePath viewer = root_.GetPath().Append("resources").Append("pdf");
  // The lookup sees the URL's path without its leading slash, "ui/a.js", and its 42 comes back
  // through the out parameter.
  EXPECT_EQ(extensions_client_.GetBundleResourcePath(
                GURL("vireo-extensions://x/ui/a.js"), viewer, &id),
            base::FilePath("ui/a.js"));
  EXPECT_EQ(id, 42);
  // The id still holds 42 from the call before, so the 0 below shows that a failed lookup clears
  // it.
  EXPECT_TRUE(
      extensions_client_
          .GetBundleResourcePath(GURL("vireo-extensions://x/b.js"), viewer, &id)
          .empty());
  EXPECT_EQ(id, 0);
  extensions_client_.set_component_resource_lookup(nullptr);
}

TEST_F(ExtensionSystemTest, OneObserverPerContents) {
  // The contents are owned by the test body and so are destroyed before TearDown destroys their
  // context.
  std::unique_ptr<content::WebContents> contents = content::WebContents::Create(
      content::WebContents::CreateParams(Persistent()));
  ASSERT_TRUE(contents);
  AttachExtensionWebContentsObserver(contents.get());
  AppExtensionWebContentsObserver* observer =
      AppExtensionWebContentsObserver::FromWebContents(contents.get());
  ASSERT_TRUE(observer);
  EXPECT_TRUE(observer->initialized());
  // Attaching again must keep the first observer; a replacement would leave the earlier pointer
  // dangling.
  AttachExtensionWebContentsObserver(contents.get());
  EXPECT_EQ(AppExtensionWebContentsObserver::FromWebContents(contents.get()),
            observer);
  EXPECT_EQ(extensions_client_.GetExtensionWebContentsObserver(contents.get()),
            observer);
  // The frame shows no extension's page, and the answer for that is an empty id.
  EXPECT_EQ(observer->GetExtensionIdForFrame(contents->GetPrimaryMainFrame()),
            "");
}

// Each context with a system hears a broadcast once, on the UI thread, also
// when it starts on a worker and an in-memory session is present.
TEST_F(ExtensionSystemTest, BroadcastReachesEachContextOnce) {
  AppBrowserContext* first = Persistent();
  AppBrowserContext* second = AppBrowserContext::ForPartition("two", false, {});
  AppBrowserContext* in_memory = AppBrowserContext::ForPartition("m", true, {});
  struct Listener : extensions::EventRouter::Observer {
    std::vector<std::string> heard;
    // The thread check sits inside the notice itself, so it tests where the event is delivered and
    // not where the broadcast began.
    void OnBroadcastEvent(const extensions::Event& event) override {
      EXPECT_TRUE(content::GetUIThreadTaskRunner()->BelongsToCurrentThread());
      heard.push_back(event.event_name);
    }
  };
  Listener listeners[3];
  AppBrowserContext* contexts[] = {first, second, in_memory};
  for (int i = 0; i < 3; ++i) {
    extensions::EventRouter::Get(contexts[i])->AddObserver(&listeners[i]);
  }
  // Makes the test's own thread the UI thread, so that a broadcast begun on a worker has a place
  // to be sent to.
  content::BrowserThreadImpl::Register(
      content::BrowserThread::UI,
      base::SingleThreadTaskRunner::GetCurrentDefault());
  base::RunLoop run_loop;
  // The client is passed as a raw pointer, which holds because the test waits for the reply before
  // it goes on.
  base::ThreadPool::PostTaskAndReply(
      FROM_HERE,
      base::BindOnce(
          [](AppExtensionsBrowserClient* client) {
            client->BroadcastEventToRenderers(1, "event", base::Value::List(),
                                              false);
          },
          &extensions_client_),
      run_loop.QuitClosure());
  run_loop.Run();
  // The reply only says that the worker's call has returned. Draining the queue lets remaining
  // deliveries arrive, including a second one that would break the "once" below.
  task_environment_.RunUntilIdle();
  EXPECT_EQ(listeners[0].heard, std::vector<std::string>{"event"});
  EXPECT_EQ(listeners[1].heard, std::vector<std::string>{"event"});
  // The in-memory context has an event router but no extension system, so it is passed over.
  EXPECT_TRUE(listeners[2].heard.empty());
  // The listeners are locals and the routers outlive them, so they have to be removed here.
  for (int i = 0; i < 3; ++i) {
    extensions::EventRouter::Get(contexts[i])->RemoveObserver(&listeners[i]);
  }
  // The registration is global; it would otherwise remain after this test's task runner is gone.
  content::BrowserThreadImpl::Unregister(content::BrowserThread::UI);
}

}  // namespace
}  // namespace vireo
