#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_GUEST_DELEGATE_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_GUEST_DELEGATE_H_

#include <memory>

#include "platform/base/memory/weak_ptr.h"
#include "platform/content/public/browser/web_contents.h"

namespace content {

// What the engine asks of the embedder about a guest contents (a page
// shown in a frame of another contents). UI thread.
class GuestDelegate {
 public:
  virtual ~GuestDelegate() = default;
  // The contents of a window the guest's page opens.
  virtual std::unique_ptr<WebContents> CreateNewGuestWindow(
      const WebContents::CreateParams& params) = 0;
  virtual base::WeakPtr<GuestDelegate> GetWeakPtr() = 0;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_GUEST_DELEGATE_H_
