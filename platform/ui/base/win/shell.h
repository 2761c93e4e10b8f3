#ifndef PLATFORM_UI_BASE_WIN_SHELL_H_
#define PLATFORM_UI_BASE_WIN_SHELL_H_

#include "platform/base/files/file_path.h"

namespace ui::win {

// Opens the folder `full_path` in a folder window: the shell's "explore"
// verb with the "folder" class, the folder as file and directory.
bool OpenFolderViaShell(const base::FilePath& full_path);

// Opens the file `full_path` with its associated application: the shell's
// default verb, the file's folder as directory.
bool OpenFileViaShell(const base::FilePath& full_path);

}  // namespace ui::win

#endif  // PLATFORM_UI_BASE_WIN_SHELL_H_
