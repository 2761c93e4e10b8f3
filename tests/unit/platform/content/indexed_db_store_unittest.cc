// The partition's IndexedDB store: databases by origin and name on disk
// across stores, commits refused over a version another document changed,
// removal by database and by origin, and stores kept in memory.

#include "platform/content/browser/indexed_db/indexed_db_store.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"

namespace content {
namespace {

using blink::mojom::IndexedDBWrite;
using Kind = IndexedDBWrite::Kind;

constexpr char kA[] = "https://a.test";
constexpr char kB[] = "https://b.test";

IndexedDBWrite Put(uint32_t store, std::string key, std::string value) {
  return {Kind::kPut, store, std::move(key), std::move(value)};
}

// The records of a database as "store:value" texts, in the store's order.
std::vector<std::string> RecordsOf(IndexedDBStore& store,
                                   const std::string& origin,
                                   const std::string& name) {
  std::vector<std::string> texts;
  if (auto database = store.Read(origin, name)) {
    for (const auto& record : database->records) {
      texts.push_back(std::to_string(record.store) + ":" + record.value);
    }
  }
  return texts;
}

TEST(IndexedDBStoreTest, DatabasesLastOnDiskByOriginAndName) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  {
    IndexedDBStore store(dir.GetPath());
    ASSERT_TRUE(store.Commit(kA, "\"shop\"", 0, 1, "{\"schema\":1}",
                             {Put(1, "n1", std::string("one\0bytes", 9)),
                              Put(1, "n2", "two"), Put(2, "s\"x\"", "note")}));
    ASSERT_TRUE(store.Commit(kB, "\"shop\"", 0, 3, "{}", {Put(1, "n1", "b")}));
    // A later commit replaces, deletes and clears.
    ASSERT_TRUE(store.Commit(kA, "\"shop\"", 1, 1, "{\"schema\":2}",
                             {Put(1, "n2", "TWO"),
                              {Kind::kDelete, 1, "n1", ""},
                              {Kind::kClearStore, 2, "", ""}}));
  }
  EXPECT_TRUE(base::PathExists(IndexedDBStore::FileIn(dir.GetPath())));
  IndexedDBStore store(dir.GetPath());
  std::optional<blink::mojom::IndexedDBStoredDatabase> shop =
      store.Read(kA, "\"shop\"");
  ASSERT_TRUE(shop);
  EXPECT_EQ(shop->version, 1u);
  EXPECT_EQ(shop->schema, "{\"schema\":2}");
  EXPECT_EQ(RecordsOf(store, kA, "\"shop\""),
            std::vector<std::string>{"1:TWO"});
  EXPECT_EQ(RecordsOf(store, kB, "\"shop\""), std::vector<std::string>{"1:b"});
  EXPECT_FALSE(store.Read(kA, "\"other\""));
  ASSERT_EQ(store.List(kB).size(), 1u);
  EXPECT_EQ(store.List(kB)[0].name, "\"shop\"");
  EXPECT_EQ(store.List(kB)[0].version, 3u);
  EXPECT_TRUE(store.List("https://c.test").empty());
}

TEST(IndexedDBStoreTest, CommitsOverAnotherVersionAreRefused) {
  IndexedDBStore store{base::FilePath()};
  ASSERT_TRUE(store.Commit(kA, "db", 0, 2, "v2", {Put(1, "k", "kept")}));
  // A document that read version 1, or none, is behind.
  EXPECT_FALSE(store.Commit(kA, "db", 1, 1, "v1", {Put(1, "k", "lost")}));
  EXPECT_FALSE(store.Commit(kA, "db", 0, 1, "v1", {Put(1, "k", "lost")}));
  EXPECT_EQ(store.Read(kA, "db")->schema, "v2");
  EXPECT_EQ(RecordsOf(store, kA, "db"), std::vector<std::string>{"1:kept"});
  // Once deleted, only a new database's commit is taken.
  store.Delete(kA, "db");
  EXPECT_FALSE(store.Read(kA, "db"));
  EXPECT_FALSE(store.Commit(kA, "db", 2, 2, "v2", {Put(1, "k", "late")}));
  EXPECT_TRUE(store.Commit(kA, "db", 0, 1, "new", {}));
  EXPECT_TRUE(RecordsOf(store, kA, "db").empty());
}

TEST(IndexedDBStoreTest, ClearingAnOriginLeavesTheOthers) {
  IndexedDBStore store{base::FilePath()};
  ASSERT_TRUE(store.Commit(kA, "one", 0, 1, "", {Put(1, "k", "a1")}));
  ASSERT_TRUE(store.Commit(kA, "two", 0, 1, "", {Put(1, "k", "a2")}));
  ASSERT_TRUE(store.Commit(kB, "one", 0, 1, "", {Put(1, "k", "b1")}));
  store.DeleteOrigin(kA);
  EXPECT_TRUE(store.List(kA).empty());
  EXPECT_FALSE(store.Read(kA, "one"));
  EXPECT_EQ(RecordsOf(store, kB, "one"), std::vector<std::string>{"1:b1"});
  // A store in memory writes no file and starts empty.
  IndexedDBStore other{base::FilePath()};
  EXPECT_TRUE(other.List(kB).empty());
}

}  // namespace
}  // namespace content
