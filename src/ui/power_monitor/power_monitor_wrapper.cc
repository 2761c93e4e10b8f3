/*
 * Binds power queries and power monitor objects to scripts. The query functions read the engine's
 * state on each call and turn its numbers into names. A monitor object gets its changes by two
 * routes: the engine's observer callbacks for power source, suspend, resume and thermal state,
 * which emit directly, and a message-only window for session lock and unlock, which emits from a
 * posted task. Both routes end in an emit on the monitor's script wrapper. The observers, window,
 * window pointer and weak pointers set up for a monitor are taken down again in its destructor.
 */
#include "src/ui/power_monitor/power_monitor_wrapper.h"

#include <node.h>
#include <v8.h>

#include <iterator>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/logging.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/gin/converter.h"
#include "platform/ui/base/idle/idle.h"
#include "platform/win/last_error.h"
#include "platform/win/process.h"
#include "platform/win/session.h"
#include "platform/win/wrapped_window_proc.h"
#include "src/bridge/emitter_template_builder.h"
#include "src/bridge/event_object.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/isolate_host.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/module_binding.h"
#include "src/ui/power_monitor/power_monitor_names.h"
#include "src/win/win_names.h"

namespace vireo {
namespace {

namespace names = power_monitor_names;

// Maps the engine's idle state for `threshold` seconds to its text. After raising the error it
// still has to return a value; undefined fills that place while the exception is pending.
v8::Local<v8::Value> ReadSystemIdleState(v8::Isolate* isolate,
                                         int32_t threshold) {
  if (threshold < 1) {
    JsErrorRaiser(isolate).RaiseTypeError(names::kBadThreshold);
    return v8::Undefined(isolate);
  }
  int state = ui::CalculateIdleState(threshold);
  // The table has 4 entries, so indexes 0 to 3 pass; -1 or 4 would read outside it and becomes the
  // unknown state instead.
  if (state < 0 || state >= static_cast<int>(std::size(names::kIdleStates))) {
    state = ui::IDLE_STATE_UNKNOWN;
  }
  return gin::StringToV8(isolate, names::kIdleStates[state]);
}

v8::Local<v8::Value> ReadThermalState(v8::Isolate* isolate) {
  return ConvertThermalStateToV8(isolate,
                                 base::PowerMonitor::GetCurrentThermalState());
}

int32_t ReadSystemIdleTime() {
  return ui::CalculateIdleTime();
}

bool ReadOnBatteryPower() {
  return base::PowerMonitor::IsOnBatteryPower();
}

void FillPowerMonitorExports(v8::Isolate* isolate,
                             v8::Local<v8::Context> /*context*/,
                             v8::Local<v8::Object> exports) {
  // Each call makes a separate monitor with its own window and its own observer registrations.
  SetExportMethod(isolate, exports, names::kCreatePowerMonitor,
                  &PowerMonitorWrapper::Create);
  SetExportMethod(isolate, exports, names::kGetSystemIdleState,
                  &ReadSystemIdleState);
  SetExportMethod(isolate, exports, names::kGetCurrentThermalState,
                  &ReadThermalState);
  SetExportMethod(isolate, exports, names::kGetSystemIdleTime,
                  &ReadSystemIdleTime);
  SetExportMethod(isolate, exports, names::kIsOnBatteryPower,
                  &ReadOnBatteryPower);
}

node::node_module g_power_monitor_module = VIREO_MODULE_BINDING_RECORD(
    names::kModuleName,
    InitializeModuleBinding<&FillPowerMonitorExports>);

}  // namespace

v8::Local<v8::Value> ConvertThermalStateToV8(
    v8::Isolate* isolate,
    base::PowerThermalObserver::DeviceThermalState state) {
  // The enum value is the table index: 2 gives "fair". With 5 entries, a value of 5 or more, or a
  // negative one, falls back to index 0, "unknown", and so never reads past the table.
  int index = static_cast<int>(state);
  if (index < 0 ||
      index >= static_cast<int>(std::size(names::kThermalStates))) {
    index = 0;
  }
  return gin::StringToV8(isolate, names::kThermalStates[index]);
}

gin::WrapperInfo PowerMonitorWrapper::kWrapperInfo;

// static
v8::Local<v8::Value> PowerMonitorWrapper::Create(v8::Isolate* isolate) {
  auto* monitor = new PowerMonitorWrapper;
  // These three registrations hold a raw pointer to the monitor, so the destructor has to remove
  // the same three.
  base::PowerMonitor::AddPowerStateObserver(monitor);
  base::PowerMonitor::AddPowerSuspendObserver(monitor);
  base::PowerMonitor::AddPowerThermalObserver(monitor);
  monitor->SetupPlatformMonitors();
  v8::Local<v8::Object> wrapper =
      monitor->EnsureWrapper(isolate, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return v8::Undefined(isolate);
  }
  // A strong handle: without it the garbage collector could take the wrapper once the script drops
  // its last reference, and the script's listeners would go silent.
  monitor->PinWrapper(isolate, wrapper);
  return wrapper;
}

PowerMonitorWrapper::PowerMonitorWrapper() = default;

PowerMonitorWrapper::~PowerMonitorWrapper() {
  // Lock and unlock tasks may still be queued. They are bound to weak pointers, so once these are
  // invalidated the tasks run as no-ops.
  weak_factory_.InvalidateWeakPtrs();
  if (message_window_) {
    // The window would otherwise point to a freed object.
    WTSUnRegisterSessionNotification(message_window_);
    // This has to come before DestroyWindow, which sends its messages synchronously: with the
    // pointer cleared, HandleWindowMessage passes them to the default procedure and does not touch
    // a half-destroyed monitor.
    SetWindowLongPtrW(message_window_, GWLP_USERDATA, 0);
    DestroyWindow(message_window_);
  }
  base::PowerMonitor::RemovePowerStateObserver(this);
  base::PowerMonitor::RemovePowerSuspendObserver(this);
  base::PowerMonitor::RemovePowerThermalObserver(this);
  pinned_wrapper_.Reset();
}

void PowerMonitorWrapper::SetupPlatformMonitors() {
  // One class for every monitor of the process: a second registration of
  // the name would fail.
  static ATOM atom = 0;
  // Kept beside the atom because later monitors skip the registration but still need the instance
  // to create their window.
  static HINSTANCE instance = nullptr;
  if (!atom) {
    WNDCLASSEXW window_class;
    base::win::InitializeWindowClass(
        win_names::kSessionWindowClass,
        &base::win::WrappedWindowProc<&PowerMonitorWrapper::WindowProc>, 0, 0,
        0, nullptr, nullptr, nullptr, nullptr, nullptr, &window_class);
    instance = window_class.hInstance;
    atom = RegisterClassExW(&window_class);
  }
  class_atom_ = atom;
  module_instance_ = instance;
  // Creation already sends messages to the window procedure, before the user data is set below;
  // the null check in HandleWindowMessage covers them. HWND_MESSAGE makes the window invisible and
  // keeps broadcasts from it.
  message_window_ =
      CreateWindowExW(0, MAKEINTATOM(class_atom_), nullptr, 0, 0, 0, 0, 0,
                      HWND_MESSAGE, nullptr, module_instance_, nullptr);
  CHECK(message_window_) << "session window, error " << GetLastError();
  // Links the window to its monitor. The procedure is static, so this slot is its only way to find
  // the object.
  SetWindowLongPtrW(message_window_, GWLP_USERDATA,
                    reinterpret_cast<LONG_PTR>(this));
  // A message-only window gets no broadcasts, so it has to ask for session changes and, below, for
  // suspend and resume notices explicitly.
  WTSRegisterSessionNotification(message_window_, NOTIFY_FOR_THIS_SESSION);
  RegisterSuspendResumeNotification(message_window_,
                                    DEVICE_NOTIFY_WINDOW_HANDLE);
}

// static
LRESULT PowerMonitorWrapper::WindowProc(HWND hwnd,
                                        UINT message,
                                        WPARAM wparam,
                                        LPARAM lparam) {
  return HandleWindowMessage(hwnd, message, wparam, lparam);
}

// static
LRESULT PowerMonitorWrapper::HandleWindowMessage(HWND hwnd,
                                                 UINT message,
                                                 WPARAM wparam,
                                                 LPARAM lparam) {
  auto* monitor = reinterpret_cast<PowerMonitorWrapper*>(
      GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Null during window creation, and again once the destructor has cleared the slot.
  if (!monitor) {
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  return HandleSessionChange(monitor, hwnd, message, wparam, lparam);
}

// static
LRESULT PowerMonitorWrapper::HandleSessionChange(PowerMonitorWrapper* monitor,
                                                 HWND hwnd,
                                                 UINT message,
                                                 WPARAM wparam,
                                                 LPARAM lparam) {
  if (message == WM_WTSSESSION_CHANGE) {
    DWORD session_id = 0;
    // Stays true when the query fails, so a process that cannot learn its session still emits lock
    // and unlock. Otherwise lparam, the id of the changed session, decides: a process in session 1
    // ignores a lock of session 2.
    bool this_session = true;
    if (ProcessIdToSessionId(GetCurrentProcessId(), &session_id)) {
      this_session = session_id == static_cast<DWORD>(lparam);
    } else {
      LOG(ERROR) << win_names::kSessionUnknown;
    }
    // Emitted from a task: scripts never run inside message dispatch.
    if (this_session &&
        (wparam == WTS_SESSION_LOCK || wparam == WTS_SESSION_UNLOCK)) {
      // The weak pointer covers the time between posting and running: if the monitor is destroyed
      // in between, nothing is emitted.
      base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
          FROM_HERE,
          base::BindOnce(wparam == WTS_SESSION_LOCK
                             ? &PowerMonitorWrapper::EmitLockScreen
                             : &PowerMonitorWrapper::EmitUnlockScreen,
                         monitor->weak_factory_.GetWeakPtr()));
    }
  }
  // Session changes take the default path too, so the window's answer is the system's whether or
  // not an event was posted.
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void PowerMonitorWrapper::EmitLockScreen() {
  EmitPreventable(names::kLockScreen);
}

void PowerMonitorWrapper::EmitUnlockScreen() {
  EmitPreventable(names::kUnlockScreen);
}

void PowerMonitorWrapper::PinWrapper(v8::Isolate* isolate,
                                     v8::Local<v8::Object> wrapper) {
  pinned_wrapper_.Reset(isolate, wrapper);
}

gin::ObjectTemplateBuilder PowerMonitorWrapper::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  // Used for its events only.
  return MakeEmitterTemplateBuilder(isolate, &kWrapperInfo, names::kTypeName);
}

const char* PowerMonitorWrapper::GetTypeName() {
  return names::kTypeName;
}

// Opens its own handle scope, since observer callbacks and posted tasks may arrive with none open.
// Without a wrapper or an event object nothing is emitted and the result is false, the same as for
// an event nobody prevented.
bool PowerMonitorWrapper::EmitPreventable(const char* name) {
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return false;
  }
  auto [event, event_object] = NewEventObject(isolate);
  if (!event_object) {
    return false;
  }
  EmitEventWithArgs(isolate, wrapper, name, event);
  // Read only after the emit, so that it reflects what the listeners did with the event.
  return event_object->IsDefaultPrevented();
}

// Opens no handle scope, unlike EmitPreventable: `details` is already a local handle, so the
// caller must hold a scope that also covers the handles made here.
void PowerMonitorWrapper::EmitWithDetails(const char* name,
                                          v8::Local<v8::Value> details) {
  v8::Isolate* isolate = GetMainIsolate();
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return;
  }
  auto [event, event_object] = NewEventObject(isolate);
  if (event_object) {
    EmitEventWithArgs(isolate, wrapper, name, event, details);
  }
}

