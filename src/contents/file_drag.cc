/*
 * Starts a native mouse drag of files from a view's window, at the current cursor position,
 * offering copy and move.
 */
#include "src/contents/file_drag.h"

#include "platform/base/check.h"
#include "platform/ui/base/dragdrop/drag_drop_client.h"
#include "platform/win/app_bar.h"

namespace vireo {

void StartFileDrag(const std::vector<base::FilePath>& files,
                   const gfx::Image& icon,
                   HWND native_view) {
  // An empty list ends the process here; files.front() below needs at least one path.
  CHECK(!files.empty());
  // The contents' view is its top-level window's own here.
  HWND root = native_view;
  ui::DragDropClient* client = ui::DragDropClient::ForRootWindow(root);
  if (!client) {
    return;
  }
  ui::OSExchangeData data;
  // The title is the first path alone, while every file goes into the drag's data.
  data.title = files.front().AsUTF16Unsafe();
  data.drag_image = icon.AsImageSkia();
  for (const base::FilePath& file : files) {
    data.file_names.push_back({file, base::FilePath()});
  }
  POINT cursor{};
  GetCursorPos(&cursor);
  client->StartDragAndDrop(data, root, native_view,
                           gfx::Point(cursor.x, cursor.y),
                           ui::kDragCopy | ui::kDragMove,
                           ui::DragDropClient::DragEventSource::kMouse);
}

}  // namespace vireo
