#ifndef PLATFORM_EXTENSIONS_RENDERER_EXTENSIONS_RENDERER_CLIENT_H_
#define PLATFORM_EXTENSIONS_RENDERER_EXTENSIONS_RENDERER_CLIENT_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace content {
class RenderFrame;
}  // namespace content

namespace extensions {

class APIBindingsSystem;
class Dispatcher;
class ModuleSystem;
class ScriptContext;

// Native code a script context's modules may reach under a name.
class NativeHandler {
 public:
  explicit NativeHandler(ScriptContext* context) : context_(context) {}
  virtual ~NativeHandler() = default;
  ScriptContext* context() const { return context_; }

 private:
  ScriptContext* const context_;
};

// Script-side hooks of one API namespace.
class APIBindingHooksDelegate {
 public:
  virtual ~APIBindingHooksDelegate() = default;
};

// Hooks that answer the core namespace's synchronous members (the
// extension's id and resource URLs) from the messaging service's data.
class MessagingHooksDelegate : public APIBindingHooksDelegate {
 public:
  explicit MessagingHooksDelegate(const void* messaging_service)
      : messaging_service_(messaging_service) {}
  const void* messaging_service() const { return messaging_service_; }

 private:
  const void* const messaging_service_;
};

// The native handlers of one script context, by name.
class ModuleSystem {
 public:
  ModuleSystem();
  ~ModuleSystem();
  void RegisterNativeHandler(const std::string& name,
                             std::unique_ptr<NativeHandler> handler);
  const NativeHandler* GetNativeHandler(const std::string& name) const;
  std::vector<std::string> GetNativeHandlerNames() const;

 private:
  std::map<std::string, std::unique_ptr<NativeHandler>> handlers_;
};

// The API bindings of a renderer, with the hooks namespaces registered.
class APIBindingsSystem {
 public:
  APIBindingsSystem();
  ~APIBindingsSystem();
  void RegisterHooksDelegate(const std::string& api_name,
                             std::unique_ptr<APIBindingHooksDelegate> hooks);
  // In registration order.
  const std::vector<std::string>& hooked_api_names() const {
    return hooked_api_names_;
  }
  const APIBindingHooksDelegate* GetHooks(const std::string& api_name) const;
  const void* messaging_service() const { return &messaging_service_; }

 private:
  char messaging_service_ = 0;
  std::vector<std::string> hooked_api_names_;
  std::map<std::string, std::unique_ptr<APIBindingHooksDelegate>> hooks_;
};

// One renderer source of extension APIs.
class ExtensionsRendererAPIProvider {
 public:
  virtual ~ExtensionsRendererAPIProvider() = default;
  virtual void RegisterNativeHandlers(ModuleSystem* module_system,
                                      ScriptContext* context) = 0;
  virtual void AddBindingsSystemHooks(APIBindingsSystem* bindings_system) = 0;
};

// Runs content scripts of a renderer's frames at the document's stages.
class Dispatcher {
 public:
  virtual ~Dispatcher() = default;
  virtual void RunScriptsAtDocumentStart(content::RenderFrame* frame) = 0;
  virtual void RunScriptsAtDocumentEnd(content::RenderFrame* frame) = 0;
  virtual void RunScriptsAtDocumentIdle(content::RenderFrame* frame) = 0;
};

// The embedder's side of the extension system in a renderer: the API
// providers in order and the dispatcher that runs content scripts. Main
// thread.
class ExtensionsRendererClient {
 public:
  ExtensionsRendererClient();
  virtual ~ExtensionsRendererClient();

  static ExtensionsRendererClient* Get();
  static void Set(ExtensionsRendererClient* client);

  void AddAPIProvider(std::unique_ptr<ExtensionsRendererAPIProvider> provider);
  const std::vector<std::unique_ptr<ExtensionsRendererAPIProvider>>&
  api_providers() const {
    return api_providers_;
  }

  // Every provider's native handlers and hooks, in provider order.
  void RegisterNativeHandlers(ModuleSystem* module_system,
                              ScriptContext* context);
  void AddBindingsSystemHooks(APIBindingsSystem* bindings_system);

  // The lowest isolated world id that content scripts use.
  virtual int GetLowestIsolatedWorldId() const = 0;
  virtual void RunScriptsAtDocumentStart(content::RenderFrame* frame);
  virtual void RunScriptsAtDocumentEnd(content::RenderFrame* frame);
  virtual void RunScriptsAtDocumentIdle(content::RenderFrame* frame);

  // Not owned; null until the embedder sets it.
  void set_dispatcher(Dispatcher* dispatcher) { dispatcher_ = dispatcher; }
  Dispatcher* dispatcher() const { return dispatcher_; }

 private:
  std::vector<std::unique_ptr<ExtensionsRendererAPIProvider>> api_providers_;
  Dispatcher* dispatcher_ = nullptr;
};

}  // namespace extensions

#endif  // PLATFORM_EXTENSIONS_RENDERER_EXTENSIONS_RENDERER_CLIENT_H_
