#ifndef SRC_BROWSER_FILE_CHOOSER_FILE_TYPES_H_
#define SRC_BROWSER_FILE_CHOOSER_FILE_TYPES_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/shell_dialogs/select_file_dialog.h"

namespace vireo {

// The open dialog's filters for a file input's accepted types (".ext"
// entries and MIME types, "image/*" and the like included): one filter
// joining every usable type, "all files" offered besides, and a description
// when the types name a family. No usable type gives no filters at all.
// May block (it reads the MIME table): the chooser runs it on the thread
// pool.
std::unique_ptr<ui::SelectFileDialog::FileTypeInfo> GetFileTypesFromAcceptType(
    const std::vector<std::u16string>& accept_types);

}  // namespace vireo

#endif  // SRC_BROWSER_FILE_CHOOSER_FILE_TYPES_H_
