/*
 * Exercises observer lists and callback lists while they are being changed from inside their own
 * notifications. Observers write their names to a shared log, and that log is compared with the
 * expected order of visits. An observer's action can add, remove, clear, start a nested walk or
 * destroy the list in the middle of a loop. The callback list tests do the same with
 * subscriptions, whose destruction is what unregisters a callback.
 */
#include "platform/base/observer_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/callback_list.h"
#include "platform/base/functional/bind.h"
#include "platform/base/observer_list_types.h"

namespace base {
namespace {

class Observer : public CheckedObserver {
 public:
  virtual void Notify() = 0;
};

// Records its visits in a shared log and runs an optional action on its
// first one.
class LoggingObserver : public Observer {
 public:
  LoggingObserver(std::string name, std::vector<std::string>* log)
      : name_(std::move(name)), log_(log) {}

  void set_action(std::function<void()> action) { action_ = std::move(action); }
  void Notify() override {
    log_->push_back(name_);
    if (action_) {
      // The action is moved out and cleared before it runs. In a nested walk this observer is
      // notified again, and an action still in place would start another walk without end.
      auto action = std::move(action_);
      action_ = nullptr;
      action();
    }
  }

 private:
  std::string name_;
  std::vector<std::string>* log_;
  std::function<void()> action_;
};

// Starts with a, b and c listed, and d left over for tests that add one. Member order matters: the
// log is built before the observers that point to it, and the list is destroyed before the
// observers it refers to.
struct Fixture {
  Fixture() : a("a", &log), b("b", &log), c("c", &log), d("d", &log) {
    list.AddObserver(&a);
    list.AddObserver(&b);
    list.AddObserver(&c);
  }
  void Walk() {
    for (Observer& observer : list) {
      observer.Notify();
    }
  }

