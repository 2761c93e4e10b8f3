#ifndef PLATFORM_CONTENT_PUBLIC_RENDERER_FIELD_SPELLING_H_
#define PLATFORM_CONTENT_PUBLIC_RENDERER_FIELD_SPELLING_H_

namespace content {

class RenderFrame;

// After input reached the frame's page: with the frame's spellcheck
// preference on and a text-check client set, the focused text field's
// text is checked shortly after, and the marks that come back stay on the
// frame. Renderer main thread.
void ScheduleFocusedFieldCheck(RenderFrame* frame);

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_RENDERER_FIELD_SPELLING_H_
