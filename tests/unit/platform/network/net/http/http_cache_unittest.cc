/*
 * Runs HttpCache through storing, finding, updating, evicting and clearing entries. The
 * parameterised tests run against a cache folder and against an empty path, and only the folder
 * runs look at body files. Entries go in with their bytes in `body` and come back with a
 * `stored_body` reader, so checks go through a helper that reads it whole. The last test is disk
 * only, because it reopens the same folder and damages what lies there.
 */
#include "platform/network/net/http/http_cache.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/memory/scoped_refptr.h"

namespace net {
namespace {

// Everything but the body is fixed, so a test can call this again with an empty body to get the
// expected vary list and times.
HttpCache::Entry MakeEntry(const std::string& body) {
  HttpCache::Entry entry;
  entry.head = "HTTP/1.1 200 OK\r\nCache-Control: max-age=60\r\n\r\n";
  entry.vary = {{"accept-language", "fr"}};
  entry.request_time = base::Time::FromSecondsSinceUnixEpoch(1000);
  entry.response_time = base::Time::FromSecondsSinceUnixEpoch(1001);
  entry.body = body;
  return entry;
}

// A found entry's body, read whole.
std::string BodyOf(const HttpCache::Entry& entry) {
  if (!entry.stored_body) {
    return "<none>";
  }
  // An empty body gives an empty string here, which keeps it apart from an entry that has no
  // reader at all.
  std::string body(static_cast<size_t>(entry.stored_body->size()), '\0');
  if (!entry.stored_body->Read(0, body.data(), static_cast<int>(body.size()))) {
    return "<unreadable>";
  }
  return body;
}

// The body files of a cache folder.
std::vector<std::string> BodyFiles(const base::FilePath& directory) {
  std::vector<std::string> names;
  // A folder that can't be opened gives an empty list, the same as one without body files.
  if (DIR* dir = opendir(directory.value().c_str())) {
    while (dirent* item = readdir(dir)) {
      const std::string name = item->d_name;
      if (name.starts_with("body_")) {
        names.push_back(name);
      }
    }
    closedir(dir);
  }
  return names;
}

class HttpCacheTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override { ASSERT_TRUE(temp_.CreateUniqueTempDir()); }
  bool on_disk() const { return GetParam(); }
  base::FilePath directory() const {
    // Only the parent folder exists at this point; the cache is handed the path of a "Cache"
    // folder not yet made.
    return on_disk() ? temp_.GetPath().Append("Cache") : base::FilePath();
  }
  scoped_refptr<HttpCache> Make(int64_t max_size = 0) {
    return base::MakeRefCounted<HttpCache>(directory(), max_size);
  }

  base::ScopedTempDir temp_;
};

TEST_P(HttpCacheTest, KeepsFindsAndClears) {
  auto cache = Make();
  EXPECT_EQ(cache->ComputeSize(), 0);
  EXPECT_FALSE(cache->Find("http://a.test/x"));
  cache->Put("http://a.test/x", MakeEntry("body of x"));
  cache->Put("http://a.test/empty", MakeEntry(""));
  std::optional<HttpCache::Entry> found = cache->Find("http://a.test/x");
  ASSERT_TRUE(found);
  EXPECT_EQ(BodyOf(*found), "body of x");
  EXPECT_EQ(found->vary, MakeEntry("").vary);
  EXPECT_EQ(found->response_time, MakeEntry("").response_time);
  std::optional<HttpCache::Entry> empty = cache->Find("http://a.test/empty");
  ASSERT_TRUE(empty);
  EXPECT_EQ(BodyOf(*empty), "");
  // The body "body of x" is 9 bytes, so a larger total shows that more than body bytes is counted.
  EXPECT_GT(cache->ComputeSize(), 9);
  if (on_disk()) {
    // One file for the one body that has bytes.
    EXPECT_EQ(BodyFiles(directory()).size(), 1u);
  }

  // No body is passed, so the one already stored has to stay with the entry under its new head.
  cache->UpdateHead("http://a.test/x", "HTTP/1.1 200 OK\r\nA: b\r\n\r\n",
                    base::Time::FromSecondsSinceUnixEpoch(5),
                    base::Time::FromSecondsSinceUnixEpoch(6));
  found = cache->Find("http://a.test/x");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->head, "HTTP/1.1 200 OK\r\nA: b\r\n\r\n");
  EXPECT_EQ(BodyOf(*found), "body of x");
  // What was found stays readable when the entry is replaced or goes.
  cache->Put("http://a.test/x", MakeEntry("new body"));
  EXPECT_EQ(BodyOf(*found), "body of x");
  EXPECT_EQ(BodyOf(*cache->Find("http://a.test/x")), "new body");

  cache->Remove("http://a.test/empty");
  EXPECT_FALSE(cache->Find("http://a.test/empty"));
  cache->Clear();
  EXPECT_EQ(cache->ComputeSize(), 0);
  EXPECT_FALSE(cache->Find("http://a.test/x"));
  if (on_disk()) {
    EXPECT_TRUE(BodyFiles(directory()).empty());
  }
}

