#include "src/win/move_item_to_trash.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/base/threading/platform_thread.h"
#include "src/win/win_names.h"

namespace vireo {
namespace {

TEST(PostBlockingTaskAndReplyTest, RepliesOnTheCallingThread) {
  base::test::TaskEnvironment task_environment;
  const base::PlatformThreadId caller = base::PlatformThread::CurrentId();
  std::optional<BlockingTaskResult> result;
  base::PlatformThreadId reply_thread = 0;
  base::RunLoop run_loop;
  PostBlockingTaskAndReply(
      base::FilePath("item"),
      base::BindOnce(
          [](std::optional<BlockingTaskResult>* out,
             base::PlatformThreadId* thread, base::OnceClosure quit,
             BlockingTaskResult result) {
            *out = std::move(result);
            *thread = base::PlatformThread::CurrentId();
            std::move(quit).Run();
          },
          &result, &reply_thread, run_loop.QuitClosure()));
  run_loop.Run();
  ASSERT_TRUE(result);
  EXPECT_EQ(reply_thread, caller);
  // A relative path names no shell item: the move reports the step.
  EXPECT_FALSE(result->success);
  EXPECT_EQ(result->error, win_names::kTrashParseFailed);
}

}  // namespace
}  // namespace vireo
