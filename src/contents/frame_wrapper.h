#ifndef SRC_CONTENTS_FRAME_WRAPPER_H_
#define SRC_CONTENTS_FRAME_WRAPPER_H_

#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>
#include <v8-promise.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/base/unguessable_token.h"
#include "platform/blink/public/common/messaging/cloneable_message.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/render_process_host_observer.h"
#include "platform/gin/wrapper_info.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/remote.h"
#include "src/bridge/exit_cleanup_registrant.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/wrapped_object_base.h"
#include "src/common/mojom/main_to_renderer_ipc.h"

namespace gin {
class Arguments;
}

namespace vireo {

// The main-side script object of one frame-tree node: it follows its node
// from host to host (a cross-process navigation keeps the object), and is
// found again by the node's id or by its current host's global token. Made
// only when a script or a converter asks for the frame; held alive while
// the node exists (objects still held when the script environment ends go
// with it). Has its own message pipe to its renderer frame. Lives on the UI
// thread.
class FrameWrapper : public WrappedObjectBase,
                     public ExitCleanupRegistrant,
                     public content::RenderProcessHostObserver {
 public:
  static gin::WrapperInfo kWrapperInfo;

  using Created = std::pair<v8::Local<v8::Object>, FrameWrapper*>;

  // Empty for a null host or when no script object can be made. A host
  // that is its node's current one finds its node's object; any other host
  // (not yet, or no longer, current) its own.
  static Created GetOrCreateFor(v8::Isolate* isolate,
                                content::RenderFrameHost* frame_host);
  // Null when no object stands for the node (or the host).
  static FrameWrapper* FindByTreeNodeId(int frame_tree_node_id);
  static FrameWrapper* FindByToken(content::RenderFrameHost* frame_host);
  static FrameWrapper* FindByGlobalToken(
      const content::GlobalRenderFrameHostToken& token);

  // The frame class's constructor in `context`; scripts cannot make frames
  // with it.
  static v8::Local<v8::Function> GetConstructor(v8::Isolate* isolate,
                                                v8::Local<v8::Context> context);

  FrameWrapper(const FrameWrapper&) = delete;
  FrameWrapper& operator=(const FrameWrapper&) = delete;

  // Null once the render frame is disposed, or when the stored token finds
  // no host any more.
  content::RenderFrameHost* LiveFrameHost() const;
  // True with a live host; otherwise throws the frame-disposed Error on the
  // main isolate.
  bool RequireLiveFrame();

  // What the web contents' observer tells the object.
  // The renderer frame of the current host may be there now: binds the
  // channel when needed and hands its far end over once it is.
  void ConnectRendererChannel();
  // The node got `frame_host` as its new current host.
  void FollowNewHost(content::RenderFrameHost* frame_host);
  // The renderer frame of the stored host was deleted.
  void NoteRenderFrameGone();
  // The node was deleted: the object leaves both lookups and is released
  // to script's keeping.
  void Destroyed();
  // The frame's document was parsed.
  void EmitDomReady();
  // Sends `message` on the frame's channel; false (nothing sent, nothing
  // thrown) when the render frame is disposed.
  bool SendToRenderer(bool internal,
                      const std::string& channel,
                      blink::CloneableMessage message);

  int frame_tree_node_id() const { return frame_tree_node_id_; }
  const content::GlobalRenderFrameHostToken& global_token() const {
    return token_;
  }
  bool render_frame_disposed() const { return render_frame_disposed_; }
  bool detached() const { return detached_; }

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

 private:
  FrameWrapper(v8::Isolate* isolate, content::RenderFrameHost* frame_host);
  ~FrameWrapper() override;

  static void FillPrototypeTemplate(v8::Isolate* isolate,
                                    v8::Local<v8::ObjectTemplate> prototype);

  void OnRendererChannelLost();
  void ResetChannel();

  // content::RenderProcessHostObserver, while scripts run:
  void RenderProcessExited(
      content::RenderProcessHost* host,
      const content::ChildProcessTerminationInfo& info) override;
  void RenderProcessHostDestroyed(content::RenderProcessHost* host) override;

  // The renderer's answer to script run `id`.
  void OnScriptRun(uint32_t id,
                   content::JavaScriptExecutionResultType kind,
                   base::Value value);
  // Every script run still waiting rejects with an Error of `text`: no
  // answer will come.
  void FailPendingScripts(const char* text);
  void WatchProcess(content::RenderProcessHost* process);
  void StopWatchingProcess();

  // Script members.
  // Promises; undefined after a thrown argument error.
  v8::Local<v8::Value> RunScriptInWindow(gin::Arguments* args,
                                         const std::u16string& script);
  v8::Local<v8::Value> CollectRendererScriptStack(v8::Isolate* isolate);
  void OnCallStackCollected(
      PendingPromise promise,
      const std::string& stack,
      const std::optional<base::UnguessableToken>& frame_token);
  bool Reload();
  bool IsRenderFrameDisposed() const { return render_frame_disposed_; }
  void SendMessage(v8::Isolate* isolate,
                   bool internal,
                   const std::string& channel,
                   v8::Local<v8::Value> value);
  void PostMessage(gin::Arguments* args);
  bool IsDetached() const { return detached_; }
  uint32_t GetFrameTreeNodeId() const;
  std::string GetName();
  std::string GetFrameToken();
  int GetOsProcessId();
  int GetProcessId();
  int GetRoutingId();
  std::string GetUrl();
  std::string GetOrigin();
  std::string GetVisibilityState();
  v8::Local<v8::Value> GetTop(v8::Isolate* isolate);
  v8::Local<v8::Value> GetParent(v8::Isolate* isolate);
  std::vector<v8::Local<v8::Value>> GetFrames(v8::Isolate* isolate);
  std::vector<v8::Local<v8::Value>> GetFramesInSubtree(v8::Isolate* isolate);
  std::string GetLifecycleStateDescription();

  v8::Isolate* const isolate_;  // Of the script object; outlives this.
  // Holds the script object while the node exists.
  v8::Global<v8::Object> pin_;
  // The object's own pipe to its renderer frame, and the pipe's far end
  // until the renderer frame takes it.
  mojo::Remote<mojom::MainToRendererIpc> renderer_channel_;
  mojo::PendingReceiver<mojom::MainToRendererIpc> pending_channel_receiver_;
  const int frame_tree_node_id_;
  content::GlobalRenderFrameHostToken token_;
  bool render_frame_disposed_ = false;
  bool detached_ = false;
  // Script runs waiting for their renderer's answer, by number.
  std::map<uint32_t, PendingPromise> pending_scripts_;
  uint32_t last_script_ = 0;
  // The process the waiting runs wait on; observed while there are any,
  // null once it has gone.
  content::RenderProcessHost* watched_process_ = nullptr;
  base::WeakPtrFactory<FrameWrapper> weak_factory_{this};
};

// Defines `name` on `object` as a property computed on its first read: the
// frame object of the frame with these ids then (of its frame-tree node),
// or null when there is none.
bool SetLazyFrameProperty(v8::Isolate* isolate,
                          v8::Local<v8::Object> object,
                          std::string_view name,
                          int render_process_id,
                          int routing_id);

// The frame module of the main process.
void RegisterFrameModule();

}  // namespace vireo

#endif  // SRC_CONTENTS_FRAME_WRAPPER_H_
