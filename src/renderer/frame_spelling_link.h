#ifndef SRC_RENDERER_FRAME_SPELLING_LINK_H_
#define SRC_RENDERER_FRAME_SPELLING_LINK_H_

#include <memory>
#include <string>
#include <vector>

namespace content {
class RenderFrame;
}

namespace spellcheck {
class SpellCheckHost;
}

namespace vireo {

// One word for a frame, judged by its session's spell checker: true when
// correct, or when nobody can judge it. With `suggestions`, a misspelled
// word's corrections fill it. The process's own checker judges once the
// browser has fed it; until then this blocks on the browser, and a word's
// judgement is kept for the rest of the current task, as the dictionary
// only changes between tasks.
bool CheckWordForFrame(content::RenderFrame* frame,
                       const std::u16string& word,
                       std::vector<std::u16string>* suggestions);

// The browser end of the engine's own checker of `frame`'s fields.
std::unique_ptr<spellcheck::SpellCheckHost> CreateFrameSpellCheckHost(
    content::RenderFrame* frame);

}  // namespace vireo

#endif  // SRC_RENDERER_FRAME_SPELLING_LINK_H_
