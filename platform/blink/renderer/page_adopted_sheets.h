#ifndef PLATFORM_BLINK_RENDERER_PAGE_ADOPTED_SHEETS_H_
#define PLATFORM_BLINK_RENDERER_PAGE_ADOPTED_SHEETS_H_

#include <v8-context.h>
#include <v8-local-handle.h>

namespace blink {

// Makes `adoptedStyleSheets` of documents and shadow roots in the world of
// `context` an observable array, as the standard has it: the same array
// each time, following the adopted sheets, whose changes (`push`, `splice`,
// an index set) adopt the sheets it then holds, or throw and change
// nothing.
void InstallAdoptedSheets(v8::Local<v8::Context> context);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_ADOPTED_SHEETS_H_
