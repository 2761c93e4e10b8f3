#ifndef SRC_BRIDGE_PROCESS_TYPE_FLAGS_H_
#define SRC_BRIDGE_PROCESS_TYPE_FLAGS_H_

#include <string>

namespace vireo {

// The value of the process-type switch of this process's command line;
// empty in the browser process.
const std::string& GetProcessTypeSwitch();

// Computed once, on first use from any thread, from the command line.
bool InMainProcess();
bool InRendererProcess();
bool InUtilityProcess();

}  // namespace vireo

#endif  // SRC_BRIDGE_PROCESS_TYPE_FLAGS_H_
