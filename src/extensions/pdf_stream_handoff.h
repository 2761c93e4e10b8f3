#ifndef SRC_EXTENSIONS_PDF_STREAM_HANDOFF_H_
#define SRC_EXTENSIONS_PDF_STREAM_HANDOFF_H_

#include <optional>
#include <string>

#include "platform/extensions/browser/pdf_viewer_stream_manager.h"

class GURL;

namespace content {
struct ContextMenuParams;
class NavigationHandle;
class RenderFrameHost;
}  // namespace content

namespace net {
class HttpResponseHeaders;
}  // namespace net

namespace vireo {

// Hands a response to the extension showing its MIME type: the stream
// container (tab, handler page, extension, response, URL) goes to the
// viewer stream manager of the frame's contents under the frame and
// `internal_id`. Dropped when the frame has no contents, the extension is
// not enabled there, has no handler page or is not the built-in viewer
// (the only MIME handler this runtime allows).
void SendMimeHandlerStream(const std::string& extension_id,
                           const std::string& stream_id,
                           bool embedded,
                           int frame_tree_node_id,
                           extensions::StreamResponse response,
                           const GURL& original_url,
                           const std::string& internal_id);

// For a PDF response in a session with the built-in viewer, in a top
// frame or in the frame of a page's embed or object: hands it over as
// above and answers the page the frame shows instead (the document
// embedded whole, for the viewer). Otherwise nothing, and the frame shows
// the response as it is.
std::optional<std::string> InterceptPdfResponse(
    content::NavigationHandle* navigation,
    const std::string& mime_type,
    const net::HttpResponseHeaders* headers,
    std::string* body);

// The viewer's page for a child frame of `parent` about to load `url`:
// when `parent` shows the document of its stream and `url` is that
// document's, the frame becomes the viewer's guest. Empty otherwise.
GURL ViewerFrameUrl(content::RenderFrameHost* parent, const GURL& url);

// A menu request from the viewer's guest frame goes to the viewer's guest
// delegate (true); any other frame's is not handled here.
bool HandleViewerContextMenu(content::RenderFrameHost* frame,
                             const content::ContextMenuParams& params);

// The viewer's page for its guest frame of `frame_tree_node_id`, holding
// the document of the stream of the frame embedding it. None when that
// frame holds no stream.
std::optional<std::string> ViewerPageFor(int frame_tree_node_id);

}  // namespace vireo

#endif  // SRC_EXTENSIONS_PDF_STREAM_HANDOFF_H_
