/*
 * Runs file navigations in a WebContents and checks which script events they raise and how
 * preventing an event ends them. A navigation passes through the throttles made by
 * AppBrowserClient to the emitter, where the fixture's EmitEvent plays the script side: it records
 * the event and answers from a prepared set. FinishObserver then notes the outcome. The second
 * test asks the browser client for the throttles directly, to check their order and their single
 * answers. The clients must be installed before the WebContents is created, and the emitter has to
 * be cleared before the fixture goes.
 */
#include "src/browser/navigation_event_throttle.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/functional/bind.h"
#include "platform/base/test/task_environment.h"
#include "platform/content/public/browser/navigation_controller.h"
#include "platform/content/public/browser/navigation_handle.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/browser/web_contents_observer.h"
#include "platform/content/public/common/content_client.h"
#include "src/browser/app_browser_client.h"

namespace vireo {
namespace {

// How each navigation ended: committed, or its error code.
class FinishObserver : public content::WebContentsObserver {
 public:
  explicit FinishObserver(content::WebContents* contents)
      : content::WebContentsObserver(contents) {}
  // Stores the error code as text, so a cancelled navigation reads "-3" and one list can hold both
  // kinds of outcome.
  void DidFinishNavigation(content::NavigationHandle* navigation) override {
    finishes.push_back(navigation->HasCommitted()
                           ? "committed"
                           : std::to_string(navigation->GetNetErrorCode()));
  }
  std::vector<std::string> finishes;
};

class NavigationEventThrottleTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    page_ = temp_dir_.GetPath().Append("page.html");
    ASSERT_TRUE(base::WriteFile(page_, "<p>page</p>"));
    content::SetContentClient(&content_client_);
    content_client_.set_browser_for_testing(&browser_client_);
    contents_ = content::WebContents::Create(
        content::WebContents::CreateParams(nullptr));
    observer_ = std::make_unique<FinishObserver>(contents_.get());
    // The emitter is static and holds a raw pointer to this fixture, so TearDown has to clear it.
    NavigationEventThrottle::SetEmitter(base::BindRepeating(
        &NavigationEventThrottleTest::EmitEvent, base::Unretained(this)));
  }

  void TearDown() override {
    NavigationEventThrottle::SetEmitter({});
    // The observer goes before the contents it watches, and the clients go last, in the reverse of
    // the order in SetUp.
    observer_.reset();
    contents_.reset();
    content_client_.set_browser_for_testing(nullptr);
    content::SetContentClient(nullptr);
  }

  // Gives one of three answers: nullopt when there is no script object to ask, false when the
  // event was delivered and allowed, true when it was prevented. Without a script object nothing
  // is recorded, and the navigation goes on.
  std::optional<bool> EmitEvent(std::string_view event_name,
                                content::NavigationHandle* navigation) {
    if (!has_script_object_) {
      return std::nullopt;
    }
    events_.push_back(std::string(event_name) +
                      (navigation->IsInMainFrame() ? " main" : " sub"));
    return prevented_.contains(std::string(event_name));
  }

  std::string PageUrl() const { return "file://" + page_.value(); }

  base::test::TaskEnvironment task_environment_;
  base::ScopedTempDir temp_dir_;
  base::FilePath page_;
  content::ContentClient content_client_;
  AppBrowserClient browser_client_;
  std::unique_ptr<content::WebContents> contents_;
  std::unique_ptr<FinishObserver> observer_;
  bool has_script_object_ = true;
  std::set<std::string> prevented_;
  std::vector<std::string> events_;
};