  std::vector<std::string> log;
  LoggingObserver a, b, c, d;
  ObserverList<Observer> list;
};

TEST(ObserverListTest, MutationDuringWalk) {
  // The first walk runs the action. The second has no action left, so it shows the lasting state
  // of the list.
  struct Case {
    const char* name;
    std::function<void(Fixture&)> setup;
    std::vector<std::string> first_walk;
    std::vector<std::string> second_walk;
  } cases[] = {
      {"add is visited in the same walk",
       [](Fixture& f) { f.a.set_action([&f] { f.list.AddObserver(&f.d); }); },
       {"a", "b", "c", "d"},
       {"a", "b", "c", "d"}},
      {"current removes itself",
       [](Fixture& f) {
         // The observer removes itself while its own Notify is running, and the walk must still go
         // on to c.
         f.b.set_action([&f] { f.list.RemoveObserver(&f.b); });
       },
       {"a", "b", "c"},
       {"a", "c"}},
      {"removing a later one skips it",
       [](Fixture& f) {
         // c has not been reached yet, so it must be missing from this walk and not just from the
         // next.
         f.a.set_action([&f] { f.list.RemoveObserver(&f.c); });
       },
       {"a", "b"},
       {"a", "b"}},
      {"removing an earlier one keeps the walk going",
       [](Fixture& f) {
         // Removing an entry before the current position must not make the walk skip or repeat
         // anyone.
         f.c.set_action([&f] { f.list.RemoveObserver(&f.a); });
       },
       {"a", "b", "c"},
       {"b", "c"}},
      {"nested walk sees everyone",
       [](Fixture& f) {
         // The inner walk visits a, b and c between the brackets, and then the outer one resumes
         // after b with c.
         f.b.set_action([&f] {
           f.log.push_back("[");
           f.Walk();
           f.log.push_back("]");
         });
       },
       {"a", "b", "[", "a", "b", "c", "]", "c"},
       {"a", "b", "c"}},
      {"clear stops the walk",
       [](Fixture& f) { f.a.set_action([&f] { f.list.Clear(); }); },
       {"a"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case, since the actions change the list.
    Fixture f;
    c.setup(f);
    f.Walk();
    EXPECT_EQ(f.log, c.first_walk);
    f.log.clear();
    f.Walk();
    EXPECT_EQ(f.log, c.second_walk);
  }
}

TEST(ObserverListTest, AddRemoveAndQueries) {
  Fixture f;
  EXPECT_TRUE(f.list.HasObserver(&f.b));
  EXPECT_FALSE(f.list.HasObserver(&f.d));
  f.list.RemoveObserver(&f.d);  // Not present: no effect.
  f.list.RemoveObserver(&f.a);
  f.list.RemoveObserver(&f.b);
  f.list.RemoveObserver(&f.c);
  EXPECT_TRUE(f.list.empty());
  // A second add is refused (with an error log): one entry, one visit.
  f.list.AddObserver(&f.a);
  f.list.AddObserver(&f.a);
  f.Walk();
  EXPECT_EQ(f.log, std::vector<std::string>{"a"});
  f.list.RemoveObserver(&f.a);
  EXPECT_TRUE(f.list.empty());
}

TEST(ObserverListTest, CheckedObserverDestroyedWhileListedIsSkipped) {
  Fixture f;
  auto gone = std::make_unique<LoggingObserver>("gone", &f.log);
  f.list.AddObserver(gone.get());
  // Destroyed without being removed, so the list still has an entry for it that the walk must pass
  // over.
  gone.reset();
  f.Walk();
  EXPECT_EQ(f.log, (std::vector<std::string>{"a", "b", "c"}));
  // Its entry no longer counts, and a new observer may take its address.
  f.list.RemoveObserver(&f.a);
  f.list.RemoveObserver(&f.b);
  f.list.RemoveObserver(&f.c);
  // The destroyed observer was not removed, yet its leftover entry doesn't keep the list from
  // being empty.
  EXPECT_TRUE(f.list.empty());
}

TEST(ObserverListTest, RemovedDuringWalkIsReallyGoneAfterwards) {
  Fixture f;
  f.a.set_action([&f] { f.list.RemoveObserver(&f.b); });
  for (Observer& observer : f.list) {
    observer.Notify();
    // The removal counts at once, even though the walk that caused it is still under way.
    EXPECT_FALSE(f.list.HasObserver(&f.b));
  }
  // Re-adding after compaction must not trip the duplicate check.
  f.list.AddObserver(&f.b);
  EXPECT_TRUE(f.list.HasObserver(&f.b));
}

TEST(ObserverListTest, ListDestroyedDuringWalkEndsTheWalk) {
  std::vector<std::string> log;
  LoggingObserver a("a", &log), b("b", &log);
  auto list = std::make_unique<ObserverList<Observer>>();
  list->AddObserver(&a);
  list->AddObserver(&b);
  // The loop's iterator outlives the list here, so it has to notice the destruction and stop
  // before b.
  a.set_action([&list] { list.reset(); });
  for (Observer& observer : *list) {
    observer.Notify();
  }
  EXPECT_EQ(log, std::vector<std::string>{"a"});
}

TEST(CallbackListTest, SubscriptionDestroyedDuringNotifyIsSkipped) {
  RepeatingCallbackList<void(int)> list;
  std::vector<std::string> log;
  // Declared before the first callback, which is bound to its address, and filled in later by the
  // second Add.
  CallbackListSubscription second;
  CallbackListSubscription first = list.Add(BindRepeating(
      [](std::vector<std::string>* log, CallbackListSubscription* second,
         int n) {
        log->push_back("first " + std::to_string(n));
        *second = CallbackListSubscription();
      },
      &log, &second));
  second = list.Add(BindRepeating(
      [](std::vector<std::string>* log, int n) {
        log->push_back("second " + std::to_string(n));
      },
      &log));
  int removals = 0;
  list.set_removal_callback(BindRepeating([](int* r) { ++*r; }, &removals));

  // The first callback drops the second subscription during this call, so the second callback must
  // not run even though it was registered when Notify began.
  list.Notify(1);
  EXPECT_EQ(log, std::vector<std::string>{"first 1"});
  EXPECT_EQ(removals, 1);
  // Now the first callback overwrites an empty subscription, which is no removal: the count moves
  // from 1 to 2 only when first itself is dropped.
  list.Notify(2);
  EXPECT_EQ(log, (std::vector<std::string>{"first 1", "first 2"}));
  EXPECT_FALSE(list.empty());
  first = CallbackListSubscription();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(removals, 2);
}

TEST(CallbackListTest, SubscriptionMayOutliveTheList) {
  auto list = std::make_unique<RepeatingClosureList>();
  CallbackListSubscription subscription = list->Add(BindRepeating([] {}));
  list.reset();
  subscription = CallbackListSubscription();  // Must not touch the list.
}

TEST(CallbackListTest, ListDestroyedDuringNotifyStops) {
  auto list = std::make_unique<RepeatingClosureList>();
  int later_runs = 0;
  // Bound to the address of the unique_ptr, so the callback can destroy the list that is calling
  // it.
  CallbackListSubscription first = list->Add(BindRepeating(
      [](std::unique_ptr<RepeatingClosureList>* list) { list->reset(); },
      &list));
  CallbackListSubscription second =
      list->Add(BindRepeating([](int* runs) { ++*runs; }, &later_runs));
  list->Notify();
  // Notify has to return normally after its own list is gone, without running the callbacks that
  // were still due.
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(later_runs, 0);
}

}  // namespace
}  // namespace base
