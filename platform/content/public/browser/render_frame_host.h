#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_RENDER_FRAME_HOST_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_RENDER_FRAME_HOST_H_

#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/unguessable_token.h"
#include "platform/base/values.h"
#include "platform/blink/public/common/associated_interfaces/associated_interface_provider.h"
#include "platform/blink/public/common/frame/sandbox_flags.h"
#include "platform/content/public/common/favicon_url.h"
#include "platform/mojo/core/handle.h"
#include "platform/network/url/gurl.h"
#include "platform/network/url/origin.h"

namespace content {

class RenderViewHost;
class RenderWidgetHostView;

class RenderProcessHost;

// A frame host's identity among all processes: its process's child id and
// its frame token. Ordered by child id, then the token's high and low
// halves.
struct GlobalRenderFrameHostToken {
  int child_id = 0;
  base::UnguessableToken frame_token;

  friend bool operator==(const GlobalRenderFrameHostToken&,
                         const GlobalRenderFrameHostToken&) = default;
  friend auto operator<=>(const GlobalRenderFrameHostToken&,
                          const GlobalRenderFrameHostToken&) = default;
};

// Whether a page is shown; the engine's values.
enum class PageVisibilityState : int32_t {
  kVisible = 0,
  kHidden = 1,
  kHiddenButPainting = 2,
};

// How a script the browser ran in a frame ended; the engine's values.
enum class JavaScriptExecutionResultType : int32_t {
  kSuccess = 0,
  kException = 1,
  // The script threw (or its promise rejected with) one of the engine's
  // error objects, whose parts a generic value of it would lose: the value
  // is a dictionary of their texts under the three keys below.
  kErrorException = 2,
};
inline constexpr char kScriptErrorNameKey[] = "name";
inline constexpr char kScriptErrorMessageKey[] = "message";
inline constexpr char kScriptErrorStackKey[] = "stack";

// Hands pipes to the binders of a renderer frame, by interface name.
class InterfaceProvider {
 public:
  virtual ~InterfaceProvider() = default;
  // `pipe` closes when the frame has no binder of `name`.
  virtual void GetInterface(const std::string& name,
                            mojo::ScopedMessagePipeHandle pipe) = 0;
};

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

  // The answer of a script run in a frame: how it ended and its value (the
  // thrown value for an exception).
  using JavaScriptResultCallback =
      base::OnceCallback<void(JavaScriptExecutionResultType, base::Value)>;

  // Null once the frame is gone.
  static RenderFrameHost* FromID(int render_process_id, int routing_id);
  // The current host of the frame-tree node `frame_tree_node_id`, or null.
  static RenderFrameHost* FromFrameTreeNodeId(int frame_tree_node_id);
  // The live host of `render_process_id` with `frame_token`, or null.
  static RenderFrameHost* FromFrameToken(
      int render_process_id,
      const base::UnguessableToken& frame_token);
  // The live host whose current document is `document_token`, or null (a
  // document the frame has left is no longer found).
  static RenderFrameHost* FromDocumentToken(
      const base::UnguessableToken& document_token);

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

