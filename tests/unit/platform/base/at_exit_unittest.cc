/*
 * Checks the order in which exit callbacks run, and that a nested manager runs its own when its
 * scope ends.
 */
#include "platform/base/at_exit.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/base/functional/bind.h"

namespace base {
namespace {

// Record() receives just a pointer to its value, so the destination vector reaches it through this
// global.
std::vector<int>* g_order = nullptr;

void Record(void* value) {
  g_order->push_back(*static_cast<int*>(value));
}

TEST(AtExitManagerTest, RunsCallbacksLastRegisteredFirst) {
  std::vector<int> order;
  g_order = &order;
  int one = 1;
  int two = 2;
  {
    ShadowingAtExitManager manager;
    AtExitManager::RegisterCallback(&Record, &one);
    AtExitManager::RegisterTask(BindOnce(
        [](std::vector<int>* order) {
          order->push_back(3);
          // Registered while processing: runs next.
          AtExitManager::RegisterTask(BindOnce(
              [](std::vector<int>* order) { order->push_back(4); }, order));
        },
        &order));
    AtExitManager::RegisterCallback(&Record, &two);
    EXPECT_TRUE(order.empty());
  }
  // The newest callback always runs first: 2, then the task's 3, then the 4 that the task has just
  // registered, and 1 last.
  EXPECT_EQ(order, (std::vector<int>{2, 3, 4, 1}));
  g_order = nullptr;
}

TEST(AtExitManagerTest, ShadowKeepsTheOuterCallbacks) {
  std::vector<int> order;
  ShadowingAtExitManager outer;
  AtExitManager::RegisterTask(
      BindOnce([](std::vector<int>* order) { order->push_back(1); }, &order));
  {
    ShadowingAtExitManager inner;
    AtExitManager::RegisterTask(
        BindOnce([](std::vector<int>* order) { order->push_back(2); }, &order));
  }
  // Leaving the scope ran the inner manager's task alone; 1 waits in the outer manager until it is
  // processed explicitly.
  EXPECT_EQ(order, std::vector<int>{2});
  AtExitManager::ProcessCallbacksNow();
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

TEST(AtExitManagerDeathTest, SecondPlainManagerFails) {
  ShadowingAtExitManager first;
  EXPECT_DEATH({ AtExitManager second; }, "exists already");
}

}  // namespace
}  // namespace base
