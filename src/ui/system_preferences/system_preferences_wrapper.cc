/*
 * Exposes Windows colours, media access states and animation settings to scripts, and emits events
 * when colours change. Initialising the module creates one preferences object and stores it on the
 * exports. The getters read the system afresh on each call. Events have two sources, a system
 * colour listener that waits for the app to be ready and a hidden window that receives accent
 * colour broadcasts, and both end in Emit. Outside utility processes Create sets up these sources,
 * and the destructor takes them down.
 */
#include "src/ui/system_preferences/system_preferences_wrapper.h"

#include <node.h>
#include <v8.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string_view>

#include "platform/base/check.h"
#include "platform/gin/converter.h"
#include "platform/ui/gfx/animation.h"
#include "platform/win/current_user_registry.h"
#include "platform/win/device_access.h"
#include "platform/win/last_error.h"
#include "platform/win/window_class.h"
#include "src/bridge/emitter_template_builder.h"
#include "src/bridge/event_object.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/isolate_host.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/process_type_flags.h"
#include "src/bridge/script_dictionary.h"
#include "src/browser/app_lifecycle.h"
#include "src/common/color_util.h"
#include "src/ui/system_preferences/system_preferences_names.h"
#include "src/win/system_colors_names.h"

namespace vireo {
namespace {

namespace names = system_preferences_names;
namespace colors = system_colors_names;

// One class for the process, however many objects (and initialisations).
ATOM g_color_window_class = 0;
HINSTANCE g_color_window_instance = nullptr;

void FillSystemPreferencesExports(v8::Isolate* /*isolate*/,
                                  v8::Local<v8::Context> context,
                                  v8::Local<v8::Object> exports) {
  InitSystemPreferencesModule(exports, context);
}

node::node_module g_system_preferences_module = VIREO_MODULE_BINDING_RECORD(
    names::kModuleName,
    InitializeModuleBinding<&FillSystemPreferencesExports>);

// The system's accent value keeps alpha, blue, green, red from the top; the
// formatter reads alpha, red, green, blue.
uint32_t SwapRedAndBlue(uint32_t abgr) {
  // Alpha and green stay in place while the outer two colour bytes change sides: 0xFFD77800
  // becomes 0xFF0078D7.
  return (abgr & 0xFF00FF00u) | ((abgr & 0x00FF0000u) >> 16) |
         ((abgr & 0x000000FFu) << 16);
}

}  // namespace

void InitSystemPreferencesModule(v8::Local<v8::Object> exports,
                                 v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> preferences = SystemPreferencesWrapper::Create(isolate);
  // A binding without its preferences object would be useless, so failure ends the process here
  // instead of surfacing later in scripts.
  CHECK(!preferences.IsEmpty());
  // FromMaybe(false) folds a thrown exception and a refused store into one result, and either is
  // fatal.
  CHECK(exports
            ->Set(context, gin::StringToSymbol(isolate, names::kExportKey),
                  preferences)
            .FromMaybe(false));
}

std::string FormatAccentColorHex(uint32_t value) {
  // Rotates alpha from the top byte to the bottom, turning alpha, red, green, blue into red,
  // green, blue, alpha: 0xFF0078D7 becomes 0x0078D7FF.
  const uint32_t rotated = (value << 8) | (value >> 24);
  // Eight digits and the terminating null. The zero padding keeps the width fixed, so a red of 0
  // still shows as "00", as in "0078d7ff".
  char text[9];
  snprintf(text, sizeof(text), "%08x", rotated);
  return text;
}

gin::WrapperInfo SystemPreferencesWrapper::kWrapperInfo;

// static
v8::Local<v8::Object> SystemPreferencesWrapper::Create(v8::Isolate* isolate) {
  auto* preferences = new SystemPreferencesWrapper;
  // In a utility process the object gets neither the window nor the colour listener, so the
  // getters work there but these colour events do not occur.
  if (!InUtilityProcess()) {
    preferences->SetupColorWindow();
  }
  return preferences->EnsureWrapper(isolate, &kWrapperInfo);
}

SystemPreferencesWrapper::SystemPreferencesWrapper() = default;

SystemPreferencesWrapper::~SystemPreferencesWrapper() {
  // The lifecycle may already be gone at this point, so it is looked up again before the observer
  // is removed.
  if (observing_lifecycle_ && AppLifecycle::Get()) {
    AppLifecycle::Get()->RemoveObserver(this);
  }
  color_listener_.reset();
  if (window_) {
    // No message after this may reach the freed object.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    // DestroyWindow sends its last messages synchronously to WindowProc, which by now finds a null
    // pointer and passes them to the default handler.
    DestroyWindow(window_);
    window_ = nullptr;
  }
}

gin::ObjectTemplateBuilder SystemPreferencesWrapper::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  const MethodBindingOptions options = {true, names::kTypeName};
  using W = SystemPreferencesWrapper;
  auto m = [&](auto function) {
    return CreateMethodTemplate(isolate, function, options);
  };
  return MakeEmitterTemplateBuilder(isolate, &kWrapperInfo, names::kTypeName)
      .SetMethod(names::kGetColor, m(&W::ReadSystemColor))
      .SetMethod(names::kGetAccentColor, m(&W::ReadAccentColor))
      .SetMethod(names::kGetMediaAccessStatus, m(&W::QueryMediaAccess))
      .SetMethod(names::kGetAnimationSettings, m(&W::GetAnimationSettings));
}

