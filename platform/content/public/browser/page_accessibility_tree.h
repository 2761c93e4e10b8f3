#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_PAGE_ACCESSIBILITY_TREE_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_PAGE_ACCESSIBILITY_TREE_H_

#include <optional>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"

namespace content {

class RenderFrameHost;

// One node of a document's accessibility tree, as its renderer tells it:
// its depth below the document's root and its properties, each
// "name=value".
struct PageAccessibilityNode {
  int depth = 0;
  std::vector<std::string> properties;
};

// The nodes in tree order; none when the frame had no document or it went
// before it answered.
using PageAccessibilityTreeCallback =
    base::OnceCallback<void(std::optional<std::vector<PageAccessibilityNode>>)>;

// Asks the renderer of `frame` for its document's accessibility tree; the
// answer comes once, in a later task. False (the callback dropped) when
// the frame's renderer does not run.
bool RequestPageAccessibilityTree(RenderFrameHost* frame,
                                  PageAccessibilityTreeCallback callback);

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_PAGE_ACCESSIBILITY_TREE_H_
