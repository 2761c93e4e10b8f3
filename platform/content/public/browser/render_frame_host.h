#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_RENDER_FRAME_HOST_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_RENDER_FRAME_HOST_H_

#include <utility>

#include "platform/network/url/gurl.h"

namespace content {

class RenderProcessHost;

// The browser side of one frame of a page, found by its (render process
// id, frame routing id) while it lives. Lives on the UI thread.
class RenderFrameHost {
 public:
  RenderFrameHost(const RenderFrameHost&) = delete;
  RenderFrameHost& operator=(const RenderFrameHost&) = delete;
  virtual ~RenderFrameHost();

  // Null once the frame is gone.
  static RenderFrameHost* FromID(int render_process_id, int routing_id);

  virtual RenderProcessHost* GetProcess() const = 0;
  virtual int GetRoutingID() const = 0;
  // Null for a main frame.
  virtual RenderFrameHost* GetParent() const { return nullptr; }
  virtual GURL GetLastCommittedURL() const { return GURL(); }
  // True when the engine answers this frame's permission questions with
  // "denied" itself, without asking the embedder.
  virtual bool RefusesPermissionRequests() const { return false; }
  // Whether the frame shows its page now (not one prepared or leaving).
  virtual bool IsActive() const { return true; }
  // Whether the frame's renderer made its side of the frame.
  virtual bool IsRenderFrameLive() const { return true; }

  // (render process id, frame routing id).
  std::pair<int, int> GetGlobalId() const { return listed_id_; }

 protected:
  // Lists the host under its ids until it is destroyed.
  RenderFrameHost(int render_process_id, int routing_id);

 private:
  const std::pair<int, int> listed_id_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_RENDER_FRAME_HOST_H_
