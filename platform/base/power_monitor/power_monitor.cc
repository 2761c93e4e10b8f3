/*
 * Keeps three observer lists, the last thermal state and the power supply directory in one
 * process-wide record. Add and remove calls go straight to the matching list, and in test builds
 * the Fire calls walk a list and call its observers before returning. The battery answer uses no
 * list and is worked out from files on each call. Nothing here locks, so callers must keep to one
 * sequence, as the lists require.
 */
#include "platform/base/power_monitor/power_monitor.h"

#include <dirent.h>

#include <fstream>
#include <string>

namespace base {
namespace {

struct PowerMonitorState {
  ObserverList<PowerStateObserver> power_state;
  ObserverList<PowerSuspendObserver> suspend;
  ObserverList<PowerThermalObserver> thermal;
  PowerThermalObserver::DeviceThermalState thermal_state =
      PowerThermalObserver::DeviceThermalState::kUnknown;
  std::string supply_root = "/sys/class/power_supply";
};

// Never destroyed, so an observer that unregisters late in process exit still finds its list.
PowerMonitorState& State() {
  static PowerMonitorState* state = new PowerMonitorState;
  return *state;
}

// The first line of a supply's attribute file; empty when unreadable.
std::string ReadAttribute(const std::string& supply, const char* name) {
  std::ifstream file(supply + "/" + name);
  std::string line;
  // `getline` drops the newline, so a file holding "1\n" compares equal to "1". If the file cannot
  // be opened, the line stays empty and matches no type or status.
  std::getline(file, line);
  return line;
}

}  // namespace

// static
void PowerMonitor::AddPowerStateObserver(PowerStateObserver* observer) {
  State().power_state.AddObserver(observer);
}

// static
void PowerMonitor::RemovePowerStateObserver(PowerStateObserver* observer) {
  State().power_state.RemoveObserver(observer);
}

// static
void PowerMonitor::AddPowerSuspendObserver(PowerSuspendObserver* observer) {
  State().suspend.AddObserver(observer);
}

// static
void PowerMonitor::RemovePowerSuspendObserver(PowerSuspendObserver* observer) {
  State().suspend.RemoveObserver(observer);
}

// static
void PowerMonitor::AddPowerThermalObserver(PowerThermalObserver* observer) {
  State().thermal.AddObserver(observer);
}

// static
void PowerMonitor::RemovePowerThermalObserver(PowerThermalObserver* observer) {
  State().thermal.RemoveObserver(observer);
}

// static
bool PowerMonitor::IsOnBatteryPower() {
  const std::string& root = State().supply_root;
  DIR* dir = opendir(root.c_str());
  if (!dir) {
    return false;
  }
  bool external_online = false;
  bool discharging = false;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") {
      continue;
    }
    const std::string supply = root + "/" + name;
    const std::string type = ReadAttribute(supply, "type");
    // The prefix also takes longer type names that begin with "USB".
    if (type == "Mains" || type.starts_with("USB")) {
      // One online supply is enough, whatever order the directory lists them in.
      external_online |= ReadAttribute(supply, "online") == "1";
    } else if (type == "Battery") {
      discharging |= ReadAttribute(supply, "status") == "Discharging";
    }
  }
  closedir(dir);
  // Mains reading "0" with a "Discharging" battery gives true; a USB supply reading "1" beside
  // them makes it false. A machine without a battery gives false.
  return !external_online && discharging;
}

// static
PowerThermalObserver::DeviceThermalState
PowerMonitor::GetCurrentThermalState() {
  return State().thermal_state;
}

#if defined(VIREO_TESTING)
// static
void PowerMonitorTestApi::SetPowerSupplyRoot(const std::string& root) {
  State().supply_root = root;
}

// static
void PowerMonitorTestApi::FireBatteryPowerStatus(int status) {
  for (PowerStateObserver& observer : State().power_state) {
    observer.OnBatteryPowerStatusChange(
        static_cast<PowerStateObserver::BatteryPowerStatus>(status));
  }
}

// static
void PowerMonitorTestApi::FireSuspend() {
  for (PowerSuspendObserver& observer : State().suspend) {
    observer.OnSuspend();
  }
}

// static
void PowerMonitorTestApi::FireResume() {
  for (PowerSuspendObserver& observer : State().suspend) {
    observer.OnResume();
  }
}

// static
void PowerMonitorTestApi::FireThermalState(int state) {
  // Stored before the walk, so an observer that calls `GetCurrentThermalState` from its callback
  // sees the new state.
  State().thermal_state =
      static_cast<PowerThermalObserver::DeviceThermalState>(state);
  for (PowerThermalObserver& observer : State().thermal) {
    observer.OnThermalStateChange(State().thermal_state);
  }
}
#endif

}  // namespace base
