#ifndef PLATFORM_NETWORK_NET_BASE_NETWORK_THREAD_H_
#define PLATFORM_NETWORK_NET_BASE_NETWORK_THREAD_H_

#include <curl/curl.h>

#include <cstdint>
#include <map>
#include <memory>

#include "platform/base/functional/callback.h"
#include "platform/base/location.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/task/single_thread_task_runner.h"

namespace base {
template <typename T>
class NoDestructor;
class Thread;
}  // namespace base

namespace net {

// The process's one network thread: every transfer is an easy handle on its
// one libcurl multi handle, and the thread waits for tasks and sockets in
// one `curl_multi_poll` (a posted task wakes it with `curl_multi_wakeup`).
// Besides transfers it watches other sockets for readiness (connections
// that only connect, whose owners then read and write themselves). Started
// on first use and kept until the process ends. `Get` and the task runner
// serve any thread; everything else is for the network thread only, from
// tasks (never from inside a libcurl callback).
class NetworkThread {
 public:
  // Runs on the network thread once the transfer is done (or failed), after
  // the easy handle left the multi handle; the handle stays the caller's.
  using TransferDoneCallback = base::OnceCallback<void(CURLcode result)>;
  // Runs on the network thread with the `poll` events that are up
  // (POLLIN, POLLOUT, POLLERR, POLLHUP).
  using SocketReadyCallback = base::RepeatingCallback<void(short revents)>;

  static NetworkThread* Get();

  NetworkThread(const NetworkThread&) = delete;
  NetworkThread& operator=(const NetworkThread&) = delete;

  const scoped_refptr<base::SingleThreadTaskRunner>& task_runner() const {
    return task_runner_;
  }
  bool PostTask(const base::Location& from_here, base::OnceClosure task);
  bool RunsTasksInCurrentSequence() const;

  // Starts `easy` (not owned; it must stay alive until `done` runs or
  // `RemoveTransfer`). False when libcurl refuses it; `done` is then
  // dropped unrun.
  bool AddTransfer(CURL* easy, TransferDoneCallback done);
  // Stops `easy` at once; its callback is dropped unrun. Nothing happens
  // for a handle that is not running.
  void RemoveTransfer(CURL* easy);
  bool HasTransfer(CURL* easy) const;

  // Watches `fd` (not owned; it must stay open until the watch stops) for
  // `events` (POLLIN and/or POLLOUT); `ready` runs after each wait in
  // which one of them, or an error or hang-up, is up. Returns the watch's
  // id, never 0.
  uint64_t WatchSocket(int fd, short events, SocketReadyCallback ready);
  // What a watch waits for from the next wait on; 0 pauses it.
  void SetSocketEvents(uint64_t id, short events);
  // Drops the callback; unknown ids are ignored.
  void StopWatchingSocket(uint64_t id);

  // Transfers running now, for tests and the journal.
  size_t transfer_count() const { return transfers_.size(); }

 private:
  friend class base::NoDestructor<NetworkThread>;
  class Waiter;
  struct SocketWatch {
    int fd;
    short events;
    SocketReadyCallback ready;
  };

  NetworkThread();
  ~NetworkThread();

  // On the network thread, from the waiter: one poll, then the transfers'
  // progress, then their completions and the sockets' callbacks.
  void WaitAndServe(int timeout_ms);
  void RunCompletions();

  CURLM* const multi_;
  std::unique_ptr<Waiter> waiter_;
  std::unique_ptr<base::Thread> thread_;
  scoped_refptr<base::SingleThreadTaskRunner> task_runner_;
  // Network thread only:
  std::map<CURL*, TransferDoneCallback> transfers_;
  std::map<uint64_t, SocketWatch> sockets_;
  uint64_t next_socket_id_ = 1;
  // A handle joined since the last perform: the next poll must not sleep.
  bool perform_due_ = false;
};

// A libcurl share handle: the connections, TLS sessions and name answers
// one network context's transfers share, apart from other contexts'. Used
// on the network thread; its last reference may go on any thread once no
// easy handle uses it.
class TransferShare : public base::RefCountedThreadSafe<TransferShare> {
 public:
  TransferShare();
  TransferShare(const TransferShare&) = delete;
  TransferShare& operator=(const TransferShare&) = delete;

  // Null when libcurl could not make one; transfers then share nothing.
  CURLSH* get() const { return share_; }
  // Sets `easy` to share through this handle.
  void Apply(CURL* easy) const;

 private:
  friend class base::RefCountedThreadSafe<TransferShare>;
  ~TransferShare();

  CURLSH* const share_;
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_BASE_NETWORK_THREAD_H_
