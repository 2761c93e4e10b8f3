#ifndef SRC_EXTENSIONS_EXTENSION_RENDERER_LINK_H_
#define SRC_EXTENSIONS_EXTENSION_RENDERER_LINK_H_

#include <map>
#include <set>
#include <string>

#include "platform/base/no_destructor.h"
#include "platform/extensions/browser/extension_registry.h"
#include "platform/mojo/bindings/associated.h"
#include "src/common/mojom/extension_ipc.h"

namespace content {
class BrowserContext;
class RenderFrameHost;
class RenderProcessHost;
}  // namespace content

namespace vireo {

// A frame's extension function calls: the caller's process, frame and
// document come from the browser's records, never from the renderer,
// which only says which extension's content script it speaks for. One per
// bound frame interface; goes with its pipe. UI thread.
class ExtensionFrameHost : public mojom::ExtensionFrameHostIpc {
 public:
  static void Bind(content::RenderFrameHost* frame,
                   mojo::PendingAssociatedEndpoint endpoint);

  ExtensionFrameHost(const ExtensionFrameHost&) = delete;
  ExtensionFrameHost& operator=(const ExtensionFrameHost&) = delete;
  ~ExtensionFrameHost() override;

  // mojom::ExtensionFrameHostIpc:
  void Request(const std::string& name,
               const std::string& arguments,
               uint32_t request_id,
               uint32_t context_type,
               const std::string& extension_id,
               bool user_gesture,
               RequestCallback callback) override;

 private:
  ExtensionFrameHost(content::RenderFrameHost* frame,
                     mojo::PendingAssociatedEndpoint endpoint);

  const int process_id_;
  const int routing_id_;
  mojo::AssociatedReceiver<mojom::ExtensionFrameHostIpc> receiver_{this};
  base::WeakPtrFactory<ExtensionFrameHost> weak_factory_{this};
};

// Tells every renderer process of a context with extensions what its
// extensions are (ids, permissions, content scripts with their files'
// texts, read here): when the process's channel is up and whenever the
// context's registry or its extensions' run-time scripts change. UI
// thread.
class ExtensionRendererUpdater : public extensions::ExtensionRegistryObserver {
 public:
  static ExtensionRendererUpdater& Get();

  // Follows `context`'s registry until `Unwatch`.
  void Watch(content::BrowserContext* context);
  void Unwatch(content::BrowserContext* context);

  // The scripts `context`'s extensions added at run time changed.
  void OnUserScriptsChanged(content::BrowserContext* context);

  // A renderer process's channel is up (before its first commit).
  void OnProcessReady(content::RenderProcessHost* host);

  // The extensions interface of `host`'s renderer, which has heard of its
  // context's extensions before anything sent through it; null when the
  // context is not followed or the process has no channel.
  mojom::ExtensionRendererIpc* RendererFor(content::RenderProcessHost* host);

  // extensions::ExtensionRegistryObserver:
  void OnExtensionLoaded(content::BrowserContext* context,
                         const extensions::Extension* extension) override;
  void OnExtensionUnloaded(content::BrowserContext* context,
                           const extensions::Extension* extension,
                           extensions::UnloadedExtensionReason reason) override;

 private:
  friend class base::NoDestructor<ExtensionRendererUpdater>;

  ExtensionRendererUpdater();
  ~ExtensionRendererUpdater() override;

  void SendToContext(content::BrowserContext* context);
  void SendTo(content::RenderProcessHost* host);
  std::string ListFor(content::BrowserContext* context);

  std::set<content::BrowserContext*> contexts_;
  // Ready processes by id; ended ones are dropped when met.
  std::set<int> processes_;
  // Each process's end of its interface.
  std::map<int, mojo::AssociatedRemote<mojom::ExtensionRendererIpc>> remotes_;
  // The JSON list of each watched context, made again on a change.
  std::map<content::BrowserContext*, std::string> lists_;
};

}  // namespace vireo

#endif  // SRC_EXTENSIONS_EXTENSION_RENDERER_LINK_H_
