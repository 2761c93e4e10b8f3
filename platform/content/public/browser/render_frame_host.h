#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_RENDER_FRAME_HOST_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_RENDER_FRAME_HOST_H_

#include <cstdint>
#include <string>
#include <utility>

#include "platform/base/unguessable_token.h"
#include "platform/network/url/gurl.h"

namespace content {

class RenderProcessHost;

// The browser side of one frame of a page, found by its (render process
// id, frame routing id) while it lives. Lives on the UI thread.
class RenderFrameHost {
 public:
  // Where a host is in its life; the engine's values.
  enum class LifecycleState : int32_t {
    // Made for a navigation that has not committed in it yet.
    kSpeculative = 0,
    // Shows its frame's current document.
    kActive = 1,
    kPendingCommit = 2,
    kPrerendering = 3,
    kInBackForwardCache = 4,
    // Replaced by another host; its document is being unloaded.
    kRunningUnloadHandlers = 5,
    // Unloaded; deleted in a later task.
    kReadyToBeDeleted = 6,
  };

  RenderFrameHost(const RenderFrameHost&) = delete;
  RenderFrameHost& operator=(const RenderFrameHost&) = delete;
  virtual ~RenderFrameHost();

  // Null once the frame is gone.
  static RenderFrameHost* FromID(int render_process_id, int routing_id);
  // The live host of `render_process_id` with `frame_token`, or null.
  static RenderFrameHost* FromFrameToken(
      int render_process_id,
      const base::UnguessableToken& frame_token);

  virtual RenderProcessHost* GetProcess() const = 0;
  virtual int GetRoutingID() const = 0;
  // Null for a main frame.
  virtual RenderFrameHost* GetParent() const { return nullptr; }
  virtual GURL GetLastCommittedURL() const { return GURL(); }
  virtual LifecycleState GetLifecycleState() const {
    return LifecycleState::kActive;
  }
  // True while the renderer holds the frame (its process runs).
  virtual bool IsRenderFrameLive() const { return true; }
  // The frame's place in its page, kept across the hosts that serve it;
  // -1 for hosts outside a page.
  virtual int GetFrameTreeNodeId() const { return -1; }
  // The iframe's name attribute; empty for a main frame.
  virtual const std::string& GetFrameName() const;
  // True when the engine answers this frame's permission questions with
  // "denied" itself, without asking the embedder.
  virtual bool RefusesPermissionRequests() const { return false; }
  // Whether the frame shows its page now (not one prepared or leaving).
  virtual bool IsActive() const {
    return GetLifecycleState() == LifecycleState::kActive;
  }

  // (render process id, frame routing id).
  std::pair<int, int> GetGlobalId() const { return listed_id_; }
  // Unique among all frames, never empty; with the process id it makes the
  // frame's global token.
  const base::UnguessableToken& GetFrameToken() const { return frame_token_; }

 protected:
  // Lists the host under its ids until it is destroyed.
  RenderFrameHost(int render_process_id, int routing_id);

 private:
  const std::pair<int, int> listed_id_;
  const base::UnguessableToken frame_token_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_RENDER_FRAME_HOST_H_
