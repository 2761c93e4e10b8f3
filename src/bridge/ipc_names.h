#ifndef SRC_BRIDGE_IPC_NAMES_H_
#define SRC_BRIDGE_IPC_NAMES_H_

namespace vireo {

// Thrown when a value cannot travel to another process.
inline constexpr char kCouldNotCloneMessage[] =
    "An object could not be cloned.";

}  // namespace vireo

#endif  // SRC_BRIDGE_IPC_NAMES_H_
