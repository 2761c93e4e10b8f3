#ifndef PLATFORM_BLINK_RENDERER_PAGE_SPELLING_MARKS_H_
#define PLATFORM_BLINK_RENDERER_PAGE_SPELLING_MARKS_H_

typedef struct _cairo cairo_t;

namespace blink {

class PageLayout;

// The attribute the laid-out markup carries on each element that holds
// misspelled text itself: "start-end …", ranges of the non-space UTF-16
// units of its own text (white space collapses in the layout; nothing else
// changes), so the marks find their words among its text pieces.
inline constexpr char kSpellingMarksAttribute[] = "vireo-spelling";

// Draws a wavy red line under each marked part of `layout`'s text onto
// `cr`, whose transform maps CSS pixels of the document.
void DrawSpellingMarks(const PageLayout& layout, cairo_t* cr);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_SPELLING_MARKS_H_
