/*
 * Packs one file into an archive and reads it back through a path that runs on into the archive as
 * if it were a folder.
 */
#include "src/types/image/image_file_reader.h"

#include <gtest/gtest.h>

#include "platform/base/files/file_path.h"
#include "tests/support/archive_packer.h"
#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(ImageFileReaderTest, ReadsImagesInsideAPackedApplication) {
  const std::string dir = test::MakeTempDir();
  ASSERT_FALSE(dir.empty());
  test::ArchivePacker packer;
  packer.AddFile("assets/icon.png", "packed image bytes");
  ASSERT_TRUE(packer.Write(dir + "/app.tova"));

  std::string contents;
  EXPECT_TRUE(ReadImageFileBytes(
      base::FilePath(dir + "/app.tova/assets/icon.png"), &contents));
  EXPECT_EQ(contents, "packed image bytes");
  // A missing entry is reported by the return value, though the archive itself opens.
  EXPECT_FALSE(ReadImageFileBytes(
      base::FilePath(dir + "/app.tova/assets/missing.png"), &contents));
}

}  // namespace
}  // namespace vireo
