/*
 * Keeps a process-wide map from process id and routing id to the frame hosts that now exist, and
 * answers the static lookups from it. The constructor enters a host and the destructor takes it
 * out, so a lookup finds a host only between the two. A lookup by ids uses the map's key, while
 * one by node id or token walks the map and asks each host. The rest is what a host does with no
 * renderer behind it: interface requests go to shared providers that do nothing, and a script call
 * ends as an exception.
 */
#include "platform/content/public/browser/render_frame_host.h"

#include <map>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback_helpers.h"
#include "platform/base/location.h"
#include "platform/base/no_destructor.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/content/public/browser/web_contents.h"

namespace content {
namespace {

// The live hosts by ids; touched only on the UI thread.
std::map<std::pair<int, int>, RenderFrameHost*>& GetFrames() {
  // The map is not destroyed at exit, so a host that dies late can still erase its entry.
  static base::NoDestructor<std::map<std::pair<int, int>, RenderFrameHost*>>
      frames;
  return *frames;
}

// The provider of a host that reaches no renderer: pipes close at once.
class NoRendererInterfaces : public InterfaceProvider {
 public:
  void GetInterface(const std::string& /*name*/,
                    mojo::ScopedMessagePipeHandle /*pipe*/) override {}
};

// The associated interfaces of a host that reaches no renderer: no pair
// is ever valid.
class NoRendererAssociatedInterfaces
    : public blink::AssociatedInterfaceProvider {
 public:
  mojo::PendingAssociatedEndpoint NewEndpointPair(
      mojo::PendingAssociatedEndpoint* remote_end) override {
    // The caller's end is cleared as well, so an endpoint it held before the call does not look
    // like half of a new pair.
    remote_end->reset();
    return {};
  }
  void GetInterface(const std::string& /*name*/,
                    mojo::PendingAssociatedEndpoint /*receiver*/) override {}
};

}  // namespace

RenderFrameHost::RenderFrameHost(int render_process_id, int routing_id)
    : listed_id_(render_process_id, routing_id),
      frame_token_(base::UnguessableToken::Create()) {
  // `emplace` leaves an existing entry alone and reports false, so a second host with ids 3, 7
  // stops at the CHECK instead of hiding the first. The entry exists before a derived class's
  // constructor body has run.
  const bool inserted = GetFrames().emplace(listed_id_, this).second;
  CHECK(inserted) << "two frames with ids " << render_process_id << ", "
                  << routing_id;
}

RenderFrameHost::~RenderFrameHost() {
  // The key is the one stored at construction, so the entry erased is the one this host made.
  GetFrames().erase(listed_id_);
}

// static
RenderFrameHost* RenderFrameHost::FromID(int render_process_id,
                                         int routing_id) {
  auto it = GetFrames().find({render_process_id, routing_id});
  return it == GetFrames().end() ? nullptr : it->second;
}

// static
RenderFrameHost* RenderFrameHost::FromFrameTreeNodeId(int frame_tree_node_id) {
  // Returning before the walk means a host that itself reports a negative node id is not matched.
  if (frame_tree_node_id < 0) {
    return nullptr;
  }
  for (const auto& [id, frame] : GetFrames()) {
    // More than one host can report the same node, so the id alone does not decide: the host must
    // also be its node's current one.
    if (frame->GetFrameTreeNodeId() == frame_tree_node_id &&
        frame->IsCurrentHostOfNode()) {
      return frame;
    }
  }
  return nullptr;
}

// static
RenderFrameHost* RenderFrameHost::FromFrameToken(
    int render_process_id,
    const base::UnguessableToken& frame_token) {
  for (const auto& [id, frame] : GetFrames()) {
    // The token must match within the given process; the same token asked for with another process
    // id gives null.
    if (id.first == render_process_id &&
        frame->GetFrameToken() == frame_token) {
      return frame;
    }
  }
  return nullptr;
}

// static
RenderFrameHost* RenderFrameHost::FromDocumentToken(
    const base::UnguessableToken& document_token) {
  for (const auto& [id, frame] : GetFrames()) {
    if (frame->GetDocumentToken() == document_token) {
      return frame;
    }
  }
  return nullptr;
}

const std::string& RenderFrameHost::GetFrameName() const {
  // The result is a reference, so the empty string has to outlive the call.
  static const base::NoDestructor<std::string> empty;
  return *empty;
}

}  // namespace content

