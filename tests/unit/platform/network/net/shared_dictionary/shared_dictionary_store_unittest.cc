/*
 * Checks a dictionary's path from header field to use: the field is parsed, its pattern is
 * compiled against the dictionary's URL, the store keeps the body under an isolation key and finds
 * it for later requests, and a compressed body is decoded against it. The parameterized tests run
 * the same steps on a store in memory and one over a folder. The disk tests open several stores
 * over one folder, so what a later store finds must have come from the files. Time is passed in by
 * the caller, which lets expiry and ranges be tested without waiting.
 */
#include "platform/network/net/shared_dictionary/shared_dictionary_store.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zstd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/functional/bind.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/network/net/shared_dictionary/dcz_decoder.h"

namespace net {
namespace {

// The two keys differ in their first origin only and share the second, so a lookup that ignored
// the first would mix them up.
const SharedDictionaryIsolationKey kKey{"https://a.test", "https://a.test"};
const SharedDictionaryIsolationKey kOtherKey{"https://b.test",
                                             "https://a.test"};

// Rows that must not parse leave the remaining members empty; these are not read, since the
// comparisons run only after a successful parse. An empty id in a parsing row means the field had
// none.
TEST(UseAsDictionaryTest, ReadsTheFieldsMembers) {
  struct Case {
    const char* field;
    bool parses;
    const char* match;
    std::vector<std::string> dest;
    const char* id;
  } cases[] = {
      {R"(match="/app/*")", true, "/app/*", {}, ""},
      {R"(match="/a", match-dest=("document" "script"), id="v\"1")",
       true,
       "/a",
       {"document", "script"},
       "v\"1"},
      {R"(match="/a";p=1, type=raw, extra=?1)", true, "/a", {}, ""},
      {R"(match="/a", type=other)", false},
      {R"(match=/a)", false},
      {R"(id="x")", false},
      {R"(match="")", false},
      {R"(match="/a", match-dest="document")", false},
      {R"(match="/a" junk)", false},
      {R"(match="/a", match-dest=("document")", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    std::optional<DictionaryRegistration> parsed =
        ParseUseAsDictionary(c.field);
    ASSERT_EQ(parsed.has_value(), c.parses);
    if (parsed) {
      EXPECT_EQ(parsed->match, c.match);
      EXPECT_EQ(parsed->match_dest, c.dest);
      EXPECT_EQ(parsed->id, c.id);
    }
  }
}

TEST(DictionaryPatternTest, MatchesPathAndSearchOfTheSameOrigin) {
  const GURL base("https://a.test/dict/d.dat");
  struct Case {
    const char* pattern;
    const char* url;
    bool matches;
  } cases[] = {
      {"/app/*", "https://a.test/app/main.js", true},
      {"/app/*", "https://a.test/app/", true},
      {"/app/*", "https://a.test/app/x?v=2", true},
      {"/app/*", "https://a.test/ap", false},
      {"/app/*", "https://b.test/app/main.js", false},
      {"/app/*", "http://a.test/app/main.js", false},
      {"/app/*", "https://a.test:8443/app/main.js", false},
      {"/v/:ver/main.js", "https://a.test/v/12/main.js", true},
      {"/v/:ver/main.js", "https://a.test/v/1/2/main.js", false},
      {"/v/:ver/main.js", "https://a.test/v//main.js", false},
      {"/exact", "https://a.test/exact", true},
      {"/exact", "https://a.test/exact/more", false},
      {"/s?v=*", "https://a.test/s?v=3", true},
      {"/s?v=*", "https://a.test/s?w=3", false},
      {"/lit\\*", "https://a.test/lit*", true},
      {"/lit\\*", "https://a.test/litx", false},
      {"https://a.test/app/*", "https://a.test/app/x", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " " + c.url);
    std::optional<DictionaryPattern> pattern =
        DictionaryPattern::Create(c.pattern, base);
    // Matches is called through the optional, so a pattern that fails to compile must end the test
    // first.
    ASSERT_TRUE(pattern);
    EXPECT_EQ(pattern->Matches(GURL(c.url)), c.matches);
  }
  // Regular expressions, other origins and names without a name are
  // refused.
  for (const char* refused : {"/a/(\\d+)", "/a/{x}?", "https://b.test/*",
                              "https://*.a.test/*", "/a/:", "a/*"}) {
    SCOPED_TRACE(refused);
    EXPECT_FALSE(DictionaryPattern::Create(refused, base));
  }
}

// Returns the 32 raw bytes, not text. File names and the reported hash need them turned into hex,
// while MakeDcz puts them into its header as they are.
std::string Sha256(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
  return std::string(reinterpret_cast<char*>(digest), length);
}

// Each case runs in memory and in a folder.
class SharedDictionaryStoreTest : public testing::TestWithParam<bool> {
 protected:
  // For false the store built by the member initializer stays, which works in memory. For true it
  // is replaced by one over a subfolder that nothing here creates, so the store has to make the
  // folder itself.
  void SetUp() override {
    if (GetParam()) {
      ASSERT_TRUE(dir_.CreateUniqueTempDir());
      store_ = base::MakeRefCounted<SharedDictionaryStore>(
          dir_.GetPath().Append(base::FilePath("dictionaries")));
    }
  }
  // The id is derived from the URL, so MatchedId can tell which registration won. Registrations
  // carry the fixed now_, which keeps expiry and range checks exact.
  bool Register(const SharedDictionaryIsolationKey& key,
                const char* url,
                const char* match,
                std::vector<std::string> dest = {},
                base::TimeDelta lifetime = base::Hours(1),
                std::string body = "dictionary") {
    return store_->Register(key, GURL(url),
                            {match, std::move(dest), std::string("id-") + url},
                            now_, lifetime, std::move(body));
  }
  std::string MatchedId(const SharedDictionaryIsolationKey& key,
                        const char* url,
                        const char* destination = "",
                        base::Time at = base::Time()) {
    // A null time, the default, stands for now_; a test passes a later one to look past an expiry.
    auto match = store_->FindMatch(key, GURL(url), destination,
                                   at.is_null() ? now_ : at);
    return match ? match->id : "none";
  }

  base::ScopedTempDir dir_;
  // Declared after dir_, so it is destroyed first and the store's reference is dropped before the
  // temporary folder is deleted.
  scoped_refptr<SharedDictionaryStore> store_ =
      base::MakeRefCounted<SharedDictionaryStore>();
  const base::Time now_ = base::Time::Now();
};

INSTANTIATE_TEST_SUITE_P(InMemoryAndOnDisk,
                         SharedDictionaryStoreTest,
                         testing::Bool());

TEST_P(SharedDictionaryStoreTest, FindsTheLongestLiveMatchOfTheKey) {
  ASSERT_TRUE(Register(kKey, "https://a.test/d1", "/app/*"));
  ASSERT_TRUE(Register(kKey, "https://a.test/d2", "/app/js/*", {"script"}));
  ASSERT_TRUE(
      Register(kKey, "https://a.test/d3", "/old/*", {}, base::Seconds(10)));
  EXPECT_EQ(MatchedId(kKey, "https://a.test/app/js/x.js", "script"),
            "id-https://a.test/d2");
  // The longer one is for scripts only.
  EXPECT_EQ(MatchedId(kKey, "https://a.test/app/js/x.js", "document"),
            "id-https://a.test/d1");
  EXPECT_EQ(MatchedId(kOtherKey, "https://a.test/app/js/x.js"), "none");
  EXPECT_EQ(MatchedId(kKey, "https://a.test/old/x"), "id-https://a.test/d3");
  // Expired: no match, and gone from the entries.
  EXPECT_EQ(
      MatchedId(kKey, "https://a.test/old/x", "", now_ + base::Minutes(1)),
      "none");
  // GetInfo takes no time and the real clock has not moved ten seconds, so the count falls from 3
  // to 2 through the lookup made one minute ahead.
  EXPECT_EQ(store_->GetInfo(kKey).size(), 2u);
}

// A zero lifetime, a pattern for another origin and one with a group are each refused, and a
// refusal must leave no trace: the usage list stays empty, without even an entry of size 0 for the
// key.
TEST_P(SharedDictionaryStoreTest, KeepsOnlyWhatCanBeUsed) {
  EXPECT_FALSE(
      Register(kKey, "https://a.test/d", "/a/*", {}, base::TimeDelta()));
  EXPECT_FALSE(Register(kKey, "https://a.test/d", "https://b.test/*"));
  EXPECT_FALSE(Register(kKey, "https://a.test/d", "/(x)"));
  EXPECT_TRUE(store_->GetUsageInfo().empty());
  // The same URL again replaces it.
  ASSERT_TRUE(
      Register(kKey, "https://a.test/d", "/a/*", {}, base::Hours(1), "first"));
  ASSERT_TRUE(Register(kKey, "https://a.test/d", "/b/*", {}, base::Hours(1),
                       "second!"));
  const auto infos = store_->GetInfo(kKey);
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0].match, "/b/*");
  // "second!" has 7 bytes and "first" has 5, so a total of both or a stale size would show here.
  EXPECT_EQ(infos[0].size, 7u);
  std::string hex;
  // The byte must be unsigned: as a signed char, a value from 0x80 up would give a negative index
  // after the shift. For example, 0xa7 gives 'a' from its high half and '7' from its low half.
  for (unsigned char byte : Sha256("second!")) {
    static constexpr char kDigits[] = "0123456789abcdef";
    hex += {kDigits[byte >> 4], kDigits[byte & 15]};
  }
  EXPECT_EQ(infos[0].hash, hex);
  // This is the lifetime given at registration, not a point in time and not the time left.
  EXPECT_EQ(infos[0].expiration, base::Hours(1));
}

TEST_P(SharedDictionaryStoreTest, UsageAndClearing) {
  ASSERT_TRUE(
      Register(kKey, "https://a.test/d1", "/a/*", {}, base::Hours(1), "12345"));
  ASSERT_TRUE(
      Register(kKey, "https://a.test/d2", "/b/*", {}, base::Hours(1), "123"));
  ASSERT_TRUE(Register(kOtherKey, "https://b.test/d", "/c/*"));
  auto usage = store_->GetUsageInfo();
  ASSERT_EQ(usage.size(), 2u);
  EXPECT_EQ(usage[0].key, kKey);
  // The bodies "12345" and "123" add up to 5 + 3 = 8 bytes under one key.
  EXPECT_EQ(usage[0].total_size, 8u);

  store_->ClearForIsolationKey(kOtherKey);
  ASSERT_EQ(store_->GetUsageInfo().size(), 1u);

  // By URL: the filter sees dictionary URLs and the key's origins.
  store_->Clear(
      base::Time(), base::Time::Max(),
      base::BindRepeating([](const GURL& url) { return url.path() == "/d1"; }));
  // Only /d1 passes the filter, so /d2 is the entry that remains.
  ASSERT_EQ(store_->GetInfo(kKey).size(), 1u);
  // Outside the time range nothing goes.
  store_->Clear(base::Time(), now_, {});
  ASSERT_EQ(store_->GetInfo(kKey).size(), 1u);
  store_->Clear(base::Time(), base::Time::Max(), {});
  EXPECT_TRUE(store_->GetUsageInfo().empty());
}

// With a limit of 10 bytes, two bodies of 4 fit and a third would make 12, so one entry has to go.
// The lookup one second later makes /1 the most recently used, which leaves /2 as the one to drop,
// although /1 was stored first.
TEST(SharedDictionaryStoreLimitTest, TheLeastRecentlyUsedGoPastTheLimit) {
  auto store = base::MakeRefCounted<SharedDictionaryStore>(10);
  const base::Time now = base::Time::Now();
  // The three entries share one registration time, so only the lookup sets their last uses apart.
  const auto put = [&](const char* url, const char* match, const char* body) {
    return store->Register(kKey, GURL(url), {match, {}, url}, now,
                           base::Hours(1), body);
  };
  ASSERT_TRUE(put("https://a.test/1", "/one", "aaaa"));
  ASSERT_TRUE(put("https://a.test/2", "/two", "bbbb"));
  // The first is used later than the second.
  ASSERT_TRUE(store->FindMatch(kKey, GURL("https://a.test/one"), "",
                               now + base::Seconds(1)));
  ASSERT_TRUE(put("https://a.test/3", "/three", "cccc"));
  std::vector<std::string> left;
  // The comparison below is on a vector, so it also relies on GetInfo listing the entries in the
  // order they were registered.
  for (const auto& info : store->GetInfo(kKey)) {
    left.push_back(info.url.spec());
  }
  EXPECT_EQ(left,
            (std::vector<std::string>{"https://a.test/1", "https://a.test/3"}));
  // One larger than the whole limit is not kept.
  EXPECT_FALSE(put("https://a.test/4", "/four", "12345678901"));
}

// The folder's file names, the index's among them.
std::set<std::string> FileNames(const base::FilePath& dir) {
  std::set<std::string> names;
  std::error_code error;
  // Given an error code, opening a missing folder yields an empty range instead of throwing, so
  // the result is then an empty set.
  for (const auto& item :
       std::filesystem::directory_iterator(dir.value(), error)) {
    names.insert(item.path().filename().string());
  }
  return names;
}

// The store names its body files by this lower-case form of the SHA-256, so the tests use it to
// find, damage and count them.
std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : bytes) {
    hex += {kDigits[byte >> 4], kDigits[byte & 15]};
  }
  return hex;
}

// Holds the folder's path but no store, so that a test decides when one is opened and dropped,
// much as a restart would do.
class SharedDictionaryDiskTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.CreateUniqueTempDir());
    dir_ = temp_.GetPath().Append(base::FilePath("dictionaries"));
  }
  // Some tests call this while an earlier store is still alive, so changes must already be in the
  // folder by then and not wait for the store's destruction.
  scoped_refptr<SharedDictionaryStore> Open() {
    return base::MakeRefCounted<SharedDictionaryStore>(dir_);
  }
  // A failed ASSERT returns from this helper only and the calling test runs on. The fixed "script"
  // destination is the one Found asks for.
  static void Put(SharedDictionaryStore* store,
                  const SharedDictionaryIsolationKey& key,
                  const char* url,
                  const char* match,
                  const std::string& body) {
    ASSERT_TRUE(store->Register(key, GURL(url), {match, {"script"}, "v1"},
                                base::Time::Now(), base::Hours(1), body));
  }
  // Answers with the body instead of the id, so a match counts only if the contents came back
  // intact.
  static std::string Found(SharedDictionaryStore* store,
                           const SharedDictionaryIsolationKey& key,
                           const char* url) {
    auto match = store->FindMatch(key, GURL(url), "script", base::Time::Now());
    return match ? match->body : "none";
  }

  base::ScopedTempDir temp_;
  base::FilePath dir_;
};

TEST_F(SharedDictionaryDiskTest, ASecondStoreOverTheFolderFindsTheSame) {
  {
    // The inner scope drops the first store before the second opens, so the second can know the
    // entries only from the folder.
    auto store = Open();
    Put(store.get(), kKey, "https://a.test/d1", "/a/*", "first body");
    Put(store.get(), kOtherKey, "https://b.test/d", "/b/*", "second body");
    // The same body for another key shares its file.
    Put(store.get(), kOtherKey, "https://b.test/d2", "/c/*", "first body");
  }
  // Three registrations leave two body files plus the index, because files are named by content
  // and "first body" was stored twice.
  EXPECT_EQ(FileNames(dir_),
            (std::set<std::string>{"index.json", Hex(Sha256("first body")),
                                   Hex(Sha256("second body"))}));
  auto store = Open();
  const auto infos = store->GetInfo(kKey);
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0].url, GURL("https://a.test/d1"));
  EXPECT_EQ(infos[0].match_dest, std::vector<std::string>{"script"});
  EXPECT_EQ(infos[0].id, "v1");
  EXPECT_EQ(infos[0].expiration, base::Hours(1));
  EXPECT_EQ(infos[0].size, 10u);
  EXPECT_EQ(Found(store.get(), kKey, "https://a.test/a/x.js"), "first body");
  EXPECT_EQ(Found(store.get(), kOtherKey, "https://b.test/b/x.js"),
            "second body");

  // A body goes with the last entry naming it.
  store->ClearForIsolationKey(kKey);
  // The entry for d2 under the other key still names this body, so clearing the first key must not
  // delete the file.
  EXPECT_EQ(FileNames(dir_).count(Hex(Sha256("first body"))), 1u);
  store->Clear(base::Time(), base::Time::Max(), {});
  EXPECT_EQ(FileNames(dir_), std::set<std::string>{"index.json"});
  EXPECT_TRUE(Open()->GetUsageInfo().empty());
}

// Every case harms only the bad entry, in its file or in the index, and expects the same outcome:
// that entry and its body file are gone, while the good one still answers.
TEST_F(SharedDictionaryDiskTest, ADamagedEntryIsDroppedAndTheRestKept) {
  const std::string good = "good body";
  const std::string bad = "bad body";
  struct Case {
    const char* what;
    std::function<void(const base::FilePath& dir)> damage;
  } cases[] = {
      {"body changed, same size",
       [&](const base::FilePath& dir) {
         // "BAD body" has the same 8 bytes in length as the original, so a size check would pass
         // and only the hash can reveal the change.
         ASSERT_TRUE(
             base::WriteFile(dir.AppendASCII(Hex(Sha256(bad))), "BAD body"));
       }},
      {"body cut short",
       [&](const base::FilePath& dir) {
         ASSERT_TRUE(base::WriteFile(dir.AppendASCII(Hex(Sha256(bad))), "bad"));
       }},
      {"body gone",
       [&](const base::FilePath& dir) {
         ASSERT_TRUE(base::DeleteFile(dir.AppendASCII(Hex(Sha256(bad)))));
       }},
      {"entry's hash not a file name",
       [&](const base::FilePath& dir) {
         std::string index;
         ASSERT_TRUE(
             base::ReadFileToString(dir.AppendASCII("index.json"), &index));
         const std::string hash = Hex(Sha256(bad));
         // The new name would lead out of the folder, so the entry must be dropped instead of
         // followed. The index has to hold the hash as lower-case hex for find to succeed;
         // otherwise replace would throw.
         index.replace(index.find(hash), hash.size(), "../../elsewhere");
         ASSERT_TRUE(base::WriteFile(dir.AppendASCII("index.json"), index));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from nothing. In the first one the folder does not exist yet, and deleting
    // a missing path counts as success.
    ASSERT_TRUE(base::DeletePathRecursively(dir_));
    {
      auto store = Open();
      Put(store.get(), kKey, "https://a.test/good", "/good/*", good);
      Put(store.get(), kKey, "https://a.test/bad", "/bad/*", bad);
    }
    c.damage(dir_);
    auto store = Open();
    // The lookup comes before the counts, so the test accepts damage noticed either at opening or
    // at first use.
    EXPECT_EQ(Found(store.get(), kKey, "https://a.test/bad/x"), "none");
    EXPECT_EQ(Found(store.get(), kKey, "https://a.test/good/x"), good);
    ASSERT_EQ(store->GetInfo(kKey).size(), 1u);
    EXPECT_EQ(FileNames(dir_),
              (std::set<std::string>{"index.json", Hex(Sha256(good))}));
    // Dropped for good: the next run does not see it either.
    EXPECT_EQ(Open()->GetInfo(kKey).size(), 1u);
  }
}

// The index is cut off in the middle of a string. Opening must still give a working store: the
// same dictionary is registered again and then read back through another one.
TEST_F(SharedDictionaryDiskTest, AnIndexThatDoesNotReadStartsEmpty) {
  {
    auto store = Open();
    Put(store.get(), kKey, "https://a.test/d", "/a/*", "body");
  }
  ASSERT_TRUE(base::WriteFile(dir_.AppendASCII("index.json"), "{\"dict"));
  auto store = Open();
  EXPECT_TRUE(store->GetUsageInfo().empty());
  // Its bodies no longer belong to anything.
  EXPECT_EQ(FileNames(dir_).count(Hex(Sha256("body"))), 0u);
  Put(store.get(), kKey, "https://a.test/d", "/a/*", "body");
  // The store from Open is a temporary that lives until the whole expression ends, so the raw
  // pointer stays valid throughout Found.
  EXPECT_EQ(Found(Open().get(), kKey, "https://a.test/a/x"), "body");
}

// Builds a body as a server would send it: 8 fixed bytes, the 32-byte hash of the dictionary, then
// the compressed data, which therefore begins at offset 40.
std::string MakeDcz(const std::string& dictionary, const std::string& body) {
  // ZSTD_compressBound gives the worst-case size, so compression cannot run out of room; the
  // string is cut to the real size afterwards.
  std::string out(ZSTD_compressBound(body.size()), '\0');
  ZSTD_CCtx* context = ZSTD_createCCtx();
  const size_t size = ZSTD_compress_usingDict(
      context, out.data(), out.size(), body.data(), body.size(),
      dictionary.data(), dictionary.size(), 3);
  ZSTD_freeCCtx(context);
  // ASSERT works only in functions returning void, so this helper uses EXPECT. Errors come back in
  // the same value as the size, hence the test before it is used.
  EXPECT_FALSE(ZSTD_isError(size));
  out.resize(size);
  // The explicit length 8 is needed because the literal holds zero bytes, at the first of which a
  // plain C string would end.
  return std::string("\x5e\x2a\x4d\x18\x20\x00\x00\x00", 8) +
         Sha256(dictionary) + out;
}

TEST(DczDecoderTest, DecodesAgainstTheDictionaryItNames) {
  const std::string dictionary(4096, 'd');
  const std::string body = std::string(3000, 'd') + "tail";
  const std::string dcz = MakeDcz(dictionary, body);
  // The body is 3004 bytes, far below the limit of 1 << 20, and mostly repeats the dictionary.
  EXPECT_EQ(DecodeDczBody(dcz, dictionary, Sha256(dictionary), 1 << 20), body);

  const std::string other(4096, 'e');
  // Each row changes one thing from the call that succeeded. In the first, the dictionary itself
  // is still the right one and only the expected hash differs, so the refusal must come from
  // comparing it with the header. Cutting at 40 leaves a complete header with no data, or the data
  // with no header. The limit of 100 is below the 3004 bytes the body decodes to.
  struct Case {
    const char* name;
    std::string data;
    std::string dictionary_hash;
    size_t limit;
  } failures[] = {
      {"another dictionary's hash", dcz, Sha256(other), 1 << 20},
      {"cut short", dcz.substr(0, dcz.size() - 3), Sha256(dictionary), 1 << 20},
      {"header only", dcz.substr(0, 40), Sha256(dictionary), 1 << 20},
      {"no header", dcz.substr(40), Sha256(dictionary), 1 << 20},
      {"past the limit", dcz, Sha256(dictionary), 100},
  };
  for (const Case& c : failures) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(DecodeDczBody(c.data, dictionary, c.dictionary_hash, c.limit));
  }
}

}  // namespace
}  // namespace net
