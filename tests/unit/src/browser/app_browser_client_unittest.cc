/*
 * Drives an AppBrowserClient through the hooks the engine calls on it and compares what it
 * answers, writes or binds. A test sets the process-wide inputs first (command line, paths,
 * environment), builds a client, plugs in a recording delegate, page hooks or binders, and then
 * calls a hook with mock hosts, frames and contents. The recorders note which object or id reached
 * them, which shows the path a call took through the client. The fixture clears the command line
 * and the path overrides around each test. The origin allowlist, the app id and the static frame
 * binders also outlive a client, so the tests that set those reset them.
 */
#include "src/browser/app_browser_client.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/files/file_path.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/path_service.h"
#include "platform/base/run_loop.h"
#include "platform/base/synchronization/waitable_event.h"
#include "platform/base/test/task_environment.h"
#include "platform/base/threading/thread.h"
#include "platform/blink/public/common/associated_interfaces/associated_interface_registry.h"
#include "platform/content/browser/browser_thread_impl.h"
#include "platform/content/public/browser/service_worker_context.h"
#include "platform/content/public/common/content_paths.h"
#include "platform/content/public/common/content_switches.h"
#include "platform/content/public/common/renderer_preferences.h"
#include "platform/content/public/common/web_preferences.h"
#include "platform/content/public/test/mock_render_process_host.h"
#include "platform/content/public/test/test_render_frame_host.h"
#include "platform/content/public/test/test_web_contents.h"
#include "platform/network/public/cpp/secure_origin_allowlist.h"
#include "platform/ui/native_theme/native_theme.h"
#include "platform/win/app_user_model_id.h"
#include "src/browser/app_browser_client_delegate.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/badge_service.h"
#include "src/browser/browser_names.h"
#include "src/browser/page_preferences_hooks.h"
#include "src/browser/preload_script_list.h"
#include "src/browser/user_agent.h"
#include "src/common/app_path_provider.h"
#include "src/common/build_flags.h"
#include "src/common/mojom/interface_names.h"
#include "src/common/process_logging.h"

namespace vireo {
namespace {

// The tests override the session folder through the first name. Should the two ever become
// different keys, the override would land on a path the client does not read, so the build stops
// instead.
static_assert(kSessionDataDirPathKey == kSessionDataDir);

// Gives each test a process without a command line, path overrides or trace variable. The same
// state is cleared before and after, so neither an earlier test outside this fixture nor a test
// that stops halfway can leak into the next one.
class AppBrowserClientTest : public testing::Test {
 protected:
  // The path provider is registered after the reset, so that ChildCommandLine can look up the
  // child executable.
  void SetUp() override {
    base::CommandLine::Reset();
    base::PathService::ResetForTesting();
    content::RegisterPathProvider();
    unsetenv(kTraceApiFilterHitsVariable);
  }
  void TearDown() override {
    base::CommandLine::Reset();
    base::PathService::ResetForTesting();
    unsetenv(kTraceApiFilterHitsVariable);
  }

  // A child command line of `type` that runs the browser's own executable.
  static base::CommandLine ChildCommandLine(const std::string& type) {
    // The client ends the process when a renderer's program is another one, as
    // ChildRunningAnotherExecutableStops shows, so the program has to come from the same path key.
    // An empty type leaves the type switch out.
    base::CommandLine child(
        base::PathService::CheckedGet(content::CHILD_PROCESS_EXE));
    if (!type.empty()) {
      child.AppendSwitchASCII(::switches::kProcessType, type);
    }
    return child;
  }

