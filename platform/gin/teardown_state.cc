/*
 * Keeps two process-wide atomic flags, which may be raised in either order and stay up until the
 * test reset, and reports tear-down only while both are up.
 */
#include "platform/gin/teardown_state.h"

#include <atomic>

namespace gin {

namespace {

std::atomic<bool> g_checkpoint_installed{false};
std::atomic<bool> g_exit_cleanup_begun{false};

}  // namespace

void SetCheckpointInstalledFlag() {
  g_checkpoint_installed.store(true);
}

void SetExitCleanupBegunFlag() {
  g_exit_cleanup_begun.store(true);
}

bool IsInTeardownState() {
  return g_checkpoint_installed.load() && g_exit_cleanup_begun.load();
}

void ResetTeardownFlagsForTesting() {
  g_checkpoint_installed.store(false);
  g_exit_cleanup_begun.store(false);
}

}  // namespace gin
