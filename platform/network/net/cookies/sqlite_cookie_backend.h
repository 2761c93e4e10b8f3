#ifndef PLATFORM_NETWORK_NET_COOKIES_SQLITE_COOKIE_BACKEND_H_
#define PLATFORM_NETWORK_NET_COOKIES_SQLITE_COOKIE_BACKEND_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/synchronization/lock.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/threading/thread.h"
#include "platform/network/net/cookies/cookie_store.h"

struct sqlite3;

namespace net {

// Keeps a context's persistent cookies in an SQLite file. Changes gather
// in memory and are committed in one transaction on the backend's own
// thread a little later, at a flush, or as the backend goes. Values are
// encrypted when asked; a row that does not decrypt is dropped. A file
// that will not open as a cookie database is moved aside (its name with
// ".corrupt") and a new one made.
class SqliteCookieBackend : public CookieStore::PersistentBackend {
 public:
  // How long a change waits to be committed with others.
  static constexpr base::TimeDelta kCommitDelay = base::Seconds(1);

  SqliteCookieBackend(const base::FilePath& path, bool encrypt_values);
  SqliteCookieBackend(const SqliteCookieBackend&) = delete;
  SqliteCookieBackend& operator=(const SqliteCookieBackend&) = delete;
  // Closes the file unless `Close` did.
  ~SqliteCookieBackend() override;

  // CookieStore::PersistentBackend:
  std::vector<CanonicalCookie> Load() override;
  void AddCookie(const CanonicalCookie& cookie) override;
  void UpdateCookieAccessTime(const CanonicalCookie& cookie) override;
  void DeleteCookie(const CanonicalCookie& cookie) override;
  void Flush(base::OnceClosure done) override;
  void Close() override;

 private:
  enum class Operation { kAdd, kUpdateAccess, kDelete };
  struct Pending {
    Operation operation;
    CanonicalCookie cookie;
  };

  bool OpenDatabase();
  void Enqueue(Operation operation, const CanonicalCookie& cookie);
  // On the backend's thread, or once it has stopped.
  void Commit();

  const base::FilePath path_;
  const bool encrypt_values_;
  // Used by one thread at a time: the loading one, then the backend's.
  sqlite3* db_ = nullptr;
  base::Lock lock_;
  // Guarded by `lock_`:
  std::vector<Pending> pending_;
  bool commit_scheduled_ = false;
  // Null before the load and once closed.
  scoped_refptr<base::SingleThreadTaskRunner> runner_;
  base::Thread thread_{"CookieDatabase"};
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_COOKIES_SQLITE_COOKIE_BACKEND_H_
