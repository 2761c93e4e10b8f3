/*
 * Opens files and folders by filling in one SHELLEXECUTEINFOW for ShellExecuteExW; the two public
 * functions differ in verb, class and directory, and both report failure as false.
 */
#include "platform/ui/base/win/shell.h"

#include <string>

#include "platform/win/shell.h"
#include "platform/win/windows_path.h"

namespace ui::win {
namespace {

bool InvokeShellExecute(const std::u16string& file,
                        const std::u16string& directory,
                        const char16_t* verb,
                        const char16_t* class_name) {
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof(info);
  // SEE_MASK_NOASYNC keeps the call from returning before the launch is done, which matters when
  // the calling thread may end soon after. SEE_MASK_FLAG_NO_UI suppresses the shell's error box,
  // so the return value has to tell the caller.
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  if (class_name) {
    // The shell ignores lpClass unless this bit is set.
    info.fMask |= SEE_MASK_CLASSNAME;
    info.lpClass = class_name;
  }
  info.lpVerb = verb;
  info.lpFile = file.c_str();
  info.lpDirectory = directory.c_str();
  info.nShow = SW_SHOWNORMAL;
  return ShellExecuteExW(&info) == TRUE;
}

}  // namespace

bool OpenFolderViaShell(const base::FilePath& full_path) {
  const std::u16string folder = full_path.AsUTF16Unsafe();
  return InvokeShellExecute(folder, folder, u"explore", u"folder");
}

bool OpenFileViaShell(const base::FilePath& full_path) {
  return InvokeShellExecute(full_path.AsUTF16Unsafe(),
                            ::win::DirName(full_path).AsUTF16Unsafe(), nullptr,
                            nullptr);
}

}  // namespace ui::win
