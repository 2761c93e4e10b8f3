#ifndef PLATFORM_CONTENT_RENDERER_RENDER_FRAME_IMPL_H_
#define PLATFORM_CONTENT_RENDERER_RENDER_FRAME_IMPL_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/blink/public/common/associated_interfaces/associated_interface_registry.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/content/public/renderer/render_frame.h"

namespace content {

class ContentRendererClient;

// The engine's render frame: a web frame in the renderer's main-thread
// isolate, its observers and the renderer client's frame hooks. Made by
// whoever hosts frames in the renderer (the browser's frame commits, or a
// test); main thread only.
class RenderFrameImpl : public RenderFrame, public blink::WebLocalFrameClient {
 public:
  // Tells the renderer client of the new frame (`RenderFrameCreated`).
  // `parent` (null for a main frame) outlives the child.
  static std::unique_ptr<RenderFrameImpl> Create(RenderFrameImpl* parent,
                                                 int routing_id,
                                                 WebPreferences prefs);
  // A sub-frame whose parent lives in another renderer.
  static std::unique_ptr<RenderFrameImpl> CreateWithRemoteParent(
      int routing_id,
      WebPreferences prefs);
  // A child frame made here before the browser names it, so its initial
  // empty document is there at once; its client hears nothing until
  // `Adopt` gives it the browser's routing id and preferences.
  // An opened window's top frame knows its `routing_id` from the start,
  // and may ask the browser for its interfaces in that name.
  static std::unique_ptr<RenderFrameImpl> CreateProvisional(
      RenderFrameImpl* parent,
      int routing_id = 0);
  void Adopt(int routing_id, WebPreferences prefs);
  bool is_provisional() const { return provisional_; }
  // Releases the frame's contexts, then tells every observer.
  ~RenderFrameImpl() override;

  // Makes the browser's requests for the interface `name` reach the
  // newest main frame's observers; requests before any main frame wait
  // for the next one. Once per name, on the main thread.
  static void RouteInterfaceToMainFrame(const std::string& name);

  // Commits a document (see `blink::WebLocalFrame::LoadDocument`).
  bool LoadDocument(const GURL& url, std::string_view html, std::string* error);
  void set_index_in_parent(int index) {
    web_frame_->set_index_in_parent(index);
  }

  // Every console message of the frame's scripts; none by default.
  using ConsoleCallback =
      base::RepeatingCallback<void(blink::ConsoleMessageLevel,
                                   const std::string&)>;
  void set_console_callback(ConsoleCallback callback) {
    console_callback_ = std::move(callback);
  }

  // RenderFrame:
  blink::WebLocalFrame* GetWebFrame() override { return web_frame_.get(); }
  bool IsMainFrame() override { return web_frame_->IsMainFrame(); }
  const WebPreferences& GetWebPreferences() override { return prefs_; }
  int GetRoutingID() override { return routing_id_; }
  mojo::AssociatedInterfaceChannel* GetRemoteAssociatedInterfaces() override;
  bool GetBrowserInterface(const std::string& name,
                           mojo::ScopedMessagePipeHandle pipe) override;
  blink::AssociatedInterfaceRegistry* GetAssociatedInterfaceRegistry()
      override {
    return &associated_registry_;
  }
  bool OnInterfaceRequestForFrame(
      const std::string& name,
      mojo::ScopedMessagePipeHandle* handle) override;

  // blink::WebLocalFrameClient:
  void DidCreateScriptContext(v8::Local<v8::Context> context,
                              int world_id) override;
  void WillReleaseScriptContext(v8::Local<v8::Context> context,
                                int world_id) override;
  void DidClearWindowObject() override;
  void RunScriptsAtDocumentStart() override;
  void RunScriptsAtDocumentEnd() override;
  void RunScriptsAtDocumentIdle() override;
  void DidAddConsoleMessage(blink::ConsoleMessageLevel level,
                            const std::string& message) override;
  bool BindNotificationService(
      mojo::AssociatedRemote<blink::mojom::NotificationService>* remote)
      override;
  bool BindDomStorage(
      mojo::AssociatedRemote<blink::mojom::DomStorage>* remote) override;
  bool BindIndexedDB(
      mojo::AssociatedRemote<blink::mojom::IndexedDB>* remote) override;
  bool BindBrowserInterface(const std::string& name,
                            mojo::ScopedMessagePipeHandle pipe) override {
    return GetBrowserInterface(name, std::move(pipe));
  }

 private:
  // Tells the client of `frame` and, for a main frame, routes the waiting
  // interface requests to it.
  static std::unique_ptr<RenderFrameImpl> Created(
      std::unique_ptr<RenderFrameImpl> frame);

  enum class ParentKind { kLocalOrNone, kRemote };
  RenderFrameImpl(RenderFrameImpl* parent,
                  ParentKind parent_kind,
                  int routing_id,
                  WebPreferences prefs);

  void AddObserver(RenderFrameObserver* observer) override;
  void RemoveObserver(RenderFrameObserver* observer) override;
  // A copy: observers may go while they are told.
  template <typename F>
  void ForEachObserver(F f);

  int routing_id_;
  WebPreferences prefs_;
  bool provisional_ = false;
  std::unique_ptr<blink::WebLocalFrame> web_frame_;
  std::vector<RenderFrameObserver*> observers_;
  ConsoleCallback console_callback_;
  blink::AssociatedInterfaceRegistry associated_registry_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_RENDERER_RENDER_FRAME_IMPL_H_
