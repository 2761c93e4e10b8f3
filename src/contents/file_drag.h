#ifndef SRC_CONTENTS_FILE_DRAG_H_
#define SRC_CONTENTS_FILE_DRAG_H_

#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/ui/gfx/image.h"
#include "platform/win/windows_types.h"

namespace vireo {

// Drags `files` (not empty) out of the window of `native_view`, showing
// `icon` with the first path; returns when the drag ends. Without a window
// or its drag client nothing happens.
void StartFileDrag(const std::vector<base::FilePath>& files,
                   const gfx::Image& icon,
                   HWND native_view);

}  // namespace vireo

#endif  // SRC_CONTENTS_FILE_DRAG_H_
