/*
 * Runs a CookieStore over a real SQLite file in a temporary folder and checks what survives
 * closing and reopening, which bytes reach the file, and what happens when the file or the key
 * does not fit. A test sets cookies through one store, closes or flushes it, then looks through a
 * second store or straight through sqlite3. The encryption test also changes the process-wide data
 * folder and key, and resets both at its end.
 */
#include "platform/network/net/cookies/sqlite_cookie_backend.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/base_paths.h"
#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/functional/bind.h"
#include "platform/base/path_service.h"
#include "platform/base/synchronization/waitable_event.h"
#include "platform/network/net/cookies/cookie_store.h"
#include "platform/os_crypt/os_crypt.h"

namespace net {
namespace {

class SqliteCookieBackendTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.CreateUniqueTempDir());
    // Only the temporary folder exists at this point; creating "Network" is left to the backend
    // unless a test does it first.
    path_ = dir_.GetPath().Append("Network").Append("Cookies");
  }

  // Each call builds a new store on the same path, so a test closes the previous backend first to
  // have its writes in the file.
  scoped_refptr<CookieStore> Open(bool encrypt = false) {
    return base::MakeRefCounted<CookieStore>(
        std::make_unique<SqliteCookieBackend>(path_, encrypt));
  }

  // A failed ASSERT leaves only this helper; the calling test carries on.
  static void Set(CookieStore* store, const char* line) {
    CookieOptions options = CookieOptions::MakeAllInclusive();
    ASSERT_TRUE(store
                    ->SetCookieFromLine(GURL("http://a.test/"), line, options,
                                        std::nullopt)
                    .IsInclude())
        << line;
  }

  static std::vector<std::string> Names(CookieStore* store) {
    std::vector<std::string> names;
    for (const CanonicalCookie& cookie : store->GetAllCookies()) {
      names.push_back(cookie.name + "=" + cookie.value);
    }
    return names;
  }

  // Every value column of the file, as stored.
  std::string StoredBytes() {
    sqlite3* db = nullptr;
    std::string bytes;
    EXPECT_EQ(sqlite3_open(path_.value().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT value, encrypted_value FROM cookies", -1,
                       &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      for (int column = 0; column < 2; ++column) {
        const void* data = sqlite3_column_blob(statement, column);
        // SQLite returns a null pointer for NULL and for empty blobs, with a length of zero. The
        // blob is fetched before its length because the fetch may convert the value.
        bytes.append(
            static_cast<const char*>(data ? data : ""),
            static_cast<size_t>(sqlite3_column_bytes(statement, column)));
        bytes += '|';
      }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return bytes;
  }

  base::ScopedTempDir dir_;
  base::FilePath path_;
};

TEST_F(SqliteCookieBackendTest, PersistentCookiesComeBackAfterClosing) {
  {
    scoped_refptr<CookieStore> store = Open();
    // Only cookies with an expiry are written, so `session` is lost. `gone` is deleted by its
    // expired successor, and `replaced` keeps its second value.
    Set(store.get(), "kept=1; Max-Age=3600");
    Set(store.get(), "session=1");
    Set(store.get(), "gone=1; Max-Age=3600");
    Set(store.get(), "replaced=1; Max-Age=3600");
    Set(store.get(), "replaced=2; Max-Age=3600");
    Set(store.get(), "gone=1; Max-Age=0");
    // Closing right after the stores keeps them.
    store->CloseBackend();
  }
  scoped_refptr<CookieStore> store = Open();
  EXPECT_EQ(Names(store.get()),
            (std::vector<std::string>{"kept=1", "replaced=2"}));
}

TEST_F(SqliteCookieBackendTest, AFlushAnswersOnceCommitted) {
  scoped_refptr<CookieStore> store = Open();
  Set(store.get(), "n=v; Max-Age=3600");
  base::WaitableEvent done;
  store->Flush(
      base::BindOnce(&base::WaitableEvent::Signal, base::Unretained(&done)));
  // Blocks until the flush has called back, which also keeps `done` alive for the unretained
  // pointer.
  done.Wait();
  // One row: the value, a bar, an empty encrypted column, a bar.
  EXPECT_EQ(StoredBytes(), "v||");
  store->CloseBackend();
}

TEST_F(SqliteCookieBackendTest, AFileThatWillNotOpenIsMovedAside) {
  ASSERT_TRUE(base::CreateDirectory(path_.DirName()));
  // These bytes are no SQLite database. The unnamed stream closes at the end of the statement, so
  // the content is on disk before the store opens it.
  std::ofstream(path_.value()) << std::string(4096, 'x');
  {
    scoped_refptr<CookieStore> store = Open();
    EXPECT_TRUE(Names(store.get()).empty());
    Set(store.get(), "n=v; Max-Age=3600");
    store->CloseBackend();
  }
  EXPECT_TRUE(base::PathExists(base::FilePath(path_.value() + ".corrupt")));
  // Reopening shows that the replacement file is a working database.
  scoped_refptr<CookieStore> store = Open();
  EXPECT_EQ(Names(store.get()), (std::vector<std::string>{"n=v"}));
  store->CloseBackend();
}

TEST_F(SqliteCookieBackendTest, EncryptedValuesAreNotKeptInClear) {
  base::ScopedTempDir config;
  ASSERT_TRUE(config.CreateUniqueTempDir());
  base::PathService::Override(base::DIR_ROAMING_APP_DATA, config.GetPath());
  os_crypt::ResetForTesting();
  // The key is saved after the folder override and the reset, so it belongs to the new folder; the
  // second key below follows the same order.
  ASSERT_TRUE(os_crypt::SaveNewKey(std::string(32, 'k')));
  {
    scoped_refptr<CookieStore> store = Open(/*encrypt=*/true);
    Set(store.get(), "n=secret-value; Max-Age=3600");
    store->CloseBackend();
  }
  EXPECT_EQ(StoredBytes().find("secret-value"), std::string::npos);
  {
    scoped_refptr<CookieStore> store = Open(/*encrypt=*/true);
    // Proves that the row decrypts under its own key, so the empty list further down is due to the
    // key change.
    EXPECT_EQ(Names(store.get()), (std::vector<std::string>{"n=secret-value"}));
    store->CloseBackend();
  }
  // Under another key the row does not decrypt and is dropped.
  os_crypt::ResetForTesting();
  base::ScopedTempDir other;
  ASSERT_TRUE(other.CreateUniqueTempDir());
  base::PathService::Override(base::DIR_ROAMING_APP_DATA, other.GetPath());
  ASSERT_TRUE(os_crypt::SaveNewKey(std::string(32, 'o')));
  {
    scoped_refptr<CookieStore> store = Open(/*encrypt=*/true);
    EXPECT_TRUE(Names(store.get()).empty());
    store->CloseBackend();
  }
  // The override must not outlive the temporary folders, or later tests in this process would be
  // pointed at a deleted path.
  base::PathService::RemoveOverrideForTests(base::DIR_ROAMING_APP_DATA);
  os_crypt::ResetForTesting();
}

}  // namespace
}  // namespace net