namespace content {

RenderFrameHost* RenderFrameHost::GetMainFrame() {
  RenderFrameHost* frame = this;
  // With A the parent of B and B of C, a call on C steps to B, then to A, whose parent is null. A
  // host without a parent returns itself.
  while (RenderFrameHost* parent = frame->GetParent()) {
    frame = parent;
  }
  return frame;
}

// static
std::string RenderFrameHost::LifecycleStateToString(LifecycleState state) {
  switch (state) {
    case LifecycleState::kSpeculative:
      return "Speculative";
    case LifecycleState::kActive:
      return "Active";
    case LifecycleState::kPendingCommit:
      return "PendingCommit";
    case LifecycleState::kPrerendering:
      return "Prerendering";
    case LifecycleState::kInBackForwardCache:
      return "InBackForwardCache";
    case LifecycleState::kRunningUnloadHandlers:
      return "RunningUnloadHandlers";
    case LifecycleState::kReadyToBeDeleted:
      return "ReadyToBeDeleted";
  }
  // Reached for a value that is none of the enumerators above.
  return std::string();
}

InterfaceProvider* RenderFrameHost::GetRemoteInterfaces() {
  // One provider serves all hosts that use this default; it holds no state.
  static base::NoDestructor<NoRendererInterfaces> provider;
  return provider.get();
}

blink::AssociatedInterfaceProvider*
RenderFrameHost::GetRemoteAssociatedInterfaces() {
  static base::NoDestructor<NoRendererAssociatedInterfaces> provider;
  return provider.get();
}

void RenderFrameHost::ExecuteJavaScriptInWorld(
    const std::u16string& /*script*/,
    int32_t /*world_id*/,
    bool /*has_user_gesture*/,
    bool /*wait_for_promise*/,
    bool /*honor_js_content_settings*/,
    JavaScriptResultCallback callback) {
  // No renderer runs the script: it ends as an exception, in a later task.
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(std::move(callback),
                                JavaScriptExecutionResultType::kException,
                                base::Value("no renderer runs the frame")));
}

// The class-qualified call runs this class's version even where a subclass overrides
// `ExecuteJavaScriptInWorld`.
void RenderFrameHost::ExecuteJavaScriptMethod(
    const std::u16string& /*object_name*/,
    const std::u16string& /*method_name*/,
    base::Value::List /*arguments*/,
    JavaScriptResultCallback callback) {
  // No renderer: the same later exception.
  RenderFrameHost::ExecuteJavaScriptInWorld(std::u16string(), 0, false, false,
                                            false, std::move(callback));
}

void RenderFrameHost::CallJavaScriptMethodWithTexts(
    const std::u16string& object_name,
    const std::u16string& method_name,
    const std::vector<std::string_view>& texts) {
  base::Value::List arguments;
  for (std::string_view text : texts) {
    // Each view is copied into a string of its own, so the arguments do not depend on the caller's
    // buffers.
    arguments.Append(std::string(text));
  }
  ExecuteJavaScriptMethod(object_name, method_name, std::move(arguments),
                          base::DoNothing());
}

void RenderFrameHost::AddMessageToConsole(int32_t level,
                                          const std::string& message) {
  // A host with no web contents drops the message.
  if (WebContents* contents = WebContents::FromRenderFrameHost(this)) {
    contents->OnConsoleMessage(this, level, base::UTF8ToUTF16(message), 0,
                               std::u16string());
  }
}

}  // namespace content
