/*
 * Answers access queries from a process-wide table that starts empty, so a device class without an
 * entry reads as 0, and counts each query whether or not an entry is found.
 */
#include "platform/win/device_access.h"

#include <map>

namespace {

struct AccessStates {
  std::map<int, int> states;
  int queries = 0;
};

AccessStates& States() {
  static AccessStates* states = new AccessStates;
  return *states;
}

}  // namespace

int GetDeviceAccessState(int device_class) {
  ++States().queries;
  auto it = States().states.find(device_class);
  return it == States().states.end() ? 0 : it->second;
}

namespace win {

#if defined(VIREO_TESTING)
void SetDeviceAccessStateForTesting(int device_class, int state) {
  States().states[device_class] = state;
}

int DeviceAccessQueryCountForTesting() {
  return States().queries;
}
#endif

}  // namespace win
