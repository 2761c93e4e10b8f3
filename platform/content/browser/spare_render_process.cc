/*
 * Keeps at most one renderer child running before a page needs it, and hands it over when a page
 * asks for the same kind. A launch reported through NoteFreshLaunch sets `kind_`, a loaded
 * document posts Start, Start launches the child and records what it inherits, and Take gives it
 * away while switches and record still match. Until a fresh launch is noted there is no kind, so
 * document loads start nothing. `start_pending_` and `spare_` together keep a second child from
 * being launched beside the first.
 */
#include "platform/content/browser/spare_render_process.h"

#include <unistd.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/content/public/browser/child_process_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/common/content_switches.h"

extern char** environ;

namespace content {
namespace {

// `command_line` without what differs between any two renderers of one
// kind: the client id each draws, and the spare's own mark.
base::CommandLine KindOf(const base::CommandLine& command_line) {
  base::CommandLine kind = command_line;
  kind.RemoveSwitch(switches::kRendererClientId);
  kind.RemoveSwitch(switches::kSpareRenderer);
  return kind;
}

// Entries stay in `environ` order, so Inherits takes a mere reordering for a change.
std::vector<std::string> CurrentEnvironment() {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) {
    entries.emplace_back(*entry);
  }
  return entries;
}

std::string CurrentDirectory() {
  // Empty when getcwd fails, for example because the directory has been removed.
  char path[PATH_MAX];
  return getcwd(path, sizeof(path)) ? std::string(path) : std::string();
}

}  // namespace

// static
SpareRenderProcess& SpareRenderProcess::Get() {
  // Never deleted, so the destructor ends no child at exit; Discard has to.
  static SpareRenderProcess* const spare = new SpareRenderProcess();
  return *spare;
}

SpareRenderProcess::SpareRenderProcess() = default;
SpareRenderProcess::~SpareRenderProcess() = default;

// static
bool SpareRenderProcess::Enabled() {
  return !base::CommandLine::ForCurrentProcess()->HasSwitch(
      switches::kDisableSpareRenderer);
}

std::unique_ptr<ChildProcessLauncher> SpareRenderProcess::Take(
    const base::CommandLine& command_line) {
  // An exited spare may still sit here until the task posted by OnChildProcessExited drops it.
  // KindOf removes the client ids, so a spare with id 7 still fits a request with id 9 when all
  // else is equal.
  if (!spare_ || spare_->has_exited() ||
      KindOf(spare_->command_line()).argv() != KindOf(command_line).argv()) {
    return nullptr;
  }
  // The browser changed what a fresh child inherits since: the spare is of
  // no use any more.
  if (!Inherits()) {
    spare_.reset();
    return nullptr;
  }
  // The move leaves `spare_` null, so the next loaded document can start another. Clearing the
  // client stops notices here about a child this object no longer holds.
  std::unique_ptr<ChildProcessLauncher> taken = std::move(spare_);
  taken->set_client(nullptr);
  return taken;
}

void SpareRenderProcess::NoteFreshLaunch(
    const base::CommandLine& command_line) {
  if (!Enabled()) {
    return;
  }
  kind_ = KindOf(command_line);
  // A spare of another kind waits in vain from now on.
  if (spare_ && KindOf(spare_->command_line()).argv() != kind_->argv()) {
    spare_.reset();
  }
}

void SpareRenderProcess::OnDocumentLoaded() {
  if (!Enabled() || !kind_ || spare_ || start_pending_) {
    return;
  }
  start_pending_ = true;
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce(&SpareRenderProcess::Start, weak_factory_.GetWeakPtr()));
}

void SpareRenderProcess::Start() {
  start_pending_ = false;
  // Discard may have run since the task was posted, or renderer children been turned off.
  if (!kind_ || spare_ || !RenderProcessHost::run_renderer_children()) {
    return;
  }
  const int id = ChildProcessHost::GenerateChildProcessUniqueId();
  base::CommandLine command_line = *kind_;
  command_line.AppendSwitchASCII(switches::kRendererClientId,
                                 base::NumberToString(id));
  command_line.AppendSwitch(switches::kSpareRenderer);
  // Recorded in the same task as the launch, just before it, so that the record matches what the
  // child inherits.
  environment_ = CurrentEnvironment();
  current_directory_ = CurrentDirectory();
  spare_ = ChildProcessLauncher::LaunchCommandLine(std::move(command_line), id,
                                                   this);
}

bool SpareRenderProcess::Inherits() const {
  return environment_ == CurrentEnvironment() &&
         current_directory_ == CurrentDirectory();
}

void SpareRenderProcess::Discard() {
  // Without a kind a Start already posted does nothing, and no spare follows until another fresh
  // launch is noted.
  kind_.reset();
  spare_.reset();
}

pid_t SpareRenderProcess::pid() const {
  return spare_ && !spare_->has_exited() ? spare_->pid() : 0;
}

void SpareRenderProcess::OnChildProcessExited(int /*exit_code*/) {
  // The launcher is inside its own notice: it goes in a later task.
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(
                     [](base::WeakPtr<SpareRenderProcess> self) {
                       // By now the spare may have been taken or replaced; a living successor must
                       // not be dropped.
                       if (self && self->spare_ && self->spare_->has_exited()) {
                         self->spare_.reset();
                       }
                     },
                     weak_factory_.GetWeakPtr()));
}

void SpareRenderProcess::OnChildProcessCrashed(int /*signal*/) {
  OnChildProcessExited(0);
}

}  // namespace content
