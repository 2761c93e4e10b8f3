/*
 * Keeps a process-wide map from a worker's process, routing and worker ids to its developer-tools
 * target. OnStarted makes the target, enters it and then announces it to the owner page; the three
 * ways a worker can end all go through EndWhere, which takes the entries out and closes their
 * targets. TargetsOf and IsWorkerTarget answer questions from the same map, looking the owner
 * frame up by its ids each time, since no frame pointer is kept.
 */
#include "platform/content/browser/dedicated_worker_targets.h"

#include <algorithm>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/no_destructor.h"
#include "platform/blink/public/common/devtools/devtools_session.h"
#include "platform/content/public/browser/devtools_agent_host.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"

namespace content {

// static
std::map<DedicatedWorkerTargets::Key, DedicatedWorkerTargets::Worker>&
DedicatedWorkerTargets::Workers() {
  static base::NoDestructor<std::map<Key, Worker>> workers;
  return *workers;
}

// static
void DedicatedWorkerTargets::OnStarted(RenderFrameHost* frame,
                                       int worker_id,
                                       const GURL& url,
                                       const std::string& name,
                                       bool waiting) {
  const int process_id = frame->GetProcess()->GetID();
  const int routing_id = frame->GetRoutingID();
  const Key key{process_id, routing_id, worker_id};
  // A worker is reported once, with a script to show.
  if (!url.is_valid() || Workers().count(key)) {
    return;
  }
  // The binder keeps ids instead of a frame pointer, because it can run long after the frame has
  // gone.
  auto binder = base::BindRepeating(
      [](Key key, mojo::ScopedMessagePipeHandle pipe) {
        const auto [process_id, routing_id, worker_id] = key;
        RenderFrameHost* owner =
            RenderFrameHost::FromID(process_id, routing_id);
        // Returning false drops the pipe and tells the agent host that the binding failed. That
        // covers a worker that has ended while someone still holds its target.
        if (!owner || !owner->IsRenderFrameLive() || !Workers().count(key)) {
          return false;
        }
        owner->GetRemoteInterfaces()->GetInterface(
            blink::kDevToolsWorkerSessionInterfacePrefix +
                std::to_string(worker_id),
            std::move(pipe));
        return true;
      },
      key);
  // Start order needs its own number, since the map sorts by ids: worker 9 of process 2 comes
  // before worker 1 of process 3, whichever started first.
  static int last_order = 0;
  scoped_refptr<DevToolsAgentHost> host = DevToolsAgentHost::CreateForWorker(
      DevToolsAgentHost::kTypeWorker, url, std::move(binder),
      name.empty() ? url.spec() : name);
  // The entry must be in the map before DedicatedWorkerStarted is called: that call may run the
  // binder, which refuses keys it does not find here.
  Workers()[key] = Worker{++last_order, host};
  DevToolsAgentHost::DedicatedWorkerStarted(
      WebContents::FromRenderFrameHost(frame), host, waiting);
}

// static
void DedicatedWorkerTargets::OnEnded(RenderFrameHost* frame, int worker_id) {
  const Key key{frame->GetProcess()->GetID(), frame->GetRoutingID(), worker_id};
  EndWhere([&key](const Key& each) { return each == key; });
}

// static
void DedicatedWorkerTargets::FrameGone(int process_id, int routing_id) {
  EndWhere([=](const Key& key) {
    return std::get<0>(key) == process_id && std::get<1>(key) == routing_id;
  });
}

// static
void DedicatedWorkerTargets::ProcessGone(int process_id) {
  EndWhere([=](const Key& key) { return std::get<0>(key) == process_id; });
}

template <typename Pick>
void DedicatedWorkerTargets::EndWhere(Pick pick) {
  // Out of the map first: what the clients do as they hear it finds the
  // workers as they are.
  std::vector<scoped_refptr<DevToolsAgentHost>> ended;
  std::map<Key, Worker>& workers = Workers();
  for (auto it = workers.begin(); it != workers.end();) {
    if (pick(it->first)) {
      // The reference moves to the local list, so the target outlives its map entry until
      // WorkerEnded has run on it.
      ended.push_back(std::move(it->second.host));
      it = workers.erase(it);
    } else {
      ++it;
    }
  }
  for (const scoped_refptr<DevToolsAgentHost>& host : ended) {
    host->WorkerEnded();
  }
}

// static
std::vector<scoped_refptr<DevToolsAgentHost>> DedicatedWorkerTargets::TargetsOf(
    WebContents* contents) {
  std::vector<std::pair<int, scoped_refptr<DevToolsAgentHost>>> found;
  for (const auto& [key, worker] : Workers()) {
    RenderFrameHost* frame =
        RenderFrameHost::FromID(std::get<0>(key), std::get<1>(key));
    // Null contents match nothing, and workers whose frame can no longer be found are passed over.
    if (contents && frame &&
        WebContents::FromRenderFrameHost(frame) == contents) {
      found.emplace_back(worker.order, worker.host);
    }
  }
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<scoped_refptr<DevToolsAgentHost>> targets;
  for (auto& [order, host] : found) {
    targets.push_back(std::move(host));
  }
  return targets;
}

// static
bool DedicatedWorkerTargets::IsWorkerTarget(DevToolsAgentHost* host,
                                            WebContents** owner) {
  for (const auto& [key, worker] : Workers()) {
    // Targets are compared by address, so a host that is not a dedicated worker's falls through to
    // false and leaves `*owner` untouched.
    if (worker.host.get() != host) {
      continue;
    }
    if (owner) {
      RenderFrameHost* frame =
          RenderFrameHost::FromID(std::get<0>(key), std::get<1>(key));
      *owner = frame ? WebContents::FromRenderFrameHost(frame) : nullptr;
    }
    return true;
  }
  return false;
}

}  // namespace content
