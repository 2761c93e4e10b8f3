#ifndef PLATFORM_BLINK_RENDERER_PAGE_LAYOUT_QUERIES_H_
#define PLATFORM_BLINK_RENDERER_PAGE_LAYOUT_QUERIES_H_

namespace blink {

class WebLocalFrame;

// Gives the frame's current document its layout queries: the script layout
// values (`getBoundingClientRect`, `offset*`, `client*`, `elementFromPoint`)
// answer from the layout engine's boxes at the frame's viewport, laid out
// again when the document changed since the last query.
void WatchPageLayout(WebLocalFrame* frame);

// Lays the frame's document out and tells the frame the rectangles of the
// elements styled `app-region: drag` or `no-drag`, when there are any.
void ReportAppRegions(WebLocalFrame* frame);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_LAYOUT_QUERIES_H_
