#ifndef SRC_WIN_DIALOG_THREAD_H_
#define SRC_WIN_DIALOG_THREAD_H_

#include <cstdint>
#include <memory>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback.h"
#include "platform/base/location.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/task/single_thread_task_runner.h"

namespace vireo {

// A runner of a new thread of its own that has joined a single-threaded COM
// apartment; the thread ends when the pool does.
scoped_refptr<base::SingleThreadTaskRunner> CreateDialogTaskRunner();

namespace internal {

// A reply kept on the UI thread while its dialog runs.
class PendingDialogReply {
 public:
  virtual ~PendingDialogReply() = default;
};

template <typename Result>
class TypedDialogReply : public PendingDialogReply {
 public:
  explicit TypedDialogReply(base::OnceCallback<void(Result)> reply)
      : reply_(std::move(reply)) {}
  void Run(Result result) { std::move(reply_).Run(std::move(result)); }

 private:
  base::OnceCallback<void(Result)> reply_;
};

// UI thread. The serial names the reply until it is taken; a reply not yet
// taken when the script environment shuts down is destroyed then, unrun.
uint64_t KeepDialogReply(std::unique_ptr<PendingDialogReply> reply);
// Null when the reply was dropped.
std::unique_ptr<PendingDialogReply> TakeDialogReply(uint64_t serial);

template <typename Result>
void RunDialogReply(scoped_refptr<base::SingleThreadTaskRunner> /*runner*/,
                    uint64_t serial,
                    Result result) {
  std::unique_ptr<PendingDialogReply> reply = TakeDialogReply(serial);
  if (reply) {
    static_cast<TypedDialogReply<Result>*>(reply.get())->Run(std::move(result));
  }
  // The runner's reference goes with this task, on the UI thread.
}

template <typename Result>
void RunDialogTask(scoped_refptr<base::SingleThreadTaskRunner> runner,
                   scoped_refptr<base::SingleThreadTaskRunner> ui_runner,
                   base::OnceCallback<Result()> task,
                   uint64_t serial) {
  Result result = std::move(task).Run();
  ui_runner->PostTask(FROM_HERE,
                      base::BindOnce(&RunDialogReply<Result>, std::move(runner),
                                     serial, std::move(result)));
}

}  // namespace internal

// Runs `task` on a new dialog thread, then `reply` with its result on the
// calling thread (the UI thread). The reply never leaves the UI thread: it
// is run or destroyed there, so it may hold script values. The task must
// hold none.
template <typename Result>
void RunOnDialogThread(base::OnceCallback<Result()> task,
                       base::OnceCallback<void(Result)> reply) {
  const uint64_t serial = internal::KeepDialogReply(
      std::make_unique<internal::TypedDialogReply<Result>>(std::move(reply)));
  scoped_refptr<base::SingleThreadTaskRunner> runner = CreateDialogTaskRunner();
  const bool posted = runner->PostTask(
      FROM_HERE,
      base::BindOnce(&internal::RunDialogTask<Result>, runner,
                     base::SingleThreadTaskRunner::GetCurrentDefault(),
                     std::move(task), serial));
  if (!posted) {
    // No dialog thread any more: the process is ending.
    internal::TakeDialogReply(serial);
  }
}

}  // namespace vireo

#endif  // SRC_WIN_DIALOG_THREAD_H_
