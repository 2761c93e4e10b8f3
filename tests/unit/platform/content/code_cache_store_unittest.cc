/*
 * Exercises a store of script code found by URL and origin, with a hash of the text and a V8 tag
 * checked at each fetch. The tests write entries and read them back through Fetch, first changing
 * one part of the request at a time, then opening new stores over the same directory, and last
 * filling one past its byte limit. The entry and byte counts show whether a refused, damaged or
 * dropped entry has left the accounts as well.
 */
#include "platform/content/browser/code_cache_store.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/functional/bind.h"

namespace content {
namespace {

const GURL kScript("file:///app/pages/main.js");
constexpr char kOrigin[] = "file:";
const std::string kHash(64, 'a');
constexpr uint32_t kTag = 7;

TEST(CodeCacheStoreTest, AnswersOnlyForTheTextV8AndOriginItWasMadeFor) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  // The second pass gives an empty path, so the same answers have to come from a store with no
  // directory behind it.
  for (const base::FilePath& path : {dir.GetPath(), base::FilePath()}) {
    SCOPED_TRACE(path.empty() ? "in memory" : "on disk");
    CodeCacheStore store(path, 1 << 20);
    store.Write(kScript, kOrigin, kHash, kTag, "code");
    struct Case {
      const char* name;
      GURL url;
      std::string origin;
      std::string hash;
      uint32_t tag;
      std::optional<std::string> data;
    } cases[] = {
        {"the same", kScript, kOrigin, kHash, kTag, "code"},
        {"another text", kScript, kOrigin, std::string(64, 'b'), kTag,
         std::nullopt},
        {"another V8", kScript, kOrigin, kHash, kTag + 1, std::nullopt},
        {"another origin", kScript, "https://a.test", kHash, kTag,
         std::nullopt},
        {"another URL", GURL("file:///app/pages/other.js"), kOrigin, kHash,
         kTag, std::nullopt},
    };
    // Each case after the first changes one part of the request, so an unexpected hit names the
    // part that was ignored.
    for (const Case& test : cases) {
      SCOPED_TRACE(test.name);
      EXPECT_EQ(store.Fetch(test.url, test.origin, test.hash, test.tag),
                test.data);
    }
    // A miss for another text keeps the entry for its own.
    EXPECT_EQ(store.Fetch(kScript, kOrigin, kHash, kTag), "code");
  }
}

TEST(CodeCacheStoreTest, EntriesOutliveTheStoreAndDamagedOnesGo) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  // The file name depends on the URL and the origin, not on the hash or the tag, so the test can
  // reach the entry's file from outside the store.
  const base::FilePath file =
      dir.GetPath().AppendASCII(CodeCacheStore::NameOf(kScript, kOrigin));
  {
    CodeCacheStore store(dir.GetPath(), 1 << 20);
    store.Write(kScript, kOrigin, kHash, kTag, std::string(300, 'c'));
  }
  {
    CodeCacheStore store(dir.GetPath(), 1 << 20);
    EXPECT_EQ(store.Fetch(kScript, kOrigin, kHash, kTag),
              std::string(300, 'c'));
    // This instance wrote nothing, so the entry it counts was found on disk.
    EXPECT_EQ(store.entry_count(), 1u);
  }
  // The whole file is kept here because each fetch below deletes the damaged one, and the next
  // case is built from these bytes.
  std::string bytes;
  ASSERT_TRUE(base::ReadFileToString(file, &bytes));
  std::string flipped = bytes;
  // Flipping one bit of the last byte keeps the length right, so only a check of the contents can
  // notice it.
  flipped[flipped.size() - 1] ^= 1;
  for (const std::string& damaged :
       {flipped, bytes.substr(0, bytes.size() - 1), bytes + "x",
        bytes.substr(0, 10), std::string()}) {
    ASSERT_TRUE(base::WriteFile(file, damaged));
    CodeCacheStore store(dir.GetPath(), 1 << 20);
    EXPECT_EQ(store.Fetch(kScript, kOrigin, kHash, kTag), std::nullopt);
    EXPECT_FALSE(base::PathExists(file));
    EXPECT_EQ(store.total_bytes(), 0);
  }
}

TEST(CodeCacheStoreTest, KeepsUnderItsLimitAndClearsByUrl) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  // The limit is 8192 bytes and an eighth of it 1024: the 1100 byte entry is refused, the 800 byte
  // ones are kept.
  CodeCacheStore store(dir.GetPath(), 8 * 1024);
  auto url = [](int i) {
    return GURL("https://a.test/" + std::to_string(i) + ".js");
  };
  // An entry over an eighth of the limit is not kept.
  store.Write(url(0), kOrigin, kHash, kTag, std::string(1100, 'x'));
  EXPECT_EQ(store.entry_count(), 0u);
  // Twelve entries of 800 bytes make 9600, so at least two have to go to get under 8192.
  for (int i = 1; i <= 12; ++i) {
    store.Write(url(i), kOrigin, kHash, kTag, std::string(800, 'x'));
    // The first is used again, so the second is the oldest.
    EXPECT_TRUE(store.Fetch(url(1), kOrigin, kHash, kTag));
  }
  EXPECT_LE(store.total_bytes(), 8 * 1024);
  EXPECT_TRUE(store.Fetch(url(1), kOrigin, kHash, kTag));
  EXPECT_FALSE(store.Fetch(url(2), kOrigin, kHash, kTag));
  EXPECT_TRUE(store.Fetch(url(12), kOrigin, kHash, kTag));

  const size_t before = store.entry_count();
  store.Clear(base::BindRepeating(
      [](const GURL& url) { return url.spec() == "https://a.test/12.js"; }));
  EXPECT_EQ(store.entry_count(), before - 1);
  EXPECT_FALSE(store.Fetch(url(12), kOrigin, kHash, kTag));
  EXPECT_TRUE(store.Fetch(url(1), kOrigin, kHash, kTag));
  // A null callback selects every entry, where the one above picked a single URL.
  store.Clear(base::RepeatingCallback<bool(const GURL&)>());
  EXPECT_EQ(store.entry_count(), 0u);
  EXPECT_EQ(store.total_bytes(), 0);
  EXPECT_FALSE(store.Fetch(url(1), kOrigin, kHash, kTag));
}

}  // namespace
}  // namespace content
