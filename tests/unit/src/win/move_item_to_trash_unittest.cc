/*
 * Checks moving a file or folder to the Windows recycle bin, both through the posted call that
 * replies to its caller and through the direct call. The first test needs a task environment and a
 * run loop, since its reply comes as a task. The others run on a fixture that maps drive C: to a
 * fresh temporary folder, so a path such as C:\file.txt can be checked on disk by its relative
 * name. Failures are injected one step at a time and matched to their error texts.
 */
#include "src/win/move_item_to_trash.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <optional>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/base/threading/platform_thread.h"
#include "platform/win/file_operation.h"
#include "platform/win/windows_path.h"
#include "src/win/win_names.h"
#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(PostBlockingTaskAndReplyTest, RepliesOnTheCallingThread) {
  base::test::TaskEnvironment task_environment;
  const base::PlatformThreadId caller = base::PlatformThread::CurrentId();
  // Empty until the reply runs, so a missing reply can be told from one that reports failure.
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
            // Quitting comes last, after both outputs are written, because Run() returns on it and
            // the test then reads them.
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

namespace vireo {
namespace {

class MoveItemToTrashTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = test::MakeTempDir();
    // Maps C: to the temporary folder for the whole process, which is why TearDown unsets it.
    setenv(win::kDriveMapVariable, ("C=" + root_).c_str(), 1);
    mkdir((root_ + "/folder").c_str(), 0700);
    WriteFile(root_ + "/folder/inner.txt");
    WriteFile(root_ + "/file.txt");
  }
  void TearDown() override { unsetenv(win::kDriveMapVariable); }

  static void WriteFile(const std::string& path) {
    FILE* file = fopen(path.c_str(), "w");
    ASSERT_TRUE(file);
    fputs("x", file);
    fclose(file);
  }
  bool Exists(const std::string& relative) {
    struct stat info;
    return stat((root_ + "/" + relative).c_str(), &info) == 0;
  }

  std::string root_;
};

TEST_F(MoveItemToTrashTest, FilesAndFoldersGoToTheRecycleBin) {
  for (const char* name : {"file.txt", "folder"}) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_TRUE(
        MoveItemToTrash(base::FilePath(std::string("C:\\") + name), &error))
        << error;
    EXPECT_FALSE(Exists(name));
    // The item keeps its own name in the bin: file.txt ends up at $Recycle.Bin/file.txt under the
    // root.
    EXPECT_TRUE(Exists(std::string("$Recycle.Bin/") + name));
  }
  EXPECT_TRUE(Exists("$Recycle.Bin/folder/inner.txt"));
}

TEST_F(MoveItemToTrashTest, EachFailureHasItsText) {
  struct Case {
    std::optional<win::FileOperationStep> step;
    bool unrecyclable;
    const char* path;
    std::string_view error;
  };
  // The order matters: the rows share one file.txt, and the kAbortedQuery row must stay last
  // because the move has already happened when that query fails, so the file is gone afterwards.
  const Case cases[] = {
      {{}, false, "C:\\missing.txt", win_names::kTrashParseFailed},
      {{}, true, "C:\\file.txt", win_names::kTrashAborted},
      {win::FileOperationStep::kCreate, false, "C:\\file.txt",
       win_names::kTrashCreateFailed},
      {win::FileOperationStep::kSetFlags, false, "C:\\file.txt",
       win_names::kTrashFlagsFailed},
      {win::FileOperationStep::kDeleteItem, false, "C:\\file.txt",
       win_names::kTrashQueueFailed},
      {win::FileOperationStep::kPerform, false, "C:\\file.txt",
       win_names::kTrashPerformFailed},
      {win::FileOperationStep::kAbortedQuery, false, "C:\\file.txt",
       win_names::kTrashAbortedQueryFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    if (c.step) {
      win::FailNextFileOperationStepForTesting(*c.step);
    }
    if (c.unrecyclable) {
      win::MakeNextItemUnrecyclableForTesting();
    }
    std::string error;
    EXPECT_FALSE(MoveItemToTrash(base::FilePath(c.path), &error));
    EXPECT_EQ(error, c.error);
    // Only the aborted state is read after the move.
    EXPECT_EQ(Exists("file.txt"),
              c.step != win::FileOperationStep::kAbortedQuery);
  }
}

}  // namespace
}  // namespace vireo