  base::test::TaskEnvironment task_environment_;
};

TEST_F(AppBrowserClientTest, ChildProcessSwitches) {
  base::ScopedTempDir user_data;
  ASSERT_TRUE(user_data.CreateUniqueTempDir());
  ASSERT_TRUE(
      base::PathService::Override(content::DIR_USER_DATA, user_data.GetPath()));
  // One switch, --not-copied, is a control: it must stay out of the children, which shows that
  // switches are picked by name and not passed on wholesale.
  const char* browser_argv[] = {"vireo",
                                "--js-flags=--expose-gc",
                                "--lang=fr",
                                "--v=2",
                                "--not-copied=1",
                                "--standard-schemes=app,b",
                                "--code-cache-schemes=app"};
  // The count must match the array above; a smaller one would silently drop the last switches.
  base::CommandLine::Init(7, browser_argv);

  struct Case {
    const char* type;
    bool trace_variable;
    bool user_data_dir;
    bool copied;
    bool trace_switch;
  };
  // The first two rows differ only in the variable, which alone decides the trace switch for a
  // renderer. The utility and GPU rows set it as well and still expect no trace switch. The GPU
  // process gets the user data folder but none of the copied switches, and the zygote gets
  // neither.
  const Case kCases[] = {
      {"renderer", false, true, true, false},
      {"renderer", true, true, true, true},
      {"utility", true, true, true, false},
      {"gpu-process", true, true, false, false},
      {"zygote", true, false, false, false},
  };
  AppBrowserClient client;
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(std::string(test_case.type) +
                 (test_case.trace_variable ? " with variable" : ""));
    if (test_case.trace_variable) {
      // Set to an empty value on purpose: that the variable exists is what counts, not its text.
      setenv(kTraceApiFilterHitsVariable, "", 1);
    } else {
      unsetenv(kTraceApiFilterHitsVariable);
    }
    base::CommandLine child = ChildCommandLine(test_case.type);
    client.AppendExtraCommandLineSwitches(&child, 7);

    // A switch that is absent reads as an empty path or string, so one comparison covers both the
    // copied rows and the others.
    EXPECT_EQ(child.GetSwitchValuePath(::switches::kUserDataDir),
              test_case.user_data_dir ? user_data.GetPath() : base::FilePath());
    EXPECT_EQ(child.GetSwitchValueASCII(::switches::kJavaScriptFlags),
              test_case.copied ? "--expose-gc" : "");
    EXPECT_EQ(child.GetSwitchValueASCII(::switches::kLang),
              test_case.copied ? "fr" : "");
    EXPECT_EQ(child.GetSwitchValueASCII(::switches::kV),
              test_case.copied ? "2" : "");
    EXPECT_EQ(child.GetSwitchValueASCII(switches::kStandardSchemes),
              test_case.copied ? "app,b" : "");
    EXPECT_EQ(child.GetSwitchValueASCII(switches::kCodeCacheSchemes),
              test_case.copied ? "app" : "");
    EXPECT_FALSE(child.HasSwitch(::switches::kEnableLogging));
    EXPECT_FALSE(child.HasSwitch("not-copied"));
    EXPECT_EQ(child.HasSwitch(switches::kTraceApiFilterHits),
              test_case.trace_switch);
  }
}

TEST_F(AppBrowserClientTest,
       OriginAllowlistReachesUtilitiesAndHostedRenderers) {
  const char* browser_argv[] = {
      "vireo", "--secure-origin-allowlist=http://a.test,http://b.test:81"};
  base::CommandLine::Init(2, browser_argv);
  // The reset comes after the new command line is in place. The list then holds the two origins of
  // the switch, and the entry added next joins them.
  network::ResetSecureOriginAllowlistForTesting();
  network::AddSecureOriginAllowlistEntry(GURL("http://c.test/page"));
  AppBrowserClient client;
  content::MockRenderProcessHost host(4);
  const std::string kJoined = "http://a.test,http://b.test:81,http://c.test";
  // The id matters for renderers only. Number 4 has a mock host and number 5 has none, while the
  // utility gets the list although no host has its id 9. The GPU row uses the id of an existing
  // host to show that the process type excludes it.
  struct Case {
    const char* type;
    int id;
    const char* expected;
  } cases[] = {
      {"utility", 9, kJoined.c_str()},
      {"renderer", 4, kJoined.c_str()},
      // No host yet: nothing to say which origins it serves.
      {"renderer", 5, nullptr},
      {"gpu-process", 4, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.id));
    base::CommandLine child = ChildCommandLine(c.type);
    client.AppendExtraCommandLineSwitches(&child, c.id);
    // Presence is tested apart from the value, because an absent switch and an empty one both read
    // as "".
    EXPECT_EQ(child.HasSwitch(::switches::kSecureOriginAllowlist),
              c.expected != nullptr);
    if (c.expected) {
      EXPECT_EQ(child.GetSwitchValueASCII(::switches::kSecureOriginAllowlist),
                c.expected);
    }
  }

  // An empty list appends nothing.
  base::CommandLine::Reset();
  base::CommandLine::Init(1, std::vector<const char*>{"vireo"}.data());
  // Clears the list filled above; otherwise the origin added by hand would still be there and the
  // switch would be appended.
  network::ResetSecureOriginAllowlistForTesting();
  base::CommandLine utility = ChildCommandLine("utility");
  client.AppendExtraCommandLineSwitches(&utility, 9);
  EXPECT_FALSE(utility.HasSwitch(::switches::kSecureOriginAllowlist));
  network::ResetSecureOriginAllowlistForTesting();
}

// Writes both kinds of events into one journal, so their order relative to each other can be
// compared too. An exit of host 4 with code 9 becomes "gone 4 9", and its start "track 4".
class RecordingDelegate : public AppBrowserClientDelegate {
 public:
  std::vector<std::string> journal;

  void ReportRendererGone(
      content::RenderProcessHost* host,
      const content::ChildProcessTerminationInfo& info) override {
    journal.push_back("gone " + std::to_string(host->GetID()) + " " +
                      std::to_string(info.exit_code));
  }
  void TrackRendererProcess(content::RenderProcessHost* host) override {
    journal.push_back("track " + std::to_string(host->GetID()));
  }
  base::FilePath AppPathValue() const override {
    return base::FilePath("/apps/one");
  }
};

TEST_F(AppBrowserClientTest, RendererLearnsTheAppIdAndPathOnceTheyExist) {
  base::CommandLine::Init(1, std::vector<const char*>{"vireo"}.data());
  // The app id belongs to the process and not to the client, so one set by an earlier test would
  // make the first check fail.
  win::ResetAppUserModelIdForTesting();
  AppBrowserClient client;
  // Built before there is an id or a delegate. The client must leave both switches out then,
  // rather than append them empty.
  base::CommandLine before = ChildCommandLine("renderer");
  client.AppendExtraCommandLineSwitches(&before, 1);
  EXPECT_FALSE(before.HasSwitch(switches::kAppUserModelId));
  EXPECT_FALSE(before.HasSwitch(switches::kAppPath));

  ASSERT_EQ(SetCurrentProcessExplicitAppUserModelID(u"vireo.test.app"), S_OK);
  RecordingDelegate delegate;
  client.set_delegate(&delegate);
  base::CommandLine renderer = ChildCommandLine("renderer");
  client.AppendExtraCommandLineSwitches(&renderer, 1);
  base::CommandLine utility = ChildCommandLine("utility");
  client.AppendExtraCommandLineSwitches(&utility, 2);
  // The delegate was declared after the client and so is destroyed before it; the client must not
  // keep the pointer. The command lines already hold what the checks below read.
  client.set_delegate(nullptr);
  win::ResetAppUserModelIdForTesting();

  EXPECT_EQ(renderer.GetSwitchValueASCII(switches::kAppUserModelId),
            "vireo.test.app");
  EXPECT_EQ(renderer.GetSwitchValuePath(switches::kAppPath),
            base::FilePath("/apps/one"));
  // Both values exist by now, so it is the process type alone that keeps them from the utility.
  EXPECT_FALSE(utility.HasSwitch(switches::kAppUserModelId));
  EXPECT_FALSE(utility.HasSwitch(switches::kAppPath));
}

