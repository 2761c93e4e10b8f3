/*
 * Checks the list that records header hashes of packed archives, and the comparison that stops the
 * process when a hash differs. A test writes a JSON list, names the file in an environment
 * variable and looks archives up by their path below the assets directory. Bad elements are
 * skipped with a warning, while a list that cannot be used at all ends the process, which is why
 * those cases run as death tests.
 */
#include "src/common/archive/archive_integrity_list.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/base/base_paths.h"
#include "platform/base/files/file_util.h"
#include "platform/base/logging.h"
#include "platform/base/path_service.h"
#include "src/common/archive/packed_archive.h"
#include "tests/support/child_process.h"

namespace vireo {
namespace {

class ArchiveIntegrityListTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::MakeTempDir();
    ASSERT_FALSE(dir_.empty());
    // Archives are listed by their path relative to the assets directory, so that directory has to
    // be the temporary one before any lookup.
    ASSERT_TRUE(
        base::PathService::Override(base::DIR_ASSETS, base::FilePath(dir_)));
  }

  // The list is read once per process: each test sets it before its first
  // lookup.
  void UseList(const std::string& json) {
    std::string file = dir_ + "/list.json";
    ASSERT_TRUE(base::WriteFile(base::FilePath(file), json));
    setenv(kIntegrityListFileVariableForTesting, file.c_str(), 1);
  }

  // The archives named in these tests do not exist on disk; the lookup needs nothing but the path.
  std::optional<ArchiveIntegrity> Lookup(const std::string& relative) {
    PackedArchive archive(base::FilePath(dir_ + "/" + relative));
    return LookupArchiveHeaderIntegrity(archive);
  }

  std::string dir_;
};

TEST_F(ArchiveIntegrityListTest, ValidElementsBecomeRecords) {
  // The second record for resources/app.tova replaces the first, and its "ABCD" is kept as "abcd".
  // Algorithm and file names are compared without regard to case, so "Other.TOVA" answers for
  // other.tova.
  UseList(R"([
      "not an object",
      {"file": "resources/app.tova", "alg": "sha256", "value": "0ld"},
      {"file": "resources/app.tova", "alg": "SHA256", "value": "ABCD"},
      {"file": "Other.TOVA", "alg": "sha256", "value": "ef"},
      {"file": "md5.tova", "alg": "md5", "value": "12"},
      {"file": "nohash.tova", "alg": "sha256", "value": ""},
      {"alg": "sha256", "value": "12"}
  ])");
  std::string warnings;
  // The first lookup reads the list, so the sink must be in place before it to catch the warnings.
  logging::LogSink previous = logging::SetLogSink(
      [&](logging::LogSeverity, const std::string& message) {
        warnings += message;
      });
  std::optional<ArchiveIntegrity> app = Lookup("resources/app.tova");
  // The sink writes to a local string, so the former one has to be back before this test returns.
  logging::SetLogSink(previous);

  ASSERT_TRUE(app);
  EXPECT_EQ(app->algorithm, ArchiveHashAlgorithm::kSha256);
  EXPECT_EQ(app->hash, "abcd");
  // A list record covers the header as a whole, so it has no blocks.
  EXPECT_EQ(app->block_size, 0);
  EXPECT_TRUE(app->block_hashes.empty());
  ASSERT_TRUE(Lookup("other.tova"));
  EXPECT_EQ(Lookup("other.tova")->hash, "ef");
  EXPECT_FALSE(Lookup("md5.tova"));
  EXPECT_FALSE(Lookup("nohash.tova"));
  EXPECT_NE(warnings.find("Entry index 0 is not an object."),
            std::string::npos);
  // Indexes count from zero over all elements, the good ones included, which makes md5.tova number
  // 4.
  EXPECT_NE(warnings.find("Entry index 4 is no sha256"), std::string::npos);
  EXPECT_NE(warnings.find("Entry index 5 has no header hash."),
            std::string::npos);
  EXPECT_NE(warnings.find("Entry index 6 lacks a path."), std::string::npos);
}

TEST_F(ArchiveIntegrityListTest, OnlyArchivesBelowTheAssetsDirectoryHavePaths) {
  PackedArchive inside(base::FilePath(dir_ + "/resources/app.tova"));
  PackedArchive outside(base::FilePath("/elsewhere/app.tova"));
  ASSERT_TRUE(GetArchiveRelativePath(inside));
  EXPECT_EQ(GetArchiveRelativePath(inside)->value(), "resources/app.tova");
  EXPECT_FALSE(GetArchiveRelativePath(outside));
}

TEST_F(ArchiveIntegrityListTest, MissingOrMalformedListStopsTheProcess) {
  // An empty file is treated like a missing one, whereas a lone object and an array cut short are
  // both reported as no array.
  struct Case {
    const char* list;
    const char* message;
  } cases[] = {
      {"", "missing or empty"},
      {R"({"file": "app.tova"})", "not a JSON array"},
      {"[", "not a JSON array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    UseList(c.list);
    // The lookup runs in a child process, so the parent has not read a list when the next row
    // replaces the file.
    EXPECT_DEATH(Lookup("app.tova"), c.message);
  }
}

TEST(ArchiveIntegrityTest, MismatchStopsTheProcess) {
  ArchiveIntegrity empty;
  empty.algorithm = ArchiveHashAlgorithm::kSha256;
  // The SHA-256 of zero bytes, which is why the empty data below matches it.
  empty.hash =
      "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
  // A match is silent: returning at all is what this call checks.
  ValidateArchiveIntegrity("", empty);
  ArchiveIntegrity upper = empty;
  upper.hash =
      "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855";
  // This comparison does heed case, so hashes from the list have to be put in lower case when they
  // are read.
  EXPECT_DEATH(ValidateArchiveIntegrity("", upper), "expected E3B0.* != e3b0");
  // A record left at its defaults has no usable hash and stops the process; it does not count as
  // permission to skip the check.
  ArchiveIntegrity none;
  EXPECT_DEATH(ValidateArchiveIntegrity("", none), "Unsupported hash");
}

}  // namespace
}  // namespace vireo
