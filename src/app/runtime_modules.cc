/*
 * Registers the native modules that fit the current process type. Each table lists plain
 * registration functions, and `RegisterRuntimeModules` picks tables by asking which process it is
 * in. The common table is used in every process; the main, renderer and utility tables are added
 * by type, and test builds put extra modules between them. A new module therefore needs an entry
 * in the table of each process type that should see it.
 */
#include "src/app/runtime_modules.h"

#include <array>
#include <cstddef>

#include "src/api/app/app_module.h"
#include "src/api/app/modules/auto_updater_module.h"
#include "src/api/app/modules/content_tracing_module.h"
#include "src/api/app/modules/crash_reporter_module.h"
#include "src/api/archive/archive_binding.h"
#include "src/api/build_features/build_features_module.h"
#include "src/api/clipboard/clipboard_module.h"
#include "src/api/command_line/command_line_module.h"
#include "src/api/environment/environment_module.h"
#include "src/api/global_shortcut/global_shortcut_module.h"
#include "src/api/image/native_image_module.h"
#include "src/api/menu/menu_wrapper.h"
#include "src/api/net/net_module.h"
#include "src/api/script_utilities/script_utilities_module.h"
#include "src/api/shell/shell_module.h"
#include "src/bridge/emitter_prototype.h"
#include "src/bridge/process_type_flags.h"
#include "src/browser/main_message_port.h"
#include "src/contents/frame_wrapper.h"
#include "src/contents/suggestion_handlers.h"
#include "src/contents/web_contents_module.h"
#include "src/device/device_module.h"
#include "src/net/intercepted_web_socket.h"
#include "src/net/protocol_module.h"
#include "src/renderer/renderer_crash_keys.h"
#include "src/renderer/renderer_file_utils.h"
#include "src/renderer/renderer_frame_wrapper.h"
#include "src/renderer/renderer_ipc_object.h"
#include "src/renderer/world_bridge.h"
#include "src/session/session_module.h"
#include "src/ui/modules/desktop_modules.h"
#include "src/utility/main_process_port.h"
#include "src/utility/utility_child_wrapper.h"
#include "src/window/window_module.h"

#if defined(VIREO_TESTING)
#include "src/api/net/test/net_test_controls.h"
#include "src/contents/test/contents_testing_module.h"
#include "src/net/test/certificate_testing_module.h"
#include "src/utility/test/utility_testing_module.h"
#endif

namespace vireo {
namespace {

// Registration functions of the runtime's native modules, per process type,
// in registration order.
using ModuleRegistration = void (*)();
// The array size must match the list. Too many entries fail to compile, but too few leave null
// pointers at the end, which `RegisterModules` would call. The same holds for the tables below.
constexpr std::array<ModuleRegistration, 16> kBrowserModules = {
    &RegisterAppModule,
    &RegisterAutoUpdaterModule,
    &RegisterContentTracingModule,
    &RegisterCrashReporterModule,
    &RegisterDesktopModules,
    &RegisterEventEmitterModule,
    &RegisterGlobalShortcutModule,
    &RegisterMenuModule,
    &RegisterNetModule,
    &RegisterSessionModule,
    &RegisterWindowModules,
    &RegisterUtilityProcessModule,
    &RegisterMessageChannelModule,
    &RegisterProtocolModule,
    &RegisterFrameModule,
    &RegisterWebContentsModule,
};
// An entry here reaches renderers as well. The event-emitter, message-channel and net modules are
// listed in both the main and utility tables instead, which keeps them out of renderers.
constexpr std::array<ModuleRegistration, 8> kCommonModules = {
    &RegisterArchiveModule,       &RegisterClipboardModule,
    &RegisterCommandLineModule,   &RegisterEnvironmentModule,
    &RegisterBuildFeaturesModule, &RegisterNativeImageModule,
    &RegisterShellModule,         &RegisterScriptUtilitiesModule,
};
constexpr std::array<ModuleRegistration, 5> kRendererModules = {
    &RegisterRendererCrashKeyModule,  &RegisterRendererIpcModule,
    &RegisterWorldBridgeModule,       &RegisterRendererFrameModule,
    &RegisterRendererFileUtilsModule,
};
// Three of these five also stand in `kBrowserModules`: the event emitter, the message channel and
// net. The two tables are meant for different processes, so a change to one does not carry over to
// the other.
constexpr std::array<ModuleRegistration, 5> kUtilityModules = {
    &RegisterDesktopUtilityModules,
    &RegisterEventEmitterModule,
    &RegisterMainProcessPortModule,
    &RegisterMessageChannelModule,
    &RegisterNetModule,
};

// Calls the entries from first to last without a null check; `N` is deduced, so one function
// serves tables of different lengths.
template <size_t N>
void RegisterModules(const std::array<ModuleRegistration, N>& modules) {
  for (ModuleRegistration registration : modules) {
    registration();
  }
}

}  // namespace

// In the main process its own modules come before the common ones; in renderer and utility
// processes the common ones come first.
void RegisterRuntimeModules() {
  if (InMainProcess()) {
    RegisterModules(kBrowserModules);
  }
  RegisterModules(kCommonModules);
#if defined(VIREO_TESTING)
  // Test controls act on the whole application: only its main script
  // reaches them, never a page's process.
  if (InMainProcess()) {
    RegisterShellTestingModule();
    RegisterCertificateTestingModule();
    RegisterSuggestionTestingModule();
    RegisterDatalistTestingModule();
    RegisterContentsTestingModule();
    RegisterSessionTestingModule();
    RegisterProtocolTestingModule();
    RegisterWebSocketTestingModule();
    RegisterDesktopTestingModules();
    RegisterUtilityBrowserTestingModule();
    RegisterNetTestingModule();
    RegisterDeviceTestingModule();
  }
  // The utility process gets a test module of its own, registered ahead of its regular table.
  if (InUtilityProcess()) {
    RegisterUtilityTestingModule();
  }
#endif
  if (InRendererProcess()) {
    RegisterModules(kRendererModules);
  }
  if (InUtilityProcess()) {
    RegisterModules(kUtilityModules);
  }
}

}  // namespace vireo
