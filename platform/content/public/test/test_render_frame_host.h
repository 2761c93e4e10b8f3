#ifndef PLATFORM_CONTENT_PUBLIC_TEST_TEST_RENDER_FRAME_HOST_H_
#define PLATFORM_CONTENT_PUBLIC_TEST_TEST_RENDER_FRAME_HOST_H_

#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"

namespace content {

// A frame without a renderer, for tests. Lives on the UI thread.
class TestRenderFrameHost : public RenderFrameHost {
 public:
  // `process` is not owned and must outlive the frame. Each frame stands
  // for a frame-tree node of its own unless given one.
  TestRenderFrameHost(RenderProcessHost* process,
                      int routing_id,
                      int frame_tree_node_id = NextFrameTreeNodeId())
      : RenderFrameHost(process->GetID(), routing_id),
        process_(process),
        routing_id_(routing_id),
        frame_tree_node_id_(frame_tree_node_id) {}

  RenderProcessHost* GetProcess() const override { return process_; }
  int GetRoutingID() const override { return routing_id_; }
  RenderFrameHost* GetParent() const override { return parent_; }
  GURL GetLastCommittedURL() const override { return url_; }
  bool RefusesPermissionRequests() const override { return refuses_; }
  int GetFrameTreeNodeId() const override { return frame_tree_node_id_; }
  LifecycleState GetLifecycleState() const override { return state_; }
  bool IsCurrentHostOfNode() const override { return current_; }
  bool IsRenderFrameLive() const override { return live_; }

  // `parent` is not owned and must outlive the frame.
  void set_parent(RenderFrameHost* parent) { parent_ = parent; }
  void set_last_committed_url(const GURL& url) { url_ = url; }
  void set_refuses_permission_requests(bool refuses) { refuses_ = refuses; }
  void set_lifecycle_state(LifecycleState state) { state_ = state; }
  void set_current_host_of_node(bool current) { current_ = current; }
  void set_render_frame_live(bool live) { live_ = live; }

  // Above the ids of pages' nodes.
  static int NextFrameTreeNodeId() {
    static int next_id = 1 << 24;
    return ++next_id;
  }

 private:
  RenderProcessHost* const process_;
  const int routing_id_;
  const int frame_tree_node_id_;
  LifecycleState state_ = LifecycleState::kActive;
  bool current_ = true;
  bool live_ = true;
  RenderFrameHost* parent_ = nullptr;
  GURL url_;
  bool refuses_ = false;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_TEST_TEST_RENDER_FRAME_HOST_H_
