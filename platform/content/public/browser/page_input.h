#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_PAGE_INPUT_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_PAGE_INPUT_H_

#include <string>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/blink/public/common/input/web_input_event.h"

namespace content {

class RenderFrameHost;
class WebContents;

// Hands an event the embedder let through to the page of `contents`' main
// frame: mouse events go to the element under their point in the page's
// last layout (inside an iframe of another renderer, to that frame's
// document; see page_input_routing.h), keys to its focused element.
// Nothing without a renderer document.
void DeliverMouseEventToPage(WebContents* contents,
                             const blink::WebMouseEvent& event);
// Whether the page was sent the key (it answers each key-down).
bool DeliverKeyboardEventToPage(WebContents* contents,
                                const blink::WebKeyboardEvent& event);
// A wheel turn at its point: the page hears "wheel" and, unless it
// prevents it, scrolls by the deltas. Zero deltas send nothing.
void DeliverMouseWheelEventToPage(WebContents* contents,
                                  const blink::WebMouseWheelEvent& event);
// Turns preferred-size mode on for the page of `contents`' main frame: it
// reports its document's size now and whenever that changes after an
// input (`WebContentsDelegate::UpdatePreferredSize`).
void EnablePreferredSizeMode(WebContents* contents);
// Moves the focus into the page of `contents`' main frame as Tab would
// bring it there: onto its first focusable element (`reverse`: its last).
void FocusPageThroughTabTraversal(WebContents* contents, bool reverse);
// Files dropped on the page of `contents` at (x, y): its process may read
// them from now on, and the page hears the drag's events, the drop's
// `dataTransfer` holding them. Paths that are no regular files are left
// out.
void DeliverFileDropToPage(WebContents* contents,
                           int32_t x,
                           int32_t y,
                           const std::vector<base::FilePath>& paths);
// Asks the page of `contents`' main frame for the image its last layout
// shows at (x, y); its pixels go onto the clipboard as an image. Nothing
// for a point on no image.
void CopyImageAtOnPage(WebContents* contents, int32_t x, int32_t y);
// A page's answer to that: taken only from the main frame that was asked
// and has not answered yet; `has_image` false when there was none.
void TakePageClipboardImage(RenderFrameHost* frame,
                            bool has_image,
                            const std::string& pixels,
                            const std::vector<std::string>& items);
// Scrolls the page to its top or to its bottom.
void ScrollPageToEdge(WebContents* contents, bool bottom);
// Runs an editing command ("undo", "redo", "cut", "copy", "paste",
// "pasteAndMatchStyle", "delete", "selectAll", "unselect", "replace",
// "replaceMisspelling" or "insertText", with its `text`) on the focused
// field of the page; paste takes the clipboard's text, and what a cut or a
// copy selected goes onto the clipboard.
void ExecuteEditCommandOnPage(WebContents* contents,
                              const std::string& command,
                              const std::string& text);
// A page's answer to a cut or a copy: taken only from the main frame that
// was sent one and has not answered yet; `has_text` false when nothing
// was selected.
void TakePageClipboardText(RenderFrameHost* frame,
                           bool has_text,
                           const std::string& text);

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_PAGE_INPUT_H_
