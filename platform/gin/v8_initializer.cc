#include "platform/gin/v8_initializer.h"

#include <v8-initialization.h>

#include <atomic>
#include <mutex>

#include "platform/base/check.h"
#include "platform/base/no_destructor.h"

namespace gin {
namespace {

std::atomic<V8Initializer::SnapshotCheckCallback> g_snapshot_check{nullptr};
std::atomic<bool> g_crash_reporting_hook{false};

// V8's process-wide state; guarded by `lock`.
struct InitializationState {
  std::mutex lock;
  v8::Platform* platform = nullptr;
  std::string last_flags;
};

InitializationState& State() {
  static base::NoDestructor<InitializationState> state;
  return *state;
}

constexpr std::string_view kStrictModeFlag = " --use-strict";

// Applies `flags` unless they are the ones applied last: a later host
// repeats the first one's flags, which V8 then need not parse again.
void ApplyFlags(InitializationState& state, const std::string& flags) {
  if (flags.empty() || flags == state.last_flags) {
    return;
  }
  v8::V8::SetFlagsFromString(flags.c_str(), flags.size());
  state.last_flags = flags;
}

}  // namespace

void V8Initializer::Initialize(ScriptMode mode,
                               v8::Platform* platform,
                               std::string_view js_flags) {
  CHECK(platform);
  InitializationState& state = State();
  std::lock_guard<std::mutex> lock(state.lock);
  std::string flags(js_flags);
  if (mode == ScriptMode::kStrict) {
    flags += kStrictModeFlag;
  }
  // Flags go first: V8 reads most of them while it initialises.
  ApplyFlags(state, flags);
  if (state.platform) {
    return;
  }
  v8::V8::InitializePlatform(platform);
  CHECK(v8::V8::Initialize());
  state.platform = platform;
}

bool V8Initializer::IsInitialized() {
  InitializationState& state = State();
  std::lock_guard<std::mutex> lock(state.lock);
  return state.platform != nullptr;
}

v8::Platform* V8Initializer::GetPlatform() {
  InitializationState& state = State();
  std::lock_guard<std::mutex> lock(state.lock);
  return state.platform;
}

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
