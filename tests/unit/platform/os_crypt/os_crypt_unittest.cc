/*
 * Tests string encryption whose key is kept in a file below the configuration directory. The
 * fixture redirects that directory to a new temporary one, so the first encryption creates the key
 * there and later calls must find the same one. ResetForTesting follows each change of directory
 * or key file, so that the next call goes by what is on disk. The tests cover the sealed layout,
 * the demands on the key file, damaged input and the forced failures.
 */
#include "platform/os_crypt/os_crypt.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/base/base_paths.h"
#include "platform/base/files/file_path.h"
#include "platform/base/path_service.h"
#include "tests/support/child_process.h"

namespace os_crypt {
namespace {

// The path override and the encryption state belong to the whole process, so the destructor undoes
// both; otherwise the next test would inherit this directory or its key.
class OsCryptTest : public testing::Test {
 protected:
  OsCryptTest() : config_(vireo::test::MakeTempDir()) {
    base::PathService::Override(base::DIR_ROAMING_APP_DATA,
                                base::FilePath(config_));
    ResetForTesting();
  }
  ~OsCryptTest() override {
    base::PathService::RemoveOverrideForTests(base::DIR_ROAMING_APP_DATA);
    ResetForTesting();
  }

  std::string Folder() const { return config_ + "/" + kKeyFolderName; }
  std::string KeyPath() const { return Folder() + "/" + kKeyFileName; }

  // Writes a key file of `size` bytes and `mode` before anything reads it.
  void WriteKey(size_t size, mode_t mode) {
    // Fails if the folder already exists, so a caller that writes a second key must remove the
    // first file and folder beforehand.
    ASSERT_EQ(0, mkdir(Folder().c_str(), 0700));
    int fd = open(KeyPath().c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    std::string bytes(size, 'k');
    ASSERT_EQ(static_cast<ssize_t>(size), write(fd, bytes.data(), size));
    close(fd);
    // The mode given to open is cut down by the umask, which could turn 0640 into 0600; chmod sets
    // it exactly.
    ASSERT_EQ(0, chmod(KeyPath().c_str(), mode));
  }

  std::string config_;
};

TEST_F(OsCryptTest, FirstUseMakesAPrivateKeyThatLaterReadsKeep) {
  std::string sealed;
  ASSERT_TRUE(EncryptString("secret", &sealed));
  EXPECT_EQ("v10", sealed.substr(0, 3));
  // Prefix 3, nonce 12, the text's own 6 bytes and tag 16 make 37: the ciphertext is as long as
  // the text, without padding.
  EXPECT_EQ(3u + 12 + 6 + 16, sealed.size());

  struct stat info;
  ASSERT_EQ(0, stat(Folder().c_str(), &info));
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(0700u, info.st_mode & 0777);
  ASSERT_EQ(0, stat(KeyPath().c_str(), &info));
  EXPECT_EQ(0600u, info.st_mode & 0777);
  EXPECT_EQ(32, info.st_size);
  const std::string key = vireo::test::ReadFileOrEmpty(KeyPath());

  // Another process's read: the same key, never replaced.
  ResetForTesting();
  std::string opened;
  ASSERT_TRUE(DecryptString(sealed, &opened));
  EXPECT_EQ("secret", opened);
  EXPECT_EQ(key, vireo::test::ReadFileOrEmpty(KeyPath()));

  // "v11" data is read alike.
  sealed[2] = '1';
  ASSERT_TRUE(DecryptString(sealed, &opened));
  EXPECT_EQ("secret", opened);
}

TEST_F(OsCryptTest, KeyFileOpenToOthersOrOfWrongSizeMakesItUnavailable) {
  // Only a key of exactly 32 bytes with no access for group or others counts. 0640 and 0604 each
  // add a single read bit, and 31 and 33 miss the size by one.
  struct Case {
    size_t size;
    mode_t mode;
    bool available;
  } cases[] = {
      {32, 0600, true},  {32, 0640, false}, {32, 0604, false},
      {31, 0600, false}, {33, 0600, false}, {0, 0600, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " " << std::oct << c.mode);
    // The file goes first because rmdir takes only empty folders. The results are ignored, since
    // on the first pass neither exists yet.
    unlink(KeyPath().c_str());
    rmdir(Folder().c_str());
    WriteKey(c.size, c.mode);
    // Makes the module look at the new file instead of answering from the previous case.
    ResetForTesting();
    EXPECT_EQ(c.available, IsEncryptionAvailable());
    std::string sealed;
    EXPECT_EQ(c.available, EncryptString("x", &sealed));
    // A refused key is left as it is.
    EXPECT_EQ(c.size, vireo::test::ReadFileOrEmpty(KeyPath()).size());
  }
}

TEST_F(OsCryptTest, DamagedOrForeignDataDoesNotDecrypt) {
  std::string sealed;
  ASSERT_TRUE(EncryptString("text", &sealed));
  std::string flipped = sealed;
  // Index 15 is the first ciphertext byte, just behind the prefix and the nonce. One changed bit
  // there, or in the tag at the end, must be enough to fail the check.
  flipped[3 + 12] ^= 0x01;
  std::string tag_flipped = sealed;
  tag_flipped.back() ^= 0x80;
  const std::string cases[] = {
      flipped,
      tag_flipped,
      sealed.substr(0, sealed.size() - 1),
      "v10",
      "v12" + sealed.substr(3),
      "",
  };
  for (const std::string& data : cases) {
    // The marker shows that a failed decryption leaves the caller's string alone, with no partial
    // text in it.
    std::string out = "untouched";
    EXPECT_FALSE(DecryptString(data, &out));
    EXPECT_EQ("untouched", out);
  }

  // Another user's key (another configuration directory).
  base::PathService::Override(base::DIR_ROAMING_APP_DATA,
                              base::FilePath(vireo::test::MakeTempDir()));
  // Drops the first key; without this the old data could still be opened from memory.
  ResetForTesting();
  std::string out;
  EXPECT_FALSE(DecryptString(sealed, &out));
}

TEST_F(OsCryptTest, ControlsFailTheNextCallOrMakeItUnavailable) {
  std::string sealed;
  // The forced failure is used up by one call, so the same call repeated succeeds. The unavailable
  // switch further down instead holds until it is turned off.
  FailNextCallForTesting();
  EXPECT_FALSE(EncryptString("a", &sealed));
  ASSERT_TRUE(EncryptString("a", &sealed));
  std::string out;
  FailNextCallForTesting();
  EXPECT_FALSE(DecryptString(sealed, &out));
  EXPECT_TRUE(DecryptString(sealed, &out));
  SetEncryptionUnavailableForTesting(true);
  EXPECT_FALSE(IsEncryptionAvailable());
  EXPECT_FALSE(DecryptString(sealed, &out));
  SetEncryptionUnavailableForTesting(false);
  EXPECT_TRUE(IsEncryptionAvailable());
}

}  // namespace
}  // namespace os_crypt
