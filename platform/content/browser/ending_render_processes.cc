#include "platform/content/browser/ending_render_processes.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/no_destructor.h"
#include "platform/base/process/process.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/content/public/browser/render_process_host.h"

namespace content {
namespace {

class Ending;

std::vector<std::unique_ptr<Ending>>& Endings() {
  static base::NoDestructor<std::vector<std::unique_ptr<Ending>>> endings;
  return *endings;
}

// Lets `ending` go (its child is killed when it still runs), when it is
// still listed.
void Drop(const Ending* ending) {
  std::vector<std::unique_ptr<Ending>>& endings = Endings();
  auto it =
      std::find_if(endings.begin(), endings.end(),
                   [ending](const auto& item) { return item.get() == ending; });
  if (it == endings.end()) {
    return;
  }
  // Out of the list first: the kill waits for the child.
  std::unique_ptr<Ending> gone = std::move(*it);
  endings.erase(it);
}

void PostDrop(const Ending* ending, base::TimeDelta delay) {
  base::SequencedTaskRunner::GetCurrentDefault()->PostDelayedTask(
      FROM_HERE, base::BindOnce(&Drop, ending), delay);
}

class Ending : public ChildProcessLauncher::Client {
 public:
  explicit Ending(std::unique_ptr<ChildProcessLauncher> launcher)
      : launcher_(std::move(launcher)),
        deadline_(base::TimeTicks::Now() +
                  EndingRenderProcesses::kUnloadTimeout) {
    launcher_->set_client(this);
  }
  ~Ending() override { launcher_->set_client(nullptr); }

  ChildProcessLauncher* launcher() const { return launcher_.get(); }
  base::TimeTicks deadline() const { return deadline_; }

  // The launcher is inside its own notice: it goes in a later task.
  void OnChildProcessExited(int /*exit_code*/) override {
    PostDrop(this, base::TimeDelta());
  }
  void OnChildProcessCrashed(int /*signal*/) override {
    PostDrop(this, base::TimeDelta());
  }

 private:
  std::unique_ptr<ChildProcessLauncher> launcher_;
  base::TimeTicks deadline_;
};

}  // namespace

// static
void EndingRenderProcesses::Add(
    std::unique_ptr<ChildProcessLauncher> launcher) {
  if (!launcher) {
    return;
  }
  // Past the browser's end nothing waits for it.
  if (launcher->has_exited() || !RenderProcessHost::run_renderer_children()) {
    return;
  }
  Endings().push_back(std::make_unique<Ending>(std::move(launcher)));
  PostDrop(Endings().back().get(), kUnloadTimeout);
}

// static
void EndingRenderProcesses::EndAll() {
  std::vector<std::unique_ptr<Ending>> endings = std::move(Endings());
  Endings().clear();
  for (const std::unique_ptr<Ending>& ending : endings) {
    const base::TimeDelta left = ending->deadline() - base::TimeTicks::Now();
    if (left.InMilliseconds() > 0) {
      ending->launcher()->DuplicateProcess().WaitForExitWithTimeout(left);
    }
  }
  // Each launcher kills a child still running and waits for it.
  endings.clear();
}

}  // namespace content
