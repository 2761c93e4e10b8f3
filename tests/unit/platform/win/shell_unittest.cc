/*
 * Checks how SHGetFolderPathW derives folders from HOME and the XDG variables, and how it refuses
 * bad arguments and overlong results. The environment is shared by the whole process, so each
 * table row sets or unsets all three variables before it asks.
 */
#include "platform/win/shell.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "platform/base/strings/utf_string_conversions.h"

namespace {

void SetOrUnset(const char* name, const char* value) {
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

// Folds every failure into nullopt; tests that care about the error code call the function
// directly.
std::optional<std::string> FolderPath(int folder) {
  WCHAR path[MAX_PATH];
  if (FAILED(SHGetFolderPathW(nullptr, folder, nullptr, 0, path))) {
    return std::nullopt;
  }
  return base::UTF16ToUTF8(path);
}

TEST(SHGetFolderPathWTest, MapsFoldersOntoXdgDirectories) {
  struct Case {
    const char* home;
    const char* data_home;
    const char* config_home;
    std::optional<std::string> recent;
    std::optional<std::string> app_data;
  };
  // An empty or relative XDG value falls back to HOME, and trailing slashes are dropped:
  // "/x/data/" gives "/x/data/Recent". Without a usable HOME, only a folder whose own XDG variable
  // is set can be found.
  const Case kCases[] = {
      {"/home/u", "/x/data", "/x/config", "/x/data/Recent", "/x/config"},
      {"/home/u", nullptr, nullptr, "/home/u/.local/share/Recent",
       "/home/u/.config"},
      {"/home/u/", "/x/data/", "", "/x/data/Recent", "/home/u/.config"},
      // A relative XDG value does not count.
      {"/home/u", "rel", "rel", "/home/u/.local/share/Recent",
       "/home/u/.config"},
      {"/", nullptr, nullptr, "/.local/share/Recent", "/.config"},
      {nullptr, "/x/data", nullptr, "/x/data/Recent", std::nullopt},
      {"", nullptr, nullptr, std::nullopt, std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.home ? c.home : "(unset)") + " " +
                 (c.data_home ? c.data_home : "(unset)"));
    SetOrUnset("HOME", c.home);
    SetOrUnset("XDG_DATA_HOME", c.data_home);
    SetOrUnset("XDG_CONFIG_HOME", c.config_home);
    EXPECT_EQ(FolderPath(CSIDL_RECENT), c.recent);
    EXPECT_EQ(FolderPath(CSIDL_APPDATA), c.app_data);
  }
}

TEST(SHGetFolderPathWTest, RefusesOtherFoldersAndLongPaths) {
  setenv("XDG_CONFIG_HOME", "/short", 1);
  WCHAR path[MAX_PATH];
  EXPECT_EQ(SHGetFolderPathW(nullptr, 0x0005, nullptr, 0, path), E_INVALIDARG);
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, nullptr),
            E_INVALIDARG);

  // The terminator counts against MAX_PATH.
  std::string longest = "/" + std::string(MAX_PATH - 2, 'a');
  // One slash and 258 letters make 259 characters, 260 with the terminator, which just fits. One
  // more letter fails with E_FAIL and nothing is cut.
  setenv("XDG_CONFIG_HOME", longest.c_str(), 1);
  EXPECT_EQ(FolderPath(CSIDL_APPDATA), longest);
  setenv("XDG_CONFIG_HOME", (longest + "a").c_str(), 1);
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, path), E_FAIL);
}

}  // namespace
