// The loop watcher: a thread per host that waits until the host's libuv loop
// has work and then posts one loop turn to the host's main thread.
//
// libuv drops fds it does not know from its own epoll set, so the watcher
// keeps a set of its own holding the loop's backend fd (readable when any of
// the loop's fds is) and an eventfd of the host. libuv adds a newly started
// handle's fd to its set only inside a turn and wakes nobody when a timer
// starts. So after each main-thread task, and after script that runs outside
// any task, the main thread compares the loop with what the watcher waits
// for: when an fd waits to be added or a timer is due sooner, it writes the
// eventfd; the watcher then lets a turn run, after which it waits with the
// loop's fresh time-out. The watcher itself never reads the loop.

#include <errno.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/current_thread.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/task/task_observer.h"
#include "src/bridge/node_helpers.h"
#include "src/bridge/node_runtime_host.h"

namespace vireo {

namespace {

// The host that pumps the loop of the current thread: at most one per
// thread. V8's call-completed callback carries no data and finds it here.
thread_local NodeRuntimeHost* g_pumping_host = nullptr;

}  // namespace

// Checks the loop at the end of each main-thread task, so that a task that
// started a timer or a handle wakes the watcher once, when it ends.
class NodeRuntimeHost::LoopActivityObserver : public base::TaskObserver {
 public:
  explicit LoopActivityObserver(NodeRuntimeHost* host) : host_(host) {}

  void WillProcessTask(const base::PendingTask& /*pending_task*/,
                       bool /*was_blocked_or_low_priority*/) override {
    if (host_->task_depth_++ == 0) {
      // Timers script starts in the task count from now, not from the last
      // turn's start.
      uv_update_time(host_->loop_);
    }
  }
  void DidProcessTask(const base::PendingTask& /*pending_task*/) override {
    if (--host_->task_depth_ == 0) {
      host_->WakeLoopWatcherIfNeeded();
    }
  }

 private:
  NodeRuntimeHost* const host_;  // Owns this observer.
};

NodeRuntimeHost::NodeRuntimeHost(NodeRuntimeKind kind)
    : kind_(kind), wakeup_handle_(new uv_async_t) {
  if (kind_ == NodeRuntimeKind::kWorker) {
    CHECK_EQ(uv_loop_init(&own_loop_), 0);
    loop_ = &own_loop_;
  } else {
    loop_ = uv_default_loop();
  }
  weak_this_ = weak_factory_.GetWeakPtr();
}

NodeRuntimeHost::~NodeRuntimeHost() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  stopping_ = true;
  if (watcher_started_) {
    uv_sem_post(&semaphore_);
    WakeLoopWatcher();
    CHECK_EQ(uv_thread_join(&watcher_thread_), 0);
    uv_sem_destroy(&semaphore_);
    close(epoll_fd_);
    close(wake_fd_);
    uv_close(reinterpret_cast<uv_handle_t*>(wakeup_handle_),
             [](uv_handle_t* handle) {
               delete reinterpret_cast<uv_async_t*>(handle);
             });
  } else {
    delete wakeup_handle_;
  }
  wakeup_handle_ = nullptr;
  StopObservingScript();
  if (activity_observer_ && base::CurrentThread::IsSet()) {
    base::CurrentThread::Get()->RemoveTaskObserver(activity_observer_.get());
  }
  activity_observer_.reset();
  if (g_pumping_host == this) {
    g_pumping_host = nullptr;
  }
  environment_context_.Reset();
  if (kind_ == NodeRuntimeKind::kWorker) {
    uv_stop(loop_);
    uv_walk(loop_, &NodeRuntimeHost::CloseHandle, nullptr);
    while (uv_run(loop_, UV_RUN_DEFAULT) != 0) {
    }
    CHECK_EQ(uv_loop_close(loop_), 0) << "the worker's loop has open handles";
  }
  weak_factory_.InvalidateWeakPtrs();
  main_task_runner_ = nullptr;
}

