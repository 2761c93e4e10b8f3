/*
 * Gives the runtime's script two functions, one that records a guest contents in its embedder's
 * registry under an instance id and one that takes that id out again. Both look the registry up
 * from the embedder on each call, so the module keeps no guest list of its own, and an embedder
 * without a registry is passed over without an error. Adding a guest also applies its default
 * zoom.
 */
#include "src/contents/guest_registry_module.h"

#include <node.h>
#include <v8-context.h>
#include <v8-object.h>

#include "platform/content/public/browser/web_contents.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/script_dictionary.h"
#include "src/browser/guest_view_registry.h"
#include "src/contents/content_converters.h"
#include "src/devtools/zoom_controller.h"
#include "src/net/guest_registry_names.h"

namespace vireo {
namespace {

namespace names = guest_registry_names;

void AddGuest(v8::Isolate* isolate,
              int32_t instance_id,
              content::WebContents* embedder,
              content::WebContents* guest,
              v8::Local<v8::Object> options_object) {
  const ScriptDictionary options(isolate, options_object);
  if (GuestViewRegistry* registry =
          GuestViewRegistry::ForWebContents(embedder)) {
    registry->AddGuest(instance_id, embedder, guest);
  }
  // The option holds with or without a registry.
  double zoom_factor = 0.0;
  // Without a readable zoom option the guest's zoom controller is left untouched, since
  // zoom_factor would still hold its 0.0 placeholder.
  if (!options.Get(names::kZoomFactorOption, &zoom_factor)) {
    return;
  }
  if (ZoomController* zoom = ZoomController::FromWebContents(guest)) {
    zoom->SetDefaultZoomFactor(zoom_factor);
  }
}

void RemoveGuest(content::WebContents* embedder, int32_t instance_id) {
  if (GuestViewRegistry* registry =
          GuestViewRegistry::ForWebContents(embedder)) {
    registry->RemoveGuest(instance_id);
  }
}

void FillGuestRegistryExports(v8::Isolate* isolate,
                              v8::Local<v8::Context> /*context*/,
                              v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, names::kAddGuest, &AddGuest);
  SetExportMethod(isolate, exports, names::kRemoveGuest, &RemoveGuest);
}

// The record has static storage because registration hands over its address, not a copy.
node::node_module g_guest_registry_module = VIREO_MODULE_BINDING_RECORD(
    names::kModuleName,
    InitializeModuleBinding<&FillGuestRegistryExports>);

}  // namespace

void RegisterGuestRegistryModule() {
  RegisterModuleBinding(&g_guest_registry_module);
}

}  // namespace vireo
