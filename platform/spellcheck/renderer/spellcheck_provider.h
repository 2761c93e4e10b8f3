#ifndef PLATFORM_SPELLCHECK_RENDERER_SPELLCHECK_PROVIDER_H_
#define PLATFORM_SPELLCHECK_RENDERER_SPELLCHECK_PROVIDER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/public/web/web_text_check_client.h"
#include "platform/content/public/renderer/render_frame_observer.h"
#include "platform/spellcheck/renderer/spellcheck.h"
#include "platform/spellcheck/renderer/spellcheck_worditerator.h"

namespace spellcheck {

// Where a frame's words are judged: the browser's spell checker of the
// frame's session.
class SpellCheckHost {
 public:
  // Answered with the rejected words among `words`; never answered when
  // the browser went.
  using CheckWordsCallback =
      base::OnceCallback<void(std::vector<std::u16string>)>;
  virtual ~SpellCheckHost() = default;
  virtual void CheckWords(const std::vector<std::u16string>& words,
                          CheckWordsCallback callback) = 0;
  // Blocks until the browser answered; none when it cannot.
  virtual std::vector<std::u16string> GetSuggestions(
      const std::u16string& word) = 0;
};

// The engine's own checking of a frame's editable text, used while no
// script's client is set: the distinct words of a text (and the parts of
// joined words) are judged by the process's checker when it is ready, else
// the first `kMaxWordsPerCheckRequest` of them go to the browser in one
// request; the rejected words become marks. A joined word whose parts are
// all correct is accepted. A newer text cancels the older one's request.
// Lives as long as its frame; renderer main thread.
class SpellCheckProvider : public content::RenderFrameObserver,
                           public blink::WebTextCheckClient,
                           public SpellCheck::Observer {
 public:
  // `spellcheck`, the process's checker, may be null and outlives this.
  SpellCheckProvider(content::RenderFrame* frame,
                     SpellCheck* spellcheck,
                     std::unique_ptr<SpellCheckHost> host);
  SpellCheckProvider(const SpellCheckProvider&) = delete;
  SpellCheckProvider& operator=(const SpellCheckProvider&) = delete;

  // blink::WebTextCheckClient:
  void RequestCheckingOfText(
      const std::u16string& text,
      std::unique_ptr<blink::WebTextCheckingCompletion> completion) override;
  std::vector<std::u16string> GetSpellingSuggestions(
      const std::u16string& word) override;

  // content::RenderFrameObserver:
  void DidClearWindowObject() override;

  // SpellCheck::Observer:
  void OnSpellCheckChanged() override;

 private:
  struct WordRecord {
    blink::WebTextCheckingResult result;
    std::u16string word;
    std::vector<std::u16string> parts;
  };

  ~SpellCheckProvider() override;

  void OnWordsChecked(uint64_t generation,
                      std::vector<std::u16string> misspelled);
  // Completes the pending request with the marks of `misspelled`.
  void Finish(const std::vector<std::u16string>& misspelled);

  SpellCheck* const spellcheck_;
  std::unique_ptr<SpellCheckHost> host_;
  SpellcheckCharAttribute attribute_;
  SpellcheckWordIterator text_iterator_;
  SpellcheckWordIterator contraction_iterator_;
  // The request in flight: its generation, words and completion.
  uint64_t generation_ = 0;
  std::vector<WordRecord> records_;
  std::unique_ptr<blink::WebTextCheckingCompletion> completion_;
  base::WeakPtrFactory<SpellCheckProvider> weak_factory_{this};
};

}  // namespace spellcheck

#endif  // PLATFORM_SPELLCHECK_RENDERER_SPELLCHECK_PROVIDER_H_