void NodeRuntimeHost::SetEnvironment(const SharedNodeEnvironment& environment) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  CHECK(environment);
  environment_ = environment.get();
  environment_isolate_ = GetEnvironmentIsolate(environment);
  v8::HandleScope handle_scope(environment_isolate_);
  environment_context_.Reset(environment_isolate_,
                             GetEnvironmentContext(environment));
  if (loop_pumping_begun_) {
    ObserveScriptActivity();
  }
}

void NodeRuntimeHost::ClearEnvironment() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  StopObservingScript();
  environment_ = nullptr;
  environment_context_.Reset();
  environment_isolate_ = nullptr;
}

void NodeRuntimeHost::StartLoopWatcher() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (loop_pumping_begun_ || watcher_started_) {
    return;
  }
  CHECK_EQ(uv_async_init(loop_, wakeup_handle_, nullptr), 0);
  CHECK_EQ(uv_sem_init(&semaphore_, 0), 0);
  epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
  CHECK_GE(epoll_fd_, 0);
  wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  CHECK_GE(wake_fd_, 0);
  for (int fd : {uv_backend_fd(loop_), wake_fd_}) {
    epoll_event event = {};
    event.events = EPOLLIN;
    event.data.fd = fd;
    CHECK_EQ(epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &event), 0);
  }
  CHECK_EQ(uv_thread_create(&watcher_thread_, &NodeRuntimeHost::LoopWatcherMain,
                            this),
           0);
  watcher_started_ = true;
}

void NodeRuntimeHost::BeginLoopPumping() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (loop_pumping_begun_) {
    // A new loop owner after the old one went: resume the turns that
    // stopped for lack of an owner; a turn still in flight finds the new
    // owner by itself.
    ObserveScriptActivity();
    if (pumping_paused_ && environment_) {
      pumping_paused_ = false;
      RunLoopOnce();
    }
    return;
  }
  CHECK(watcher_started_) << "start the loop watcher first";
  loop_pumping_begun_ = true;
  main_task_runner_ = base::SingleThreadTaskRunner::GetCurrentDefault();
  CHECK(!g_pumping_host) << "one pumping host per thread";
  g_pumping_host = this;
  activity_observer_ = std::make_unique<LoopActivityObserver>(this);
  base::CurrentThread::Get()->AddTaskObserver(activity_observer_.get());
  ObserveScriptActivity();
  RunLoopOnce();
}

void NodeRuntimeHost::RunLoopOnce() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (!environment_) {
    // Polling pauses: the watcher stays waiting on the semaphore until
    // `BeginLoopPumping` resumes for a new owner.
    pumping_paused_ = true;
    return;
  }
  v8::HandleScope handle_scope(environment_isolate_);
  v8::Local<v8::Context> context =
      environment_context_.Get(environment_isolate_);
  v8::Context::Scope context_scope(context);
  in_loop_turn_ = true;
  {
    // Microtasks queued by callbacks run at Node's own checkpoints only.
    ExplicitMicrotasksPolicyScope microtasks_policy(environment_isolate_);
    uv_run(loop_, UV_RUN_NOWAIT);
  }
  in_loop_turn_ = false;
  const int timeout = uv_backend_timeout(loop_);
  watcher_deadline_ =
      timeout < 0 ? kNoDeadline : static_cast<int64_t>(uv_now(loop_)) + timeout;
  next_timeout_ms_ = timeout;
  uv_sem_post(&semaphore_);
}

void NodeRuntimeHost::RunLoopUntilMainScriptDone() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (kind_ != NodeRuntimeKind::kBrowser || !environment_) {
    return;
  }
  v8::HandleScope handle_scope(environment_isolate_);
  v8::Context::Scope context_scope(
      environment_context_.Get(environment_isolate_));
  while (!main_script_done_ && !(shutdown_query_ && shutdown_query_())) {
    if (uv_run(loop_, UV_RUN_ONCE) == 0) {
      return;
    }
  }
}

