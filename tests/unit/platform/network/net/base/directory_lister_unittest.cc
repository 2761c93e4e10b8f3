/*
 * Lists a small directory tree on disk and checks which entries are reported, which error ends the
 * listing and that cancelling silences it. Collector gathers the reports, which arrive only while
 * the test's loop runs, and quits its own loop when the listing is done. The fixture builds the
 * same tree for each test, with a symbolic link that leads out of it.
 */
#include "platform/network/net/base/directory_lister.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/network/net/base/net_errors.h"

namespace net {
namespace {

// Holds its own RunLoop, which can run only once, so each listing needs a new Collector.
class Collector : public DirectoryLister::DirectoryListerDelegate {
 public:
  void OnListFile(const DirectoryLister::DirectoryListerData& data) override {
    // Directories get a trailing slash, so one string shows both the path and the kind of entry.
    entries.push_back(data.path.value() + (data.is_directory ? "/" : ""));
    if (cancel_after_first) {
      // Cancels from inside the lister's own callback, the hardest moment for it; the test must
      // set `lister` first.
      lister->Cancel();
    }
  }
  void OnListDone(int result) override {
    error = result;
    ++done_count;
    run_loop.Quit();
  }

  // The listing types used here promise no order, so the tests compare a sorted copy.
  std::vector<std::string> Sorted() const {
    std::vector<std::string> sorted = entries;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  }

  DirectoryLister* lister = nullptr;
  bool cancel_after_first = false;
  std::vector<std::string> entries;
  // Starts at 1, which is neither OK nor an error code, as those are negative, so a result that
  // was never reported cannot pass for one.
  int error = 1;
  int done_count = 0;
  base::RunLoop run_loop;
};

class DirectoryListerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.CreateUniqueTempDir());
    root_ = temp_.GetPath().Append("chosen");
    outside_ = temp_.GetPath().Append("outside");
    // The empty name creates the root itself, and each parent comes before its children.
    for (const char* dir : {"", "a", "a/b"}) {
      ASSERT_TRUE(base::CreateDirectory(root_.Append(dir)));
    }
    ASSERT_TRUE(base::CreateDirectory(outside_));
    for (const char* file : {"top.txt", "a/mid.txt", "a/b/deep.txt"}) {
      ASSERT_TRUE(base::WriteFile(root_.Append(file), file));
    }
    ASSERT_TRUE(base::WriteFile(outside_.Append("secret"), "x"));
    // The link leads to a directory holding a file, so a lister that followed it would report an
    // extra entry beneath "link".
    ASSERT_EQ(
        symlink(outside_.value().c_str(), root_.Append("link").value().c_str()),
        0);
  }

  std::string In(const std::string& relative) const {
    return root_.Append(relative).value();
  }

  base::test::TaskEnvironment task_environment_;
  base::ScopedTempDir temp_;
  base::FilePath root_;
  base::FilePath outside_;
};

// Every depth is listed; a link is an entry of its own, never entered.
TEST_F(DirectoryListerTest, ListsEveryDepthWithoutFollowingLinks) {
  Collector collector;
  DirectoryLister lister(root_, DirectoryLister::ListingType::kRecursiveNoSort,
                         &collector);
  lister.Start();
  collector.run_loop.Run();
  EXPECT_EQ(collector.error, OK);
  // Six entries: the root itself is not reported, and "link" has no slash because it is not
  // counted as a directory even though it leads to one.
  EXPECT_EQ(collector.Sorted(),
            (std::vector<std::string>{In("a") + "/", In("a/b") + "/",
                                      In("a/b/deep.txt"), In("a/mid.txt"),
                                      In("link"), In("top.txt")}));
}

TEST_F(DirectoryListerTest, FlatListingStaysAtTheTop) {
  Collector collector;
  DirectoryLister lister(root_, DirectoryLister::ListingType::kNoSort,
                         &collector);
  lister.Start();
  collector.run_loop.Run();
  EXPECT_EQ(collector.error, OK);
  EXPECT_EQ(collector.Sorted(), (std::vector<std::string>{
                                    In("a") + "/", In("link"), In("top.txt")}));
}

TEST_F(DirectoryListerTest, MissingOrFileDirectoryFails) {
  // A path that exists but is a file ends with the same error as one that does not exist, and
  // without entries.
  for (const char* relative : {"missing", "top.txt"}) {
    Collector collector;
    DirectoryLister lister(root_.Append(relative),
                           DirectoryLister::ListingType::kRecursiveNoSort,
                           &collector);
    lister.Start();
    collector.run_loop.Run();
    EXPECT_EQ(collector.error, ERR_FILE_NOT_FOUND) << relative;
    EXPECT_TRUE(collector.entries.empty());
  }
}

// Cancelled, inside a report or before the listing returns, nothing more
// arrives.
TEST_F(DirectoryListerTest, CancelStopsReports) {
  Collector in_report;
  DirectoryLister lister(root_, DirectoryLister::ListingType::kRecursiveNoSort,
                         &in_report);
  in_report.lister = &lister;
  in_report.cancel_after_first = true;
  lister.Start();
  // Run until idle and not with the collector's loop: OnListDone must not come after a cancel, so
  // nothing would quit that loop.
  task_environment_.RunUntilIdle();
  EXPECT_EQ(in_report.entries.size(), 1u);
  EXPECT_EQ(in_report.done_count, 0);

  Collector before;
  {
    // The inner scope destroys the lister right after Start and before any task has run.
    // Destruction alone must cancel, or a late report would reach the delegate through a lister
    // that is gone.
    DirectoryLister gone(root_, DirectoryLister::ListingType::kRecursiveNoSort,
                         &before);
    gone.Start();
  }
  task_environment_.RunUntilIdle();
  EXPECT_TRUE(before.entries.empty());
  EXPECT_EQ(before.done_count, 0);
}

}  // namespace
}  // namespace net
