#ifndef PLATFORM_BLINK_RENDERER_PAGE_FORM_CONTROLS_H_
#define PLATFORM_BLINK_RENDERER_PAGE_FORM_CONTROLS_H_

#include <v8-context.h>
#include <v8-local-handle.h>

namespace blink {

// Gives the input elements of `context`, a world of a page, their
// `valueAsDate`: a Date of this world, made from and read into the
// document's milliseconds.
void InstallPageFormControls(v8::Local<v8::Context> context);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_FORM_CONTROLS_H_
