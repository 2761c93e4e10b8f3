/*
 * Shows toasts through a recorded WinRT layer and checks what the delegate hears and what the
 * platform is asked to do. A test makes the hub, calls Show() to create and show one notification,
 * then may fire platform events by tag. Those events reach the delegate only when the task
 * environment runs, so RunUntilIdle() must come between firing and reading the log. The weak
 * notification_ pointer tells whether the notification still lives: a failure or an activation
 * destroys it, a dismissal does not. Icon files live in the hub's temporary folder and go with it.
 */
#include "src/win/toast/toast_notification.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/files/file_util.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/test/task_environment.h"
#include "platform/win/winrt.h"
#include "src/win/win_names.h"

namespace vireo {
namespace {

std::u16string TestAppId() {
  return u"Vireo.Tests";
}

// Logs the reports it hears, with whether they came on its own thread.
class Delegate : public NotificationDelegate {
 public:
  void OnDestroyed() override { Log("destroyed"); }
  void OnFailed(const std::string& error) override { Log("failed " + error); }
  void OnClicked() override { Log("clicked"); }
  void OnClosed() override { Log("closed"); }
  void OnShown() override { Log("shown"); }

  // Hands over the entries and empties the log, so each check sees just what came since the last
  // one.
  std::vector<std::string> TakeLog() { return std::exchange(log_, {}); }
  bool heard_elsewhere() const { return heard_elsewhere_; }

 private:
  void Log(const std::string& entry) {
    // Sticky: one entry from another thread marks the delegate for good.
    heard_elsewhere_ |= std::this_thread::get_id() != thread_;
    log_.push_back(entry);
  }

