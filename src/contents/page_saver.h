#ifndef SRC_CONTENTS_PAGE_SAVER_H_
#define SRC_CONTENTS_PAGE_SAVER_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/values.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents_observer.h"
#include "platform/network/public/cpp/simple_url_loader.h"
#include "src/bridge/pending_promise.h"
#include "src/contents/web_contents_conversions.h"

namespace content {
class WebContents;
}

namespace vireo {

class AppBrowserContext;

// Saves a contents' current document to a file: the document as the
// renderer serialises it, and for the complete forms the stylesheets and
// images it references, loaded through the session. Owns itself until the
// promise settles; a renderer that never answers keeps it pending, and the
// contents closing before the file is written fails it.
class PageSaver : public content::WebContentsObserver {
 public:
  static void Start(content::WebContents* contents,
                    AppBrowserContext* browser_context,
                    const base::FilePath& path,
                    SavePageFormat format,
                    PendingPromise promise);

  PageSaver(const PageSaver&) = delete;
  PageSaver& operator=(const PageSaver&) = delete;

 private:
  struct Resource {
    std::string token;
    std::string value;  // the reference as the document had it
    std::string url;    // the same, resolved
    std::string body;
    std::string mime_type;
    std::string local_name;
    bool loaded = false;
    bool sheet = false;
    // An inline frame's document: saved in its iframe's srcdoc.
    bool srcdoc = false;
    // An iframe's src: its place among its document's iframes, the
    // document it is in, and the saved document of its frame (0: none).
    int frame_index = -1;
    size_t in_document = 0;
    size_t document = 0;
    // A loaded sheet's url(...) references: where each stands in `body`
    // and the resource it names.
    struct SheetReference {
      size_t begin = 0;
      size_t end = 0;
      size_t resource = 0;
    };
    std::vector<SheetReference> references;
  };

  // A document saved: the page's (first) or a frame's, as its renderer
  // serialised it.
  struct Document {
    std::string html;
    std::string url;
    int frame_tree_node_id = -1;
    // Saved in the resources folder (a frame's), not beside it: what it
    // names is named from there.
    bool in_folder = false;
  };

  PageSaver(content::WebContents* contents,
            AppBrowserContext* browser_context,
            const base::FilePath& path,
            SavePageFormat format,
            PendingPromise promise);
  ~PageSaver() override;

  // content::WebContentsObserver:
  void WebContentsDestroyed() override;

  void OnSerialised(content::JavaScriptExecutionResultType kind,
                    base::Value value);
  // Takes a serialised document; false when `value` is none.
  bool AddDocument(const base::Value& value, int frame_tree_node_id);
  // Asks the next iframe's frame for its document; loads the resources
  // once no frame is left to ask.
  void AskNextFrame();
  void OnFrameSerialised(int ask,
                         content::JavaScriptExecutionResultType kind,
                         base::Value value);
  void OnFrameTimeout(int ask);
  void FetchNext();
  void OnFetched(std::unique_ptr<std::string> body);
  bool Write();
  void Finish(bool success);

  // Document `index` with its tokens as `form` wants them; a document
  // saved in the folder names the folder's files by their names alone.
  std::string DocumentWith(size_t index, int form) const;
  // Notes the url(...) references of the sheet at `index`, adding what
  // they name to the resources to load.
  void CollectSheetReferences(size_t index);
  // What `resource` is saved as in `form`.
  std::string BodyOf(const Resource& resource, int form) const;
  // The sheet's text with its references as `form` wants them.
  std::string SheetWith(const Resource& sheet, int form) const;

  base::WeakPtr<content::WebContents> contents_;
  AppBrowserContext* browser_context_;
  base::FilePath path_;
  SavePageFormat format_;
  PendingPromise promise_;
  std::string token_;
  std::vector<Document> documents_;
  std::vector<Resource> resources_;
  // Iframe resources whose frames are still to be asked, and the ask
  // under way (a late answer to an earlier one is dropped).
  std::vector<size_t> frames_to_ask_;
  size_t frame_asked_ = 0;
  int ask_ = 0;
  size_t next_ = 0;
  std::unique_ptr<network::SimpleURLLoader> loader_;
  base::WeakPtrFactory<PageSaver> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_CONTENTS_PAGE_SAVER_H_
