#ifndef PLATFORM_GIN_TEARDOWN_STATE_H_
#define PLATFORM_GIN_TEARDOWN_STATE_H_

namespace gin {

// Process-wide tear-down flags. Once both are set, garbage collection no
// longer deletes the native objects of wrappers: exit clean-up owns them.
// Safe from any thread.

// Set when the isolate host's loop checkpoint is installed.
void SetCheckpointInstalledFlag();
// Set when exit clean-up of wrapped objects has begun.
void SetExitCleanupBegunFlag();
// True once both flags are set.
bool IsInTeardownState();

void ResetTeardownFlagsForTesting();

}  // namespace gin

#endif  // PLATFORM_GIN_TEARDOWN_STATE_H_