  // Whether the host shows its node's frame now: not one prepared for a
  // navigation, nor one its node has replaced.
  virtual bool IsCurrentHostOfNode() const { return IsActive(); }
  virtual PageVisibilityState GetVisibilityState() const {
    return PageVisibilityState::kVisible;
  }
  // Opaque for a document sandboxed without allow-same-origin.
  url::Origin GetLastCommittedOrigin() const {
    if (blink::IsSandboxed(sandbox_flags_, blink::WebSandboxFlags::kOrigin)) {
      return url::Origin();
    }
    return url::Origin::Create(GetLastCommittedURL());
  }
  // What the current document may not do, as the browser decided at its
  // commit (its frame's attribute with its parent's or opener's flags).
  blink::WebSandboxFlags GetSandboxFlags() const { return sandbox_flags_; }
  bool IsSandboxed(blink::WebSandboxFlags flag) const {
    return blink::IsSandboxed(sandbox_flags_, flag);
  }
  void set_sandbox_flags(blink::WebSandboxFlags flags) {
    sandbox_flags_ = flags;
  }
  // The origin of a page-opened window's initial empty document and of its
  // first `about:blank`: its opener's when it opened; none once any other
  // document commits in the host.
  const std::optional<url::Origin>& initial_document_origin() const {
    return initial_document_origin_;
  }
  void set_initial_document_origin(std::optional<url::Origin> origin) {
    initial_document_origin_ = std::move(origin);
  }
  // The origin the frame's document runs with when it is a top frame's
  // initial empty document or first `about:blank` (see above), else none.
  std::optional<url::Origin> InitialDocumentOriginNow() const {
    const GURL url = GetLastCommittedURL();
    if (GetParent() || !initial_document_origin_ ||
        IsSandboxed(blink::WebSandboxFlags::kOrigin) ||
        (url.is_valid() && !url.SchemeIs("about"))) {
      return std::nullopt;
    }
    return initial_document_origin_;
  }
  // The top frame's host of the host's page; the host itself for a main
  // frame.
  RenderFrameHost* GetMainFrame();
  // Visits the host and then its descendants' current hosts, parents before
  // children, siblings in document order.
  virtual void ForEachRenderFrameHost(
      const std::function<void(RenderFrameHost*)>& visit) {
    visit(this);
  }
  // The engine's name of `state`; empty for a value outside the states.
  static std::string LifecycleStateToString(LifecycleState state);
  // The view of the widget the frame draws into (its main frame's); null
  // for a host outside a page.
  virtual RenderWidgetHostView* GetView() { return nullptr; }
  // The page's view in the frame's renderer; null outside a page.
  virtual RenderViewHost* GetRenderViewHost() { return nullptr; }
  // Reloads the frame's document; false when the host cannot.
  virtual bool Reload() { return false; }
  // Writes a line to the frame's console, as the page's own would arrive:
  // the contents' observers hear it.
  void AddMessageToConsole(int32_t level, const std::string& message);
  // The renderer frame's binders; pipes given before the renderer frame
  // exists (before its renderer runs, or before the renderer made the
  // frame) reach it once it does. Never null.
  virtual InterfaceProvider* GetRemoteInterfaces();
  // The renderer frame's associated interfaces, over its process's
  // channel; a host whose renderer does not run makes no valid pair. Never
  // null.
  virtual blink::AssociatedInterfaceProvider* GetRemoteAssociatedInterfaces();
  // Runs `script` in the world `world_id` of the frame's document; the
  // renderer answers once, in a later task, through `callback` (dropped
  // unrun when the host goes first). With `wait_for_promise` a returned
  // promise is awaited.
  virtual void ExecuteJavaScriptInWorld(const std::u16string& script,
                                        int32_t world_id,
                                        bool has_user_gesture,
                                        bool wait_for_promise,
                                        bool honor_js_content_settings,
                                        JavaScriptResultCallback callback);
  // Calls `object_name.method_name(...arguments)` in the main world of the
  // frame's document, no script compiled: string arguments reach the page
  // as they are, however large. Answers as `ExecuteJavaScriptInWorld`.
  virtual void ExecuteJavaScriptMethod(const std::u16string& object_name,
                                       const std::u16string& method_name,
                                       base::Value::List arguments,
                                       JavaScriptResultCallback callback);
  // As `ExecuteJavaScriptMethod` with string arguments only, written from
  // the caller's bytes (no copy made first), no answer awaited.
  virtual void CallJavaScriptMethodWithTexts(
      const std::u16string& object_name,
      const std::u16string& method_name,
      const std::vector<std::string_view>& texts);

  // (render process id, frame routing id).
  std::pair<int, int> GetGlobalId() const { return listed_id_; }
  // (render process id, frame token).
  GlobalRenderFrameHostToken GetGlobalFrameToken() const {
    return {listed_id_.first, frame_token_};
  }
  // Unique among all frames, never empty; with the process id it makes the
  // frame's global token.
  const base::UnguessableToken& GetFrameToken() const { return frame_token_; }
  // Names the frame's current document, never empty; a new one at each
  // commit of another document (the initial empty document has one too).
  const base::UnguessableToken& GetDocumentToken() const {
    return document_token_;
  }
  // The frame committed another document.
  void DidCommitNewDocument() {
    document_token_ = base::UnguessableToken::Create();
    favicon_urls_.clear();
  }
  // The icons the current document last told of, in its order.
  const std::vector<FaviconURL>& favicon_urls() const { return favicon_urls_; }
  void set_favicon_urls(std::vector<FaviconURL> icons) {
    favicon_urls_ = std::move(icons);
  }

  // The frame counts as one the user has acted in from now on. A page's
  // before-unload refusal holds only in a main frame that has.
  void NotifyUserActivation() { has_sticky_user_activation_ = true; }
  bool HasStickyUserActivation() const { return has_sticky_user_activation_; }

  // A user's press or key reached the frame: for a while it may open one
  // picker or ask one permission, which uses the activation up.
  void NotifyTransientUserActivation() {
    transient_activation_at_ = std::chrono::steady_clock::now();
  }
  bool HasTransientUserActivation() const {
    return transient_activation_at_ &&
           std::chrono::steady_clock::now() - *transient_activation_at_ <=
               kTransientActivationDuration;
  }
  void ConsumeTransientUserActivation() { transient_activation_at_.reset(); }
  static constexpr std::chrono::seconds kTransientActivationDuration{5};

  // Whether the frame's document has a text selection, as its renderer
  // last said.
  bool HasSelection() const { return has_selection_; }
  void SetHasSelection(bool has_selection) { has_selection_ = has_selection; }

 protected:
  // Lists the host under its ids until it is destroyed.
  RenderFrameHost(int render_process_id, int routing_id);

 private:
  const std::pair<int, int> listed_id_;
  const base::UnguessableToken frame_token_;
  base::UnguessableToken document_token_ = base::UnguessableToken::Create();
  bool has_sticky_user_activation_ = false;
  blink::WebSandboxFlags sandbox_flags_ = blink::WebSandboxFlags::kNone;
  std::optional<url::Origin> initial_document_origin_;
  bool has_selection_ = false;
  std::vector<FaviconURL> favicon_urls_;
  std::optional<std::chrono::steady_clock::time_point> transient_activation_at_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_RENDER_FRAME_HOST_H_
