/*
 * Maps two shell folder ids onto directories named by the environment and hands the path back as
 * UTF-16. SHGetFolderPathW picks the variable and its fallback, and BaseDirectory resolves them.
 * The environment is read again on each call, so a changed variable takes effect at once.
 */
#include "platform/win/shell.h"

#include <stdlib.h>
#include <string.h>

#include <optional>
#include <string>

#include "platform/base/strings/utf_string_conversions.h"

namespace {

std::optional<std::string> AbsoluteVariable(const char* name) {
  const char* value = getenv(name);
  if (!value || value[0] != '/') {
    return std::nullopt;
  }
  std::string path(value);
  // Callers add their own separator, so trailing ones go: "/data//" becomes "/data". The size test
  // keeps a bare "/" from becoming empty, which the later back() calls rely on.
  while (path.size() > 1 && path.back() == '/') {
    path.pop_back();
  }
  return path;
}

// The XDG directory named by `variable`, else `fallback` under the home.
std::optional<std::string> BaseDirectory(const char* variable,
                                         const char* fallback) {
  if (std::optional<std::string> path = AbsoluteVariable(variable)) {
    return path;
  }
  std::optional<std::string> home = AbsoluteVariable("HOME");
  if (!home) {
    return std::nullopt;
  }
  if (home->back() != '/') {
    *home += '/';
  }
  return *home + fallback;
}

}  // namespace

HRESULT SHGetFolderPathW(HWND /*owner*/,
                         int folder,
                         HANDLE /*token*/,
                         DWORD /*flags*/,
                         LPWSTR path) {
  if (!path) {
    return E_INVALIDARG;
  }
  std::optional<std::string> folder_path;
  if (folder == CSIDL_RECENT) {
    folder_path = BaseDirectory("XDG_DATA_HOME", ".local/share");
    if (folder_path) {
      if (folder_path->back() != '/') {
        *folder_path += '/';
      }
      *folder_path += "Recent";
    }
  } else if (folder == CSIDL_APPDATA) {
    folder_path = BaseDirectory("XDG_CONFIG_HOME", ".config");
  } else {
    return E_INVALIDARG;
  }
  if (!folder_path) {
    return E_FAIL;
  }
  std::u16string wide = base::UTF8ToUTF16(*folder_path);
  // Counted in UTF-16 units with the terminator, so the longest path that fits has MAX_PATH - 1
  // units.
  if (wide.size() + 1 > MAX_PATH) {
    return E_FAIL;
  }
  memcpy(path, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
  return S_OK;
}
