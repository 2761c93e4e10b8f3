#ifndef PLATFORM_GIN_V8_INITIALIZER_H_
#define PLATFORM_GIN_V8_INITIALIZER_H_

#include <cstdint>
#include <string_view>

namespace v8 {
class Platform;
}  // namespace v8

namespace gin {

namespace switches {
// Extra V8 flags from the command line, appended to the binding layer's own.
inline constexpr char kJavaScriptFlags[] = "js-flags";
}  // namespace switches

// Process-wide set-up of V8 that the binding layer does before any isolate.
// V8 accepts its platform and its initialisation once per process, so the
// first `Initialize` wins and every later isolate reuses what it set up.
class V8Initializer {
 public:
  // Called with the start-up snapshot's bytes before V8 uses them.
  using SnapshotCheckCallback = void (*)(const void* data, int32_t size);

  // Whether scripts run as if every one began with "use strict".
  enum class ScriptMode { kNormal, kStrict };

  // Hands `platform` to V8, sets `js_flags` and initialises V8, once per
  // process; callable from the main thread only. `platform` is not owned
  // and must live until the process ends (V8 keeps it). A later call only
  // applies its flags: V8 keeps the first platform and mode.
  static void Initialize(ScriptMode mode,
                         v8::Platform* platform,
                         std::string_view js_flags);
  static bool IsInitialized();
  // The platform given to the first `Initialize`; null before.
  static v8::Platform* GetPlatform();

  static void SetSnapshotCheckCallback(SnapshotCheckCallback callback);
  static SnapshotCheckCallback GetSnapshotCheckCallback();

  // Makes V8's fatal errors reach the crash reporter as crash keys; isolates
  // created afterwards report there.
  static void InstallCrashReportingHook();
  static bool IsCrashReportingHookInstalled();
};

}  // namespace gin

#endif  // PLATFORM_GIN_V8_INITIALIZER_H_
