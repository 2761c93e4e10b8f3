/*
 * Checks two path rules with tables of inputs and expected results: the folder part of a Windows
 * path, worked out from its text, and the host file that a drive path reaches through the map in
 * an environment variable. The rows are traced by path, so a failure names its case.
 */
#include "platform/win/windows_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

namespace {

TEST(WindowsPathTest, DirNameFollowsWindowsRules) {
  struct Case {
    const char* path;
    const char* folder;
  } cases[] = {
      {"C:\\a\\b.txt", "C:\\a"},
      {"C:/a/b.txt", "C:\\a"},
      {"C:\\a\\b\\", "C:\\a"},
      {"C:\\a\\\\b", "C:\\a"},
      {"C:\\a", "C:\\"},
      {"C:\\", "C:\\"},
      {"C:a", "C:"},
      {"\\a", "\\"},
      {"a", "."},
      {"", "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(win::DirName(base::FilePath(c.path)).value(), c.folder);
  }
}

// Only fully qualified paths on mapped drives reach a file, and never one
// outside the drive's folder.
TEST(WindowsPathTest, MapsDrivesOntoFolders) {
  // Neither the spaces around the first entry nor the case of a drive letter matters: "D:\x" finds
  // the entry for "d" and gives /run/d/x.
  setenv(win::kDriveMapVariable, "C=/run/c/ ; d=/run/d", 1);
  struct Case {
    const char16_t* path;
    const char* host;  // Null: no file.
  } cases[] = {
      {u"C:\\a\\b.txt", "/run/c/a/b.txt"},
      {u"c:/a/./b/../b.txt", "/run/c/a/b.txt"},
      {u"D:\\x", "/run/d/x"},
      {u"C:\\", "/run/c"},
      {u"C:\\..\\..\\etc\\passwd", "/run/c/etc/passwd"},
      {u"E:\\a", nullptr},
      {u"C:a", nullptr},
      {u"\\a", nullptr},
      {u"a\\b", nullptr},
      {u"C:\\a:stream", nullptr},
      {u"C:\\a?", nullptr},
      {u"C:\\a\"b", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(
        std::string(c.path, c.path + std::u16string_view(c.path).size()));
    std::optional<std::string> host = win::HostPathFor(c.path);
    if (c.host) {
      EXPECT_EQ(host, c.host);
    } else {
      EXPECT_FALSE(host);
    }
  }
  // The map follows the variable as it is now: with it unset, the same C: that had a folder above
  // reaches no file.
  unsetenv(win::kDriveMapVariable);
  EXPECT_FALSE(win::HostPathFor(u"C:\\a"));
}

}  // namespace
