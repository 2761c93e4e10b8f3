#include "src/browser/file_access_handle_tokens.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "platform/base/base64.h"
#include "platform/base/base_paths.h"
#include "platform/base/files/file_util.h"
#include "platform/base/path_service.h"
#include "platform/network/url/gurl.h"
#include "platform/os_crypt/os_crypt.h"
#include "tests/support/child_process.h"

namespace vireo {
namespace {

using Tokens = FileAccessHandleTokens;

url::Origin OriginOf(const char* url) {
  return url::Origin::Create(GURL(url));
}

Tokens::Key KeyOf(uint8_t fill) {
  Tokens::Key key;
  key.fill(fill);
  return key;
}

class FileAccessHandleTokensTest : public testing::Test {
 protected:
  const Tokens tokens_{KeyOf(1)};
  const url::Origin a_ = OriginOf("https://a.test");
  const Tokens::Binding file_{Tokens::HandleKind::kFile,
                              base::FilePath("/home/u/notes.txt"), "notes.txt"};
};

TEST_F(FileAccessHandleTokensTest, ATokenOpensForItsOriginAsWhatWasSealed) {
  const std::string token = tokens_.Seal(a_, file_);
  std::optional<Tokens::Binding> opened = tokens_.Open(token, a_);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->kind, file_.kind);
  EXPECT_EQ(opened->path, file_.path);
  EXPECT_EQ(opened->name, file_.name);
  // The page learns no path from it, and no two seals look alike.
  EXPECT_EQ(token.find("notes"), std::string::npos);
  EXPECT_NE(tokens_.Seal(a_, file_), token);
  const Tokens::Binding folder{Tokens::HandleKind::kDirectory,
                               base::FilePath("/"), ""};
  opened = tokens_.Open(tokens_.Seal(a_, folder), a_);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->kind, Tokens::HandleKind::kDirectory);
  EXPECT_EQ(opened->path, base::FilePath("/"));
}

// What a hostile renderer may present: another origin's or session's token,
// or one it changed, cut or made up. None opens.
TEST_F(FileAccessHandleTokensTest, ForeignChangedOrCutTokensOpenNothing) {
  const std::string token = tokens_.Seal(a_, file_);
  const std::string bytes = *base::Base64Decode(token);
  std::string other_version = bytes;
  other_version[0] = 2;
  const struct {
    const char* name;
    std::string token;
    url::Origin origin;
  } kForged[] = {
      {"another origin", token, OriginOf("https://b.test")},
      {"another port", token, OriginOf("https://a.test:444")},
      {"an opaque origin", token, url::Origin()},
      {"another session's key", Tokens(KeyOf(2)).Seal(a_, file_), a_},
      {"empty", "", a_},
      {"no base64", "!!!!", a_},
      {"the text cut", token.substr(0, token.size() - 4), a_},
      {"another version", base::Base64Encode(other_version), a_},
      {"too long", std::string(20000, 'A'), a_},
  };
  for (const auto& forged : kForged) {
    EXPECT_FALSE(tokens_.Open(forged.token, forged.origin)) << forged.name;
  }
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::string changed = bytes;
    changed[i] ^= 0x01;
    EXPECT_FALSE(tokens_.Open(base::Base64Encode(changed), a_)) << "byte " << i;
  }
  for (size_t size = 0; size < bytes.size(); ++size) {
    EXPECT_FALSE(tokens_.Open(base::Base64Encode(bytes.substr(0, size)), a_))
        << "cut to " << size;
  }
  // Opaque origins all look alike: they get no token at all.
  EXPECT_EQ(tokens_.Seal(url::Origin(), file_), "");
}

// A persistent session keeps its key (only for its user), so its tokens
// open in a later run; a key file that is not one gives a new key.
TEST(FileAccessHandleKeyTest, TheSessionFolderKeepsTheKeyEncrypted) {
  const base::FilePath folder = base::FilePath(test::MakeTempDir()).Append("s");
  base::PathService::Override(base::DIR_ROAMING_APP_DATA,
                              base::FilePath(test::MakeTempDir()));
  os_crypt::ResetForTesting();
  ASSERT_TRUE(os_crypt::SaveNewKey(std::string(32, 'k')));
  // Without the user's key store nothing is kept: handles last the run.
  os_crypt::SetEncryptionUnavailableForTesting(true);
  EXPECT_FALSE(Tokens::LoadOrCreateKey(folder));
  os_crypt::SetEncryptionUnavailableForTesting(false);
  std::optional<Tokens::Key> key = Tokens::LoadOrCreateKey(folder);
  ASSERT_TRUE(key);
  const base::FilePath file = folder.Append(Tokens::kKeyFileName);
  struct stat status;
  ASSERT_EQ(::stat(file.value().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  // What is kept is not the key itself.
  std::string kept;
  ASSERT_TRUE(base::ReadFileToString(file, &kept));
  EXPECT_EQ(kept.find(std::string(reinterpret_cast<const char*>(key->data()),
                                  key->size())),
            std::string::npos);
  const url::Origin origin = OriginOf("file:///");
  const Tokens::Binding binding{Tokens::HandleKind::kFile,
                                base::FilePath("/a/b"), "b"};
  const std::string token = Tokens(*key).Seal(origin, binding);
  std::optional<Tokens::Key> again = Tokens::LoadOrCreateKey(folder);
  ASSERT_TRUE(again);
  EXPECT_TRUE(Tokens(*again).Open(token, origin));

  ASSERT_TRUE(base::WriteFile(file, "short"));
  std::optional<Tokens::Key> replaced = Tokens::LoadOrCreateKey(folder);
  ASSERT_TRUE(replaced);
  EXPECT_NE(*replaced, *key);
  EXPECT_FALSE(Tokens(*replaced).Open(token, origin));
  os_crypt::ResetForTesting();
}

}  // namespace
}  // namespace vireo