const char* SystemPreferencesWrapper::GetTypeName() {
  return names::kTypeName;
}

std::string SystemPreferencesWrapper::ReadSystemColor(const std::string& name) {
  const auto* begin = std::begin(colors::kSystemColors);
  const auto* end = std::end(colors::kSystemColors);
  // The binary search needs kSystemColors sorted by name in plain byte order; an entry added out
  // of order could make valid names look unknown.
  const auto* entry =
      std::lower_bound(begin, end, std::string_view(name),
                       [](const colors::SystemColorName& item,
                          std::string_view key) { return item.name < key; });
  // lower_bound returns the first entry not less than the name, which may be a different one, so
  // equality still has to be tested.
  if (entry == end || entry->name != name) {
    JsErrorRaiser().RaiseError(colors::kUnknownColorPrefix + name);
    return {};
  }
  const COLORREF color = GetSysColor(entry->index);
  // A COLORREF holds blue, green, red from the top, so red and blue trade places and full alpha is
  // added: 0x00D77800 becomes 0xFF0078D7.
  const SkColor argb = 0xFF000000u | ((color & 0xFFu) << 16) |
                       (color & 0xFF00u) | ((color >> 16) & 0xFFu);
  return FormatColorRgbaHex(argb, true);
}

std::string SystemPreferencesWrapper::ReadAccentColor() {
  DWORD value = 0;
  // A value that cannot be read gives an empty string, with no script error.
  if (!ReadCurrentUserRegistryDword(colors::kAccentKey, colors::kAccentValue,
                                    &value)) {
    return {};
  }
  // The two steps together take a stored 0xFFD77800 to 0xFF0078D7 and then to "0078d7ff".
  return FormatAccentColorHex(SwapRedAndBlue(value));
}

std::string SystemPreferencesWrapper::QueryMediaAccess(
    const std::string& media_type) {
  int device_class = 0;
  if (media_type == colors::kMicrophone) {
    device_class = kDeviceClassAudioCapture;
  } else if (media_type == colors::kCamera) {
    device_class = kDeviceClassVideoCapture;
  } else if (media_type == colors::kScreen) {
    // Screen access is reported as granted without asking the system.
    return colors::kGranted;
  } else {
    JsErrorRaiser().RaiseError(colors::kInvalidMediaType);
    return {};
  }
  const int state = GetDeviceAccessState(device_class);
  const int last = static_cast<int>(std::size(colors::kAccessStatuses)) - 1;
  // The last table entry stands for every state out of range. With five entries, last is 4: states
  // 0 to 3 pick their own entry, while -1, 4 and 9 all pick entry 4.
  return colors::kAccessStatuses[state >= 0 && state < last ? state : last];
}

