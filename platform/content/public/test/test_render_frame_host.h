#ifndef PLATFORM_CONTENT_PUBLIC_TEST_TEST_RENDER_FRAME_HOST_H_
#define PLATFORM_CONTENT_PUBLIC_TEST_TEST_RENDER_FRAME_HOST_H_

#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"

namespace content {

// A frame without a renderer, for tests. Lives on the UI thread.
class TestRenderFrameHost : public RenderFrameHost {
 public:
  // `process` is not owned and must outlive the frame.
  TestRenderFrameHost(RenderProcessHost* process, int routing_id)
      : RenderFrameHost(process->GetID(), routing_id),
        process_(process),
        routing_id_(routing_id) {}

  RenderProcessHost* GetProcess() const override { return process_; }
  int GetRoutingID() const override { return routing_id_; }
  RenderFrameHost* GetParent() const override { return parent_; }
  GURL GetLastCommittedURL() const override { return url_; }
  bool RefusesPermissionRequests() const override { return refuses_; }

  // `parent` is not owned and must outlive the frame.
  void set_parent(RenderFrameHost* parent) { parent_ = parent; }
  void set_last_committed_url(const GURL& url) { url_ = url; }
  void set_refuses_permission_requests(bool refuses) { refuses_ = refuses; }

 private:
  RenderProcessHost* const process_;
  const int routing_id_;
  RenderFrameHost* parent_ = nullptr;
  GURL url_;
  bool refuses_ = false;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_TEST_TEST_RENDER_FRAME_HOST_H_
