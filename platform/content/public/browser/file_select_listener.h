#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_FILE_SELECT_LISTENER_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_FILE_SELECT_LISTENER_H_

#include <string>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/blink/public/common/file_chooser/file_chooser_ipc.h"
#include "platform/network/url/gurl.h"

namespace content {

// What a page's file chooser asks for, as the web contents' delegate gets
// it.
struct FileChooserParams {
  blink::mojom::FileChooserMode mode = blink::mojom::FileChooserMode::kOpen;
  std::u16string title;
  base::FilePath default_file_name;
  std::vector<base::FilePath> selected_files;
  std::vector<std::u16string> accept_types;
  bool need_local_path = true;
  bool use_media_capture = false;
  bool open_writable = false;
  GURL requestor;
};

// One chosen local file: its path and the name the page sees (the path's
// base name when empty).
struct FileChooserFileInfo {
  base::FilePath path;
  std::u16string display_name;
};

// Answers one file chooser, exactly once. Lives on the UI thread.
class FileSelectListener : public base::RefCounted<FileSelectListener> {
 public:
  // `base_dir` is the chosen folder of a folder upload, else empty.
  virtual void FileSelected(std::vector<FileChooserFileInfo> files,
                            const base::FilePath& base_dir,
                            blink::mojom::FileChooserMode mode) = 0;
  virtual void FileSelectionCanceled() = 0;

 protected:
  friend class base::RefCounted<FileSelectListener>;
  virtual ~FileSelectListener() = default;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_FILE_SELECT_LISTENER_H_
