#include "platform/base/task/task_runner.h"

#include <utility>

#include "platform/base/check.h"
#include "platform/base/task/sequenced_task_runner.h"

namespace base {

namespace {

// Carries a task and its reply. If it dies with the reply unrun (the task
// was dropped, or the reply could not be posted), the reply is sent back to
// be destroyed on its own sequence, where its bound state belongs.
class PostTaskAndReplyRelay {
 public:
  PostTaskAndReplyRelay(const Location& from_here,
                        OnceClosure task,
                        OnceClosure reply,
                        scoped_refptr<SequencedTaskRunner> reply_runner)
      : from_here_(from_here),
        task_(std::move(task)),
        reply_(std::move(reply)),
        reply_runner_(std::move(reply_runner)) {}
  PostTaskAndReplyRelay(PostTaskAndReplyRelay&&) = default;
  PostTaskAndReplyRelay& operator=(PostTaskAndReplyRelay&&) = delete;

  ~PostTaskAndReplyRelay() {
    if (!reply_ || reply_runner_->RunsTasksInCurrentSequence()) {
      return;
    }
    // If this post fails too, the reply dies here with the task.
    reply_runner_->PostTask(from_here_,
                            BindOnce([](OnceClosure) {}, std::move(reply_)));
  }

  static void RunTaskAndPostReply(PostTaskAndReplyRelay relay) {
    std::move(relay.task_).Run();
    scoped_refptr<SequencedTaskRunner> reply_runner = relay.reply_runner_;
    Location from_here = relay.from_here_;
    reply_runner->PostTask(from_here, BindOnce(&PostTaskAndReplyRelay::RunReply,
                                               std::move(relay)));
  }

 private:
  static void RunReply(PostTaskAndReplyRelay relay) {
    std::move(relay.reply_).Run();
  }

  Location from_here_;
  OnceClosure task_;
  OnceClosure reply_;
  scoped_refptr<SequencedTaskRunner> reply_runner_;
};

}  // namespace

TaskRunner::TaskRunner() = default;
TaskRunner::~TaskRunner() = default;

bool TaskRunner::PostTask(const Location& from_here, OnceClosure task) {
  return PostDelayedTask(from_here, std::move(task), TimeDelta());
}

bool TaskRunner::PostTaskAndReply(const Location& from_here,
                                  OnceClosure task,
                                  OnceClosure reply) {
  CHECK(task);
  CHECK(reply);
  CHECK(SequencedTaskRunner::HasCurrentDefault())
      << "a reply needs a default sequenced runner on the posting thread";
  return PostTask(from_here,
                  BindOnce(&PostTaskAndReplyRelay::RunTaskAndPostReply,
                           PostTaskAndReplyRelay(
                               from_here, std::move(task), std::move(reply),
                               SequencedTaskRunner::GetCurrentDefault())));
}

}  // namespace base