v8::Local<v8::Value> SystemPreferencesWrapper::GetAnimationSettings(
    v8::Isolate* isolate) {
  ScriptDictionary settings = ScriptDictionary::CreateEmpty(isolate);
  settings.Set(names::kShouldRenderRichAnimation,
               gfx::Animation::ShouldRenderRichAnimation());
  settings.Set(names::kScrollAnimationsEnabledBySystem,
               gfx::Animation::ScrollAnimationsEnabledBySystem());
  settings.Set(names::kPrefersReducedMotion,
               gfx::Animation::PrefersReducedMotion());
  return settings.GetHandle();
}

void SystemPreferencesWrapper::SetupColorWindow() {
  AppLifecycle* lifecycle = AppLifecycle::Get();
  // The colour listener starts at once if the app is ready; otherwise LaunchFinished starts it.
  // With no lifecycle at all, it is not started.
  if (lifecycle && lifecycle->IsReady()) {
    StartColorListener();
  } else if (lifecycle) {
    lifecycle->AddObserver(this);
    // Tells the destructor that there is a registration to undo.
    observing_lifecycle_ = true;
  }
  // Windows refuses to register the same class name twice, which would trip the CHECK below, so
  // later objects reuse the first registration.
  if (!g_color_window_class) {
    WNDCLASSEXW record = {};
    record.cbSize = sizeof(record);
    record.lpfnWndProc = &SystemPreferencesWrapper::WindowProc;
    record.lpszClassName = colors::kColorWindowClass;
    g_color_window_class = RegisterClassExW(&record);
    CHECK(g_color_window_class) << "window class, error " << GetLastError();
    g_color_window_instance = record.hInstance;
  }
  atom_ = g_color_window_class;
  instance_ = g_color_window_instance;
  // A top-level popup that is never shown. It has no parent and is not a message-only window,
  // because those do not receive broadcasts such as the colorization change.
  window_ = CreateWindowExW(0, colors::kColorWindowClass, nullptr, WS_POPUP, 0,
                            0, 0, 0, nullptr, nullptr, instance_, nullptr);
  CHECK(window_) << "hidden window, error " << GetLastError();
  // Set only after creation, so messages sent while the window is being created find no object and
  // get default handling.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void SystemPreferencesWrapper::StartColorListener() {
  color_listener_ = std::make_unique<gfx::ScopedSysColorChangeListener>(this);
}

void SystemPreferencesWrapper::LaunchFinished(
    base::Value::Dict /*launch_info*/) {
  StartColorListener();
}

// A null argument makes Emit send the event with no extra value.
void SystemPreferencesWrapper::OnSysColorChange() {
  Emit(names::kColorChanged, nullptr);
}

// static
LRESULT SystemPreferencesWrapper::WindowProc(HWND window,
                                             UINT message,
                                             WPARAM wparam,
                                             LPARAM lparam) {
  auto* preferences = reinterpret_cast<SystemPreferencesWrapper*>(
      GetWindowLongPtrW(window, GWLP_USERDATA));
  // The message is noted here and still goes on to the default handler.
  if (preferences && message == WM_DWMCOLORIZATIONCOLORCHANGED) {
    preferences->OnColorizationChanged(wparam);
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void SystemPreferencesWrapper::OnColorizationChanged(WPARAM wparam) {
  // The broadcast's colour is alpha, red, green, blue already.
  const std::string color = FormatAccentColorHex(static_cast<uint32_t>(wparam));
  // Windows may repeat the broadcast with an unchanged colour; comparing the formatted text lets
  // through only real changes. A value of 0xC40078D7 sent twice emits "0078d7c4" once.
  if (color == last_accent_color_) {
    return;
  }
  last_accent_color_ = color;
  Emit(names::kAccentColorChanged, &color);
}

void SystemPreferencesWrapper::Emit(const char* name,
                                    const std::string* argument) {
  v8::Isolate* isolate = GetMainIsolate();
  // Calls arrive from the window procedure or the colour listener, outside script, so the handles
  // need a scope of their own.
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return;
  }
  auto [event, event_object] = NewEventObject(isolate);
  if (!event_object) {
    return;
  }
  // The string is borrowed and read only during this call, so callers may pass a local.
  if (argument) {
    EmitEventWithArgs(isolate, wrapper, name, event, *argument);
  } else {
    EmitEventWithArgs(isolate, wrapper, name, event);
  }
}

void RegisterSystemPreferencesModule() {
  RegisterModuleBinding(&g_system_preferences_module);
}

}  // namespace vireo
