/*
 * Holds the reported release in one process-wide atomic; relaxed order is enough because no other
 * data is published through it.
 */
#include "platform/base/win/windows_version.h"

#include <atomic>

namespace base::win {
namespace {

std::atomic<Version> g_version{Version::WIN11_23H2};

}  // namespace

Version GetVersion() {
  return g_version.load(std::memory_order_relaxed);
}

void SetVersionForTesting(Version version) {
  g_version.store(version, std::memory_order_relaxed);
}

}  // namespace base::win
