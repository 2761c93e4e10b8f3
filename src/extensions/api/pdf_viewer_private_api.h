#ifndef SRC_EXTENSIONS_API_PDF_VIEWER_PRIVATE_API_H_
#define SRC_EXTENSIONS_API_PDF_VIEWER_PRIVATE_API_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/memory/weak_ptr.h"

class GURL;

namespace content {
class RenderFrameHost;
}  // namespace content

namespace extensions {
class StreamContainer;
}  // namespace extensions

namespace vireo {

// Registers the document viewer's private functions: the local-file
// query, the title of the shown document, the stream the viewer shows, and
// the request this runtime does not serve.
void RegisterPdfViewerFunctions();

// Whether the viewer of a document at `url` may embed local files: a
// valid secure URL whose host lies in one of `allowed_domains`.
bool IsUrlAllowedToEmbedLocalFiles(
    const GURL& url,
    const std::vector<std::string>& allowed_domains);

// What the viewer's plugin tells the browser about its document.
class AppPdfDocumentClient {
 public:
  // The restriction bit that says the change concerns no one outside.
  static constexpr int kIgnoredRestriction = 8;

  // The page showing the frame's document hears of changed restrictions,
  // unless the bit above is set.
  static void UpdateContentRestrictions(content::RenderFrameHost* frame,
                                        int restrictions);
  // The viewer in `frame` may save its document or not: recorded for the
  // stream of the frame embedding it. The viewer always runs in a frame
  // of its own here, never in a guest view.
  static void SetPluginCanSave(content::RenderFrameHost* frame, bool can_save);
  // The stream the viewer stream manager holds for `frame`; empty when
  // there is none.
  static base::WeakPtr<extensions::StreamContainer> GetStreamContainer(
      content::RenderFrameHost* frame);
};

}  // namespace vireo

#endif  // SRC_EXTENSIONS_API_PDF_VIEWER_PRIVATE_API_H_
