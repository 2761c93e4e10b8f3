#include "platform/network/net/base/network_thread.h"

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/no_destructor.h"
#include "platform/base/synchronization/waitable_event.h"
#include "platform/base/task/thread_waiter.h"
#include "platform/base/threading/thread.h"

namespace net {

// Waits for the thread's tasks inside libcurl's poll, so that one sleep
// covers tasks, transfers and watched sockets.
class NetworkThread::Waiter : public base::ThreadWaiter {
 public:
  explicit Waiter(NetworkThread* owner) : owner_(owner) {}

  void Wait(base::TimeDelta timeout) override {
    // libcurl shortens the wait itself for its own timers.
    int timeout_ms = 60 * 1000;
    if (timeout != base::TimeDelta::Max()) {
      timeout_ms = static_cast<int>(std::clamp<int64_t>(
          timeout.InMillisecondsRoundedUp(), 0, timeout_ms));
    }
    owner_->WaitAndServe(timeout_ms);
  }

  void Wake() override { curl_multi_wakeup(owner_->multi_); }

 private:
  NetworkThread* const owner_;  // Owns this; never destroyed.
};

namespace {

// At exit the thread stops in a task of its own before the libraries'
// exit handlers run, so that none of its transfers races their cleanup.
void ParkAtExit() {
  NetworkThread* thread = NetworkThread::Get();
  if (thread->RunsTasksInCurrentSequence()) {
    return;
  }
  static base::NoDestructor<base::WaitableEvent> parked;
  static base::NoDestructor<base::WaitableEvent> never;
  if (!thread->PostTask(FROM_HERE, base::BindOnce(
                                       [](base::WaitableEvent* parked,
                                          base::WaitableEvent* never) {
                                         parked->Signal();
                                         never->Wait();
                                       },
                                       parked.get(), never.get()))) {
    return;
  }
  parked->TimedWait(base::Seconds(5));
}

CURLM* MakeMulti() {
  // Before any other libcurl call of the process; the thread is made once.
  curl_global_init(CURL_GLOBAL_ALL);
  return curl_multi_init();
}

}  // namespace

// static
NetworkThread* NetworkThread::Get() {
  // Never destroyed: transfers may still run while the process exits.
  static base::NoDestructor<NetworkThread> thread;
  return thread.get();
}

NetworkThread::NetworkThread()
    : multi_(MakeMulti()),
      waiter_(std::make_unique<Waiter>(this)),
      thread_(std::make_unique<base::Thread>("network")) {
  CHECK(multi_) << "libcurl made no multi handle";
  CHECK(thread_->StartWithWaiter(waiter_.get()));
  task_runner_ = thread_->task_runner();
  // Registered after libcurl's and OpenSSL's own, so it runs before them.
  std::atexit(&ParkAtExit);
}

NetworkThread::~NetworkThread() = default;

bool NetworkThread::PostTask(const base::Location& from_here,
                             base::OnceClosure task) {
  return task_runner_->PostTask(from_here, std::move(task));
}

bool NetworkThread::RunsTasksInCurrentSequence() const {
  return task_runner_->RunsTasksInCurrentSequence();
}

bool NetworkThread::AddTransfer(CURL* easy, TransferDoneCallback done) {
  DCHECK(RunsTasksInCurrentSequence());
  if (!easy || transfers_.count(easy) ||
      curl_multi_add_handle(multi_, easy) != CURLM_OK) {
    return false;
  }
  transfers_.emplace(easy, std::move(done));
  perform_due_ = true;
  return true;
}

void NetworkThread::RemoveTransfer(CURL* easy) {
  DCHECK(RunsTasksInCurrentSequence());
  auto it = transfers_.find(easy);
  if (it == transfers_.end()) {
    return;
  }
  curl_multi_remove_handle(multi_, easy);
  TransferDoneCallback dropped = std::move(it->second);
  transfers_.erase(it);
}

bool NetworkThread::HasTransfer(CURL* easy) const {
  return transfers_.count(easy) != 0;
}

uint64_t NetworkThread::WatchSocket(int fd,
                                    short events,
                                    SocketReadyCallback ready) {
  DCHECK(RunsTasksInCurrentSequence());
  const uint64_t id = next_socket_id_++;
  sockets_.emplace(id, SocketWatch{fd, events, std::move(ready)});
  return id;
}

void NetworkThread::SetSocketEvents(uint64_t id, short events) {
  DCHECK(RunsTasksInCurrentSequence());
  auto it = sockets_.find(id);
  if (it != sockets_.end()) {
    it->second.events = events;
  }
}

void NetworkThread::StopWatchingSocket(uint64_t id) {
  DCHECK(RunsTasksInCurrentSequence());
  sockets_.erase(id);
}

void NetworkThread::WaitAndServe(int timeout_ms) {
  std::vector<curl_waitfd> fds;
  std::vector<uint64_t> ids;
  for (const auto& [id, watch] : sockets_) {
    if (watch.events == 0) {
      continue;
    }
    curl_waitfd fd{};
    fd.fd = watch.fd;
    fd.events = watch.events;
    fds.push_back(fd);
    ids.push_back(id);
  }
  if (perform_due_) {
    timeout_ms = 0;
  }
  curl_multi_poll(multi_, fds.data(), static_cast<unsigned>(fds.size()),
                  timeout_ms, nullptr);
  perform_due_ = false;
  int running = 0;
  curl_multi_perform(multi_, &running);
  RunCompletions();
  for (size_t i = 0; i < fds.size(); ++i) {
    if (fds[i].revents == 0) {
      continue;
    }
    // A callback may stop this watch or others.
    auto it = sockets_.find(ids[i]);
    if (it == sockets_.end()) {
      continue;
    }
    SocketReadyCallback ready = it->second.ready;
    ready.Run(fds[i].revents);
  }
}

void NetworkThread::RunCompletions() {
  int queued = 0;
  // One message at a time: a callback may end other transfers, whose
  // messages libcurl then drops, and start new ones.
  while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
    if (message->msg != CURLMSG_DONE) {
      continue;
    }
    CURL* const easy = message->easy_handle;
    const CURLcode result = message->data.result;
    auto it = transfers_.find(easy);
    if (it == transfers_.end()) {
      continue;
    }
    curl_multi_remove_handle(multi_, easy);
    TransferDoneCallback callback = std::move(it->second);
    transfers_.erase(it);
    std::move(callback).Run(result);
  }
}

TransferShare::TransferShare() : share_(curl_share_init()) {
  if (!share_) {
    return;
  }
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
}

TransferShare::~TransferShare() {
  if (share_) {
    curl_share_cleanup(share_);
  }
}

void TransferShare::Apply(CURL* easy) const {
  if (share_) {
    curl_easy_setopt(easy, CURLOPT_SHARE, share_);
  }
}

}  // namespace net
