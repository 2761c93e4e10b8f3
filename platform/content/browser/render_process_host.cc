#include "platform/content/public/browser/render_process_host.h"

#include <map>

#include "platform/base/check.h"
#include "platform/base/no_destructor.h"

namespace content {

namespace {

// The live hosts by id; touched only on the UI thread.
std::map<int, RenderProcessHost*>& GetHosts() {
  static base::NoDestructor<std::map<int, RenderProcessHost*>> hosts;
  return *hosts;
}

bool g_run_renderer_children = false;

}  // namespace

// static
void RenderProcessHost::SetRunRendererChildren(bool run) {
  g_run_renderer_children = run;
}

// static
bool RenderProcessHost::run_renderer_children() {
  return g_run_renderer_children;
}

RenderProcessHost::RenderProcessHost(int render_process_id)
    : listed_id_(render_process_id) {
  CHECK_GT(render_process_id, 0);
  bool inserted = GetHosts().emplace(render_process_id, this).second;
  CHECK(inserted) << "two render process hosts with id " << render_process_id;
}

RenderProcessHost::~RenderProcessHost() {
  GetHosts().erase(listed_id_);
}

// static
RenderProcessHost* RenderProcessHost::FromID(int render_process_id) {
  auto it = GetHosts().find(render_process_id);
  return it == GetHosts().end() ? nullptr : it->second;
}

}  // namespace content
