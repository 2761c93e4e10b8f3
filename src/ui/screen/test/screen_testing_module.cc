// The screen stand-in's test controls for script-level tests: displays
// added, removed and changed (observers hear inside the call) and the
// cursor. Test builds only.

#include <node.h>
#include <v8.h>

#include <cstdint>
#include <vector>

#include "platform/ui/display/screen.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/script_dictionary.h"
#include "src/ui/screen/screen_wrapper.h"

namespace vireo {
namespace {

using Monitor = display::ScreenTestApi::Monitor;

// `{bounds: [x, y, w, h], workArea: [x, y, w, h], dpi}` in physical pixels.
bool ReadMonitor(v8::Isolate* isolate,
                 v8::Local<v8::Value> value,
                 Monitor* out) {
  // Converts a script object into a Monitor. A value that is not an object, or bounds without
  // exactly four numbers, gives false before the output is touched.
  if (!value->IsObject()) {
    return false;
  }
  ScriptDictionary spec(isolate, value.As<v8::Object>());
  std::vector<int32_t> bounds;
  std::vector<int32_t> work;
  if (!spec.Get("bounds", &bounds) || bounds.size() != 4) {
    return false;
  }
  // A work area that is missing or has the wrong length is not an error; it falls back to the
  // bounds. So bounds [0, 0, 1920, 1080] alone describe a display with no space reserved.
  if (!spec.Get("workArea", &work) || work.size() != 4) {
    work = bounds;
  }
  out->bounds = gfx::Rect(bounds[0], bounds[1], bounds[2], bounds[3]);
  out->work_area = gfx::Rect(work[0], work[1], work[2], work[3]);
  // The result is ignored because dpi is optional.
  spec.Get("dpi", &out->dpi);
  return true;
}

bool AddDisplay(v8::Isolate* isolate, v8::Local<v8::Value> spec) {
  Monitor monitor;
  if (!ReadMonitor(isolate, spec, &monitor)) {
    return false;
  }
  // Observers hear of the display inside this call, but ScreenWrapper only posts its event, so
  // script listeners run after addDisplay has returned.
  display::ScreenTestApi::AddDisplay(monitor);
  return true;
}

bool RemoveLastDisplays(uint32_t count) {
  return display::ScreenTestApi::RemoveLastDisplays(count);
}

bool ChangeDisplay(v8::Isolate* isolate,
                   uint32_t index,
                   v8::Local<v8::Value> spec,
                   uint32_t changed_metrics) {
  Monitor monitor;
  // An unreadable spec stops here and changes nothing. The metric bits come from the test and are
  // not worked out from the new values, so a test chooses which changes are announced.
  return ReadMonitor(isolate, spec, &monitor) &&
         display::ScreenTestApi::ChangeDisplay(index, monitor, changed_metrics);
}

void SetCursor(int32_t x, int32_t y) {
  display::ScreenTestApi::SetCursorScreenPoint(gfx::Point(x, y));
}

// Each live ScreenWrapper adds one observer in its constructor and removes it in its destructor,
// so tests can see whether wrappers have been released.
uint32_t ObserverCount() {
  return static_cast<uint32_t>(display::ScreenTestApi::ObserverCount());
}

void FillScreenTestingExports(v8::Isolate* isolate,
                              v8::Local<v8::Context> /*context*/,
                              v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "addDisplay", &AddDisplay);
  SetExportMethod(isolate, exports, "removeLastDisplays", &RemoveLastDisplays);
  SetExportMethod(isolate, exports, "changeDisplay", &ChangeDisplay);
  SetExportMethod(isolate, exports, "setCursor", &SetCursor);
  SetExportMethod(isolate, exports, "observerCount", &ObserverCount);
}

node::node_module g_screen_testing_module = VIREO_MODULE_BINDING_RECORD(
    "screen_test",
    InitializeModuleBinding<&FillScreenTestingExports>);

}  // namespace

void RegisterScreenTestingModule() {
  RegisterModuleBinding(&g_screen_testing_module);
}

}  // namespace vireo