// static
void NodeRuntimeHost::LoopWatcherMain(void* arg) {
  NodeRuntimeHost* host = static_cast<NodeRuntimeHost*>(arg);
  while (true) {
    uv_sem_wait(&host->semaphore_);
    if (host->stopping_) {
      return;
    }
    host->WaitForLoopEvents();
    if (host->stopping_) {
      return;
    }
    host->ScheduleLoopRun();
  }
}

void NodeRuntimeHost::WaitForLoopEvents() {
  epoll_event events[2];
  const int count = epoll_wait(epoll_fd_, events, 2, next_timeout_ms_);
  // A time-out, a signal or an error: the turn posted next finds out.
  for (int i = 0; i < count; ++i) {
    if (events[i].data.fd == wake_fd_) {
      uint64_t wakes = 0;
      // Drains the counter; it is non-blocking, and empty is fine.
      (void)!read(wake_fd_, &wakes, sizeof(wakes));
    }
  }
}

void NodeRuntimeHost::ScheduleLoopRun() {
  main_task_runner_->PostTask(
      FROM_HERE, base::BindOnce(&NodeRuntimeHost::RunLoopOnce, weak_this_));
}

void NodeRuntimeHost::WakeLoopWatcher() {
  if (!watcher_started_) {
    return;
  }
  const uint64_t one = 1;
  // Only fails when the counter is saturated, which wakes the watcher too.
  (void)!write(wake_fd_, &one, sizeof(one));
}

bool NodeRuntimeHost::LoopHasNewWork() const {
  // Handles started since the last turn wait here for their fds to join
  // libuv's epoll set (a field libuv keeps in its public loop struct).
  if (loop_->watcher_queue[0] != &loop_->watcher_queue) {
    return true;
  }
  const int timeout = uv_backend_timeout(loop_);
  if (timeout < 0) {
    return false;
  }
  const int64_t due = static_cast<int64_t>(uv_now(loop_)) + timeout;
  return watcher_deadline_ == kNoDeadline || due < watcher_deadline_;
}

void NodeRuntimeHost::WakeLoopWatcherIfNeeded() {
  if (!loop_pumping_begun_ || in_loop_turn_ || !environment_ ||
      watcher_deadline_ == kTurnRequested || !LoopHasNewWork()) {
    return;
  }
  watcher_deadline_ = kTurnRequested;
  WakeLoopWatcher();
}

void NodeRuntimeHost::OnScriptActivity() {
  // Inside a task the check runs when the task ends; script outside any
  // task (a start-up stage) has no task end to wait for.
  if (task_depth_ == 0) {
    uv_update_time(loop_);
    WakeLoopWatcherIfNeeded();
  }
}

void NodeRuntimeHost::ObserveScriptActivity() {
  if (observed_isolate_ || !environment_isolate_) {
    return;
  }
  observed_isolate_ = environment_isolate_;
  observed_isolate_->AddCallCompletedCallback(&OnCallCompleted);
  observed_isolate_->AddMicrotasksCompletedCallback(&OnMicrotasksCompleted,
                                                    this);
}

void NodeRuntimeHost::StopObservingScript() {
  if (observed_isolate_) {
    observed_isolate_->RemoveCallCompletedCallback(&OnCallCompleted);
    observed_isolate_->RemoveMicrotasksCompletedCallback(&OnMicrotasksCompleted,
                                                         this);
    observed_isolate_ = nullptr;
  }
}

// static
void NodeRuntimeHost::OnCallCompleted(v8::Isolate* isolate) {
  if (g_pumping_host && g_pumping_host->observed_isolate_ == isolate) {
    g_pumping_host->OnScriptActivity();
  }
}

// static
void NodeRuntimeHost::OnMicrotasksCompleted(v8::Isolate* /*isolate*/,
                                            void* host) {
  static_cast<NodeRuntimeHost*>(host)->OnScriptActivity();
}

}  // namespace vireo
