#ifndef PLATFORM_UI_SHELL_DIALOGS_SELECT_FILE_DIALOG_H_
#define PLATFORM_UI_SHELL_DIALOGS_SELECT_FILE_DIALOG_H_

#include <string>
#include <vector>

namespace ui {

// What the system's file dialog is asked for and the filters it offers.
class SelectFileDialog {
 public:
  // The dialog's kinds, numbered as the engine numbers them.
  enum class Type {
    kSelectNone = 0,
    kSelectFolder = 1,
    kSelectUploadFolder = 2,
    kSelectExistingFolder = 3,
    kSelectSaveAsFile = 4,
    kSelectOpenFile = 5,
    kSelectOpenMultiFile = 6,
  };

  // The dialog's filters: one list of extensions (without dots) per filter,
  // with an optional description of each, and whether "all files" is
  // offered as well.
  struct FileTypeInfo {
    std::vector<std::vector<std::string>> extensions;
    std::vector<std::u16string> extension_description_overrides;
    bool include_all_files = false;
  };
};

}  // namespace ui

#endif  // PLATFORM_UI_SHELL_DIALOGS_SELECT_FILE_DIALOG_H_
