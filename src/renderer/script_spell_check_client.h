#ifndef SRC_RENDERER_SCRIPT_SPELL_CHECK_CLIENT_H_
#define SRC_RENDERER_SCRIPT_SPELL_CHECK_CLIENT_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-persistent-handle.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/public/web/web_text_check_client.h"
#include "platform/spellcheck/renderer/spellcheck_worditerator.h"

namespace gin {
class Arguments;
}

namespace vireo {

// Checks a page's editable text with a script's provider: the distinct
// words (and the parts of joined words) go to the provider's method with
// a callback, and the words it names come back as spelling marks. One
// request at a time; a newer one cancels the older. Renderer main thread.
class ScriptSpellCheckClient : public blink::WebSpellCheckPanelHostClient,
                               public blink::WebTextCheckClient {
 public:
  // In the isolate's current context; `provider`'s method is read now.
  ScriptSpellCheckClient(const std::string& language,
                         v8::Isolate* isolate,
                         v8::Local<v8::Object> provider);
  ScriptSpellCheckClient(const ScriptSpellCheckClient&) = delete;
  ScriptSpellCheckClient& operator=(const ScriptSpellCheckClient&) = delete;
  ~ScriptSpellCheckClient() override;

  // blink::WebTextCheckClient:
  void RequestCheckingOfText(
      const std::u16string& text,
      std::unique_ptr<blink::WebTextCheckingCompletion> completion) override;

 private:
  struct WordRecord {
    blink::WebTextCheckingResult result;
    std::u16string word;
    std::vector<std::u16string> parts;
  };
  struct SpellCheckRequest {
    std::u16string text;
    std::vector<WordRecord> records;
    std::unique_ptr<blink::WebTextCheckingCompletion> completion;
    uint64_t generation = 0;
    bool split = false;
  };

  void CheckTextRun(uint64_t generation);
  bool SplitContraction(const std::u16string& word,
                        std::vector<std::u16string>* parts);
  void CallProvider(const std::vector<std::u16string>& words,
                    uint64_t generation);
  void OnProviderAnswer(uint64_t generation,
                        const std::vector<std::u16string>& misspelled);

  spellcheck::SpellcheckCharAttribute attribute_;
  spellcheck::SpellcheckWordIterator text_iterator_;
  spellcheck::SpellcheckWordIterator contraction_iterator_;
  std::unique_ptr<SpellCheckRequest> pending_;
  uint64_t next_generation_ = 1;
  v8::Isolate* const isolate_;
  v8::Global<v8::Context> context_;
  v8::Global<v8::Object> provider_;
  v8::Global<v8::Function> method_;
  base::WeakPtrFactory<ScriptSpellCheckClient> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_RENDERER_SCRIPT_SPELL_CHECK_CLIENT_H_
