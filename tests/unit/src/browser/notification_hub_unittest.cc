/*
 * Checks how a hub owns its notifications, passes platform reports on to their delegates and
 * destroys them. The fake notifications and the delegates write to one shared log, so a test can
 * compare the order of calls across both sides. The tests hold only weak pointers, which turn null
 * once the hub has deleted a notification. Each test uses the fixture, because the log exists only
 * while it is alive.
 */
#include "src/browser/notification_hub.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vireo {
namespace {

// Points at the running fixture's log and is null otherwise. Log does not check it, so the fakes
// may be called only inside a NotificationHubTest.
std::vector<std::string>* g_log = nullptr;

void Log(const std::string& entry) {
  g_log->push_back(entry);
}

class FakeNotification : public PlatformNotification {
 public:
  using PlatformNotification::PlatformNotification;
  void Show(const NotificationContent&) override {
    Log("show " + notification_id());
  }
  // Only logs. The deletion that follows a close is the hub's work, not the platform's.
  void Dismiss() override { Log("dismiss " + notification_id()); }
  void Remove() override { Log("remove " + notification_id()); }
};

class FakeHub : public NotificationHub {
 protected:
  // The hub takes ownership of the result. The delegate may be null, as one of the cases below has
  // it.
  std::unique_ptr<PlatformNotification> CreatePlatformNotification(
      NotificationDelegate* delegate) override {
    return std::make_unique<FakeNotification>(delegate, this);
  }
};

class Delegate : public NotificationDelegate {
 public:
  explicit Delegate(std::string name) : name_(std::move(name)) {}
  void OnDestroyed() override { Log(name_ + " destroyed"); }
  void OnFailed(const std::string& error) override {
    Log(name_ + " failed " + error);
  }
  void OnClicked() override { Log(name_ + " clicked"); }
  void OnClosed() override { Log(name_ + " closed"); }
  void OnShown() override { Log(name_ + " shown"); }

 private:
  std::string name_;
};

class NotificationHubTest : public testing::Test {
 protected:
  NotificationHubTest() { g_log = &log_; }
  ~NotificationHubTest() override { g_log = nullptr; }

  // Empties the log as it returns it, so each check sees only what happened since the last one.
  std::vector<std::string> TakeLog() { return std::exchange(log_, {}); }

  std::vector<std::string> log_;
};

TEST_F(NotificationHubTest, PlatformReports) {
  struct Case {
    const char* name;
    bool with_delegate;
    void (*reports)(base::WeakPtr<PlatformNotification>);
    std::vector<std::string> log;
    bool alive_after;
  } cases[] = {
      {"click",
       true,
       [](auto n) { n->NotifyClicked(); },
       {"d clicked", "d destroyed"},
       false},
      {"failure",
       true,
       [](auto n) { n->NotifyFailed("no"); },
       {"d failed no", "d destroyed"},
       false},
      {"dismissal keeps it, a later click destroys it",
       true,
       [](auto n) {
         // Passing false reports the close but keeps the notification, so it can still be clicked
         // afterwards; passing true destroys it at once.
         n->NotifyDismissed(false);
         EXPECT_TRUE(n->is_dismissed());
         n->NotifyClicked();
       },
       {"d closed", "d clicked", "d destroyed"},
       false},
      {"dismissal that destroys",
       true,
       [](auto n) { n->NotifyDismissed(true); },
       {"d closed", "d destroyed"},
       false},
      {"no delegate: every state, no report",
       false,
       [](auto n) {
         // The same reports run without a delegate: nothing is logged, yet the click still
         // destroys the notification.
         n->NotifyDismissed(false);
         n->NotifyClicked();
       },
       {},
       false},
      {"a report after destruction does nothing",
       true,
       [](auto n) {
         // `n` is a weak pointer, so it can be tested after Destroy has deleted the notification.
         n->Destroy();
         EXPECT_FALSE(n);
       },
       {"d destroyed"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHub hub;
    Delegate delegate("d");
    base::WeakPtr<PlatformNotification> notification =
        hub.CreateNotification(c.with_delegate ? &delegate : nullptr, "n");
    ASSERT_TRUE(notification);
    EXPECT_EQ("n", notification->notification_id());
    c.reports(notification);
    if (notification) {
      notification->NotifyClicked();  // Reaches nothing once gone.
    }
    // Read while the hub is still alive, so "d destroyed" stems from the report and not from the
    // hub's own destruction.
    EXPECT_EQ(c.log, TakeLog());
    EXPECT_EQ(c.alive_after ? 1u : 0u, hub.live_count_for_testing());
  }
}

TEST_F(NotificationHubTest, CloseByIdTakesTheFirstMatchAndDeletesIt) {
  FakeHub hub;
  Delegate a("a"), b("b"), c("c");
  auto first = hub.CreateNotification(&a, "same");
  auto second = hub.CreateNotification(&b, "same");
  auto other = hub.CreateNotification(&c, "other");
  hub.CloseNotificationWithId("nothing");
  // A prefix of "same" matches nothing: ids are compared whole.
  hub.CloseNotificationWithId("sam");
  EXPECT_TRUE(TakeLog().empty());

  hub.CloseNotificationWithId("same");
  const std::vector<std::string> log = TakeLog();
  // Two entries mean that the platform was told to dismiss before the delegate heard of the
  // destruction, and that the other notification stayed silent.
  ASSERT_EQ(2u, log.size());
  EXPECT_EQ("dismiss same", log[0]);
  // Exactly one of the two went, the first in the hub's order.
  EXPECT_NE(static_cast<bool>(first), static_cast<bool>(second));
  // Either may come first in the hub, so the survivor decides whose delegate must have been told.
  EXPECT_EQ(first ? "b destroyed" : "a destroyed", log[1]);
  EXPECT_EQ(2u, hub.live_count_for_testing());
  EXPECT_TRUE(other);
}

TEST_F(NotificationHubTest, HubDestructionDestroysEachOnce) {
  auto hub = std::make_unique<FakeHub>();
  Delegate a("a"), b("b");
  auto first = hub->CreateNotification(&a, "1");
  auto second = hub->CreateNotification(&b, "2");
  // A dismissed notification still belongs to the hub, so it must be destroyed with the hub as
  // well. The "b closed" entry is thrown away next.
  second->NotifyDismissed(false);
  TakeLog();
  // A pointer the hub does not hold is left alone.
  FakeNotification stranger(nullptr, hub.get());
  // This object lives on the stack, so the hub must not delete it.
  hub->RemoveNotification(&stranger);
  hub.reset();
  std::vector<std::string> log = TakeLog();
  // The order of destruction is not part of the check, so the entries are sorted before comparing.
  std::sort(log.begin(), log.end());
  EXPECT_EQ((std::vector<std::string>{"a destroyed", "b destroyed"}), log);
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
}

}  // namespace
}  // namespace vireo
