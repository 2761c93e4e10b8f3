/*
 * Maps path keys to directories and files on Linux. The answers come from the running executable's
 * link in /proc, from environment variables and from the user database. Home-based keys share one
 * home lookup with its own fallbacks, and the result tells the caller whether `result` was filled
 * in.
 */
#include "platform/base/base_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "platform/base/environment.h"
#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"

namespace base {

namespace {

bool GetExecutablePath(FilePath* result) {
  char buffer[PATH_MAX];
  // `readlink` adds no NUL, so the path is built from the returned length.
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (length <= 0) {
    return false;
  }
  *result = FilePath(std::string_view(buffer, static_cast<size_t>(length)));
  return true;
}

// Tries HOME first, then the user database, then the temp directory. An empty HOME counts as
// unset.
FilePath GetHomeDir() {
  std::string home;
  if (Environment::Create()->GetVar("HOME", &home) && !home.empty()) {
    return FilePath(home);
  }
  struct passwd entry;
  struct passwd* found = nullptr;
  // Holds the strings `entry` points to, so the path must be copied out before this function
  // returns.
  char buffer[4096];
  // `getpwuid_r` returns 0 even when no entry exists; `found` is then null and has to be checked
  // as well.
  if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &found) == 0 &&
      found && found->pw_dir && *found->pw_dir) {
    return FilePath(found->pw_dir);
  }
  FilePath temp;
  GetTempDir(&temp);
  return temp;
}

// A relative XDG value is to be ignored, as if unset.
FilePath GetXdgDirectory(const char* variable, const char* fallback_in_home) {
  std::string value;
  if (Environment::Create()->GetVar(variable, &value) && !value.empty() &&
      FilePath(value).IsAbsolute()) {
    return FilePath(value);
  }
  // With XDG_CACHE_HOME set to "cache", a relative path, the result is .cache under the home
  // directory.
  return GetHomeDir().Append(fallback_in_home);
}

}  // namespace

bool PathProvider(int key, FilePath* result) {
  switch (key) {
    case DIR_CURRENT:
      return GetCurrentDirectory(result);
    case FILE_EXE:
      return GetExecutablePath(result);
    // These three keys give the same answer: for /opt/app/bin it is /opt/app.
    case DIR_EXE:
    case DIR_MODULE:
    case DIR_ASSETS: {
      FilePath exe;
      if (!GetExecutablePath(&exe)) {
        return false;
      }
      *result = exe.DirName();
      return true;
    }
    case DIR_TEMP:
      return GetTempDir(result);
    case DIR_HOME:
      *result = GetHomeDir();
      return !result->empty();
    case DIR_USER_DESKTOP: {
      const FilePath home = GetHomeDir();
      // Without this check, appending to an empty home would give a relative "Desktop".
      if (home.empty()) {
        return false;
      }
      *result = home.Append("Desktop");
      return true;
    }
    case DIR_ROAMING_APP_DATA:
      *result = GetXdgDirectory("XDG_CONFIG_HOME", ".config");
      return true;
    case DIR_LOCAL_APP_DATA:
      *result = GetXdgDirectory("XDG_DATA_HOME", ".local/share");
      return true;
    case DIR_CACHE:
      *result = GetXdgDirectory("XDG_CACHE_HOME", ".cache");
      return true;
    // An unknown key is reported as a failure and leaves `result` untouched.
    default:
      return false;
  }
}

}  // namespace base
