#ifndef PLATFORM_BLINK_RENDERER_PAGE_FILE_DROP_H_
#define PLATFORM_BLINK_RENDERER_PAGE_FILE_DROP_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-template.h>

namespace blink {

// Puts `dataTransfer` on the worlds' DragEvent prototype: for a drop the
// browser delivered, a DataTransfer of that world's File objects of the
// dropped files (read from the browser when first needed); null for a
// drag event a script made.
void ExtendDragEventTemplate(v8::Isolate* isolate,
                             v8::Local<v8::FunctionTemplate> drag_event);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_FILE_DROP_H_
