#ifndef PLATFORM_BLINK_RENDERER_PAGE_DOCUMENT_CHANGES_H_
#define PLATFORM_BLINK_RENDERER_PAGE_DOCUMENT_CHANGES_H_

namespace blink {

class PageDocument;

// Tells `document`'s realm of a change its tree does not show (an image
// arrived, a host-side input of the layout moved): the next layout query
// lays the page out again instead of reusing the last layout. Null does
// nothing.
void NoteDocumentChanged(PageDocument* document);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_DOCUMENT_CHANGES_H_
