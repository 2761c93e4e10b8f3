/*
 * Checks how paths that run through packed archives are split, opened and read.
 * SplitPackedArchivePath cuts a path into the archive and the path inside it,
 * OpenPackedArchiveCached hands out one shared reader for a given path, and ReadFileThroughArchive
 * reads packed and ordinary files alike. Answers about directories and opened readers are kept, so
 * each test works in a new temporary directory that no earlier answer covers.
 */
#include "src/common/archive/archive_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/base/files/file_util.h"
#include "src/common/archive/packed_archive.h"
#include "tests/support/archive_packer.h"
#include "tests/support/child_process.h"

namespace vireo {
namespace {

class ArchiveRegistryTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::MakeTempDir();
    ASSERT_FALSE(dir_.empty());
    test::ArchivePacker packer;
    packer.AddFile("inner/file.txt", "packed");
    // An unpacked entry is listed in the header, but its bytes lie in the app.tova.unpacked folder
    // beside the archive.
    packer.AddFile("side.txt", "beside", {.unpacked = true});
    packer.AddFile("gone.txt", "never written", {.unpacked = true});
    ASSERT_TRUE(packer.Write(dir_ + "/app.tova"));
    // Leaves gone.txt listed in the header with no bytes behind it, so finding it succeeds and
    // reading it must fail.
    base::DeleteFile(base::FilePath(dir_ + "/app.tova.unpacked/gone.txt"));
  }

  std::string dir_;
};

TEST_F(ArchiveRegistryTest, SplitFindsTheDeepestArchive) {
  // An ordinary directory that merely has an archive's suffix; paths through it must not be split.
  ASSERT_TRUE(base::CreateDirectory(base::FilePath(dir_ + "/folder.tova")));
  // The suffix decides, in either case, and the archive need not exist: APP.TOVA and nested.tova
  // split all the same. A path that ends at the archive splits only with kAllowed, and then its
  // inner path is empty.
  struct Case {
    std::string path;
    WholeArchivePath whole;
    bool splits;
    std::string archive;
    std::string inner;
  } cases[] = {
      {dir_ + "/app.tova/inner/file.txt", WholeArchivePath::kRefused, true,
       dir_ + "/app.tova", "inner/file.txt"},
      {dir_ + "/app.tova", WholeArchivePath::kAllowed, true, dir_ + "/app.tova",
       ""},
      {dir_ + "/app.tova", WholeArchivePath::kRefused, false, "", ""},
      {dir_ + "/APP.TOVA/x", WholeArchivePath::kRefused, true,
       dir_ + "/APP.TOVA", "x"},
      {dir_ + "/folder.tova/x", WholeArchivePath::kRefused, false, "", ""},
      {dir_ + "/app.tova/nested.tova/x", WholeArchivePath::kRefused, true,
       dir_ + "/app.tova/nested.tova", "x"},
      {dir_ + "/plain/x", WholeArchivePath::kAllowed, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A refused split must leave both outputs alone, which these texts reveal.
    base::FilePath archive("unset");
    base::FilePath inner("unset");
    EXPECT_EQ(SplitPackedArchivePath(base::FilePath(c.path), &archive, &inner,
                                     c.whole),
              c.splits);
    EXPECT_EQ(archive.value(), c.splits ? c.archive : "unset");
    EXPECT_EQ(inner.value(), c.splits ? c.inner : "unset");
  }
}

TEST_F(ArchiveRegistryTest, DirectoryAnswersAreKept) {
  base::FilePath later(dir_ + "/later.tova");
  base::FilePath archive;
  base::FilePath inner;
  // Nothing is on disk at this path yet, so the suffix alone makes it split.
  ASSERT_TRUE(SplitPackedArchivePath(later.Append("x"), &archive, &inner,
                                     WholeArchivePath::kRefused));
  EXPECT_FALSE(OpenPackedArchiveCached(later));
  ASSERT_TRUE(base::CreateDirectory(later));
  // The path still splits although later.tova is now a directory, because the first answer stands.
  // folder.tova in the test above was a directory before anyone asked.
  EXPECT_TRUE(SplitPackedArchivePath(later.Append("x"), &archive, &inner,
                                     WholeArchivePath::kRefused));
}

TEST_F(ArchiveRegistryTest, OneReaderPerPathAcrossThreads) {
  base::FilePath path(dir_ + "/app.tova");
  // Sized before the threads start, so each thread writes to its own element and no lock is
  // needed.
  std::vector<std::shared_ptr<PackedArchive>> seen(8);
  std::vector<base::FilePath> copies(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    // The index is captured by value, since the loop goes on while the thread runs.
    threads.emplace_back([&, i] {
      seen[i] = OpenPackedArchiveCached(path);
      if (seen[i]) {
        // Extraction is raced as well: the threads ask the one reader for the same file and must
        // all be given the same temporary copy.
        seen[i]->ExtractToTempFile(base::FilePath("inner/file.txt"),
                                   &copies[i]);
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  for (size_t i = 0; i < seen.size(); ++i) {
    ASSERT_TRUE(seen[i]);
    EXPECT_EQ(seen[i], seen[0]);
    EXPECT_EQ(copies[i], copies[0]);
  }
  // Another spelling of the path is another reader of the same file.
  std::shared_ptr<PackedArchive> other =
      OpenPackedArchiveCached(base::FilePath(dir_ + "//app.tova"));
  ASSERT_TRUE(other);
  EXPECT_NE(other, seen[0]);
}

TEST_F(ArchiveRegistryTest, ReadsWholeFilesFromArchivesAndDisk) {
  ASSERT_TRUE(base::WriteFile(base::FilePath(dir_ + "/plain.txt"), "plain"));
  // The failing rows differ in cause: gone.txt is listed without bytes, "inner" is a folder,
  // "none" is not listed and missing.tova cannot be opened. Each leaves the contents empty.
  struct Case {
    std::string path;
    bool read;
    std::string contents;
  } cases[] = {
      {dir_ + "/app.tova/inner/file.txt", true, "packed"},
      {dir_ + "/app.tova/side.txt", true, "beside"},
      {dir_ + "/app.tova/gone.txt", false, ""},
      {dir_ + "/app.tova/inner", false, ""},
      {dir_ + "/app.tova/none", false, ""},
      {dir_ + "/missing.tova/x", false, ""},
      {dir_ + "/plain.txt", true, "plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string contents;
    EXPECT_EQ(ReadFileThroughArchive(base::FilePath(c.path), &contents),
              c.read);
    EXPECT_EQ(contents, c.contents);
  }
}

}  // namespace
}  // namespace vireo
