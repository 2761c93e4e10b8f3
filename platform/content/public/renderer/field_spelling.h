#ifndef PLATFORM_CONTENT_PUBLIC_RENDERER_FIELD_SPELLING_H_
#define PLATFORM_CONTENT_PUBLIC_RENDERER_FIELD_SPELLING_H_

#include <string>
#include <vector>

namespace blink {
class WebTextCheckClient;
}

namespace content {

class RenderFrame;

// After input reached the frame's page: with the frame's spellcheck
// preference on, the focused editable element's text is checked shortly
// after (by a script's client when one is set, else by the engine's own
// checker), and the marks that come back stay on the frame. Renderer main
// thread.
void ScheduleFocusedFieldCheck(RenderFrame* frame);

// Checks the focused field now unless its marks hold for its text (a
// press that just focused it opens a menu at once); a checker that answers
// later marks it later.
void CheckFocusedFieldNow(RenderFrame* frame);

// Has the frame's current document schedule a check whenever an element
// gains the focus or a field's text changes by input, the page's own
// script's doing included.
void WatchFieldSpelling(RenderFrame* frame);

// A marked word of the focused field, as its text is now.
struct FieldMisspelling {
  std::u16string word;
  std::vector<std::u16string> suggestions;
  int32_t start = 0;
  int32_t length = 0;
};

// The marked word at the caret (or under the selection) of the frame's
// focused field; false when there is none or the marks are for another
// text.
bool FindFocusedMisspelling(RenderFrame* frame, FieldMisspelling* found);

// The marked word of the focused field holding `offset` of its text (a
// boundary at either end counts), which becomes the field's selection;
// false when there is none.
bool SelectFocusedMisspellingAt(RenderFrame* frame,
                                int32_t offset,
                                FieldMisspelling* found);

// How `checker` judges words changed: the marks it made on the frame's
// field no longer hold and the field is checked again.
void RecheckFieldSpelling(RenderFrame* frame,
                          const blink::WebTextCheckClient* checker);

// The distinct words the engine's checker marked in the frame's fields
// (a field keeps its marks when it loses the focus), and the dropping of
// those no longer in `misspelled`.
std::vector<std::u16string> EngineMarkedWords(RenderFrame* frame);
void KeepEngineMarks(RenderFrame* frame,
                     const std::vector<std::u16string>& misspelled);

// Puts `text` in place of the marked word at the focused field's caret;
// false (nothing changed) when there is none.
bool ReplaceFocusedMisspelling(RenderFrame* frame, const std::u16string& text);

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_RENDERER_FIELD_SPELLING_H_
