#ifndef PLATFORM_BASE_WIN_WINDOWS_VERSION_H_
#define PLATFORM_BASE_WIN_WINDOWS_VERSION_H_

namespace base::win {

// Releases of Windows in order, by the engine's numbering; features are
// asked by comparison (`GetVersion() >= Version::WIN11`).
enum class Version {
  WIN10 = 10,
  WIN10_RS4 = 11,   // Build 17134.
  WIN10_19H2 = 15,  // Build 18363.
  WIN10_20H1 = 16,  // Build 19041.
  WIN11 = 22,       // Build 22000.
  WIN11_22H2 = 23,  // Build 22621.
  WIN11_23H2 = 24,
};

// The release this build presents itself as: the newest by default.
Version GetVersion();

// Test builds: the release `GetVersion` answers from now on.
void SetVersionForTesting(Version version);

}  // namespace base::win

#endif  // PLATFORM_BASE_WIN_WINDOWS_VERSION_H_
