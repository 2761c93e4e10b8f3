#ifndef PLATFORM_EXTENSIONS_BROWSER_PDF_VIEWER_STREAM_MANAGER_H_
#define PLATFORM_EXTENSIONS_BROWSER_PDF_VIEWER_STREAM_MANAGER_H_

#include <map>
#include <memory>

#include "platform/base/memory/weak_ptr.h"
#include "platform/base/supports_user_data.h"
#include "platform/network/url/gurl.h"

namespace content {
class RenderFrameHost;
class WebContents;
}  // namespace content

namespace extensions {

// A PDF response held for the document viewer of the frame that embeds
// it, and what the viewer's plugin said of it.
class StreamContainer {
 public:
  explicit StreamContainer(const GURL& original_url);
  StreamContainer(const StreamContainer&) = delete;
  StreamContainer& operator=(const StreamContainer&) = delete;
  ~StreamContainer();

  const GURL& original_url() const { return original_url_; }
  bool can_save() const { return can_save_; }
  void set_can_save(bool can_save) { can_save_ = can_save; }

  base::WeakPtr<StreamContainer> GetWeakPtr() {
    return weak_factory_.GetWeakPtr();
  }

 private:
  const GURL original_url_;
  bool can_save_ = false;
  base::WeakPtrFactory<StreamContainer> weak_factory_{this};
};

// The viewer streams of one web contents, by the frame embedding each.
// Made when a contents first gets one; goes with the contents. UI thread.
class PdfViewerStreamManager : public base::SupportsUserData::Data {
 public:
  static PdfViewerStreamManager* FromWebContents(
      content::WebContents* contents);
  static PdfViewerStreamManager* GetOrCreateForWebContents(
      content::WebContents* contents);

  PdfViewerStreamManager();
  PdfViewerStreamManager(const PdfViewerStreamManager&) = delete;
  PdfViewerStreamManager& operator=(const PdfViewerStreamManager&) = delete;
  ~PdfViewerStreamManager() override;

  // `embedder` now shows `container`'s response (replacing any other).
  void AddStreamContainer(content::RenderFrameHost* embedder,
                          std::unique_ptr<StreamContainer> container);
  // Null when `embedder` holds none.
  StreamContainer* GetStreamContainer(content::RenderFrameHost* embedder);
  // Records the plugin's can-save flag for the stream `embedder` holds.
  void SetPluginCanSave(content::RenderFrameHost* embedder, bool can_save);

 private:
  std::map<int, std::unique_ptr<StreamContainer>> containers_;
};

}  // namespace extensions

#endif  // PLATFORM_EXTENSIONS_BROWSER_PDF_VIEWER_STREAM_MANAGER_H_