TEST_F(AppBrowserClientTest, ChildrenLogToTheProcessLogFile) {
  AppBrowserClient client;
  base::CommandLine with_switch(base::FilePath("vireo"));
  with_switch.AppendSwitchASCII(::switches::kLogFile, "/logs/app.log");
  EXPECT_EQ(client.GetLoggingFileName(with_switch),
            base::FilePath("/logs/app.log"));
  // Compared with the resolver's own answer for the same command line, so the test does not depend
  // on where the fallback log file lies.
  EXPECT_EQ(client.GetLoggingFileName(base::CommandLine(base::FilePath("v"))),
            ResolveLogFilePath(base::CommandLine(base::FilePath("v"))));
}

TEST_F(AppBrowserClientTest, ChildWithoutUserDataPathGetsNoUserDataSwitch) {
  base::CommandLine::Init(1, std::vector<const char*>{"vireo"}.data());
  AppBrowserClient client;
  base::CommandLine child = ChildCommandLine("renderer");
  client.AppendExtraCommandLineSwitches(&child, 1);
  // The fixture dropped the path overrides and this test sets none. HasSwitch is asked because a
  // switch with an empty path would read the same as no switch.
  EXPECT_FALSE(child.HasSwitch(::switches::kUserDataDir));
}

TEST_F(AppBrowserClientTest, ChildRunningAnotherExecutableStops) {
  base::CommandLine::Init(1, std::vector<const char*>{"vireo"}.data());
  AppBrowserClient client;
  base::CommandLine child(base::FilePath("/bin/sh"));
  child.AppendSwitchASCII(::switches::kProcessType, "renderer");
  // The call runs in a forked child, so this process goes on afterwards. The text must appear in
  // what the dying child writes to stderr.
  EXPECT_DEATH(client.AppendExtraCommandLineSwitches(&child, 1),
               "child process runs");
}

TEST_F(AppBrowserClientTest, PagePreferenceDefaults) {
  AppBrowserClient client;
  ui::NativeTheme* theme = ui::NativeTheme::GetInstanceForNativeUi();
  struct Case {
    bool dark;
    bool forced_colors;
    content::PreferredColorScheme scheme;
  };
  const Case kCases[] = {
      {false, false, content::PreferredColorScheme::kLight},
      {true, false, content::PreferredColorScheme::kDark},
      // Forced colours take the dark answer away.
      {true, true, content::PreferredColorScheme::kLight},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.dark ? "dark" : "light");
    // The theme is one object shared by the whole process, so each case writes both flags and
    // depends on nothing the previous row left.
    theme->set_use_dark_colors(test_case.dark);
    theme->set_forced_colors(test_case.forced_colors);
    content::TestWebContents web_contents;
    // Start from the opposite of every default, so each write shows.
    content::WebPreferences prefs;
    prefs.javascript_enabled = false;
    prefs.web_security_enabled = false;
    prefs.loads_images_automatically = false;
    prefs.dom_paste_enabled = true;
    prefs.javascript_can_access_clipboard = false;
    prefs.allow_running_insecure_content = true;
    prefs.hyperlink_auditing_enabled = false;
    // Starts from the negated build flag, because the expected value depends on the build. With
    // the flag on, the fields go from false to true, and with it off from true to false, so a
    // missing write fails in both builds.
    prefs.allow_file_access_from_file_urls =
        !BuildFlagGrantsFileSchemePrivileges();
    prefs.allow_universal_access_from_file_urls =
        !BuildFlagGrantsFileSchemePrivileges();
    prefs.webgl1_enabled = false;
    prefs.webgl2_enabled = false;
    prefs.spatial_navigation_enabled = true;
    prefs.default_minimum_page_scale_factor = 3.0f;
    prefs.default_maximum_page_scale_factor = 3.0f;
    // The expected value follows the case here, so the starting value does as well.
    prefs.in_forced_colors = !test_case.forced_colors;

    client.OverrideWebkitPrefs(&web_contents, nullptr, &prefs);

    EXPECT_TRUE(prefs.javascript_enabled);
    EXPECT_TRUE(prefs.web_security_enabled);
    EXPECT_TRUE(prefs.loads_images_automatically);
    EXPECT_FALSE(prefs.dom_paste_enabled);
    EXPECT_TRUE(prefs.javascript_can_access_clipboard);
    EXPECT_FALSE(prefs.allow_running_insecure_content);
    EXPECT_TRUE(prefs.hyperlink_auditing_enabled);
    EXPECT_EQ(prefs.allow_file_access_from_file_urls,
              BuildFlagGrantsFileSchemePrivileges());
    EXPECT_EQ(prefs.allow_universal_access_from_file_urls,
              BuildFlagGrantsFileSchemePrivileges());
    EXPECT_TRUE(prefs.webgl1_enabled);
    EXPECT_TRUE(prefs.webgl2_enabled);
    EXPECT_FALSE(prefs.spatial_navigation_enabled);
    EXPECT_EQ(prefs.default_minimum_page_scale_factor, 1.0f);
    EXPECT_EQ(prefs.default_maximum_page_scale_factor, 1.0f);
    EXPECT_EQ(prefs.in_forced_colors, test_case.forced_colors);
    EXPECT_EQ(prefs.preferred_color_scheme, test_case.scheme);
    // This setting sits in the renderer preferences of the contents, a separate object from
    // `prefs`. One call of the hook has to write to both.
    EXPECT_FALSE(web_contents.GetMutableRendererPrefs()->can_accept_load_drops);
  }
}

