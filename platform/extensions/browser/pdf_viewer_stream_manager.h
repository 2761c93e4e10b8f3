#ifndef PLATFORM_EXTENSIONS_BROWSER_PDF_VIEWER_STREAM_MANAGER_H_
#define PLATFORM_EXTENSIONS_BROWSER_PDF_VIEWER_STREAM_MANAGER_H_

#include <map>
#include <memory>
#include <string>

#include "platform/base/memory/weak_ptr.h"
#include "platform/base/supports_user_data.h"
#include "platform/content/public/browser/web_contents_observer.h"
#include "platform/network/url/gurl.h"

namespace content {
class RenderFrameHost;
class WebContents;
}  // namespace content

namespace extensions {

// A response a handler extension shows: what was loaded, for which tab,
// and what the viewer's plugin said of it.
struct StreamResponse {
  // The status line and header lines as received; empty for local files.
  std::string headers;
  std::string body;
  std::string mime_type;
};

// A PDF response held for the document viewer of the frame that embeds
// it, and what the viewer's plugin said of it.
class StreamContainer {
 public:
  explicit StreamContainer(const GURL& original_url);
  StreamContainer(int tab_id,
                  bool embedded,
                  const GURL& handler_url,
                  const std::string& extension_id,
                  StreamResponse response,
                  const GURL& original_url);
  StreamContainer(const StreamContainer&) = delete;
  StreamContainer& operator=(const StreamContainer&) = delete;
  ~StreamContainer();

  int tab_id() const { return tab_id_; }
  bool embedded() const { return embedded_; }
  const GURL& handler_url() const { return handler_url_; }
  const std::string& extension_id() const { return extension_id_; }
  const StreamResponse& response() const { return response_; }
  const GURL& original_url() const { return original_url_; }
  // Where the viewer reads the document from: its own URL (the container
  // keeps the loaded bytes besides).
  const GURL& stream_url() const { return original_url_; }
  bool can_save() const { return can_save_; }
  void set_can_save(bool can_save) { can_save_ = can_save; }

  base::WeakPtr<StreamContainer> GetWeakPtr() {
    return weak_factory_.GetWeakPtr();
  }

 private:
  const int tab_id_ = -1;
  const bool embedded_ = false;
  const GURL handler_url_;
  const std::string extension_id_;
  const StreamResponse response_;
  const GURL original_url_;
  bool can_save_ = false;
  base::WeakPtrFactory<StreamContainer> weak_factory_{this};
};

// The viewer streams of one web contents, by the frame embedding each.
// Made when a contents first gets one; goes with the contents. UI thread.
class PdfViewerStreamManager : public base::SupportsUserData::Data,
                               public content::WebContentsObserver {
 public:
  static PdfViewerStreamManager* FromWebContents(
      content::WebContents* contents);
  static PdfViewerStreamManager* GetOrCreateForWebContents(
      content::WebContents* contents);

  explicit PdfViewerStreamManager(content::WebContents* contents);
  PdfViewerStreamManager(const PdfViewerStreamManager&) = delete;
  PdfViewerStreamManager& operator=(const PdfViewerStreamManager&) = delete;
  ~PdfViewerStreamManager() override;

  // `embedder` now shows `container`'s response (replacing any other).
  void AddStreamContainer(content::RenderFrameHost* embedder,
                          std::unique_ptr<StreamContainer> container);
  // The same for the frame of `frame_tree_node_id`, whose document is yet
  // to commit; `internal_id` names the embedding element.
  void AddStreamContainer(int frame_tree_node_id,
                          const std::string& internal_id,
                          std::unique_ptr<StreamContainer> container);
  // The frame of `frame_tree_node_id` shows something else now.
  void RemoveStreamContainer(int frame_tree_node_id);
  // Null when `embedder` holds none.
  StreamContainer* GetStreamContainer(content::RenderFrameHost* embedder);
  // The embedding element's id given with the stream `embedder` holds;
  // empty when none was.
  std::string GetInternalId(content::RenderFrameHost* embedder) const;
  // Records the plugin's can-save flag for the stream `embedder` holds.
  void SetPluginCanSave(content::RenderFrameHost* embedder, bool can_save);

 private:
  // A frame that left the page takes its stream along.
  void FrameDeleted(int frame_tree_node_id) override;

  std::map<int, std::unique_ptr<StreamContainer>> containers_;
  std::map<int, std::string> internal_ids_;
};

}  // namespace extensions

#endif  // PLATFORM_EXTENSIONS_BROWSER_PDF_VIEWER_STREAM_MANAGER_H_
