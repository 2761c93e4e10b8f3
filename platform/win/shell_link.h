#ifndef PLATFORM_WIN_SHELL_LINK_H_
#define PLATFORM_WIN_SHELL_LINK_H_

#include <string>

#include "platform/win/rpc.h"
#include "platform/win/windows_types.h"

namespace win {

// What the shell's link object keeps of a shortcut: the link itself and its
// property store (application user-model id, toast activator class id).
struct ShellLinkData {
  std::u16string path;
  std::u16string arguments;
  std::u16string working_directory;
  std::u16string description;
  std::u16string icon_location;
  int icon_index = 0;
  // Links made by other tools may have no property store.
  bool has_property_store = true;
  std::u16string app_user_model_id;
  GUID toast_activator_clsid = GUID_NULL;
};

// Shortcut files on this build are text files of our own: a first line
// "VireoShellLink 1", then one "key=value" line per field set, values in
// UTF-8 with '%', CR and LF written as %25, %0D and %0A. A line
// "propertyStore=none" marks a link without property store. Both calls
// need a thread that has joined a COM apartment, as the link object does
// (CO_E_NOTINITIALIZED otherwise), and a fully qualified path on a mapped
// drive (see windows_path.h) or an absolute path of this machine.

// Writes `link` to `path`, replacing the file. E_FAIL when the file cannot
// be written.
HRESULT SaveShellLink(LPCWSTR path, const ShellLinkData& link);
// Reads `path` into `*link`; HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) for a
// missing file, E_FAIL for a file that is no shortcut of ours. `*link` is
// changed only on success.
HRESULT LoadShellLink(LPCWSTR path, ShellLinkData* link);

inline constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0);

}  // namespace win

#endif  // PLATFORM_WIN_SHELL_LINK_H_