TEST_F(AppBrowserClientTest, ApplicationLocaleHasACopyForTheIoThread) {
  AppBrowserClient client;
  base::Thread io_thread("IO");
  ASSERT_TRUE(io_thread.Start());
  // Registered by hand so that the client finds an IO thread to keep a copy for; without this step
  // it would take the other branch, tested at the end.
  content::BrowserThreadImpl::Register(content::BrowserThread::IO,
                                       io_thread.task_runner());

  // Reads the locale on the IO thread and hands it back. The task gets raw pointers to locals,
  // which is sound only because Wait blocks here until the task has written the string and
  // signalled.
  auto locale_on_io = [&] {
    std::string locale;
    base::WaitableEvent done;
    io_thread.task_runner()->PostTask(
        FROM_HERE,
        base::BindOnce(
            [](AppBrowserClient* c, std::string* out, base::WaitableEvent* e) {
              *out = c->GetApplicationLocale();
              e->Signal();
            },
            &client, &locale, &done));
    done.Wait();
    return locale;
  };
  EXPECT_EQ(locale_on_io(), "");
  // The copy for this thread is set before the call returns, while the other is set by a task
  // posted to the IO thread.
  AppBrowserClient::StoreApplicationLocale("de");
  EXPECT_EQ(client.GetApplicationLocale(), "de");
  // The store posted to the IO thread before this read.
  EXPECT_EQ(locale_on_io(), "de");

  // Unregistered before the thread stops, so that a later store does not post to a thread that no
  // longer runs tasks.
  content::BrowserThreadImpl::Unregister(content::BrowserThread::IO);
  io_thread.Stop();
  // Without an IO thread both copies are set at once.
  AppBrowserClient::StoreApplicationLocale("pt-BR");
  EXPECT_EQ(client.GetApplicationLocale(), "pt-BR");
}

TEST_F(AppBrowserClientTest, EmptyUserAgentOverrideRestoresTheDefault) {
  AppBrowserClient client;
  EXPECT_EQ(client.GetUserAgent(), BuildDefaultUserAgent());
  client.SetUserAgentOverride("Agent/1");
  EXPECT_EQ(client.GetUserAgent(), "Agent/1");
  // An empty string means no override at all, not an empty user agent.
  client.SetUserAgentOverride("");
  EXPECT_EQ(client.GetUserAgent(), BuildDefaultUserAgent());
}

TEST_F(AppBrowserClientTest, ProcessTablesFollowFramesAndHosts) {
  AppBrowserClient client;
  content::TestWebContents first;
  content::TestWebContents second;
  // Held by pointer so that the test can end the host halfway and see what the client drops with
  // it.
  auto host = std::make_unique<content::MockRenderProcessHost>(5);
  // A host can be launched again after its process died. The second call must not add the client
  // as an observer once more, or each event would arrive twice.
  client.RenderProcessWillLaunch(host.get());
  client.RenderProcessWillLaunch(host.get());
  EXPECT_EQ(host->ObserverCountForTesting(), 1);

  // The pair tells two answers apart: the first part says whether the process was recorded, the
  // second gives its contents, which may be null even when it was.
  EXPECT_EQ(client.FindWebContentsOfProcess(5),
            std::make_pair(false, static_cast<content::WebContents*>(nullptr)));
  client.RecordFrameProcess(5, &first, AppBrowserClient::FrameKind::kSubFrame);
  client.RecordFrameProcess(3, nullptr,
                            AppBrowserClient::FrameKind::kMainFrame);
  EXPECT_TRUE(client.IsSubFrameProcess(5));
  // A later record for the same process replaces the earlier one, both the kind of frame and the
  // contents.
  client.RecordFrameProcess(5, &second,
                            AppBrowserClient::FrameKind::kMainFrame);
  EXPECT_FALSE(client.IsSubFrameProcess(5));
  EXPECT_EQ(client.FindWebContentsOfProcess(5).second, &second);
  // An entry without web contents still counts as found.
  EXPECT_EQ(client.FindWebContentsOfProcess(3),
            std::make_pair(true, static_cast<content::WebContents*>(nullptr)));

  // Marks the process as a sub-frame's again. Without this step IsSubFrameProcess(5) would already
  // be false, and the check after the host ends would prove nothing about the cleanup.
  client.RecordFrameProcess(5, &first, AppBrowserClient::FrameKind::kSubFrame);
  host.reset();
  EXPECT_FALSE(client.FindWebContentsOfProcess(5).first);
  EXPECT_FALSE(client.IsSubFrameProcess(5));
  // Process 3 was recorded but has no host that could end, so its entry must survive the end of
  // host 5.
  EXPECT_TRUE(client.FindWebContentsOfProcess(3).first);
}