TEST_F(NavigationEventThrottleTest, PageNavigationsAskScriptsFirst) {
  // will-frame-navigate is asked first, and preventing it means will-navigate is never raised.
  // Preventing will-navigate leaves both in the record. The row without a script object lists a
  // prevented event to show that it has no effect there.
  struct Case {
    const char* name;
    bool from_page;
    bool has_script_object;
    std::set<std::string> prevented;
    std::vector<std::string> events;
    std::string finish;
  } cases[] = {
      {"page link",
       true,
       true,
       {},
       {"will-frame-navigate main", "will-navigate main"},
       "committed"},
      {"frame event prevented",
       true,
       true,
       {"will-frame-navigate"},
       {"will-frame-navigate main"},
       "-3"},
      {"will-navigate prevented",
       true,
       true,
       {"will-navigate"},
       {"will-frame-navigate main", "will-navigate main"},
       "-3"},
      {"typed by the main script", false, true, {}, {}, "committed"},
      {"no script object",
       true,
       false,
       {"will-frame-navigate"},
       {},
       "committed"},
  };
  // The linking page is a file: only files may link to files.
  content::NavigationController::LoadURLParams first{GURL(PageUrl())};
  contents_->GetController()->LoadURLWithParams(first);
  // The first page has to be loaded before a link can be followed from it. The events it raised
  // are cleared at the start of each case.
  task_environment_.RunUntilIdle();
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    has_script_object_ = test_case.has_script_object;
    prevented_ = test_case.prevented;
    events_.clear();
    // The cases share one WebContents. A cancelled navigation leaves the earlier page in place, so
    // the next case still has a page to link from.
    observer_->finishes.clear();
    if (test_case.from_page) {
      contents_->NavigateFromPage(contents_->GetPrimaryMainFrame(),
                                  GURL(PageUrl()));
    } else {
      content::NavigationController::LoadURLParams params{GURL(PageUrl())};
      // Typed, from the address bar: what the main script's loads use.
      params.transition_type = 0x2000001;
      contents_->GetController()->LoadURLWithParams(params);
    }
    // Loading goes on in posted tasks, so the events and the outcome are complete only after these
    // have run.
    task_environment_.RunUntilIdle();
    EXPECT_EQ(events_, test_case.events);
    // Comparing the whole list also shows that the navigation finished exactly once.
    EXPECT_EQ(observer_->finishes, std::vector<std::string>{test_case.finish});
  }
}

TEST_F(NavigationEventThrottleTest, TheRuntimesThrottleComesFirst) {
  content::NavigationController::LoadURLParams params{GURL(PageUrl())};
  // The task queue is not run in this test, so the navigation stays pending while its throttles
  // are called by hand.
  base::WeakPtr<content::NavigationHandle> navigation =
      contents_->GetController()->LoadURLWithParams(params);
  ASSERT_TRUE(navigation);
  std::vector<std::unique_ptr<content::NavigationThrottle>> throttles =
      browser_client_.CreateThrottlesForNavigation(navigation.get());
  // The engine's own checks follow, and find nothing of theirs to stop.
  ASSERT_EQ(throttles.size(), 4u);
  const char* kNames[] = {
      "NavigationEventThrottle", "ExtensionNavigationThrottle",
      "ViewerFrameNavigationThrottle", "ViewerStreamNavigationThrottle"};
  for (size_t i = 0; i < throttles.size(); ++i) {
    EXPECT_STREQ(throttles[i]->GetNameForLogging(), kNames[i]);
    EXPECT_EQ(throttles[i]->navigation_handle(), navigation.get());
    // The first throttle is left out because its answers depend on the emitter; it is checked
    // separately below.
    if (i > 0) {
      EXPECT_EQ(throttles[i]->WillStartRequest().action(),
                content::NavigationThrottle::PROCEED);
      EXPECT_EQ(throttles[i]->WillProcessResponse().action(),
                content::NavigationThrottle::PROCEED);
    }
  }
  // Redirects ask scripts whoever started the navigation.
  prevented_ = {"will-redirect"};
  EXPECT_EQ(throttles[0]->WillRedirectRequest().action(),
            content::NavigationThrottle::CANCEL);
  // Each call asks the scripts anew, so these two checks leave two entries in `events_`.
  EXPECT_EQ(throttles[0]->WillRedirectRequest().net_error_code(), -3);
  EXPECT_EQ(events_, (std::vector<std::string>{"will-redirect main",
                                               "will-redirect main"}));
}

}  // namespace
}  // namespace vireo
