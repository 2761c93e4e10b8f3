/*
 * Connects a renderer's API providers to the systems they register with, and passes document
 * stages on to the dispatcher. The client calls its providers in the order they were added and
 * hands them a ModuleSystem for native handlers or an APIBindingsSystem for hooks; those two own
 * what is registered with them. The installed client and the dispatcher are plain pointers that
 * nothing here deletes.
 */
#include "platform/extensions/renderer/extensions_renderer_client.h"

#include <utility>

#include "platform/base/check.h"

namespace extensions {

namespace {

ExtensionsRendererClient* g_renderer_client = nullptr;

}  // namespace

ModuleSystem::ModuleSystem() = default;
ModuleSystem::~ModuleSystem() = default;

void ModuleSystem::RegisterNativeHandler(
    const std::string& name,
    std::unique_ptr<NativeHandler> handler) {
  CHECK(handler);
  // A second handler under the same name replaces and destroys the first, so pointers
  // GetNativeHandler returned for it go stale.
  handlers_[name] = std::move(handler);
}

const NativeHandler* ModuleSystem::GetNativeHandler(
    const std::string& name) const {
  auto it = handlers_.find(name);
  return it == handlers_.end() ? nullptr : it->second.get();
}

std::vector<std::string> ModuleSystem::GetNativeHandlerNames() const {
  std::vector<std::string> names;
  // The map is walked in key order, so the names come out sorted, not in registration order.
  for (const auto& [name, handler] : handlers_) {
    names.push_back(name);
  }
  return names;
}

APIBindingsSystem::APIBindingsSystem() = default;
APIBindingsSystem::~APIBindingsSystem() = default;

void APIBindingsSystem::RegisterHooksDelegate(
    const std::string& api_name,
    std::unique_ptr<APIBindingHooksDelegate> hooks) {
  CHECK(hooks);
  // Unlike native handlers, hooks can't be replaced. Checking before the push keeps each name once
  // in the list, in step with the map, which alone would lose the registration order.
  CHECK(!hooks_.count(api_name)) << api_name << " has hooks already";
  hooked_api_names_.push_back(api_name);
  hooks_[api_name] = std::move(hooks);
}

const APIBindingHooksDelegate* APIBindingsSystem::GetHooks(
    const std::string& api_name) const {
  auto it = hooks_.find(api_name);
  return it == hooks_.end() ? nullptr : it->second.get();
}

ExtensionsRendererClient::ExtensionsRendererClient() = default;
ExtensionsRendererClient::~ExtensionsRendererClient() = default;

// static
ExtensionsRendererClient* ExtensionsRendererClient::Get() {
  return g_renderer_client;
}

// static
void ExtensionsRendererClient::Set(ExtensionsRendererClient* client) {
  g_renderer_client = client;
}

void ExtensionsRendererClient::AddAPIProvider(
    std::unique_ptr<ExtensionsRendererAPIProvider> provider) {
  api_providers_.push_back(std::move(provider));
}

void ExtensionsRendererClient::RegisterNativeHandlers(
    ModuleSystem* module_system,
    ScriptContext* context) {
  for (const auto& provider : api_providers_) {
    provider->RegisterNativeHandlers(module_system, context);
  }
}

void ExtensionsRendererClient::AddBindingsSystemHooks(
    APIBindingsSystem* bindings_system) {
  // Two providers that hook the same API name fail the CHECK in RegisterHooksDelegate.
  for (const auto& provider : api_providers_) {
    provider->AddBindingsSystemHooks(bindings_system);
  }
}

void ExtensionsRendererClient::RunScriptsAtDocumentStart(
    content::RenderFrame* frame) {
  // Without a dispatcher the stage is dropped, not queued: setting one later does not replay it.
  // The same holds for the two stages below.
  if (dispatcher_) {
    dispatcher_->RunScriptsAtDocumentStart(frame);
  }
}

void ExtensionsRendererClient::RunScriptsAtDocumentEnd(
    content::RenderFrame* frame) {
  if (dispatcher_) {
    dispatcher_->RunScriptsAtDocumentEnd(frame);
  }
}

void ExtensionsRendererClient::RunScriptsAtDocumentIdle(
    content::RenderFrame* frame) {
  if (dispatcher_) {
    dispatcher_->RunScriptsAtDocumentIdle(frame);
  }
}

}  // namespace extensions
