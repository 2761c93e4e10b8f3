#ifndef SRC_CONTENTS_FILE_CHOOSER_HELPER_H_
#define SRC_CONTENTS_FILE_CHOOSER_HELPER_H_

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/content/public/browser/file_select_listener.h"
#include "platform/content/public/browser/web_contents_observer.h"
#include "platform/network/net/base/directory_lister.h"
#include "platform/ui/shell_dialogs/select_file_dialog.h"

namespace content {
class RenderFrameHost;
class WebContents;
}  // namespace content

namespace vireo {

// Runs one page file chooser: the accepted types become the open dialog's
// filters (computed on the thread pool), the dialog is shown for the window
// that owns the page, a chosen folder is listed to its files at every
// depth, and the engine's listener is answered exactly once, with files or
// cancelled. Ends itself when its flow ends. Lives on the UI thread.
class FileChooserHelper : public base::RefCountedThreadSafe<FileChooserHelper>,
                          public content::WebContentsObserver,
                          public net::DirectoryLister::DirectoryListerDelegate {
 public:
  FileChooserHelper(const FileChooserHelper&) = delete;
  FileChooserHelper& operator=(const FileChooserHelper&) = delete;

  static void RunForFrame(content::RenderFrameHost* frame,
                          scoped_refptr<content::FileSelectListener> listener,
                          const content::FileChooserParams& params);
  // Lists `path` (a folder the page was given) and answers with its files.
  static void ListDirectory(content::WebContents* contents,
                            scoped_refptr<content::FileSelectListener> listener,
                            const base::FilePath& path);

 private:
  friend class base::RefCountedThreadSafe<FileChooserHelper>;

  struct ActiveEnumeration {
    base::FilePath path;
    std::unique_ptr<net::DirectoryLister> lister;
    std::vector<base::FilePath> found;
  };

  FileChooserHelper();
  ~FileChooserHelper() override;

  void Start(content::RenderFrameHost* frame,
             scoped_refptr<content::FileSelectListener> listener,
             const content::FileChooserParams& params);
  void StartListing(content::WebContents* contents,
                    scoped_refptr<content::FileSelectListener> listener,
                    const base::FilePath& path);
  // Back on the UI thread with the filters: shows the dialog.
  void RunDialog(content::FileChooserParams params,
                 std::unique_ptr<ui::SelectFileDialog::FileTypeInfo> types);
  void OnDialogAnswered(std::optional<std::vector<base::FilePath>> paths);
  // Hands `paths` to the listener as native files, then ends.
  void AnswerFiles(const std::vector<base::FilePath>& paths);
  void StartEnumeration(const base::FilePath& path);
  // The frame that asked, while it lives and the flow has not ended.
  content::RenderFrameHost* Frame() const;
  void EndFlow();

  // net::DirectoryLister::DirectoryListerDelegate:
  void OnListFile(
      const net::DirectoryLister::DirectoryListerData& data) override;
  void OnListDone(int error) override;

  // content::WebContentsObserver:
  void WebContentsDestroyed() override;

  std::pair<int, int> frame_id_{-1, -1};
  content::WebContents* web_contents_ = nullptr;
  scoped_refptr<content::FileSelectListener> listener_;
  ui::SelectFileDialog::Type dialog_type_ =
      ui::SelectFileDialog::Type::kSelectOpenFile;
  blink::mojom::FileChooserMode dialog_mode_ =
      blink::mojom::FileChooserMode::kOpen;
  base::FilePath base_dir_;
  std::unique_ptr<ActiveEnumeration> enumeration_;
  // The flow's own reference, released when it ends.
  scoped_refptr<FileChooserHelper> flow_;
};

}  // namespace vireo

#endif  // SRC_CONTENTS_FILE_CHOOSER_HELPER_H_
