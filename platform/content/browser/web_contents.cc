#include "platform/content/public/browser/web_contents.h"

namespace content {

WebContents::WebContents() = default;
WebContents::~WebContents() = default;

}  // namespace content