void PowerMonitorWrapper::OnBatteryPowerStatusChange(
    BatteryPowerStatus status) {
  // A status that is neither battery nor external power emits nothing.
  if (status == BatteryPowerStatus::kBatteryPower) {
    EmitPreventable(names::kOnBattery);
  } else if (status == BatteryPowerStatus::kExternalPower) {
    EmitPreventable(names::kOnAc);
  }
}

void PowerMonitorWrapper::OnSuspend() {
  EmitPreventable(names::kSuspend);
}

void PowerMonitorWrapper::OnResume() {
  EmitPreventable(names::kResume);
}

// Builds the details object first and then emits. Its handle scope also serves EmitWithDetails.
void PowerMonitorWrapper::OnThermalStateChange(DeviceThermalState state) {
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> details = v8::Object::New(isolate);
  // An empty result, left by an exception, counts as false, so the event is dropped and never goes
  // out without its state.
  if (!details
           ->CreateDataProperty(context,
                                gin::StringToSymbol(isolate, names::kStateKey),
                                ConvertThermalStateToV8(isolate, state))
           .FromMaybe(false)) {
    return;
  }
  EmitWithDetails(names::kThermalStateChange, details);
}

// The record is passed by address and lives at namespace scope, so it stays valid for the whole
// process.
void RegisterPowerMonitorModule() {
  RegisterModuleBinding(&g_power_monitor_module);
}

}  // namespace vireo
