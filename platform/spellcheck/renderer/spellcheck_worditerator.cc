/*
 * Splits a text into words and runs to skip, on top of ICU's word break iterator. Initialize()
 * must succeed and SetText() follow before GetNextWord() gives anything but the end. Pieces come
 * from two sources: ICU itself and, when joined words are split, the range from `part_start_` to
 * `word_end_` of the last ICU word, which is used up before ICU is asked again.
 */
#include "platform/spellcheck/renderer/spellcheck_worditerator.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/ubrk.h>
#include <unicode/unistr.h>

namespace spellcheck {

namespace {

bool IsJoiner(char16_t c) {
  return c == u':' || c == u'\'' || c == u'\u2019';
}

}  // namespace

SpellcheckWordIterator::SpellcheckWordIterator() = default;
SpellcheckWordIterator::~SpellcheckWordIterator() = default;

bool SpellcheckWordIterator::Initialize(
    const SpellcheckCharAttribute* attribute,
    bool allow_contraction) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale(attribute ? attribute->language().c_str() : "");
  // Built in a local first, so a failed call leaves an earlier iterator and its mode as they were.
  std::unique_ptr<icu::BreakIterator> iterator(
      icu::BreakIterator::createWordInstance(locale, status));
  if (U_FAILURE(status) || !iterator) {
    return false;
  }
  iterator_ = std::move(iterator);
  allow_contraction_ = allow_contraction;
  return true;
}

bool SpellcheckWordIterator::SetText(const std::u16string* text) {
  if (!iterator_ || !text) {
    return false;
  }
  text_ = text;
  iterator_->setText(
      icu::UnicodeString(false, reinterpret_cast<const UChar*>(text->data()),
                         static_cast<int32_t>(text->size())));
  // Equal positions mean no joined word is half read, so the next call goes to ICU.
  part_start_ = word_end_ = 0;
  return true;
}

SpellcheckWordIterator::WordIteratorStatus SpellcheckWordIterator::GetNextWord(
    std::u16string* word,
    size_t* start,
    size_t* length) {
  if (!text_) {
    return WordIteratorStatus::kEnd;
  }
  if (part_start_ >= word_end_) {
    const int32_t begin = iterator_->current();
    int32_t end = iterator_->next();
    if (end == icu::BreakIterator::DONE) {
      return WordIteratorStatus::kEnd;
    }
    // The status belongs to the boundary next() just returned. Spaces and punctuation have
    // UBRK_WORD_NONE; a number such as "42" does not and counts as a word.
    if (iterator_->getRuleStatus() == UBRK_WORD_NONE) {
      *start = static_cast<size_t>(begin);
      *length = static_cast<size_t>(end - begin);
      *word = text_->substr(*start, *length);
      return WordIteratorStatus::kSkippable;
    }
    // ICU ends a word at a colon; one joiner between two words joins them.
    const int32_t size = static_cast<int32_t>(text_->size());
    // For "a:b c" `end` goes from 1 to 3, where the space stops the loop. In "a: b" and "a::b" no
    // word follows the first joiner, so `end` stays 1.
    while (end + 1 < size && IsJoiner((*text_)[end])) {
      if (iterator_->next() != end + 1) {
        break;
      }
      const int32_t next = iterator_->next();
      if (next == icu::BreakIterator::DONE ||
          iterator_->getRuleStatus() == UBRK_WORD_NONE) {
        break;
      }
      end = next;
    }
    // Back to the end of what was taken, whatever the look ahead read.
    iterator_->following(end - 1);
    *start = static_cast<size_t>(begin);
    *length = static_cast<size_t>(end - begin);
    *word = text_->substr(*start, *length);
    if (allow_contraction_) {
      return WordIteratorStatus::kWord;
    }
    part_start_ = *start;
    word_end_ = static_cast<size_t>(end);
  }
  // One part of a joined word, or a joiner to skip.
  size_t end = part_start_;
  const bool joiner = IsJoiner((*text_)[end]);
  // Takes a run of one kind, at least one unit long, so each call moves on: "don't" gives "don",
  // "'" and "t" in three calls.
  while (end < word_end_ && IsJoiner((*text_)[end]) == joiner) {
    ++end;
  }
  *start = part_start_;
  *length = end - part_start_;
  *word = text_->substr(*start, *length);
  part_start_ = end;
  return joiner ? WordIteratorStatus::kSkippable : WordIteratorStatus::kWord;
}

}  // namespace spellcheck