  std::vector<std::string> log_;
  const std::thread::id thread_ = std::this_thread::get_id();
  bool heard_elsewhere_ = false;
};

class ToastNotificationTest : public testing::Test {
 protected:
  void MakeHub() {
    hub_ = CreateNotificationHub(&TestAppId);
    ASSERT_TRUE(hub_);
  }
  ToastNotificationHub* hub() {
    return static_cast<ToastNotificationHub*>(hub_.get());
  }
  // Shows one notification; its tag when it was shown.
  std::u16string Show(Delegate* delegate,
                      const NotificationContent& content,
                      const std::string& id = "id") {
    notification_ = hub_->CreateNotification(delegate, id);
    notification_->Show(content);
    // The newest tag is last; with none shown the answer is an empty string.
    const auto tags = win::ShownToastTagsForTesting();
    return tags.empty() ? u"" : tags.back();
  }
  std::vector<std::string> IconFiles() {
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(hub()->temp_dir().value())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  // Members die in reverse order, so the environment outlives the hub and its notifications.
  base::test::TaskEnvironment env_;
  std::unique_ptr<NotificationHub> hub_;
  base::WeakPtr<PlatformNotification> notification_;
};

NotificationContent TextContent() {
  NotificationContent content;
  content.title = u"Title";
  content.message = u"Body";
  content.silent = false;
  content.has_reply = false;
  return content;
}

TEST_F(ToastNotificationTest, EveryFailingStepReportsItsText) {
  MakeHub();
  struct Case {
    const char* name;
    // Arms the failure; a plain function pointer works because the lambdas capture nothing.
    void (*fail)();
    std::string_view text;
    // The HRESULT as a signed decimal: E_FAIL, 0x80004005, reads -2147467259. A refused class name
    // has no HRESULT to report, so its text stands alone.
    const char* result;  // Null: the text alone.
  } cases[] = {
      {"malformed document", [] {}, win_names::kToastLoadXmlFailed,
       "-1072896682"},
      {"no document class",
       [] {
         win::FailToastStepForTesting(win::ToastStep::kXmlActivation,
                                      E_OUTOFMEMORY);
       },
       win_names::kToastLoadXmlFailed, "-2147024882"},
      {"no class name",
       [] {
         win::RefuseStringForTesting(
             u"Windows.UI.Notifications.ToastNotification");
       },
       win_names::kToastClassNameFailed, nullptr},
      {"factory",
       [] {
         win::FailToastStepForTesting(win::ToastStep::kToastFactory, E_FAIL);
       },
       win_names::kToastFactoryFailed, "-2147467259"},
      {"create",
       [] {
         win::FailToastStepForTesting(win::ToastStep::kCreateToast, E_FAIL);
       },
       win_names::kToastCreateFailed, "-2147467259"},
      {"second interface",
       [] {
         win::FailToastStepForTesting(win::ToastStep::kQueryToast2,
                                      E_NOINTERFACE);
       },
       win_names::kToastInterfaceFailed, "-2147467262"},
      {"group",
       [] { win::FailToastStepForTesting(win::ToastStep::kPutGroup, E_FAIL); },
       win_names::kToastGroupFailed, "-2147467259"},
      {"tag",
       [] { win::FailToastStepForTesting(win::ToastStep::kPutTag, E_FAIL); },
       win_names::kToastTagFailed, "-2147467259"},
      {"a handler",
       [] {
         win::FailToastStepForTesting(win::ToastStep::kAddDismissed, E_FAIL);
       },
       win_names::kToastHandlersFailed, "-2147467259"},
      {"show",
       [] { win::FailToastStepForTesting(win::ToastStep::kShow, E_FAIL); },
       win_names::kToastShowFailed, "-2147467259"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An injected failure lasts until cleared. Left over from one row, the factory failure would
    // hide the later create or group step, since the steps run in order.
    win::ClearToastFailuresForTesting();
    win::RefuseStringForTesting(u"");
    c.fail();
    NotificationContent content = TextContent();
    // Compared as text, as == on two char pointers would compare addresses. This row arms no
    // failure: its unclosed tags make the load itself fail.
    if (std::string_view(c.name) == "malformed document") {
      content.toast_xml = u"<toast><visual>";
    }
    Delegate delegate;
    Show(&delegate, content);
    std::string expected = "failed " + std::string(c.text);
    if (c.result) {
      expected += std::string(win_names::kToastFailureSeparator) + c.result;
    }
    // Failed, then destroyed, and nothing shown.
    EXPECT_EQ((std::vector<std::string>{expected, "destroyed"}),
              delegate.TakeLog());
    // Destruction clears the weak pointer, and the hub no longer counts the notification.
    EXPECT_FALSE(notification_);
    EXPECT_EQ(0u, hub_->live_count_for_testing());
  }
  EXPECT_TRUE(win::ShownToastTagsForTesting().empty());
  // Covers the row that fails on adding the dismissed handler, where any handler attached before
  // it must come off again.
  EXPECT_EQ(0, win::AttachedToastHandlersForTesting())
      << "a toast that failed keeps no handler";
}

TEST_F(ToastNotificationTest, PlatformEventsComeBackOnTheUiThread) {
  MakeHub();
  Delegate delegate;
  const std::u16string tag = Show(&delegate, TextContent());
  ASSERT_FALSE(tag.empty());
  EXPECT_EQ(std::vector<std::string>{"shown"}, delegate.TakeLog());

  // A dismissal keeps it; its removal then goes through the history, under
  // the tag and group it was shown with.
  ASSERT_TRUE(win::FireToastDismissedForTesting(tag));
  EXPECT_TRUE(delegate.TakeLog().empty()) << "posted, not run on the spot";
  env_.RunUntilIdle();
  EXPECT_EQ(std::vector<std::string>{"closed"}, delegate.TakeLog());
  ASSERT_TRUE(notification_);
  EXPECT_TRUE(notification_->is_dismissed());
  notification_->Remove();
  const auto& journal = win::ToastJournalForTesting();
  ASSERT_GE(journal.size(), 3u);
  // The last two requests are the show and the removal, so the index is counted from the end;
  // creating the notifier comes earlier in the journal.
  const win::ToastRequest& shown = journal[journal.size() - 2];
  const win::ToastRequest& removed = journal.back();
  EXPECT_EQ("Show", shown.method);
  EXPECT_EQ("RemoveGroupedTagWithId", removed.method);
  EXPECT_EQ(shown.tag, removed.tag);
  EXPECT_EQ(shown.group, removed.group);
  EXPECT_EQ(u"Notifications", removed.group);
  EXPECT_EQ(TestAppId(), removed.application_id);

  // A failure from the platform, with its code right after the text.
  ASSERT_TRUE(win::FireToastFailedForTesting(tag, -2143420143));
  env_.RunUntilIdle();
  EXPECT_EQ(
      (std::vector<std::string>{
          "failed " + std::string(win_names::kToastFailedEvent) + "-2143420143",
          "destroyed"}),
      delegate.TakeLog());
  EXPECT_FALSE(delegate.heard_elsewhere());

  // An activation after the notification went does nothing.
  ASSERT_TRUE(win::FireToastActivatedForTesting(tag));
  env_.RunUntilIdle();
  EXPECT_TRUE(delegate.TakeLog().empty());
}

TEST_F(ToastNotificationTest, ActivationClicksAndDestroys) {
  MakeHub();
  Delegate delegate;
  const std::u16string tag = Show(&delegate, TextContent());
  // Drops the shown entry, leaving only what the activation causes.
  delegate.TakeLog();
  ASSERT_TRUE(win::FireToastActivatedForTesting(tag));
  env_.RunUntilIdle();
  EXPECT_EQ((std::vector<std::string>{"clicked", "destroyed"}),
            delegate.TakeLog());
  EXPECT_EQ(0, win::AttachedToastHandlersForTesting());
}

TEST_F(ToastNotificationTest, IconFilesAndDocuments) {
  MakeHub();
  SkBitmap icon;
  ASSERT_TRUE(icon.tryAllocN32Pixels(4, 4));
  struct Case {
    const char* name;
    bool with_icon;
    // Zero leaves content.icon unset, so the URL alone must yield neither a file nor an image.
    int width;
    const char* url;
    bool own_xml;
    bool file_by_url;
    bool any_file;
  } cases[] = {
      {"own document: no file", true, 4, "https://a.test/i.png", true, false,
       false},
      {"zero width: no file, no image", true, 0, "https://a.test/i.png", false,
       false, false},
      {"icon with a URL: named by its digest", true, 4, "https://a.test/i.png",
       false, true, true},
      {"icon without a URL: named by the clock", true, 4, "", false, false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is emptied for each row, so the file count reflects that row alone; it must exist
    // again before Show() writes into it.
    std::filesystem::remove_all(hub()->temp_dir().value());
    std::filesystem::create_directories(hub()->temp_dir().value());
    NotificationContent content = TextContent();
    if (c.width > 0) {
      content.icon = icon;
    }
    content.icon_url = GURL(c.url);
    if (c.own_xml) {
      content.toast_xml = u"<toast><visual/></toast>";
    }
    Delegate delegate;
    Show(&delegate, content, c.name);
    // Read before Destroy() at the end of the loop, so the last request is still the show.
    const win::ToastRequest& shown = win::ToastJournalForTesting().back();
    ASSERT_EQ("Show", shown.method);
    const std::vector<std::string> files = IconFiles();
    EXPECT_EQ(c.any_file ? 1u : 0u, files.size());
    const bool image = shown.xml.find(u"<image") != std::u16string::npos;
    EXPECT_EQ(c.any_file, image);
    if (c.own_xml) {
      EXPECT_EQ(u"<toast><visual/></toast>", shown.xml);
    }
    if (!files.empty()) {
      if (c.file_by_url) {
        // The MD5 digest of the URL's text.
        EXPECT_EQ("fcfc2d7ae3a54f16ef8432336afe965e.png", files[0]);
      } else {
        // A clock name is made of digits and the .png ending, so no other character may appear.
        EXPECT_EQ(std::string::npos,
                  files[0].find_first_not_of("0123456789.png"))
            << files[0];
      }
      std::string bytes;
      ASSERT_TRUE(
          base::ReadFileToString(hub()->temp_dir().Append(files[0]), &bytes));
      // The first four bytes of the PNG signature show that an encoded image was written, not raw
      // pixels.
      EXPECT_EQ("\x89PNG", bytes.substr(0, 4));
    }
    // Done while the delegate, local to this turn, is still there to hear it.
    notification_->Destroy();
  }
}

TEST_F(ToastNotificationTest, NotifierWithTheAppIdOnlyWhenUnpackaged) {
  MakeHub();
  // The notifier is made while the hub is created, so it is the journal's first entry.
  EXPECT_EQ("CreateToastNotifierWithId",
            win::ToastJournalForTesting()[0].method);
  EXPECT_EQ(TestAppId(), win::ToastJournalForTesting()[0].application_id);
  // Copied, since the hub that knows the path is gone at the second check.
  const base::FilePath folder = hub()->temp_dir();
  EXPECT_TRUE(base::DirectoryExists(folder));
  hub_.reset();
  EXPECT_FALSE(base::DirectoryExists(folder)) << "deleted with the hub";
}

TEST(ToastPackagedTest, PackagedProcessesMakeTheNotifierWithoutAnId) {
  base::test::TaskEnvironment env;
  // Set before the hub is made, as the choice between the two notifier calls is taken then. A
  // packaged process has its identity from the package, so no id is passed.
  win::SetPackageFamilyNameForTesting(u"Vireo.Tests_1234567890abc");
  auto hub = CreateNotificationHub(&TestAppId);
  ASSERT_TRUE(hub);
  EXPECT_EQ("CreateToastNotifier", win::ToastJournalForTesting()[0].method);
  EXPECT_EQ(u"", win::ToastJournalForTesting()[0].application_id);
}

TEST(ToastPresenterTest, NoPresenterWithoutANotifier) {
  base::test::TaskEnvironment env;
  // Without the manager factory there is no notifier, and the hub comes back null rather than half
  // made.
  win::FailToastStepForTesting(win::ToastStep::kManagerFactory, E_FAIL);
  EXPECT_FALSE(CreateNotificationHub(&TestAppId));
  win::ClearToastFailuresForTesting();
  EXPECT_TRUE(CreateNotificationHub(&TestAppId)) << "a later call tries again";
}

}  // namespace
}  // namespace vireo
