/*
 * Sends badge values through Mojo pipes and reads the resulting count from AppLifecycle. Bind
 * connects a remote on behalf of a worker page in a mock renderer process, and the service found
 * through BadgeServiceFactory for the browser context holds the receiving ends. Messages are
 * delivered asynchronously, so a loop has to run between sending a value and checking the count.
 */
#include "src/browser/badge_service.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/path_service.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/base/test/test_timeouts.h"
#include "platform/content/public/test/mock_render_process_host.h"
#include "platform/mojo/bindings/remote.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/app_lifecycle.h"
#include "src/browser/badge_names.h"
#include "src/browser/browser_names.h"

namespace vireo {
namespace {

using Value = blink::mojom::BadgeService::Value;

class BadgeServiceTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.CreateUniqueTempDir());
    base::PathService::ResetForTesting();
    ASSERT_TRUE(
        base::PathService::Override(kSessionDataDirPathKey, root_.GetPath()));
    const char* argv[] = {"vireo"};
    base::CommandLine::Init(1, argv);
    context_ = AppBrowserContext::ForPartition("badge", true, {});
    process_.emplace(7, context_);
  }
  void TearDown() override {
    // The process was built on the context and has to go before DestroyAll.
    process_.reset();
    AppBrowserContext::DestroyAll();
    base::CommandLine::Reset();
    base::PathService::ResetForTesting();
  }

  void Bind(mojo::Remote<blink::mojom::BadgeService>* remote) {
    BadgeService::CreateBrowserClientHelper(
        &*process_, GURL("https://page.test/worker.js"),
        remote->BindNewPipeAndPassReceiver());
  }

  base::test::TaskEnvironment env_;
  // Not handed to the service anywhere in the fixture, yet the badge values arrive in its
  // badge_count(), so it has to exist while messages are delivered.
  AppLifecycle lifecycle_;
  base::ScopedTempDir root_;
  AppBrowserContext* context_ = nullptr;
  std::optional<content::MockRenderProcessHost> process_;
};

TEST_F(BadgeServiceTest, ValuesReachTheApplicationsBadge) {
  // The low 32 bits of this number are 7. A plain narrowing would show 7, while the expected
  // result is the largest int32_t.
  constexpr uint64_t kAboveLargest = (uint64_t{1} << 32) + 7;
  // A default Value gives a count of 0 and is accepted, unlike an explicit number of 0 with the
  // flag off, which the next test sends.
  struct Case {
    std::optional<Value> value;  // None clears.
    int32_t count;
  } cases[] = {
      {Value{.flag = false, .number = 5}, 5},
      {std::nullopt, 0},
      {Value{}, 0},
      {Value{.flag = false, .number = kAboveLargest},
       std::numeric_limits<int32_t>::max()},
      {Value{.flag = false, .number = 1}, 1},
  };
  mojo::Remote<blink::mojom::BadgeService> remote;
  Bind(&remote);
  lifecycle_.UpdateTaskbarBadge(9);
  for (const Case& c : cases) {
    if (c.value) {
      remote->SetBadge(*c.value);
    } else {
      remote->ClearBadge();
    }
    // Runs once per case, so that each count is checked before the next value overwrites it.
    base::RunLoop().RunUntilIdle();
    EXPECT_EQ(lifecycle_.badge_count(), c.count);
  }
  // All cases share one pipe, so a value rejected along the way would have closed it.
  EXPECT_TRUE(remote.is_connected());
  EXPECT_TRUE(mojo::TakeBadMessagesForTesting().empty());
}

TEST_F(BadgeServiceTest, ZeroIsABadMessageAndChangesNothing) {
  mojo::Remote<blink::mojom::BadgeService> remote;
  mojo::Remote<blink::mojom::BadgeService> other;
  Bind(&remote);
  Bind(&other);
  ASSERT_EQ(BadgeServiceFactory::GetForContext(context_)->receiver_count(), 2u);
  // A nonzero start, so that a zero that slipped through would be visible as a change from 4.
  lifecycle_.UpdateTaskbarBadge(4);
  base::RunLoop disconnected;
  // Installed before the bad value is sent. The loop then ends on the disconnect, which shows that
  // the message has been handled by the time the count is read.
  remote.set_disconnect_handler(disconnected.QuitClosure());
  remote->SetBadge(Value{.flag = false, .number = 0});
  ASSERT_TRUE(base::test::RunLoopWithTimeout(disconnected));
  EXPECT_EQ(lifecycle_.badge_count(), 4);
  EXPECT_EQ(mojo::TakeBadMessagesForTesting(),
            (std::vector<std::string>{badge_names::kZeroBadgeValueMessage}));
  // Only the sender's receiver goes.
  EXPECT_EQ(BadgeServiceFactory::GetForContext(context_)->receiver_count(), 1u);
  // The second remote belongs to the same process and context, and its call still takes effect
  // after the first was cut off.
  other->ClearBadge();
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(lifecycle_.badge_count(), 0);
}

TEST_F(BadgeServiceTest, AContextWithoutServicesDropsTheReceiver) {
  context_->DestroyKeyedServices();
  // The factory returns null here instead of creating a new service, and Bind has to cope with
  // that.
  EXPECT_EQ(BadgeServiceFactory::GetForContext(context_), nullptr);
  mojo::Remote<blink::mojom::BadgeService> remote;
  Bind(&remote);
  base::RunLoop disconnected;
  remote.set_disconnect_handler(disconnected.QuitClosure());
  // The receiver must be closed, not kept unbound: the remote then learns of it, where otherwise
  // this wait would run into its timeout.
  ASSERT_TRUE(base::test::RunLoopWithTimeout(disconnected));
}

}  // namespace
}  // namespace vireo
