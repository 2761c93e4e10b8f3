#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_PAGE_INPUT_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_PAGE_INPUT_H_

#include "platform/blink/public/common/input/web_input_event.h"

namespace content {

class WebContents;

// Hands an event the embedder let through to the page of `contents`' main
// frame: mouse events go to the element under their point in the page's
// last layout, keys to its focused element. Nothing without a renderer
// document.
void DeliverMouseEventToPage(WebContents* contents,
                             const blink::WebMouseEvent& event);
void DeliverKeyboardEventToPage(WebContents* contents,
                                const blink::WebKeyboardEvent& event);
// A wheel turn at its point: the page hears "wheel" and, unless it
// prevents it, scrolls by the deltas. Zero deltas send nothing.
void DeliverMouseWheelEventToPage(WebContents* contents,
                                  const blink::WebMouseWheelEvent& event);
// Scrolls the page to its top or to its bottom.
void ScrollPageToEdge(WebContents* contents, bool bottom);

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_PAGE_INPUT_H_
