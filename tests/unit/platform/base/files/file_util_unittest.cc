/*
 * Exercises the file helpers, File and ScopedTempDir on the real file system. Each FileUtilTest
 * case gets a new temporary directory and creates its files below it, so cases cannot see each
 * other's leftovers. Many checks concern what a failed call leaves behind, such as partial
 * contents or an error code. Two cases change the current directory or TMPDIR, which belong to the
 * whole process, and put them back before they end.
 */
#include "platform/base/files/file_util.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <string>

#include "platform/base/files/file.h"
#include "platform/base/files/scoped_temp_dir.h"

namespace base {
namespace {

class FileUtilTest : public testing::Test {
 protected:
  // A fatal failure in SetUp() keeps the test body from running, so no case works without its
  // directory.
  void SetUp() override { ASSERT_TRUE(temp_dir_.CreateUniqueTempDir()); }

  FilePath Path(const char* name) const {
    return temp_dir_.GetPath().Append(name);
  }

  ScopedTempDir temp_dir_;
};

TEST_F(FileUtilTest, WriteReadAppendAndDelete) {
  FilePath file = Path("file.txt");
  EXPECT_FALSE(PathExists(file));
  std::string contents = "stale";
  EXPECT_FALSE(ReadFileToString(file, &contents));
  // Unlike a failed environment lookup, a failed read clears the old contents.
  EXPECT_EQ(contents, "");

  // The length is explicit because of the NUL inside: 3 + 1 + 3 bytes, and 12 once "three" is
  // appended.
  ASSERT_TRUE(WriteFile(file, std::string("one\0two", 7)));
  ASSERT_TRUE(AppendToFile(file, "three"));
  EXPECT_TRUE(ReadFileToString(file, &contents));
  EXPECT_EQ(contents, std::string("one\0twothree", 12));
  int64_t size = 0;
  EXPECT_TRUE(GetFileSize(file, &size));
  EXPECT_EQ(size, 12);

  // Exceeding the limit returns false but still delivers the first 5 bytes. A limit equal to the
  // size, as in the read after it, succeeds.
  EXPECT_FALSE(ReadFileToStringWithMaxSize(file, &contents, 5));
  EXPECT_EQ(contents, std::string("one\0t", 5));
  EXPECT_TRUE(ReadFileToString(file, &contents, 12));
  char buffer[4] = {};
  // Reading 3 of the 4 zeroed bytes leaves a terminator for the string comparison.
  EXPECT_EQ(ReadFile(file, buffer, 3), 3);
  EXPECT_EQ(std::string(buffer), "one");

  // Rewriting truncates.
  ASSERT_TRUE(WriteFile(file, "x"));
  EXPECT_TRUE(ReadFileToString(file, &contents));
  EXPECT_EQ(contents, "x");

  EXPECT_TRUE(DeleteFile(file));
  EXPECT_FALSE(PathExists(file));
  // Deleting what is already gone counts as success.
  EXPECT_TRUE(DeleteFile(file));
  EXPECT_EQ(ReadFile(file, buffer, 3), -1);
}

// Reads are sized from the file; limits around its size and files that
// report no size (or grow) still read whole or stop at the limit.
TEST_F(FileUtilTest, ReadsLargeFilesWholeOrUpToTheLimit) {
  FilePath file = Path("large.bin");
  std::string data(100000, '\0');
  for (size_t i = 0; i < data.size(); ++i) {
    // As 7 and 256 share no factor, the pattern repeats only every 256 bytes, and a chunk
    // misplaced by a smaller distance shows up.
    data[i] = static_cast<char>(i * 7);
  }
  ASSERT_TRUE(WriteFile(file, data));
  // The limits sit on both sides of the file's 100000 bytes: 100000 reads everything, while 99999
  // fails and leaves 99999 bytes. The largest size_t would expose arithmetic on the limit that
  // wraps round to a small number.
  struct Case {
    size_t max_size;
    bool ok;
    size_t read;
  } cases[] = {
      {data.size() + 1, true, data.size()},
      {data.size(), true, data.size()},
      {data.size() - 1, false, data.size() - 1},
      {16384, false, 16384},
      {0, false, 0},
      {std::numeric_limits<size_t>::max(), true, data.size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max_size);
    std::string contents;
    EXPECT_EQ(ReadFileToStringWithMaxSize(file, &contents, c.max_size), c.ok);
    EXPECT_EQ(contents, data.substr(0, c.read));
  }
  // A file of the process file system reports size 0 yet has contents.
  std::string status;
  EXPECT_TRUE(ReadFileToString(FilePath("/proc/self/status"), &status));
  EXPECT_NE(status.find("Name:"), std::string::npos);
}

TEST_F(FileUtilTest, CreateDirectoryIsRecursiveAndIdempotent) {
  FilePath nested = Path("a/b/c");
  File::Error error = File::FILE_ERROR_FAILED;
  EXPECT_TRUE(CreateDirectoryAndGetError(nested, &error));
  EXPECT_EQ(error, File::FILE_OK);
  EXPECT_TRUE(DirectoryExists(nested));
  EXPECT_TRUE(CreateDirectory(nested));
  EXPECT_TRUE(CreateDirectory(FilePath(nested.value() + "/")));

  FilePath file = Path("a/file");
  ASSERT_TRUE(WriteFile(file, "data"));
  EXPECT_FALSE(DirectoryExists(file));
  // The two errors differ: a file in the middle of the path is "not a directory", while a file at
  // the very path asked for "exists".
  EXPECT_FALSE(CreateDirectoryAndGetError(file.Append("below"), &error));
  EXPECT_EQ(error, File::FILE_ERROR_NOT_A_DIRECTORY);
  EXPECT_FALSE(CreateDirectoryAndGetError(file, &error));
  EXPECT_EQ(error, File::FILE_ERROR_EXISTS);

  // A non-empty directory is not deleted one level at a time.
  EXPECT_FALSE(DeleteFile(Path("a")));
  EXPECT_TRUE(DeletePathRecursively(Path("a")));
  EXPECT_FALSE(PathExists(Path("a")));
  EXPECT_TRUE(DeletePathRecursively(Path("a")));
}

TEST_F(FileUtilTest, DeletePathRecursivelyDoesNotFollowLinks) {
  FilePath outside = Path("outside");
  ASSERT_TRUE(CreateDirectory(outside));
  ASSERT_TRUE(WriteFile(outside.Append("keep"), "kept"));
  FilePath tree = Path("tree");
  ASSERT_TRUE(CreateDirectory(tree));
  FilePath link = tree.Append("link");
  // The link leads out of the tree, so a deletion that followed it would destroy "keep" as well.
  ASSERT_EQ(symlink(outside.value().c_str(), link.value().c_str()), 0);
  EXPECT_TRUE(IsLink(link));
  EXPECT_FALSE(IsLink(outside));

  EXPECT_TRUE(DeletePathRecursively(tree));
  EXPECT_FALSE(PathExists(tree));
  EXPECT_TRUE(PathExists(outside.Append("keep")));
}

TEST_F(FileUtilTest, CopyAndMove) {
  FilePath source = Path("source");
  ASSERT_TRUE(WriteFile(source, "payload"));
  ASSERT_TRUE(SetPosixFilePermissions(source, 0640));
  FilePath copy = Path("copy");
  // The old contents are longer than "payload", so a copy that failed to truncate would leave a
  // tail behind.
  ASSERT_TRUE(WriteFile(copy, "longer old contents"));
  EXPECT_TRUE(CopyFile(source, copy));
  std::string contents;
  EXPECT_TRUE(ReadFileToString(copy, &contents));
  EXPECT_EQ(contents, "payload");
  int mode = 0;
  EXPECT_TRUE(GetPosixFilePermissions(source, &mode));
  EXPECT_EQ(mode, 0640);
  EXPECT_FALSE(CopyFile(Path("absent"), copy));
  // CopyFile() refuses a directory as its source.
  EXPECT_FALSE(CopyFile(temp_dir_.GetPath(), Path("dir-copy")));

  FilePath moved = Path("moved");
  EXPECT_TRUE(Move(source, moved));
  EXPECT_FALSE(PathExists(source));
  EXPECT_TRUE(ReadFileToString(moved, &contents));
  EXPECT_EQ(contents, "payload");
  EXPECT_FALSE(Move(source, moved));
}

TEST_F(FileUtilTest, AbsolutePathsAndCurrentDirectory) {
  ASSERT_TRUE(CreateDirectory(Path("d")));
  // The temporary directory itself may be reached through a symbolic link, so the expectations
  // build on its resolved form.
  FilePath real = MakeAbsoluteFilePath(temp_dir_.GetPath());
  ASSERT_FALSE(real.empty());
  EXPECT_EQ(MakeAbsoluteFilePath(Path("d/../d")), real.Append("d"));
  // A path that does not exist cannot be resolved and gives an empty result.
  EXPECT_TRUE(MakeAbsoluteFilePath(Path("absent")).empty());

  FilePath original;
  ASSERT_TRUE(GetCurrentDirectory(&original));
  ASSERT_TRUE(SetCurrentDirectory(Path("d")));
  FilePath current;
  EXPECT_TRUE(GetCurrentDirectory(&current));
  EXPECT_EQ(current, real.Append("d"));
  EXPECT_EQ(MakeAbsoluteFilePath(FilePath(".")), real.Append("d"));
  // The directory must be restored before the fixture deletes it, or later tests would run in a
  // directory that no longer exists.
  ASSERT_TRUE(SetCurrentDirectory(original));
  EXPECT_FALSE(SetCurrentDirectory(Path("absent")));
}

TEST_F(FileUtilTest, PermissionsAndWritability) {
  FilePath file = Path("file");
  ASSERT_TRUE(WriteFile(file, ""));
  EXPECT_TRUE(PathIsWritable(file));
  // 01777 includes the sticky bit, which lies outside the 0777 permission bits, and is refused.
  EXPECT_FALSE(SetPosixFilePermissions(file, 01777));
  ASSERT_TRUE(SetPosixFilePermissions(file, 0400));
  int mode = 0;
  EXPECT_TRUE(GetPosixFilePermissions(file, &mode));
  EXPECT_EQ(mode, 0400);
  // Root may write anyway.
  if (geteuid() != 0) {
    EXPECT_FALSE(PathIsWritable(file));
    EXPECT_FALSE(WriteFile(file, "x"));
  }
  EXPECT_FALSE(GetPosixFilePermissions(Path("absent"), &mode));
}

TEST_F(FileUtilTest, TemporaryPathsFollowTmpdir) {
  const char* saved = getenv("TMPDIR");
  // A later setenv() may invalidate the pointer from getenv(), so the text is copied now;
  // afterwards the pointer only tells whether the variable was set.
  std::string saved_value = saved ? saved : "";
  setenv("TMPDIR", temp_dir_.GetPath().value().c_str(), 1);
  FilePath temp;
  EXPECT_TRUE(GetTempDir(&temp));
  EXPECT_EQ(temp, temp_dir_.GetPath());
  FilePath first;
  FilePath second;
  EXPECT_TRUE(CreateNewTempDirectory("prefix.", &first));
  // The same prefix must still give a different directory.
  EXPECT_TRUE(CreateNewTempDirectory("prefix.", &second));
  EXPECT_NE(first, second);
  EXPECT_TRUE(DirectoryExists(first));
  EXPECT_EQ(first.DirName(), temp_dir_.GetPath());
  EXPECT_EQ(first.BaseName().value().rfind("prefix.", 0), 0u);
  FilePath file;
  EXPECT_TRUE(CreateTemporaryFileInDir(first, &file));
  EXPECT_TRUE(PathExists(file));

  unsetenv("TMPDIR");
  EXPECT_TRUE(GetTempDir(&temp));
  EXPECT_EQ(temp, FilePath("/tmp"));
  // If TMPDIR was not set at the start, the unsetenv() above has already restored that state.
  if (saved) {
    setenv("TMPDIR", saved_value.c_str(), 1);
  }
}

TEST_F(FileUtilTest, FileReadsAndWritesAtOffsets) {
  FilePath path = Path("file");
  File created(path, File::FLAG_CREATE | File::FLAG_READ | File::FLAG_WRITE);
  ASSERT_TRUE(created.IsValid());
  EXPECT_TRUE(created.created());
  EXPECT_EQ(created.Write(0, "hello world", 11), 11);
  EXPECT_EQ(created.Write(6, "WORLD", 5), 5);
  char buffer[16] = {};
  // The buffer has room for 16 bytes, but only 5 lie between offset 6 and the end.
  EXPECT_EQ(created.Read(6, buffer, sizeof(buffer)), 5);
  EXPECT_EQ(std::string(buffer, 5), "WORLD");
  EXPECT_EQ(created.GetLength(), 11);
  // Reads and writes at an offset leave the current position at 0, so "12" overwrites "he". The
  // position is then 2, and the next three bytes are "llo".
  EXPECT_EQ(created.WriteAtCurrentPos("12", 2), 2);
  EXPECT_EQ(created.ReadAtCurrentPos(buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), "llo");
  // Cutting to 4 bytes leaves "12ll", which the append below extends.
  EXPECT_TRUE(created.SetLength(4));
  EXPECT_TRUE(created.Flush());
  created.Close();
  EXPECT_FALSE(created.IsValid());

  // FLAG_CREATE insists on a new file and fails if one exists.
  File again(path, File::FLAG_CREATE | File::FLAG_WRITE);
  EXPECT_FALSE(again.IsValid());
  EXPECT_EQ(again.error_details(), File::FILE_ERROR_EXISTS);

  File appender(path, File::FLAG_OPEN | File::FLAG_APPEND);
  ASSERT_TRUE(appender.IsValid());
  EXPECT_FALSE(appender.created());
  // In append mode the offset 0 is ignored and the data goes to the end.
  EXPECT_EQ(appender.Write(0, "++", 2), 2);
  appender.Close();
  std::string contents;
  EXPECT_TRUE(ReadFileToString(path, &contents));
  EXPECT_EQ(contents, "12ll++");
}

TEST_F(FileUtilTest, FileOpenModesAndOwnership) {
  File missing(Path("absent"), File::FLAG_OPEN | File::FLAG_READ);
  EXPECT_FALSE(missing.IsValid());
  EXPECT_EQ(missing.error_details(), File::FILE_ERROR_NOT_FOUND);
  // With no flag saying how to open, the request itself is invalid, so the error is not the "not
  // found" seen above.
  File no_mode(Path("absent"), File::FLAG_READ);
  EXPECT_EQ(no_mode.error_details(), File::FILE_ERROR_INVALID_OPERATION);

  ASSERT_TRUE(WriteFile(Path("full"), "contents"));
  File truncated(Path("full"), File::FLAG_CREATE_ALWAYS | File::FLAG_WRITE);
  ASSERT_TRUE(truncated.IsValid());
  EXPECT_EQ(truncated.GetLength(), 0);

  // FLAG_OPEN_ALWAYS accepts either state of the file, and created() tells which one it met.
  File always(Path("new"), File::FLAG_OPEN_ALWAYS | File::FLAG_WRITE);
  EXPECT_TRUE(always.created());
  File moved = std::move(always);
  EXPECT_FALSE(always.IsValid());
  ASSERT_TRUE(moved.IsValid());
  // The caller now owns the descriptor, and it would stay open if no other File adopted it.
  PlatformFile fd = moved.TakePlatformFile();
  EXPECT_FALSE(moved.IsValid());
  EXPECT_GE(fd, 0);
  File adopted(fd);
  EXPECT_EQ(adopted.GetPlatformFile(), fd);
}

TEST(ScopedTempDirTest, OwnsAndDeletesItsDirectory) {
  FilePath path;
  {
    ScopedTempDir dir;
    EXPECT_FALSE(dir.IsValid());
    ASSERT_TRUE(dir.CreateUniqueTempDir());
    // A second directory is refused while one is owned, so the first is not lost without being
    // deleted.
    EXPECT_FALSE(dir.CreateUniqueTempDir());
    path = dir.GetPath();
    ASSERT_TRUE(WriteFile(path.Append("inside"), "x"));
    EXPECT_TRUE(DirectoryExists(path));
  }
  EXPECT_FALSE(PathExists(path));

  ScopedTempDir explicit_delete;
  ASSERT_TRUE(explicit_delete.CreateUniqueTempDir());
  path = explicit_delete.GetPath();
  // Delete() also ends the ownership, leaving the object invalid.
  EXPECT_TRUE(explicit_delete.Delete());
  EXPECT_FALSE(PathExists(path));
  EXPECT_FALSE(explicit_delete.IsValid());

  ScopedTempDir taken;
  ASSERT_TRUE(taken.CreateUniqueTempDir());
  // Take() passes the duty to delete to the caller; Set() below gives it to another ScopedTempDir.
  path = taken.Take();
  EXPECT_FALSE(taken.IsValid());
  EXPECT_TRUE(DirectoryExists(path));
  {
    ScopedTempDir adopter;
    ASSERT_TRUE(adopter.Set(path));
    // Moving transfers that duty once more, and the directory goes away when the scope ends.
    ScopedTempDir moved = std::move(adopter);
    EXPECT_EQ(moved.GetPath(), path);
  }
  EXPECT_FALSE(PathExists(path));
}

}  // namespace
}  // namespace base
