#ifndef PLATFORM_GIN_V8_INITIALIZER_H_
#define PLATFORM_GIN_V8_INITIALIZER_H_

#include <cstdint>

namespace gin {

// Process-wide set-up of V8 that the binding layer does before any isolate.
class V8Initializer {
 public:
  // Called with the start-up snapshot's bytes before V8 uses them.
  using SnapshotCheckCallback = void (*)(const void* data, int32_t size);

  static void SetSnapshotCheckCallback(SnapshotCheckCallback callback);
  static SnapshotCheckCallback GetSnapshotCheckCallback();

  // Makes V8's fatal errors reach the crash reporter as crash keys; isolates
  // created afterwards report there.
  static void InstallCrashReportingHook();
  static bool IsCrashReportingHookInstalled();
};

}  // namespace gin

#endif  // PLATFORM_GIN_V8_INITIALIZER_H_
