#ifndef PLATFORM_SPELLCHECK_RENDERER_SPELLCHECK_WORDITERATOR_H_
#define PLATFORM_SPELLCHECK_RENDERER_SPELLCHECK_WORDITERATOR_H_

#include <unicode/brkiter.h>

#include <memory>
#include <string>

namespace spellcheck {

// What a language's text is made of, for the word iterator.
class SpellcheckCharAttribute {
 public:
  SpellcheckCharAttribute() = default;
  void SetDefaultLanguage(const std::string& language) { language_ = language; }
  const std::string& language() const { return language_; }

 private:
  std::string language_;
};

// Walks the words of a text by ICU's word break. With contractions allowed
// a colon- or apostrophe-joined word ("a:b", "don't") stays one word;
// without, it is split into its parts.
class SpellcheckWordIterator {
 public:
  enum class WordIteratorStatus { kWord, kSkippable, kEnd };

  SpellcheckWordIterator();
  SpellcheckWordIterator(const SpellcheckWordIterator&) = delete;
  SpellcheckWordIterator& operator=(const SpellcheckWordIterator&) = delete;
  ~SpellcheckWordIterator();

  // False when ICU cannot make a word break for the language.
  bool Initialize(const SpellcheckCharAttribute* attribute,
                  bool allow_contraction);
  bool IsInitialized() const { return iterator_ != nullptr; }
  // Starts over on `text`, which must outlive the walk.
  bool SetText(const std::u16string* text);
  // The next piece: a word with its start and length (UTF-16 units), a
  // run to skip, or the end.
  WordIteratorStatus GetNextWord(std::u16string* word,
                                 size_t* start,
                                 size_t* length);

 private:
  std::unique_ptr<icu::BreakIterator> iterator_;
  bool allow_contraction_ = false;
  const std::u16string* text_ = nullptr;
  // Within the current ICU word, where the next part starts (contractions
  // split) and where the word ends.
  size_t part_start_ = 0;
  size_t word_end_ = 0;
};

}  // namespace spellcheck

#endif  // PLATFORM_SPELLCHECK_RENDERER_SPELLCHECK_WORDITERATOR_H_
