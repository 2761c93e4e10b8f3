#ifndef SRC_WIN_FILE_DIALOG_SETTINGS_H_
#define SRC_WIN_FILE_DIALOG_SETTINGS_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/win/windows_types.h"

namespace vireo {

// A name and the extensions (without dots) it stands for.
using FileFilter = std::pair<std::string, std::vector<std::string>>;

// Options of the native file dialogs. Plain copyable data.
struct FileDialogSettings {
  HWND parent_window = nullptr;  // None when null.
  std::string title;
  std::string message;
  std::string button_label;
  std::string name_field_label;
  base::FilePath default_path;
  std::vector<FileFilter> filters;
  int32_t properties = 0;
  bool shows_tag_field = true;
  bool security_scoped_bookmarks = false;
};

}  // namespace vireo

#endif  // SRC_WIN_FILE_DIALOG_SETTINGS_H_
