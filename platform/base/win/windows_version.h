#ifndef PLATFORM_BASE_WIN_WINDOWS_VERSION_H_
#define PLATFORM_BASE_WIN_WINDOWS_VERSION_H_

namespace base::win {

// Releases of Windows in order; features are asked by comparison
// (`GetVersion() >= Version::WIN11`).
enum class Version {
  WIN10 = 21,
  WIN11 = 22,
  WIN11_22H2 = 23,
  WIN11_23H2 = 24,
};

// The release this build presents itself as: the newest by default.
Version GetVersion();

// Test builds: the release `GetVersion` answers from now on.
void SetVersionForTesting(Version version);

}  // namespace base::win

#endif  // PLATFORM_BASE_WIN_WINDOWS_VERSION_H_