TEST_F(AppBrowserClientTest, RendererEventsReachTheApplicationWhileItExists) {
  AppBrowserClient client;
  content::MockRenderProcessHost host(4);
  // Makes the client watch the host; the simulated events below reach the delegate through that.
  client.RenderProcessWillLaunch(&host);
  // Without an application object nothing is reported.
  using content::TerminationStatus;
  host.SimulateReady();
  host.SimulateExit({TerminationStatus::kProcessCrashed, 9});

  RecordingDelegate delegate;
  client.set_delegate(&delegate);
  host.SimulateReady();
  host.SimulateExit({TerminationStatus::kProcessCrashed, 9});
  host.SimulateExit({TerminationStatus::kAbnormalTermination, 2});
  client.set_delegate(nullptr);
  // Its code 5 must be missing from the journal. The client asks for the delegate at each event,
  // so taking it away takes effect at once.
  host.SimulateExit({TerminationStatus::kAbnormalTermination, 5});
  EXPECT_EQ(delegate.journal,
            (std::vector<std::string>{"track 4", "gone 4 9", "gone 4 2"}));
}

TEST_F(AppBrowserClientTest, PathHooksAnswerWhatThePathServiceKnows) {
  AppBrowserClient client;
  // With no session or download folder known, the hooks give an empty list and an empty path
  // instead of failing.
  EXPECT_TRUE(client.GetNetworkContextsParentDirectory().empty());
  EXPECT_TRUE(client.GetDefaultDownloadDirectory().empty());
  base::ScopedTempDir root;
  ASSERT_TRUE(root.CreateUniqueTempDir());
  base::FilePath downloads = root.GetPath().Append("Downloads");
  ASSERT_TRUE(
      base::PathService::Override(kSessionDataDirPathKey, root.GetPath()));
  // The folder is not created, so the hook has to answer with a path that does not exist yet.
  ASSERT_TRUE(base::PathService::OverrideAndCreateIfNeeded(
      content::DIR_DEFAULT_DOWNLOADS, downloads, /*is_absolute=*/true,
      /*create=*/false));
  EXPECT_EQ(client.GetNetworkContextsParentDirectory(),
            std::vector<base::FilePath>{root.GetPath()});
  EXPECT_EQ(client.GetDefaultDownloadDirectory(), downloads);
}

TEST_F(AppBrowserClientTest, ContextsAnswerForTheirRenderers) {
  base::CommandLine::Init(1, std::vector<const char*>{"vireo"}.data());
  base::ScopedTempDir root;
  ASSERT_TRUE(root.CreateUniqueTempDir());
  ASSERT_TRUE(
      base::PathService::Override(kSessionDataDirPathKey, root.GetPath()));
  AppBrowserClient client;
  AppBrowserContext* context = AppBrowserContext::ForPartition("r", true, {});
  // Host 6 belongs to the context and host 8 to none, so the same kind of child can be compared
  // with and without a preload list.
  content::MockRenderProcessHost host(6, context);
  content::MockRenderProcessHost other(8);

  // The service-worker preload switch follows the context's list.
  PreloadScriptList::AttachTo(context);
  // A reference to the context's own list. Scripts pushed through it are seen by the next command
  // line without being set again.
  std::vector<PreloadScript>& scripts =
      PreloadScriptList::FromBrowserContext(context)->scripts();
  scripts.push_back({"f", PreloadScriptType::kFrame, base::FilePath("/f.js")});
  base::CommandLine frame_only = ChildCommandLine("renderer");
  client.AppendExtraCommandLineSwitches(&frame_only, 6);
  // A frame script alone is not enough; the switch depends on an entry of the service-worker type.
  EXPECT_FALSE(frame_only.HasSwitch(switches::kServiceWorkerPreload));
  scripts.push_back(
      {"w", PreloadScriptType::kServiceWorker, base::FilePath("/w.js")});
  base::CommandLine with_worker = ChildCommandLine("renderer");
  client.AppendExtraCommandLineSwitches(&with_worker, 6);
  EXPECT_TRUE(with_worker.HasSwitch(switches::kServiceWorkerPreload));
  base::CommandLine without_context = ChildCommandLine("renderer");
  client.AppendExtraCommandLineSwitches(&without_context, 8);
  EXPECT_FALSE(without_context.HasSwitch(switches::kServiceWorkerPreload));

  // Media device ids are salted per context.
  content::TestRenderFrameHost frame(&host, 1);
  // Starts with a text that is no salt, so a callback that did not run cannot pass. The salt is
  // compared right after the call, which requires the callback to run before the hook returns.
  std::string salt = "unset";
  client.GetMediaDeviceIDSalt(
      &frame, base::BindOnce([](std::string* out, bool,
                                const std::string& salt) { *out = salt; },
                             &salt));
  EXPECT_EQ(salt, context->GetMediaSalt());
  EXPECT_FALSE(salt.empty());
  // The test holds only a plain pointer to the context, so it ends the contexts here, while the
  // session folder still exists.
  AppBrowserContext::DestroyAll();
}

TEST_F(AppBrowserClientTest, IsPublishedForItsLife) {
  // Shows that no client from an earlier test is still published; the destructor has to clear what
  // the constructor set.
  EXPECT_EQ(AppBrowserClient::Get(), nullptr);
  {
    AppBrowserClient client;
    EXPECT_EQ(AppBrowserClient::Get(), &client);
  }
  EXPECT_EQ(AppBrowserClient::Get(), nullptr);
}

TEST_F(AppBrowserClientTest, WeakHelperIsMadeOnceAndEndsWithTheClient) {
  // Declared outside the block, so that it can still be asked once the client is gone. The second
  // request below must return the same helper, since a new one would leave earlier weak pointers
  // behind.
  base::WeakPtr<BadgeWeakHelper> helper;
  {
    AppBrowserClient client;
    BadgeWeakHelper* first = client.GetWeakHelper();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(client.GetWeakHelper(), first);
    helper = first->GetWeakPtr();
    EXPECT_TRUE(helper);
  }
  EXPECT_FALSE(helper);
}

}  // namespace
}  // namespace vireo

