#ifndef SRC_CONTENTS_PAGE_SAVER_H_
#define SRC_CONTENTS_PAGE_SAVER_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/values.h"
#include "platform/content/public/browser/render_frame_host.h"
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
// promise settles; a renderer that never answers keeps it pending.
class PageSaver {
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
    // A loaded sheet's url(...) references: where each stands in `body`
    // and the resource it names.
    struct SheetReference {
      size_t begin = 0;
      size_t end = 0;
      size_t resource = 0;
    };
    std::vector<SheetReference> references;
  };

  PageSaver(AppBrowserContext* browser_context,
            const base::FilePath& path,
            SavePageFormat format,
            PendingPromise promise);
  ~PageSaver();

  void OnSerialised(content::JavaScriptExecutionResultType kind,
                    base::Value value);
  void FetchNext();
  void OnFetched(std::unique_ptr<std::string> body);
  bool Write();
  void Finish(bool success);

  std::string DocumentWith(int form) const;
  // Notes the url(...) references of the sheet at `index`, adding what
  // they name to the resources to load.
  void CollectSheetReferences(size_t index);
  // The sheet's text with its references as `form` wants them.
  std::string SheetWith(const Resource& sheet, int form) const;

  AppBrowserContext* browser_context_;
  base::FilePath path_;
  SavePageFormat format_;
  PendingPromise promise_;
  std::string token_;
  std::string page_url_;
  std::string html_;
  std::vector<Resource> resources_;
  size_t next_ = 0;
  std::unique_ptr<network::SimpleURLLoader> loader_;
};

}  // namespace vireo

#endif  // SRC_CONTENTS_PAGE_SAVER_H_
