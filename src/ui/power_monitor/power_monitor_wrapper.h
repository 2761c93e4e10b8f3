#ifndef SRC_UI_POWER_MONITOR_POWER_MONITOR_WRAPPER_H_
#define SRC_UI_POWER_MONITOR_POWER_MONITOR_WRAPPER_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-persistent-handle.h>
#include <v8-value.h>

#include "platform/base/memory/weak_ptr.h"
#include "platform/base/power_monitor/power_monitor.h"
#include "platform/gin/wrapper_info.h"
#include "platform/win/window_class.h"
#include "src/bridge/wrapped_object_base.h"

namespace vireo {

// A power monitor object of the main script: an emitter of power-source,
// suspend, resume and thermal changes (and, with the session's platform
// monitors, of lock and unlock). It pins its own wrapper, so it lives as
// long as the process. UI thread only.
class PowerMonitorWrapper : public WrappedObjectBase,
                            public base::PowerStateObserver,
                            public base::PowerSuspendObserver,
                            public base::PowerThermalObserver {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // A new power monitor object; undefined when none could be made.
  static v8::Local<v8::Value> Create(v8::Isolate* isolate);

  PowerMonitorWrapper(const PowerMonitorWrapper&) = delete;
  PowerMonitorWrapper& operator=(const PowerMonitorWrapper&) = delete;

  // Emits `name` with a new event object; the event's prevented flag, false
  // without a wrapper.
  bool EmitPreventable(const char* name);

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

  // base::PowerStateObserver:
  void OnBatteryPowerStatusChange(BatteryPowerStatus status) override;
  // base::PowerSuspendObserver:
  void OnSuspend() override;
  void OnResume() override;
  // base::PowerThermalObserver:
  void OnThermalStateChange(DeviceThermalState state) override;

 private:
  PowerMonitorWrapper();
  ~PowerMonitorWrapper() override;

  // A message-only window that hears the session's changes (and the
  // system's suspend and resume) and posts lock and unlock events.
  void SetupPlatformMonitors();
  static LRESULT WindowProc(HWND hwnd,
                            UINT message,
                            WPARAM wparam,
                            LPARAM lparam);
  static LRESULT HandleWindowMessage(HWND hwnd,
                                     UINT message,
                                     WPARAM wparam,
                                     LPARAM lparam);
  static LRESULT HandleSessionChange(PowerMonitorWrapper* monitor,
                                     HWND hwnd,
                                     UINT message,
                                     WPARAM wparam,
                                     LPARAM lparam);
  void EmitLockScreen();
  void EmitUnlockScreen();
  void PinWrapper(v8::Isolate* isolate, v8::Local<v8::Object> wrapper);
  void EmitWithDetails(const char* name, v8::Local<v8::Value> details);

  v8::Global<v8::Object> pinned_wrapper_;
  // The session window: its class (registered once per process), the
  // class's module instance, and the window.
  ATOM class_atom_ = 0;
  HINSTANCE module_instance_ = nullptr;
  HWND message_window_ = nullptr;
  base::WeakPtrFactory<PowerMonitorWrapper> weak_factory_{this};
};

v8::Local<v8::Value> ConvertThermalStateToV8(
    v8::Isolate* isolate,
    base::PowerThermalObserver::DeviceThermalState state);

// Links the module into Node.js's bindings; browser process.
void RegisterPowerMonitorModule();
// Links its test controls (power events, supplies, last input, lock).
void RegisterPowerMonitorTestingModule();

}  // namespace vireo

#endif  // SRC_UI_POWER_MONITOR_POWER_MONITOR_WRAPPER_H_
