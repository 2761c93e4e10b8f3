/*
 * Sends page notifications through the service that AppBrowserClient provides and checks both what
 * the platform is asked to show and what the page is told. FakeHub replaces the real hub and makes
 * FakeNotification objects, which write their calls to a log instead of showing anything. Display
 * passes a notification to the service and runs the pending tasks; the tests then compare the log,
 * the events held by the dispatcher, and weak pointers that tell whether each notification has
 * been deleted. The hub factory must be installed before the service is first used.
 */
#include "src/browser/app_notification_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/functional/bind.h"
#include "platform/base/path_service.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/test/task_environment.h"
#include "platform/content/public/test/mock_render_process_host.h"
#include "platform/content/public/test/test_render_frame_host.h"
#include "platform/content/public/test/test_web_contents.h"
#include "src/browser/app_browser_client.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/app_permission_manager.h"
#include "src/browser/browser_names.h"
#include "src/browser/permission_helper.h"

namespace vireo {
namespace {

// The fakes are created inside the client, out of the tests' reach, so they find the running
// fixture's vectors through these two pointers. SetUp sets them and TearDown clears them.
std::vector<std::string>* g_log = nullptr;
std::vector<base::WeakPtr<PlatformNotification>>* g_made = nullptr;

class FakeNotification : public PlatformNotification {
 public:
  using PlatformNotification::PlatformNotification;
  // Writes one line per notification with the fields separated by bars, such as "show n1
  // Hello|World|t|sound|never|2", where the last field is the icon's width.
  void Show(const NotificationContent& c) override {
    g_log->push_back("show " + notification_id() + " " +
                     base::UTF16ToUTF8(c.title) + "|" +
                     base::UTF16ToUTF8(c.message) + "|" + c.tag + "|" +
                     (c.silent ? "silent" : "sound") + "|" +
                     base::UTF16ToUTF8(c.timeout_type) + "|" +
                     std::to_string(c.icon.width()));
    // Reporting back to the delegate is what produces the "show n1" event for the page; without it
    // only the log would have an entry.
    if (delegate()) {
      delegate()->OnShown();
    }
  }
  void Dismiss() override { g_log->push_back("dismiss " + notification_id()); }
  void Remove() override {}
};

class FakeHub : public NotificationHub {
 protected:
  std::unique_ptr<PlatformNotification> CreatePlatformNotification(
      NotificationDelegate* delegate) override {
    auto notification = std::make_unique<FakeNotification>(delegate, this);
    // A weak pointer is kept before ownership passes to the caller, so a test can later see
    // whether the object was deleted.
    g_made->push_back(notification->GetWeakPtr());
    return notification;
  }
};

class AppNotificationServiceTest : public testing::Test {
 protected:
  void SetUp() override {
    g_log = &log_;
    g_made = &made_;
    ASSERT_TRUE(root_.CreateUniqueTempDir());
    // Paths and the command line are process-wide, so they are reset and set up before the browser
    // context is created, and reset again in TearDown.
    base::PathService::ResetForTesting();
    ASSERT_TRUE(
        base::PathService::Override(kSessionDataDirPathKey, root_.GetPath()));
    const char* argv[] = {"vireo"};
    base::CommandLine::Init(1, argv);
    client_.SetNotificationHubFactory([]() -> std::unique_ptr<NotificationHub> {
      return std::make_unique<FakeHub>();
    });
    context_ = AppBrowserContext::ForPartition("notes", true, {});
    process_.emplace(7, context_);
    contents_.emplace(context_);
    frame_.emplace(&*process_, 3);
    frame_->set_last_committed_url(GURL("https://page.test/a"));
    contents_->AttachFrame(&*frame_);
    // Permission is asked for through this helper; NoPermissionHelperShowsNothing covers contents
    // that lack one.
    PermissionHelper::GetOrCreate(&*contents_);
  }
  void TearDown() override {
    // The frame goes before the contents and the process it refers to, and the contexts go last
    // because both of those were built on one.
    frame_.reset();
    contents_.reset();
    process_.reset();
    AppBrowserContext::DestroyAll();
    base::CommandLine::Reset();
    base::PathService::ResetForTesting();
    g_log = nullptr;
    g_made = nullptr;
  }

  content::PlatformNotificationService* service() {
    return client_.GetPlatformNotificationService(context_);
  }
  void Display(const std::string& id,
               const blink::PlatformNotificationData& data) {
    blink::NotificationResources resources;
    // The 2 by 2 icon accounts for the "2" that ends the expected log lines.
    ASSERT_TRUE(resources.notification_icon.tryAllocN32Pixels(2, 2));
    service()->DisplayNotification(&*frame_, id, GURL("https://page.test"),
                                   GURL("https://page.test/a"), data,
                                   resources);
    env_.RunUntilIdle();
  }
  std::vector<std::string> Events() {
    return content::NotificationEventDispatcher::GetInstance()
        ->events_for_testing();
  }
  // Empties the log as it returns it, so each expectation covers only what happened since the
  // previous call.
  std::vector<std::string> TakeLog() { return std::exchange(log_, {}); }