TEST_P(HttpCacheTest, DropsTheLeastRecentlyUsedPastItsLimit) {
  // Room for eight entries of about 150 bytes; one of more than an eighth
  // of the limit is never kept.
  auto cache = Make(8 * 160);
  // With the 46-byte head this makes 146 bytes, under the 160 that an eighth of the limit allows.
  const std::string body(100, 'b');
  for (const char* key : {"k1", "k2", "k3"}) {
    cache->Put(key, MakeEntry(body));
  }
  EXPECT_TRUE(cache->Find("k1"));  // k2 is now the oldest.
  // Eight more entries make eleven, at least 1606 bytes against a limit of 1280, so at least three
  // must go. Finding k1 in each round keeps it recent, which leaves k2 and k3 as the first to be
  // dropped.
  for (int i = 4; i < 12; ++i) {
    cache->Put("k" + std::to_string(i), MakeEntry(body));
    EXPECT_TRUE(cache->Find("k1"));
  }
  EXPECT_FALSE(cache->Find("k2"));
  EXPECT_FALSE(cache->Find("k3"));
  EXPECT_TRUE(cache->Find("k11"));
  EXPECT_LE(cache->ComputeSize(), 8 * 160);
  // The body alone is over 160 bytes, so the entry is refused although 200 bytes would fit the
  // whole limit.
  cache->Put("big", MakeEntry(std::string(200, 'x')));
  EXPECT_FALSE(cache->Find("big"));
}

TEST_P(HttpCacheTest, ReadsPiecesOfABodyInsideItOnly) {
  auto cache = Make();
  cache->Put("k", MakeEntry("0123456789"));
  std::optional<HttpCache::Entry> found = cache->Find("k");
  ASSERT_TRUE(found);
  // The body has 10 bytes. An empty read at offset 10 is allowed, but not at 11; 7 + 4 ends at 11
  // and is refused. SIZE_MAX catches a bounds check whose sum wraps round or turns negative.
  const struct {
    int64_t offset;
    size_t size;
    const char* bytes;  // Null: refused.
  } kCases[] = {
      {0, 10, "0123456789"},  {3, 4, "3456"},   {10, 0, ""},
      {7, 4, nullptr},        {-1, 2, nullptr}, {11, 0, nullptr},
      {0, SIZE_MAX, nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.offset << "+" << c.size);
    // The leftover byte shows that a read replaces the vector's contents: appending would give
    // "x3456" for the second case.
    std::vector<uint8_t> out = {'x'};
    const bool read = found->stored_body->ReadInto(c.offset, c.size, &out);
    ASSERT_EQ(read, c.bytes != nullptr);
    if (read) {
      EXPECT_EQ(std::string(out.begin(), out.end()), c.bytes);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(DiskAndMemory, HttpCacheTest, testing::Bool());

TEST(HttpCacheDiskTest, OutlivesItsObjectAndSurvivesDamage) {
  base::ScopedTempDir temp;
  ASSERT_TRUE(temp.CreateUniqueTempDir());
  const base::FilePath directory = temp.GetPath().Append("Cache");
  // The temporary reference ends with this statement, so the find below goes through a second
  // object that has only the folder to read from.
  base::MakeRefCounted<HttpCache>(directory, 0)
      ->Put("http://a.test/", MakeEntry("kept"));
  auto reopened = base::MakeRefCounted<HttpCache>(directory, 0);
  std::optional<HttpCache::Entry> found = reopened->Find("http://a.test/");
  ASSERT_TRUE(found);
  EXPECT_EQ(BodyOf(*found), "kept");
  EXPECT_EQ(found->request_time, MakeEntry("").request_time);

  // A body file that went makes its entry a miss, and the entry goes.
  for (const std::string& name : BodyFiles(directory)) {
    ASSERT_TRUE(base::DeleteFile(directory.Append(name)));
  }
  EXPECT_FALSE(reopened->Find("http://a.test/"));
  EXPECT_EQ(reopened->ComputeSize(), 0);
  // The test lets go of its cache before overwriting the index file beneath it.
  reopened = nullptr;

  // An index that is no database is moved aside; the cache starts empty.
  ASSERT_TRUE(base::WriteFile(directory.Append(HttpCache::kIndexFileName),
                              std::string(4096, 'z')));
  auto fresh = base::MakeRefCounted<HttpCache>(directory, 0);
  EXPECT_EQ(fresh->ComputeSize(), 0);
  fresh->Put("http://b.test/", MakeEntry("new"));
  EXPECT_TRUE(fresh->Find("http://b.test/"));
  EXPECT_TRUE(base::PathExists(
      directory.Append(std::string(HttpCache::kIndexFileName) + ".corrupt")));
}

}  // namespace
}  // namespace net
