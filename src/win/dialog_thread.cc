#include "src/win/dialog_thread.h"

#include <map>

#include "platform/base/no_destructor.h"
#include "platform/base/task/thread_pool.h"
#include "src/bridge/exit_cleanup_registrant.h"

namespace vireo {
namespace {

using ReplyMap =
    std::map<uint64_t, std::unique_ptr<internal::PendingDialogReply>>;

struct ReplyTable {
  ReplyMap replies;
  uint64_t next_serial = 1;
};

ReplyTable& Table() {
  static base::NoDestructor<ReplyTable> table;
  return *table;
}

// Drops the replies still waiting when the script environment shuts down,
// while their promises' isolate is alive. Lives on the UI thread.
class DialogReplyDropper : public ExitCleanupRegistrant {
 public:
  static void Ensure() {
    if (!instance_) {
      instance_ = new DialogReplyDropper();
    }
  }

 private:
  DialogReplyDropper() = default;
  ~DialogReplyDropper() override { instance_ = nullptr; }

  void OnExitCleanup() override {
    // Taken out first: destroying a reply may show or end another dialog.
    ReplyMap replies;
    replies.swap(Table().replies);
  }

  static inline DialogReplyDropper* instance_ = nullptr;
};

}  // namespace

scoped_refptr<base::SingleThreadTaskRunner> CreateDialogTaskRunner() {
  return base::ThreadPool::CreateCOMSTATaskRunner(
      {base::MayBlock(), base::TaskPriority::USER_BLOCKING},
      base::SingleThreadTaskRunnerThreadMode::DEDICATED);
}

namespace internal {

uint64_t KeepDialogReply(std::unique_ptr<PendingDialogReply> reply) {
  DialogReplyDropper::Ensure();
  ReplyTable& table = Table();
  const uint64_t serial = table.next_serial++;
  table.replies[serial] = std::move(reply);
  return serial;
}

std::unique_ptr<PendingDialogReply> TakeDialogReply(uint64_t serial) {
  ReplyMap& replies = Table().replies;
  auto it = replies.find(serial);
  if (it == replies.end()) {
    return nullptr;
  }
  std::unique_ptr<PendingDialogReply> reply = std::move(it->second);
  replies.erase(it);
  return reply;
}

}  // namespace internal
}  // namespace vireo
