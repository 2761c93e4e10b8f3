#ifndef PLATFORM_CONTENT_BROWSER_DEDICATED_WORKER_TARGETS_H_
#define PLATFORM_CONTENT_BROWSER_DEDICATED_WORKER_TARGETS_H_

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/network/url/gurl.h"

namespace content {

class DevToolsAgentHost;
class RenderFrameHost;
class WebContents;

// The dedicated workers renderers report for their frames, each with its
// developer-tools target ("worker"), kept per owner frame: a worker goes
// when its renderer says it ended, or with its frame or renderer. UI
// thread.
class DedicatedWorkerTargets {
 public:
  // A renderer's report for `frame`, a frame of that renderer's own.
  static void OnStarted(RenderFrameHost* frame,
                        int worker_id,
                        const GURL& url,
                        const std::string& name,
                        bool waiting);
  static void OnEnded(RenderFrameHost* frame, int worker_id);
  static void FrameGone(int process_id, int routing_id);
  static void ProcessGone(int process_id);

  // The targets of the workers of `contents`' frames, oldest first.
  static std::vector<scoped_refptr<DevToolsAgentHost>> TargetsOf(
      WebContents* contents);
  // Whether `host` is a dedicated worker's target; `*owner` (may be null)
  // gets its owner frame's contents then, null once that is gone.
  static bool IsWorkerTarget(DevToolsAgentHost* host, WebContents** owner);

 private:
  struct Worker {
    int order = 0;
    scoped_refptr<DevToolsAgentHost> host;
  };
  // (process id, routing id, worker id).
  using Key = std::tuple<int, int, int>;
  static std::map<Key, Worker>& Workers();
  // Ends the workers `pick` chooses.
  template <typename Pick>
  static void EndWhere(Pick pick);
};

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_DEDICATED_WORKER_TARGETS_H_
