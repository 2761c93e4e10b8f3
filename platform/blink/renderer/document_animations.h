#ifndef PLATFORM_BLINK_RENDERER_DOCUMENT_ANIMATIONS_H_
#define PLATFORM_BLINK_RENDERER_DOCUMENT_ANIMATIONS_H_

namespace blink {

class WebLocalFrame;

// Ties the frame's current document's animations (its CSS transitions and
// animations and script animations) to the frame's animation frames: the
// document asks for a frame while something runs, and each such frame
// updates them, with the frame's time, before its callbacks.
void WatchDocumentAnimations(WebLocalFrame* frame);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_DOCUMENT_ANIMATIONS_H_
