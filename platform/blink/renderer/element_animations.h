#ifndef PLATFORM_BLINK_RENDERER_ELEMENT_ANIMATIONS_H_
#define PLATFORM_BLINK_RENDERER_ELEMENT_ANIMATIONS_H_

#include <v8-context.h>
#include <v8-local-handle.h>

namespace blink {

// Puts `Element.prototype.animate`, `getAnimations` (of elements and the
// document), `Animation` and `KeyframeEffect` into `context`, a world of a
// page. An animation's timing runs (`finished`, `finish` and `cancel`
// events, `playState`, `currentTime`, pausing), checked in the world's
// animation frames; its keyframes are not drawn.
void InstallElementAnimations(v8::Local<v8::Context> context);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_ELEMENT_ANIMATIONS_H_