  base::test::TaskEnvironment env_;
  base::ScopedTempDir root_;
  AppBrowserClient client_;
  AppBrowserContext* context_ = nullptr;
  std::optional<content::MockRenderProcessHost> process_;
  std::optional<content::TestWebContents> contents_;
  std::optional<content::TestRenderFrameHost> frame_;
  std::vector<std::string> log_;
  std::vector<base::WeakPtr<PlatformNotification>> made_;
};

blink::PlatformNotificationData PageData() {
  blink::PlatformNotificationData data;
  data.title = u"Hello";
  data.body = u"World";
  data.tag = "t";
  // Appears in the log as the timeout type "never"; the test that turns it off expects that field
  // to be empty.
  data.require_interaction = true;
  return data;
}

TEST_F(AppNotificationServiceTest, ShowsThePagesTextsAndReportsToThePage) {
  Display("n1", PageData());
  EXPECT_EQ(std::vector<std::string>{"show n1 Hello|World|t|sound|never|2"},
            TakeLog());
  ASSERT_EQ(1u, made_.size());
  // With false the notification stays alive, so the click that follows can still be delivered
  // through the same pointer. After the click it is gone.
  made_[0]->NotifyDismissed(false);
  made_[0]->NotifyClicked();
  EXPECT_EQ((std::vector<std::string>{"show n1", "close n1", "click n1"}),
            Events());
  EXPECT_FALSE(made_[0]);
}

TEST_F(AppNotificationServiceTest, TheSameIdHidesTheFirstBeforeTheSecond) {
  Display("n1", PageData());
  blink::PlatformNotificationData second = PageData();
  second.body = u"Again";
  second.require_interaction = false;
  // Reusing the id must dismiss and delete the first notification before the second is shown, so
  // the log holds "dismiss n1" between the two "show n1" lines.
  Display("n1", second);
  EXPECT_EQ((std::vector<std::string>{"show n1 Hello|World|t|sound|never|2",
                                      "dismiss n1",
                                      "show n1 Hello|Again|t|sound||2"}),
            TakeLog());
  EXPECT_FALSE(made_[0]) << "closed by id: deleted, not leaked";
  // The id now belongs to the second notification, so closing it dismisses that one.
  service()->CloseNotification("n1");
  EXPECT_EQ(std::vector<std::string>{"dismiss n1"}, TakeLog());
  EXPECT_FALSE(made_[1]);
}

TEST_F(AppNotificationServiceTest, MutedContentsShowSilently) {
  // The page did not ask for silence, so "silent" in the log can only come from the muted
  // contents.
  contents_->SetAudioMuted(true);
  Display("n1", PageData());
  EXPECT_EQ(std::vector<std::string>{"show n1 Hello|World|t|silent|never|2"},
            TakeLog());
}

TEST_F(AppNotificationServiceTest, ARefusalShowsNothingAndTellsThePageError) {
  // The handler answers at once with a denial, and also checks that the permission asked for is
  // the one for notifications.
  context_->GetPermissionManager()->InstallRequestHandler(
      base::BindRepeating([](content::WebContents*, blink::PermissionType type,
                             AppPermissionManager::StatusCallback answer,
                             const base::Value::Dict&) {
        EXPECT_EQ(blink::PermissionType::NOTIFICATIONS, type);
        std::move(answer).Run(blink::mojom::PermissionStatus::DENIED);
      }));
  Display("n1", PageData());
  EXPECT_TRUE(TakeLog().empty());
  // The page hears that it was refused, and nothing more.
  EXPECT_EQ(std::vector<std::string>{"error n1"}, Events());
  // The notification object is made before the answer is known, so one exists even for a refusal
  // and has to be deleted without being shown.
  ASSERT_EQ(1u, made_.size());
  EXPECT_FALSE(made_[0]) << "deleted; its delegate freed itself";
}

TEST_F(AppNotificationServiceTest, NoPermissionHelperShowsNothing) {
  // These contents are never given a PermissionHelper, unlike the fixture's own.
  content::TestWebContents other(context_);
  content::TestRenderFrameHost frame(&*process_, 4);
  other.AttachFrame(&frame);
  blink::NotificationResources resources;
  service()->DisplayNotification(&frame, "n1", GURL(), GURL(), PageData(),
                                 resources);
  env_.RunUntilIdle();
  EXPECT_TRUE(TakeLog().empty());
  ASSERT_EQ(1u, made_.size());
  // With nobody to ask, the notification that was already made must still be deleted rather than
  // left waiting for an answer.
  EXPECT_FALSE(made_[0]);
}

}  // namespace
}  // namespace vireo
