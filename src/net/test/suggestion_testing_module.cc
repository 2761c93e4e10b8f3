// The datalist popup's choice of a suggestion, played for script-level
// tests on a frame found by its ids. Test builds only.

#if defined(VIREO_TESTING)

#include <node.h>
#include <v8.h>

#include <string>
#include <vector>

#include "platform/content/public/browser/render_frame_host.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/net/protocol_module.h"
#include "src/net/test/accept_suggestion_for_testing.h"

namespace vireo {
namespace {

// acceptSuggestion(processId, routingId, values, index): false when no
// such frame lives.
bool AcceptSuggestion(int32_t process_id,
                      int32_t routing_id,
                      const std::vector<std::u16string>& values,
                      int32_t index) {
  content::RenderFrameHost* frame =
      content::RenderFrameHost::FromID(process_id, routing_id);
  if (!frame || index < 0) {
    return false;
  }
  AcceptSuggestionForTesting(frame->GetRemoteAssociatedInterfaces(), values,
                             static_cast<size_t>(index));
  return true;
}

void FillSuggestionTestingExports(v8::Isolate* isolate,
                                  v8::Local<v8::Context> /*context*/,
                                  v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "acceptSuggestion", &AcceptSuggestion);
}

node::node_module g_suggestion_testing_module = VIREO_MODULE_BINDING_RECORD(
    "suggestion_test",
    InitializeModuleBinding<&FillSuggestionTestingExports>);

}  // namespace

void RegisterSuggestionTestingModule() {
  RegisterModuleBinding(&g_suggestion_testing_module);
}

}  // namespace vireo

#endif  // defined(VIREO_TESTING)
