/*
 * Keeps a UI-thread table from id to live render process host, together with the flag that says
 * whether renderer children may run. A host enters the table in its constructor and leaves it in
 * its destructor, so FromID finds it in between and returns null afterwards. Turning the flag off
 * also ends the children that are still winding down. CollectJavaScriptCallStack answers from a
 * posted task, which looks its host up in the table again.
 */
#include "platform/content/public/browser/render_process_host.h"

#include <map>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/no_destructor.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/content/browser/ending_render_processes.h"

namespace content {

namespace {

// The live hosts by id; touched only on the UI thread.
std::map<int, RenderProcessHost*>& GetHosts() {
  static base::NoDestructor<std::map<int, RenderProcessHost*>> hosts;
  return *hosts;
}

bool g_run_renderer_children = false;

struct CallStackAnswer {
  std::string stack;
  std::optional<base::UnguessableToken> frame_token;
};

CallStackAnswer& GetCallStackAnswer() {
  static base::NoDestructor<CallStackAnswer> answer;
  return *answer;
}

}  // namespace

// static
void RenderProcessHost::SetRunRendererChildren(bool run) {
  g_run_renderer_children = run;
  if (!run) {
    // Children still ending get the rest of their bound, then go.
    EndingRenderProcesses::EndAll();
  }
}

// static
bool RenderProcessHost::run_renderer_children() {
  return g_run_renderer_children;
}

RenderProcessHost::RenderProcessHost(int render_process_id)
    : listed_id_(render_process_id) {
  // Ids must be positive and not held by a live host: emplace inserts nothing for a taken key, and
  // the CHECK below then stops the program.
  CHECK_GT(render_process_id, 0);
  bool inserted = GetHosts().emplace(render_process_id, this).second;
  CHECK(inserted) << "two render process hosts with id " << render_process_id;
}

RenderProcessHost::~RenderProcessHost() {
  GetHosts().erase(listed_id_);
}

void RenderProcessHost::CollectJavaScriptCallStack(CallStackCallback callback) {
  // The renderer's answer, as the generator's later task gives it.
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(
                     [](int id, CallStackCallback callback) {
                       // The host may be destroyed before this task runs. The id is looked up
                       // afresh instead of keeping a pointer, and the callback is then dropped
                       // without being run.
                       if (!FromID(id)) {
                         return;
                       }
                       const CallStackAnswer& answer = GetCallStackAnswer();
                       std::move(callback).Run(answer.stack,
                                               answer.frame_token);
                     },
                     listed_id_, std::move(callback)));
}

#if defined(VIREO_TESTING)
// static
void RenderProcessHost::SetCallStackAnswerForTesting(
    const std::string& stack,
    const std::optional<base::UnguessableToken>& frame_token) {
  GetCallStackAnswer() = {stack, frame_token};
}
#endif

// static
RenderProcessHost* RenderProcessHost::FromID(int render_process_id) {
  auto it = GetHosts().find(render_process_id);
  return it == GetHosts().end() ? nullptr : it->second;
}

}  // namespace content
