#ifndef SRC_COMMON_APP_PATH_PROVIDER_H_
#define SRC_COMMON_APP_PATH_PROVIDER_H_

#include <string_view>

namespace base {
class FilePath;
}

namespace vireo {

// The runtime's path keys, answered by `AppPathProvider`.
enum AppPathKey {
  kAppPathStart = 11000,
  // The per-user application directory: roaming application data joined
  // with the application name, whatever the user-data switch says.
  kAppDataDir = 11000,
  kAppLogsDir = 11001,
  // The root under which browser contexts keep their files: the user-data
  // directory.
  kSessionDataDir = 11002,
  kRecentDocumentsDir = 11003,
  kCrashDumpsDir = 11004,
  kAppPathEnd = 11005,
};

// Directory names of the keys above and of the engine's key 1008.
inline constexpr char kLogsDirName[] = "logs";
inline constexpr char kCrashDumpsDirName[] = "Minidump";
inline constexpr char kEngineStateDirName[] = "Engine State";
static_assert(std::string_view(kLogsDirName).size() == 4);
static_assert(std::string_view(kCrashDumpsDirName).size() == 8);
static_assert(std::string_view(kEngineStateDirName).size() == 12);

// The engine's key whose directory lies under `kSessionDataDir`.
inline constexpr int kEngineStateDirKey = 1008;

// Answers the keys above and the engine's keys 1001 (user data) and 1008;
// false for every other key. A directory that does not exist is created;
// false when it cannot be. May be called on any thread.
bool AppPathProvider(int key, base::FilePath* result);

}  // namespace vireo

#endif  // SRC_COMMON_APP_PATH_PROVIDER_H_
