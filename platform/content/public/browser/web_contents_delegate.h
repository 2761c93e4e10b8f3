#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_WEB_CONTENTS_DELEGATE_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_WEB_CONTENTS_DELEGATE_H_

#include <vector>

#include "platform/content/public/common/draggable_region.h"

namespace content {

class WebContents;

// What a contents asks of its embedder. Do-nothing defaults. UI thread.
class WebContentsDelegate {
 public:
  // The page declared its draggable areas anew.
  virtual void DraggableRegionsChanged(
      const std::vector<DraggableRegion>& /*regions*/,
      WebContents* /*contents*/) {}
  // The page agreed to close: the embedder closes `contents`.
  virtual void CloseContents(WebContents* /*contents*/) {}

 protected:
  virtual ~WebContentsDelegate() = default;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_WEB_CONTENTS_DELEGATE_H_
