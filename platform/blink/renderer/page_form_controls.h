#ifndef PLATFORM_BLINK_RENDERER_PAGE_FORM_CONTROLS_H_
#define PLATFORM_BLINK_RENDERER_PAGE_FORM_CONTROLS_H_

#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-local-handle.h>

namespace blink {

// Gives the input elements of `context`, a world of a page, their
// `valueAsDate`: a Date of this world, made from and read into the
// document's milliseconds.
void InstallPageFormControls(v8::Local<v8::Context> context);

// The submission entries of the form-associated custom elements of the
// form `info[0]` (a wrapper of the calling world): [element, name, value]
// each, in tree order; empty outside a page's world.
void FormAssociatedEntries(const v8::FunctionCallbackInfo<v8::Value>& info);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_FORM_CONTROLS_H_