namespace vireo {
namespace {

// Records which contents the client asks about, and marks the command line.
class RecordingPageHooks : public PagePreferencesHooks {
 public:
  // Writes false where the client's own default is true. The value left in `prefs` thus tells the
  // order: had the defaults been written after the hook, it would read true.
  void ApplyToEnginePreferences(
      content::WebContents* web_contents,
      content::WebPreferences* prefs,
      content::RendererPreferences* /*renderer_prefs*/) override {
    applied_to = web_contents;
    prefs->javascript_enabled = false;
  }
  // Notes the id even when it answers null, so a test can tell that the client asked and got
  // nothing.
  content::WebContents* FromProcessId(int render_process_id) override {
    asked_process = render_process_id;
    return by_process;
  }
  // Encodes what the client passed into one switch. The contents that FromProcessId would give
  // reads as "found", another one as "recorded", and a process marked as a sub-frame's adds
  // ",sub".
  void AppendCommandLineSwitches(content::WebContents* web_contents,
                                 base::CommandLine* command_line,
                                 bool hosts_sub_frame) override {
    command_line->AppendSwitchASCII(
        "page", std::string(web_contents == by_process ? "found" : "recorded") +
                    (hosts_sub_frame ? ",sub" : ""));
  }

  content::WebContents* by_process = nullptr;
  content::WebContents* applied_to = nullptr;
  int asked_process = 0;
};

// Answers whether the page allows the runtime in sub-frames.
class SubFramePageHooks : public RecordingPageHooks {
 public:
  bool AllowsRuntimeInSubFrames(content::WebContents* /*contents*/) override {
    return allows;
  }
  bool allows = false;
};

TEST_F(AppBrowserClientTest,
       SubFramesBindTheMainScriptInterfaceOnlyWhenAllowed) {
  AppBrowserClient client;
  SubFramePageHooks hooks;
  client.set_page_preferences_hooks(&hooks);
  std::vector<int> bound;
  // Records the routing id of the frame handed to the binder, so the test can tell a call for the
  // right frame from a call for another.
  client.set_frame_ipc_binder(base::BindRepeating(
      [](std::vector<int>* bound, content::RenderFrameHost* frame,
         mojo::PendingAssociatedEndpoint) {
        bound->push_back(frame->GetRoutingID());
      },
      &bound));
  content::MockRenderProcessHost host(7);
  content::TestRenderFrameHost main_frame(&host, 1);
  content::TestRenderFrameHost sub_frame(&host, 2);
  content::TestRenderFrameHost loose_frame(&host, 3);
  // The parent makes this a sub-frame; attaching below ties a frame to its page. The third frame
  // gets neither, so no page can be asked about it.
  sub_frame.set_parent(&main_frame);
  content::TestWebContents contents;
  contents.set_primary_main_frame(&main_frame);
  contents.AttachFrame(&main_frame);
  contents.AttachFrame(&sub_frame);

  struct Case {
    content::TestRenderFrameHost* frame;
    bool sub_frames_allowed;
    bool binds;
  } cases[] = {
      {&main_frame, false, true},
      {&sub_frame, false, false},
      {&sub_frame, true, true},
      // A frame without a page gets no such interface.
      {&loose_frame, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.frame->GetRoutingID() << " " << c.sub_frames_allowed);
    // Set before registering, because the page's answer decides whether the name enters the
    // registry at all. The first row shows that a main frame binds even when the answer is no.
    hooks.allows = c.sub_frames_allowed;
    blink::AssociatedInterfaceRegistry registry;
    client.RegisterAssociatedInterfaceBindersForRenderFrameHost(*c.frame,
                                                                registry);
    EXPECT_EQ(registry.HasInterface(mojom::kRendererToMainIpcName), c.binds);
    bound.clear();
    mojo::PendingAssociatedEndpoint endpoint;
    // For a name that was not registered this returns false and no binder runs, so `bound` must
    // stay empty then.
    EXPECT_EQ(
        registry.TryBindInterface(mojom::kRendererToMainIpcName, &endpoint),
        c.binds);
    EXPECT_EQ(bound, c.binds ? std::vector<int>{c.frame->GetRoutingID()}
                             : std::vector<int>{});
  }
  contents.DetachFrame(&sub_frame);
  contents.DetachFrame(&main_frame);
}

// Which frame each of the runtime's per-frame binders ran for, by name.
std::vector<std::pair<std::string, int>>* g_frame_binds = nullptr;

// The static setters take plain function pointers, which cannot carry bound state. So the name
// comes in as a template argument, giving one function per interface, and the list is reached
// through a global that the test must set first.
template <const char* kName>
void RecordFrameBind(content::RenderFrameHost* frame,
                     mojo::PendingAssociatedEndpoint /*endpoint*/) {
  g_frame_binds->emplace_back(kName, frame->GetRoutingID());
}

TEST_F(AppBrowserClientTest, EveryFrameGetsTheRuntimesOwnInterfaces) {
  std::vector<std::pair<std::string, int>> binds;
  g_frame_binds = &binds;
  AppBrowserClient::SetWebContentsHelperBinder(
      &RecordFrameBind<mojom::kWebContentsHelperIpcName>);
  AppBrowserClient::SetSuggestionDriverBinder(
      &RecordFrameBind<mojom::kSuggestionDriverIpcName>);
  AppBrowserClient::SetPluginInfoHostBinder(
      &RecordFrameBind<mojom::kRendererSyncRequestIpcName>);
  AppBrowserClient::SetExtensionFrameHostBinder(
      &RecordFrameBind<mojom::kExtensionFrameHostIpcName>);
  AppBrowserClient client;
  // Its `allows` stays false, so the sub-frame row shows that the four other interfaces do not
  // depend on that answer.
  SubFramePageHooks hooks;
  client.set_page_preferences_hooks(&hooks);
  client.set_frame_ipc_binder(base::BindRepeating(
      [](content::RenderFrameHost* frame, mojo::PendingAssociatedEndpoint) {
        g_frame_binds->emplace_back(mojom::kRendererToMainIpcName,
                                    frame->GetRoutingID());
      }));
  content::MockRenderProcessHost host(7);
  content::TestRenderFrameHost main_frame(&host, 1);
  content::TestRenderFrameHost sub_frame(&host, 2);
  content::TestRenderFrameHost loose_frame(&host, 3);
  sub_frame.set_parent(&main_frame);
  content::TestWebContents contents;
  contents.set_primary_main_frame(&main_frame);
  contents.AttachFrame(&main_frame);
  contents.AttachFrame(&sub_frame);

  const std::vector<std::string> every_frame = {
      mojom::kWebContentsHelperIpcName, mojom::kSuggestionDriverIpcName,
      mojom::kRendererSyncRequestIpcName, mojom::kExtensionFrameHostIpcName};
  struct Case {
    content::TestRenderFrameHost* frame;
    bool talks_to_main_script;
  } cases[] = {
      {&main_frame, true},
      // Sub-frame features are off.
      {&sub_frame, false},
      // A frame without a page gets everything but the main script.
      {&loose_frame, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame->GetRoutingID());
    blink::AssociatedInterfaceRegistry registry;
    client.RegisterAssociatedInterfaceBindersForRenderFrameHost(*c.frame,
                                                                registry);
    std::vector<std::string> names = every_frame;
    if (c.talks_to_main_script) {
      names.push_back(mojom::kRendererToMainIpcName);
    }
    // The registry is expected to list its names in sorted order. The main frame has five of them,
    // the other two frames four.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(registry.GetInterfaceNames(), names);
    // Each name reaches its own binder with this frame.
    binds.clear();
    std::vector<std::pair<std::string, int>> expected;
    for (const std::string& name : names) {
      mojo::PendingAssociatedEndpoint endpoint;
      EXPECT_TRUE(registry.TryBindInterface(name, &endpoint));
      expected.emplace_back(name, c.frame->GetRoutingID());
    }
    // Compares whole lists, so a binder that ran twice, under another name or for another frame
    // would show.
    EXPECT_EQ(binds, expected);
  }

  // A connection that comes after its frame went binds nothing.
  blink::AssociatedInterfaceRegistry registry;
  {
    // The registry outlives this frame and still holds the binders registered for it. They must
    // notice that the frame has ended rather than pass on a pointer to it.
    content::TestRenderFrameHost gone_frame(&host, 4);
    client.RegisterAssociatedInterfaceBindersForRenderFrameHost(gone_frame,
                                                                registry);
  }
  binds.clear();
  // The names are still listed, so each one is tried; it is the binders that must do nothing.
  for (const std::string& name : registry.GetInterfaceNames()) {
    mojo::PendingAssociatedEndpoint endpoint;
    registry.TryBindInterface(name, &endpoint);
  }
  EXPECT_TRUE(binds.empty());

  contents.DetachFrame(&sub_frame);
  contents.DetachFrame(&main_frame);
  // These binders belong to the class and would serve later clients. The list they write to is a
  // local of this test, so both they and the pointer to it have to go before it does.
  AppBrowserClient::SetWebContentsHelperBinder(nullptr);
  AppBrowserClient::SetSuggestionDriverBinder(nullptr);
  AppBrowserClient::SetPluginInfoHostBinder(nullptr);
  AppBrowserClient::SetExtensionFrameHostBinder(nullptr);
  g_frame_binds = nullptr;
}

TEST_F(AppBrowserClientTest, ServiceWorkersTalkToAHandlerOfTheirVersion) {
  AppBrowserClient client;
  // Frames and workers use the same interface name, so this flag shows that a worker's connection
  // does not end up in the frame binder.
  bool frame_bound = false;
  client.set_frame_ipc_binder(base::BindRepeating(
      [](bool* bound, content::RenderFrameHost*,
         mojo::PendingAssociatedEndpoint) { *bound = true; },
      &frame_bound));
  std::vector<std::pair<int, int64_t>> workers;
  client.set_worker_ipc_binder(base::BindRepeating(
      [](std::vector<std::pair<int, int64_t>>* workers, int process_id,
         int64_t version_id, mojo::PendingAssociatedEndpoint) {
        workers->emplace_back(process_id, version_id);
      },
      &workers));
  content::ServiceWorkerVersionInfo version;
  version.process_id = 9;
  // Too large for 32 bits: an id cut down to an int on its way to the binder would arrive as 0.
  version.version_id = int64_t{1} << 40;
  blink::AssociatedInterfaceRegistry registry;
  client.RegisterAssociatedInterfaceBindersForServiceWorker(version, registry);
  EXPECT_EQ(registry.GetInterfaceNames(),
            std::vector<std::string>{mojom::kRendererToMainIpcName});
  // Connects twice, since a registered binder must serve more than one connection and keep its
  // version for each.
  for (int i = 0; i < 2; ++i) {
    mojo::PendingAssociatedEndpoint endpoint;
    EXPECT_TRUE(
        registry.TryBindInterface(mojom::kRendererToMainIpcName, &endpoint));
  }
  EXPECT_EQ(workers, (std::vector<std::pair<int, int64_t>>{
                         {9, int64_t{1} << 40}, {9, int64_t{1} << 40}}));
  EXPECT_FALSE(frame_bound);

  // A worker no renderer runs has nothing to bind for.
  version.process_id = -1;
  EXPECT_DEATH(client.RegisterAssociatedInterfaceBindersForServiceWorker(
                   version, registry),
               "service worker");
}

TEST_F(AppBrowserClientTest, PagePreferencesComeLastAndFollowTheProcess) {
  base::CommandLine::Init(1, std::vector<const char*>{"vireo"}.data());
  AppBrowserClient client;
  RecordingPageHooks hooks;
  // Two contents, so that the switch can tell whether the client used its own record or asked the
  // hooks.
  content::TestWebContents recorded;
  content::TestWebContents found;
  hooks.by_process = &found;
  client.set_page_preferences_hooks(&hooks);

  content::WebPreferences prefs;
  client.OverrideWebkitPrefs(&recorded, nullptr, &prefs);
  EXPECT_EQ(hooks.applied_to, &recorded);
  EXPECT_FALSE(prefs.javascript_enabled);

  // The client's own record comes first: process 3 has a contents and the sub-frame mark, which
  // gives "recorded,sub". Process 4 is known but has no contents, and 5 is not known, so for both
  // the client falls back to FromProcessId and the hook writes "found".
  struct Case {
    int process_id;
    const char* expected;  // The page switch, or null for none.
  } cases[] = {
      {3, "recorded,sub"},
      {4, "found"},  // Recorded without a contents.
      {5, "found"},  // Not recorded.
  };
  client.RecordFrameProcess(3, &recorded,
                            AppBrowserClient::FrameKind::kSubFrame);
  client.RecordFrameProcess(4, nullptr,
                            AppBrowserClient::FrameKind::kMainFrame);
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.process_id);
    base::CommandLine renderer = ChildCommandLine("renderer");
    client.AppendExtraCommandLineSwitches(&renderer, test_case.process_id);
    EXPECT_EQ(renderer.GetSwitchValueASCII("page"), test_case.expected);
  }
  // Now neither source knows a contents. The client must ask for process 6 and then skip the
  // switch hook; if it passed null on, null would equal `by_process` and the hook would write
  // "found".
  hooks.by_process = nullptr;
  base::CommandLine none = ChildCommandLine("renderer");
  client.AppendExtraCommandLineSwitches(&none, 6);
  EXPECT_EQ(hooks.asked_process, 6);
  EXPECT_FALSE(none.HasSwitch("page"));
  client.set_page_preferences_hooks(nullptr);
}

