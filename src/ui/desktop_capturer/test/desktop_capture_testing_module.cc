// The desktop capture stand-in's controls for script-level tests. Test
// builds only.

#include <node.h>
#include <v8.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/content/browser/media/desktop_capture.h"
#include "platform/gin/arguments.h"
#include "platform/win/monitors.h"
#include "src/bridge/module_binding.h"
#include "src/ui/desktop_capturer/desktop_capturer_wrapper.h"

namespace vireo {
namespace {

using Kind = webrtc::DesktopCapturer::Kind;

// ("screen" | "window" | "both", available).
void SetCapturerAvailable(const std::string& kind, bool available) {
  // A kind other than "screen" or "window" selects the generic capturer, the one StartCapture
  // tries first when both kinds are requested.
  content::SetCapturerAvailableForTesting(kind == "screen"   ? Kind::kScreen
                                          : kind == "window" ? Kind::kWindow
                                                             : Kind::kGeneric,
                                          available);
}

// An array of names, or null: the back end cannot name its outputs.
void SetDeviceNames(gin::Arguments* args) {
  std::vector<std::string> names;
  // Null is not an array of strings, so reading it fails and nullopt is set. An empty array reads
  // successfully and means something else: the names are available, but there are none.
  if (args->GetNext(&names)) {
    content::SetDeviceNamesForTesting(names);
  } else {
    content::SetDeviceNamesForTesting(std::nullopt);
  }
}

// A monitor index, or -1 for none.
void SetUnreadableMonitor(int index) {
  // The sign is tested before the conversion to size_t, where -1 would wrap to a huge index. So 2
  // selects the monitor at index 2, and a negative number clears the setting.
  win::SetUnreadableMonitorForTesting(index < 0 ? std::nullopt
                                                : std::optional<size_t>(index));
}

// Follows the same convention: a negative index clears the setting. It serves to exercise the
// device name map, in which a later monitor replaces an earlier one of the same name.
void SetDuplicateMonitorName(int index) {
  win::SetDuplicateMonitorNameForTesting(
      index < 0 ? std::nullopt : std::optional<size_t>(index));
}

// The monitor settings are kept apart from the capture settings, so each is cleared by its own
// call. One left behind would carry over into the next test.
void Reset() {
  content::ResetDesktopCaptureForTesting();
  win::SetUnreadableMonitorForTesting(std::nullopt);
  win::SetDuplicateMonitorNameForTesting(std::nullopt);
}

// Controls whose arguments need translating go through the functions above, while the rest are
// bound directly to the capture back end's own test functions.
void FillDesktopCaptureTestingExports(v8::Isolate* isolate,
                                      v8::Local<v8::Context> /*context*/,
                                      v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "setCapturerAvailable",
                  &SetCapturerAvailable);
  SetExportMethod(isolate, exports, "setDelegatedPicker",
                  &content::SetDelegatedPickerForTesting);
  SetExportMethod(isolate, exports, "setDirectXCapture",
                  &content::SetDirectXCaptureForTesting);
  SetExportMethod(isolate, exports, "setDeviceNames", &SetDeviceNames);
  SetExportMethod(isolate, exports, "setUnreadableMonitor",
                  &SetUnreadableMonitor);
  SetExportMethod(isolate, exports, "setDuplicateMonitorName",
                  &SetDuplicateMonitorName);
  SetExportMethod(isolate, exports, "reportSelection",
                  &content::ReportDelegatedSelectionForTesting);
  SetExportMethod(isolate, exports, "reportThumbnail",
                  &content::ReportDelegatedThumbnailForTesting);
  SetExportMethod(isolate, exports, "dismissPicker",
                  &content::DismissDelegatedPickerForTesting);
  SetExportMethod(isolate, exports, "delegatedListCount",
                  &content::DelegatedListCountForTesting);
  SetExportMethod(isolate, exports, "reset", &Reset);
}

node::node_module g_desktop_capture_testing_module =
    VIREO_MODULE_BINDING_RECORD(
        "desktop_capturer_test",
        InitializeModuleBinding<&FillDesktopCaptureTestingExports>);

}  // namespace

// The record is static because its address is handed to the registry.
void RegisterDesktopCaptureTestingModule() {
  RegisterModuleBinding(&g_desktop_capture_testing_module);
}

}  // namespace vireo
