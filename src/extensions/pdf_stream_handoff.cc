/*
 * Gives a PDF response to the built-in viewer and answers the viewer frame's later questions about
 * it. InterceptPdfResponse takes the body, files it through SendMimeHandlerStream as a stream
 * container and returns a page that embeds the document. When that page's child frame loads,
 * ViewerFrameUrl sends it to the viewer and ViewerPageFor builds the viewer's HTML from the filed
 * body. Nothing is kept here: the stream manager of the frame's contents holds the containers, and
 * the later calls reach them through the embedding parent frame.
 */
#include "src/extensions/pdf_stream_handoff.h"

#include <memory>
#include <utility>

#include "platform/base/strings/escape.h"
#include "platform/base/uuid.h"
#include "platform/content/public/browser/navigation_handle.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/extensions/browser/extension_registry.h"
#include "platform/extensions/common/extension.h"
#include "platform/extensions/common/manifest_constants.h"
#include "platform/network/net/http/http_response_headers.h"
#include "platform/network/url/gurl.h"
#include "platform/network/url/url_util.h"
#include "src/common/url_constants.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/extensions/app_extension_delegates.h"
#include "src/extensions/extension_names.h"
#include "src/extensions/pdf_viewer_page.h"

namespace vireo {

namespace {

// Writes the status line and then one `name: value` line per header, each ended by CRLF, with no
// blank line after the last. Null headers give an empty string.
std::string HeaderText(const net::HttpResponseHeaders* headers) {
  if (!headers) {
    return std::string();
  }
  std::string text = headers->GetStatusLine() + "\r\n";
  size_t iter = 0;
  std::string name;
  std::string value;
  while (headers->EnumerateHeaderLines(&iter, &name, &value)) {
    text += name + ": " + value + "\r\n";
  }
  return text;
}

// The page a frame shows for a document its handler shows: the document
// embedded across the whole page.
std::string EmbedderDocument(const GURL& url, const std::string& internal_id) {
  // The URL stands in a quoted attribute, so a quote or ampersand in it has to be escaped.
  // `internal_id` goes in as it is and must hold no such characters; the UUID from
  // InterceptPdfResponse has just hex digits and hyphens.
  return "<!DOCTYPE html><html><body style=\"height:100%;width:100%;"
         "overflow:hidden;margin:0\"><embed type=\"" +
         std::string(extension_names::kPdfMimeType) + "\" src=\"" +
         base::EscapeForHTMLAttribute(url.spec()) + "\" internalid=\"" +
         internal_id +
         "\" style=\"position:absolute;left:0;top:0\" width=\"100%\" "
         "height=\"100%\"></body></html>";
}

// The stream a viewer guest frame's parent holds for the document it
// shows; null for any other frame.
extensions::StreamContainer* EmbeddingStream(content::RenderFrameHost* parent,
                                             const GURL& url) {
  content::WebContents* contents =
      content::WebContents::FromRenderFrameHost(parent);
  extensions::PdfViewerStreamManager* manager =
      contents ? extensions::PdfViewerStreamManager::FromWebContents(contents)
               : nullptr;
  extensions::StreamContainer* stream =
      manager ? manager->GetStreamContainer(parent) : nullptr;
  // Only the embedding document itself, still in its frame, asks for the
  // viewer, and only for its own response.
  if (!stream || stream->extension_id() != kPdfViewerExtensionId ||
      parent->GetLastCommittedURL() != stream->original_url() ||
      (url.is_valid() && url != stream->original_url())) {
    // An invalid `url` skips the last comparison: ViewerPageFor and HandleViewerContextMenu pass
    // an empty one, since they ask about the parent's stream and not about a load.
    return nullptr;
  }
  return stream;
}

// Takes what follows the last slash and decodes it afterwards, so an escaped slash does not cut
// the name: `/a/b%2Fc.pdf` gives `b/c.pdf`. A path that ends in a slash gives an empty name.
std::string FileNameOf(const GURL& url) {
  std::string path = url.path();
  const size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return url::DecodeURLEscapeSequences(name);
}

}  // namespace

GURL ViewerFrameUrl(content::RenderFrameHost* parent, const GURL& url) {
  extensions::StreamContainer* stream =
      parent ? EmbeddingStream(parent, url) : nullptr;
  if (!stream) {
    return GURL();
  }
  // Reached only when the stream matched, so a child frame that does not become the viewer is not
  // reported as a guest.
  AppGuestViewManagerDelegate().OnGuestAdded(
      content::WebContents::FromRenderFrameHost(parent));
  return stream->handler_url();
}

bool HandleViewerContextMenu(content::RenderFrameHost* frame,
                             const content::ContextMenuParams& params) {
  content::RenderFrameHost* parent = frame ? frame->GetParent() : nullptr;
  extensions::StreamContainer* stream =
      parent ? EmbeddingStream(parent, GURL()) : nullptr;
  // Having a parent with a stream is not enough: the frame itself must have committed the handler
  // page, or another child of the same parent would get the viewer's menu.
  if (!stream || frame->GetLastCommittedURL() != stream->handler_url()) {
    return false;
  }
  return AppViewerGuestDelegate().HandleContextMenu(frame, params);
}

// The id names the guest frame, while the stream is found through the frame embedding it, hence
// the step to the parent.
std::optional<std::string> ViewerPageFor(int frame_tree_node_id) {
  content::RenderFrameHost* frame =
      content::RenderFrameHost::FromFrameTreeNodeId(frame_tree_node_id);
  content::RenderFrameHost* parent = frame ? frame->GetParent() : nullptr;
  extensions::StreamContainer* stream =
      parent ? EmbeddingStream(parent, GURL()) : nullptr;
  if (!stream) {
    return std::nullopt;
  }
  return PdfViewerPageHtml(FileNameOf(stream->original_url()),
                           stream->response().body);
}

// The stream id names a stream for the handlers' shared manager, which
// only other handlers would use.
void SendMimeHandlerStream(const std::string& extension_id,
                           const std::string& /*stream_id*/,
                           bool embedded,
                           int frame_tree_node_id,
                           extensions::StreamResponse response,
                           const GURL& original_url,
                           const std::string& internal_id) {
  content::WebContents* contents = content::WebContents::FromRenderFrameHost(
      content::RenderFrameHost::FromFrameTreeNodeId(frame_tree_node_id));
  if (!contents || !contents->GetBrowserContext()) {
    return;
  }
  const extensions::Extension* extension =
      extensions::ExtensionRegistry::Get(contents->GetBrowserContext())
          ->enabled_extension(extension_id);
  if (!extension) {
    return;
  }
  const std::string* handler = extension->manifest().FindString(
      extensions::manifest_keys::kMimeTypesHandler);
  if (!handler || handler->empty()) {
    return;
  }
  // Only the built-in viewer handles MIME types here, always in frames of
  // its own; other handlers' streams have no one to read them.
  if (extension_id != kPdfViewerExtensionId) {
    return;
  }
  // The container gets -1 as its tab id when the contents have no wrapper.
  WebContentsWrapper* wrapper = WebContentsWrapper::FindFor(contents);
  auto container = std::make_unique<extensions::StreamContainer>(
      wrapper ? wrapper->id() : -1, embedded,
      GURL(extensions::Extension::GetBaseURLFromExtensionId(extension_id)
               .spec() +
           *handler),
      extension_id, std::move(response), original_url);
  // The manager is made on first use and takes ownership of the container. The other functions
  // here just look it up and treat its absence as no stream.
  extensions::PdfViewerStreamManager::GetOrCreateForWebContents(contents)
      ->AddStreamContainer(frame_tree_node_id, internal_id,
                           std::move(container));
}

std::optional<std::string> InterceptPdfResponse(
    content::NavigationHandle* navigation,
    const std::string& mime_type,
    const net::HttpResponseHeaders* headers,
    std::string* body) {
  content::WebContents* contents =
      navigation ? navigation->GetWebContents() : nullptr;
  if (!contents || !body) {
    return std::nullopt;
  }
  // Sessions kept in memory have no extensions, so no viewer.
  if (mime_type != extension_names::kPdfMimeType ||
      !contents->GetBrowserContext() ||
      !extensions::ExtensionRegistry::Get(contents->GetBrowserContext())
           ->enabled_extension(kPdfViewerExtensionId)) {
    // The frame's earlier document and its stream are going.
    if (auto* manager =
            extensions::PdfViewerStreamManager::FromWebContents(contents)) {
      manager->RemoveStreamContainer(navigation->GetFrameTreeNodeId());
    }
    return std::nullopt;
  }
  // The same id goes into the container's entry and into the embed's `internalid`, tying the page
  // to its stream; a fresh one per response keeps two loads of one URL apart.
  const std::string internal_id =
      base::Uuid::GenerateRandomV4().AsLowercaseString();
  extensions::StreamResponse response;
  response.headers = HeaderText(headers);
  response.body = std::move(*body);
  response.mime_type = mime_type;
  // A moved-from string has no definite content; this makes the caller's body empty for sure. On
  // the paths above that return nothing, the body is left whole for the frame to show.
  body->clear();
  // The navigation's URL is filed as the original URL and also becomes the embed's `src`, which is
  // what lets EmbeddingStream match the child frame's load to this response.
  SendMimeHandlerStream(kPdfViewerExtensionId,
                        base::Uuid::GenerateRandomV4().AsLowercaseString(),
                        /*embedded=*/!navigation->IsInMainFrame(),
                        navigation->GetFrameTreeNodeId(), std::move(response),
                        navigation->GetURL(), internal_id);
  return EmbedderDocument(navigation->GetURL(), internal_id);
}

}  // namespace vireo
