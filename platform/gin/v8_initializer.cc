#include "platform/gin/v8_initializer.h"

#include <atomic>

namespace gin {
namespace {
std::atomic<V8Initializer::SnapshotCheckCallback> g_snapshot_check{nullptr};
std::atomic<bool> g_crash_reporting_hook{false};
}  // namespace

void V8Initializer::SetSnapshotCheckCallback(SnapshotCheckCallback callback) {
  g_snapshot_check = callback;
}

V8Initializer::SnapshotCheckCallback V8Initializer::GetSnapshotCheckCallback() {
  return g_snapshot_check;
}

void V8Initializer::InstallCrashReportingHook() {
  g_crash_reporting_hook = true;
}

bool V8Initializer::IsCrashReportingHookInstalled() {
  return g_crash_reporting_hook;
}

}  // namespace gin
