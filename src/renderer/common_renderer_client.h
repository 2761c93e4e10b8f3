#ifndef SRC_RENDERER_COMMON_RENDERER_CLIENT_H_
#define SRC_RENDERER_COMMON_RENDERER_CLIENT_H_

#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/content/public/renderer/content_renderer_client.h"

namespace blink {
class WebLocalFrame;
}  // namespace blink

namespace content {
class RenderFrame;
}  // namespace content

namespace extensions {
class ExtensionsClient;
class ExtensionsRendererClient;
}  // namespace extensions

namespace spellcheck {
class SpellCheck;
}

namespace vireo {

class IsolateHost;

// What both renderer clients share: the renderer's one isolate (made when
// the render thread starts, on the process's one script platform), the
// per-frame objects every frame gets, and the count of contexts given the
// runtime. One per renderer process; main thread.
class CommonRendererClient : public content::ContentRendererClient {
 public:
  CommonRendererClient();
  ~CommonRendererClient() override;

  // The process's client; null before construction and after destruction.
  static CommonRendererClient* Get();

  // content::ContentRendererClient:
  void RenderThreadStarted() override;
  // The renderer's one isolate also parses the documents the browser
  // commits in its frames.
  v8::Isolate* GetDocumentIsolate() override;
  void RenderFrameCreated(content::RenderFrame* render_frame) override;
  // The document stages reach the extension system first.
  void RunScriptsAtDocumentStart(content::RenderFrame* render_frame) override;
  void RunScriptsAtDocumentEnd(content::RenderFrame* render_frame) override;
  void RunScriptsAtDocumentIdle(content::RenderFrame* render_frame) override;

  // A context of interest to the runtime was made or is going, as the
  // frame's script-context observer reports it.
  virtual void DidCreateScriptContext(v8::Isolate* isolate,
                                      v8::Local<v8::Context> context,
                                      content::RenderFrame* render_frame) = 0;
  virtual void WillReleaseScriptContext(v8::Isolate* isolate,
                                        v8::Local<v8::Context> context,
                                        content::RenderFrame* render_frame) = 0;

  // blink::WorkerClient, on service worker threads: a preload realm per
  // service worker when the browser asks for them.
  void WillEvaluateServiceWorkerOnWorkerThread(
      blink::ServiceWorkerContextProxy* proxy,
      v8::Local<v8::Context> context,
      int64_t version_id,
      const GURL& scope,
      const GURL& script_url) override;
  void WillDestroyServiceWorkerContextOnWorkerThread(
      v8::Local<v8::Context> context,
      int64_t version_id,
      const GURL& scope,
      const GURL& script_url) override;

  IsolateHost* isolate_host() { return isolate_host_.get(); }
  // The process's own spell checker; null before the render thread starts.
  spellcheck::SpellCheck* spellchecker() { return spellchecker_.get(); }
  const std::string& client_instance_id() const { return client_instance_id_; }
  // The id of the next context given the runtime ("<instance>-<n>", from 1).
  std::string NextContextId();

 protected:
  // Makes the process's extension clients; run when the render thread
  // starts. The mains hand it over: the clients live above this floor.
  using ExtensionClientsMaker = void (*)(
      std::unique_ptr<extensions::ExtensionsClient>* client,
      std::unique_ptr<extensions::ExtensionsRendererClient>* renderer_client);
  void set_extension_clients_maker(ExtensionClientsMaker maker) {
    extension_clients_maker_ = maker;
  }

 private:
  ExtensionClientsMaker extension_clients_maker_ = nullptr;
  std::unique_ptr<extensions::ExtensionsClient> extensions_client_;
  std::unique_ptr<extensions::ExtensionsRendererClient>
      extensions_renderer_client_;
  std::string client_instance_id_;
  uint64_t context_counter_ = 0;
  std::unique_ptr<IsolateHost> isolate_host_;
  std::unique_ptr<spellcheck::SpellCheck> spellchecker_;
};

// The context the runtime's scripts run in for `frame`: world 999's under
// context isolation, else the main world's. Needs a handle scope.
v8::Local<v8::Context> GetRuntimeScriptContext(blink::WebLocalFrame* frame);
bool UsesContextIsolation(content::RenderFrame* render_frame);
bool AllowsRuntimeInSubFrames(content::RenderFrame* render_frame);
// True when the frame's element carries the hidden opt-out flag, read in
// the parent's main world, where the guest support object's method sets it.
bool IsNodeOptOutFrameElement(content::RenderFrame* render_frame);

}  // namespace vireo

#endif  // SRC_RENDERER_COMMON_RENDERER_CLIENT_H_
