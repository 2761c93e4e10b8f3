#ifndef PLATFORM_BASE_BASE_PATHS_H_
#define PLATFORM_BASE_BASE_PATHS_H_

namespace base {

class FilePath;

// Keys base's own provider answers through `PathService`. Other libraries
// register their providers for ranges above `PATH_PLATFORM_END`.
enum BasePathKey {
  PATH_START = 0,
  DIR_CURRENT = 1,       // The current working directory.
  DIR_EXE = 2,           // The directory holding the executable.
  DIR_MODULE = 3,        // The directory holding this code: the executable's.
  FILE_EXE = 4,          // The executable, links resolved.
  DIR_ASSETS = 5,        // The executable's data directory: its own directory.
  DIR_TEMP = 6,          // $TMPDIR, else /tmp.
  DIR_HOME = 7,          // $HOME, else the password database's entry.
  DIR_USER_DESKTOP = 8,  // The home directory's "Desktop".
  PATH_END = 100,
};

// Per-user directories. The XDG variables, when set to an absolute path,
// take precedence, which is also how tests keep out of the user's home.
enum BasePathPlatformKey {
  PATH_PLATFORM_START = PATH_END,
  DIR_ROAMING_APP_DATA = 111,  // $XDG_CONFIG_HOME, else $HOME/.config.
  DIR_LOCAL_APP_DATA = 112,    // $XDG_DATA_HOME, else $HOME/.local/share.
  DIR_CACHE = 113,             // $XDG_CACHE_HOME, else $HOME/.cache.
  PATH_PLATFORM_END = 200,
};

// Answers the keys above; `PathService` registers it by itself.
bool PathProvider(int key, FilePath* result);

}  // namespace base

#endif  // PLATFORM_BASE_BASE_PATHS_H_
