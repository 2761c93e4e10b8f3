#ifndef PLATFORM_UI_BASE_DRAGDROP_DRAG_DROP_CLIENT_H_
#define PLATFORM_UI_BASE_DRAGDROP_DRAG_DROP_CLIENT_H_

#include <string>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/ui/gfx/geometry/point.h"
#include "platform/ui/gfx/image_skia.h"
#include "platform/win/windows_types.h"

namespace ui {

// The drag operations, as the toolkit's mask bits.
inline constexpr int kDragNone = 0;
inline constexpr int kDragCopy = 1;
inline constexpr int kDragMove = 2;

// What a drag carries: files (each with a display name, empty for the
// file's own), and the link-style image and title it shows.
struct OSExchangeData {
  struct FileInfo {
    base::FilePath path;
    base::FilePath display_name;
  };
  std::vector<FileInfo> file_names;
  std::u16string title;
  gfx::ImageSkia drag_image;
};

// The drag-and-drop client of a top-level window. Nothing is shown and
// nothing reaches another program: each drag is recorded, and it ends with
// the operation a test control armed (cancelled when none is). Lives on
// the UI thread.
class DragDropClient {
 public:
  enum class DragEventSource { kMouse = 0, kTouch = 1 };

  // The client of the top-level window `root`; null for none.
  static DragDropClient* ForRootWindow(HWND root);

  // Runs a drag from `source` and answers the operation it ended with.
  int StartDragAndDrop(const OSExchangeData& data,
                       HWND root,
                       HWND source,
                       const gfx::Point& screen_location,
                       int allowed_operations,
                       DragEventSource event_source);
};

#if defined(VIREO_TESTING)
// Everything one drag was given.
struct DragRecord {
  std::vector<std::string> files;
  std::u16string title;
  int icon_width = 0;
  int icon_height = 0;
  HWND root = nullptr;
  HWND source = nullptr;
  int allowed_operations = 0;
  int result = kDragNone;
};
// The next drag ends with `operation` (kDragNone cancels).
void ArmDragResultForTesting(int operation);
std::vector<DragRecord> DragRecordsForTesting();
void ResetDragsForTesting();
#endif

}  // namespace ui

#endif  // PLATFORM_UI_BASE_DRAGDROP_DRAG_DROP_CLIENT_H_