// Turns web security off for one chosen contents and leaves the preferences of others alone, so an
// answer of "disabled" can come only from having reached that contents.
class InsecurePageHooks : public PagePreferencesHooks {
 public:
  void ApplyToEnginePreferences(
      content::WebContents* web_contents,
      content::WebPreferences* prefs,
      content::RendererPreferences* /*renderer_prefs*/) override {
    if (web_contents == insecure) {
      prefs->web_security_enabled = false;
    }
  }
  content::WebContents* FromProcessId(int /*render_process_id*/) override {
    return nullptr;
  }
  void AppendCommandLineSwitches(content::WebContents* /*web_contents*/,
                                 base::CommandLine* /*command_line*/,
                                 bool /*hosts_sub_frame*/) override {}

  content::WebContents* insecure = nullptr;
};

// A factory whose top frame's page has web security off lets every
// response through whole; others, and factories of no frame, keep theirs.
TEST_F(AppBrowserClientTest, FactoriesOfPagesWithoutWebSecurityReadAll) {
  AppBrowserClient client;
  InsecurePageHooks hooks;
  client.set_page_preferences_hooks(&hooks);
  content::MockRenderProcessHost host(9);
  content::TestRenderFrameHost insecure_frame(&host, 1);
  content::TestRenderFrameHost secure_frame(&host, 2);
  content::TestWebContents insecure;
  content::TestWebContents secure;
  // Ties each frame to its page, which is how a frame token can lead to a contents.
  insecure.AttachFrame(&insecure_frame);
  secure.AttachFrame(&secure_frame);
  hooks.insecure = &insecure;
  // The third row carries the token of the insecure frame with another process id: both must match
  // a frame for the page to count. The last has no token and so no page to ask.
  struct Case {
    const char* name;
    std::optional<base::UnguessableToken> token;
    int process_id;
    bool disabled;
  } cases[] = {
      {"insecure", insecure_frame.GetFrameToken(), 9, true},
      {"secure", secure_frame.GetFrameToken(), 9, false},
      {"other process", insecure_frame.GetFrameToken(), 8, false},
      {"no frame", std::nullopt, 9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    network::mojom::URLLoaderFactoryParams params;
    params.process_id = c.process_id;
    params.top_frame_token = c.token;
    client.OverrideURLLoaderFactoryParams(nullptr, url::Origin(), false,
                                          &params);
    EXPECT_EQ(params.is_web_security_disabled, c.disabled);
    // Follows the first flag in all rows; setting just one of the two would fail here.
    EXPECT_EQ(params.disable_opaque_response_blocking, c.disabled);
  }
  // The frames are detached while both they and their contents still exist, and the hooks are
  // unplugged because they are destroyed before the client.
  secure.DetachFrame(&secure_frame);
  insecure.DetachFrame(&insecure_frame);
  client.set_page_preferences_hooks(nullptr);
}

}  // namespace
}  // namespace vireo
