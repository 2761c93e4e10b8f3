#ifndef PLATFORM_BASE_POWER_MONITOR_POWER_MONITOR_H_
#define PLATFORM_BASE_POWER_MONITOR_POWER_MONITOR_H_

#include <string>

#include "platform/base/observer_list.h"

namespace base {

class PowerStateObserver {
 public:
  enum class BatteryPowerStatus {
    kUnknown = 0,
    kBatteryPower = 1,
    kExternalPower = 2,
  };
  virtual void OnBatteryPowerStatusChange(BatteryPowerStatus status) = 0;

 protected:
  virtual ~PowerStateObserver() = default;
};

class PowerSuspendObserver {
 public:
  virtual void OnSuspend() {}
  virtual void OnResume() {}

 protected:
  virtual ~PowerSuspendObserver() = default;
};

class PowerThermalObserver {
 public:
  enum class DeviceThermalState {
    kUnknown = 0,
    kNominal = 1,
    kFair = 2,
    kSerious = 3,
    kCritical = 4,
  };
  virtual void OnThermalStateChange(DeviceThermalState state) = 0;

 protected:
  virtual ~PowerThermalObserver() = default;
};

// The process's power monitor: three observer lists, told on the thread
// that registered them (the UI thread). Power events are injected here; the
// battery answer is read from the power supplies under
// /sys/class/power_supply at each call.
class PowerMonitor {
 public:
  static void AddPowerStateObserver(PowerStateObserver* observer);
  static void RemovePowerStateObserver(PowerStateObserver* observer);
  static void AddPowerSuspendObserver(PowerSuspendObserver* observer);
  static void RemovePowerSuspendObserver(PowerSuspendObserver* observer);
  static void AddPowerThermalObserver(PowerThermalObserver* observer);
  static void RemovePowerThermalObserver(PowerThermalObserver* observer);

  // No mains or USB supply online while a battery discharges.
  static bool IsOnBatteryPower();
  static PowerThermalObserver::DeviceThermalState GetCurrentThermalState();
};

#if defined(VIREO_TESTING)
// Test controls: each tells the observers inside the call.
class PowerMonitorTestApi {
 public:
  static void SetPowerSupplyRoot(const std::string& root);
  static void FireBatteryPowerStatus(int status);
  static void FireSuspend();
  static void FireResume();
  // Also becomes the current thermal state.
  static void FireThermalState(int state);
};
#endif

}  // namespace base

#endif  // PLATFORM_BASE_POWER_MONITOR_POWER_MONITOR_H_
