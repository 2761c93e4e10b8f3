/*
 * Splits HTML or XML text into a flat list of integer triples: a token kind and two numbers,
 * mostly offsets into the text. It is a state machine: Parse hands the current character to the
 * handler of the current state, then steps index_, while section_start_ marks where the pending
 * text, name or value began. At an ampersand the state is saved and a decoder walks a packed tree
 * of entity names, emits the decoded value and resumes the saved state. Parse must be followed by
 * Finish, which settles a reference or section still open at the end. Running into the output
 * limit stops the scan and makes the result false.
 */
#include "platform/blink/renderer/html_tokenizer.h"

#include <algorithm>

namespace blink {
namespace {

#include "platform/blink/html_entity_trees.inc"

constexpr int kTab = 9;
constexpr int kNewLine = 10;
constexpr int kFormFeed = 12;
constexpr int kCarriageReturn = 13;
constexpr int kSpace = 32;
constexpr int kExclamationMark = 33;
constexpr int kDoubleQuote = 34;
constexpr int kNumber = 35;
constexpr int kAmp = 38;
constexpr int kSingleQuote = 39;
constexpr int kDash = 45;
constexpr int kSlash = 47;
constexpr int kZero = 48;
constexpr int kNine = 57;
constexpr int kSemi = 59;
constexpr int kLt = 60;
constexpr int kEq = 61;
constexpr int kGt = 62;
constexpr int kQuestionMark = 63;
constexpr int kUpperA = 65;
constexpr int kUpperF = 70;
constexpr int kUpperZ = 90;
constexpr int kOpeningSquareBracket = 91;
constexpr int kLowerA = 97;
constexpr int kLowerF = 102;
constexpr int kLowerX = 120;
constexpr int kLowerZ = 122;
constexpr int kToLowerBit = 0x20;

// Past the last code point: a numeric reference this large stays as large
// however many digits follow, and becomes the replacement character.
constexpr int64_t kPastCodePoints = 0x110000;

// The entity trees' 16-bit nodes.
constexpr int kValueLength = 0xc000;
// Bit 13 has two meanings. On a node with a value it says the name needs its semicolon; on a node
// without one it marks a run of characters. For example 0x22ed has no value, has the bit set, a
// run length of 5 and the first character 0x6d, `m`.
constexpr int kFlag13 = 0x2000;
// Bits 7 to 12: the number of branches, or the length of a run.
constexpr int kBranchLength = 0x1f80;
// The low 7 bits: a run's first character, a single branch's character, or the first character a
// jump table covers.
constexpr int kJumpTable = 0x7f;

enum class State {
  kText,
  kBeforeTagName,
  kInTagName,
  kInSelfClosingTag,
  kBeforeClosingTagName,
  kInClosingTagName,
  kAfterClosingTagName,
  kBeforeAttributeName,
  kInAttributeName,
  kAfterAttributeName,
  kBeforeAttributeValue,
  kInAttributeValueDq,
  kInAttributeValueSq,
  kInAttributeValueNq,
  kBeforeDeclaration,
  kInDeclaration,
  kInProcessingInstruction,
  kBeforeComment,
  kCdataSequence,
  kInSpecialComment,
  kInCommentLike,
  kBeforeSpecialS,
  kBeforeSpecialT,
  kSpecialStartSequence,
  kInSpecialTag,
  kInEntity,
};

// The numbers go out as the first value of an attribute-end token, so changing them changes the
// output.
enum class Quote { kNoValue = 0, kUnquoted = 1, kSingle = 2, kDouble = 3 };

// kLegacy accepts a reference without its semicolon, kStrict does not, and kAttribute accepts a
// named one depending on the character that follows.
enum class DecodingMode { kLegacy, kStrict, kAttribute };

// Kept between calls so that DecoderEnd knows what kind of reference the text ended in.
enum class DecoderState {
  kEntityStart,
  kNumericStart,
  kNumericDecimal,
  kNumericHex,
  kNamedEntity,
};

// The character runs the tokenizer matches; each is one of these arrays,
// so that which one is current is a pointer comparison.
struct Sequence {
  const uint8_t* chars;
  int length;
  // Out of range gives -1, which equals no character, so a lookup past either end simply fails to
  // match.
  int operator[](int i) const { return i >= 0 && i < length ? chars[i] : -1; }
};
constexpr uint8_t kCdataChars[] = {'C', 'D', 'A', 'T', 'A', '['};
constexpr uint8_t kCdataEndChars[] = {']', ']', '>'};
constexpr uint8_t kCommentEndChars[] = {'-', '-', '>'};
// The end tags are stored in lower case because input is compared after setting bit 0x20; `<` and
// `/` already have that bit and are unchanged by it. Index 2 is the first letter of the tag name,
// which the opening-tag states use as well.
constexpr uint8_t kScriptEndChars[] = {'<', '/', 's', 'c', 'r', 'i', 'p', 't'};
constexpr uint8_t kStyleEndChars[] = {'<', '/', 's', 't', 'y', 'l', 'e'};
constexpr uint8_t kTitleEndChars[] = {'<', '/', 't', 'i', 't', 'l', 'e'};
constexpr uint8_t kTextareaEndChars[] = {'<', '/', 't', 'e', 'x',
                                         't', 'a', 'r', 'e', 'a'};
constexpr uint8_t kXmpEndChars[] = {'<', '/', 'x', 'm', 'p'};
template <size_t N>
constexpr Sequence Of(const uint8_t (&chars)[N]) {
  return {chars, static_cast<int>(N)};
}
constexpr Sequence kCdata = Of(kCdataChars);
constexpr Sequence kCdataEnd = Of(kCdataEndChars);
constexpr Sequence kCommentEnd = Of(kCommentEndChars);
constexpr Sequence kScriptEnd = Of(kScriptEndChars);
constexpr Sequence kStyleEnd = Of(kStyleEndChars);
constexpr Sequence kTitleEnd = Of(kTitleEndChars);
constexpr Sequence kTextareaEnd = Of(kTextareaEndChars);
constexpr Sequence kXmpEnd = Of(kXmpEndChars);

bool IsWhitespace(int c) {
  return c == kSpace || c == kNewLine || c == kTab || c == kFormFeed ||
         c == kCarriageReturn;
}

bool IsEndOfTagSection(int c) {
  return c == kSlash || c == kGt || IsWhitespace(c);
}

bool IsAsciiAlpha(int c) {
  return (c >= kLowerA && c <= kLowerZ) || (c >= kUpperA && c <= kUpperZ);
}

bool IsDigit(int c) {
  return c >= kZero && c <= kNine;
}

bool IsHexLetter(int c) {
  return (c >= kUpperA && c <= kUpperF) || (c >= kLowerA && c <= kLowerF);
}

bool IsEntityInAttributeInvalidEnd(int c) {
  return c == kEq || IsDigit(c) || IsAsciiAlpha(c);
}

// The code point a numeric reference stands for: surrogates and values
// past Unicode become U+FFFD, and the C1 controls the windows-1252 text.
int ReplaceCodePoint(int64_t code_point) {
  if ((code_point >= 0xd800 && code_point <= 0xdfff) || code_point > 0x10ffff) {
    return 0xfffd;
  }
  // Code 128 becomes 8364, the euro sign, and 0 becomes 65533. Codes without an entry, such as
  // 129, stay as they are.
  static constexpr struct {
    int from;
    int to;
  } kReplacements[] = {
      {0, 65533},  {128, 8364}, {130, 8218}, {131, 402},  {132, 8222},
      {133, 8230}, {134, 8224}, {135, 8225}, {136, 710},  {137, 8240},
      {138, 352},  {139, 8249}, {140, 338},  {142, 381},  {145, 8216},
      {146, 8217}, {147, 8220}, {148, 8221}, {149, 8226}, {150, 8211},
      {151, 8212}, {152, 732},  {153, 8482}, {154, 353},  {155, 8250},
      {156, 339},  {158, 382},  {159, 376},
  };
  // The range test above makes this cast lossless.
  const int point = static_cast<int>(code_point);
  if (point <= 159) {
    for (const auto& replacement : kReplacements) {
      if (replacement.from == point) {
        return replacement.to;
      }
    }
  }
  return point;
}

// Holds the state of one scan, so an instance serves for a single Run. The text is not copied and
// must outlive it. Char is an 8-bit or 16-bit unit, and offsets count those units.
template <typename Char>
class Tokenizer {
 public:
  Tokenizer(std::span<const Char> text,
            bool xml,
            size_t max_ints,
            std::vector<int32_t>* tokens)
      : buffer_(text.data()),
        length_(static_cast<int>(text.size())),
        xml_(xml),
        max_ints_(max_ints),
        tokens_(tokens),
        tree_(xml ? std::span<const uint16_t>(kXmlDecodeTree)
                  : std::span<const uint16_t>(kHtmlDecodeTree)) {}

  // After false, the list still holds the tokens that fitted before the limit.
  bool Run() {
    Parse();
    Finish();
    return !overflow_;
  }

 private:
  // Gives -1 outside the text, so a lookahead at the end matches no character.
  int At(int index) const {
    return index >= 0 && index < length_ ? buffer_[index] : -1;
  }

  void Emit(HtmlToken kind, int a, int b) {
    if (overflow_) {
      return;
    }
    // Triples are written whole or not at all. Starting from an empty list with a limit of 7, two
    // tokens fit and the third would need 9, so overflow_ is set and later calls do nothing.
    if (tokens_->size() + 3 > max_ints_) {
      overflow_ = true;
      return;
    }
    tokens_->push_back(static_cast<int32_t>(kind));
    tokens_->push_back(a);
    tokens_->push_back(b);
  }

  // --- The tokenizer's states.

  void StateText(int c) {
    if (c == kLt) {
      // The pending text ends before the `<`, and the new section begins on it. If no tag follows,
      // the `<` is thus still part of the text.
      if (index_ > section_start_) {
        Emit(HtmlToken::kText, section_start_, index_);
      }
      state_ = State::kBeforeTagName;
      section_start_ = index_;
    } else if (c == kAmp) {
      // Nothing is emitted yet: if the reference proves invalid, the ampersand must stay inside
      // the pending text.
      StartEntity();
    }
  }

  // Goes on matching an opening tag's name against the name in the end tag. `<script>` matches and
  // keeps is_special_; `<scripts>` matches all letters but then meets `s` instead of the end of
  // the name, so it becomes an ordinary tag.
  void StateSpecialStartSequence(int c) {
    const bool is_end = sequence_index_ == sequence_.length;
    const bool is_match = is_end
                              ? IsEndOfTagSection(c)
                              : (c | kToLowerBit) == sequence_[sequence_index_];
    if (!is_match) {
      is_special_ = false;
    } else if (!is_end) {
      ++sequence_index_;
      return;
    }
    sequence_index_ = 0;
    state_ = State::kInTagName;
    // The same character is passed on, since it may be the one that ends the name.
    StateInTagName(c);
  }

  // Looks for the end tag; a title's text decodes its references.
  void StateInSpecialTag(int c) {
    if (sequence_index_ == sequence_.length) {
      if (c == kGt || IsWhitespace(c)) {
        // Steps back over the matched end tag. In `<title>abc</title>` the last `>` is at 17 and
        // the sequence is 7 long, so the text is 7 to 10 and the closing name starts at 12.
        const int end_of_text = index_ - sequence_.length;
        if (section_start_ < end_of_text) {
          Emit(HtmlToken::kText, section_start_, end_of_text);
        }
        is_special_ = false;
        section_start_ = end_of_text + 2;
        StateInClosingTagName(c);
        return;
      }
      // The name goes on, as in `</titles`, so this was no end tag; matching restarts with the
      // current character.
      sequence_index_ = 0;
    }
    if ((c | kToLowerBit) == sequence_[sequence_index_]) {
      sequence_index_ += 1;
    } else if (sequence_index_ == 0) {
      // A title is walked one character at a time, because skipping ahead to `<` would jump over
      // its references.
      if (sequence_.chars == kTitleEnd.chars) {
        if (c == kAmp) {
          StartEntity();
        }
      } else if (FastForwardTo(kLt)) {
        // index_ now rests on a `<`, which counts as the first matched character.
        sequence_index_ = 1;
      }
    } else {
      // A `<` that breaks a partial match may itself begin the end tag, as in `<</script>`.
      sequence_index_ = c == kLt ? 1 : 0;
    }
  }

  void StateCdataSequence(int c) {
    // Compared exactly, so lower-case `cdata` does not match and is read as a declaration.
    if (c == kCdata[sequence_index_]) {
      if (++sequence_index_ == kCdata.length) {
        state_ = State::kInCommentLike;
        sequence_ = kCdataEnd;
        sequence_index_ = 0;
        section_start_ = index_ + 1;
      }
    } else {
      sequence_index_ = 0;
      state_ = State::kInDeclaration;
      StateInDeclaration(c);
    }
  }

  // Skips to the next `c`; at the end of the text, stops on its last
  // character (the main loop steps past it).
  bool FastForwardTo(int c) {
    // Begins after the current character, so callers that may already be standing on the target
    // test `c` first.
    while (++index_ < length_) {
      if (buffer_[index_] == c) {
        return true;
      }
    }
    index_ = length_ - 1;
    return false;
  }

  // Comments end with `-->` and CDATA with `]]>`, each allowing the first
  // character repeated (`--->`).
  void StateInCommentLike(int c) {
    if (c == sequence_[sequence_index_]) {
      if (++sequence_index_ == sequence_.length) {
        // The second offset is that of the closing `>`, so the range still contains the two
        // characters before it: `<!--ab-->` gives 4 and 8, with the content ending at 6.
        Emit(sequence_.chars == kCdataEnd.chars ? HtmlToken::kCdataClosed
                                                : HtmlToken::kCommentClosed,
             section_start_, index_);
        sequence_index_ = 0;
        section_start_ = index_ + 1;
        state_ = State::kText;
      }
    } else if (sequence_index_ == 0) {
      if (FastForwardTo(sequence_[0])) {
        sequence_index_ = 1;
      }
    } else if (c != sequence_[sequence_index_ - 1]) {
      // No retry with the current character is needed: both sequences begin with a doubled
      // character, so one that could start a new match has been caught by the test above.
      sequence_index_ = 0;
    }
  }

  // XML lets a name start with anything but whitespace, `/` and `>`, so `<_a>` is a tag there. In
  // HTML a letter is required, and `a <3` stays text.
  bool IsTagStartChar(int c) const {
    return xml_ ? !IsEndOfTagSection(c) : IsAsciiAlpha(c);
  }

  // `offset` counts the characters of the end tag taken as matched: 4 stands for `</` and the
  // first two letters of the name. The special flag is provisional until the rest of the name has
  // matched.
  void StartSpecial(Sequence sequence, int offset) {
    is_special_ = true;
    sequence_ = sequence;
    sequence_index_ = offset;
    state_ = State::kSpecialStartSequence;
  }

  void StateBeforeTagName(int c) {
    if (c == kExclamationMark) {
      state_ = State::kBeforeDeclaration;
      section_start_ = index_ + 1;
    } else if (c == kQuestionMark) {
      state_ = State::kInProcessingInstruction;
      section_start_ = index_ + 1;
    } else if (IsTagStartChar(c)) {
      const int lower = c | kToLowerBit;
      section_start_ = index_;
      // XML has no raw-text elements, so the checks for special names are skipped.
      if (xml_) {
        state_ = State::kInTagName;
      } else if (lower == kScriptEnd[2]) {
        state_ = State::kBeforeSpecialS;
      } else if (lower == kTitleEnd[2] || lower == kXmpEnd[2]) {
        state_ = State::kBeforeSpecialT;
      } else {
        state_ = State::kInTagName;
      }
    } else if (c == kSlash) {
      state_ = State::kBeforeClosingTagName;
    } else {
      state_ = State::kText;
      // Handled again as text, because the character may itself be a `<` or an ampersand.
      StateText(c);
    }
  }

  void StateInTagName(int c) {
    if (IsEndOfTagSection(c)) {
      Emit(HtmlToken::kOpenTagName, section_start_, index_);
      // -1 means that no section is open. The ending character is passed on, as it may be the `/`
      // or `>` that closes the tag.
      section_start_ = -1;
      state_ = State::kBeforeAttributeName;
      StateBeforeAttributeName(c);
    }
  }

  void StateBeforeClosingTagName(int c) {
    if (IsWhitespace(c)) {
      // Ignored.
    } else if (c == kGt) {
      state_ = State::kText;
    } else {
      // Something like `</3>` is not a closing tag; what lies between the slash and the `>` is
      // emitted as a comment.
      state_ = IsTagStartChar(c) ? State::kInClosingTagName
                                 : State::kInSpecialComment;
      section_start_ = index_;
    }
  }

  void StateInClosingTagName(int c) {
    if (c == kGt || IsWhitespace(c)) {
      Emit(HtmlToken::kCloseTag, section_start_, index_);
      section_start_ = -1;
      state_ = State::kAfterClosingTagName;
      StateAfterClosingTagName(c);
    }
  }

  void StateAfterClosingTagName(int c) {
    // Whatever follows the name in a closing tag, attributes included, is skipped up to `>`.
    if (c == kGt || FastForwardTo(kGt)) {
      state_ = State::kText;
      section_start_ = index_ + 1;
    }
  }

  void StateBeforeAttributeName(int c) {
    if (c == kGt) {
      Emit(HtmlToken::kOpenTagEnd, index_, 0);
      // The flag set while reading the name takes effect here, once the attributes are over and
      // the raw text begins.
      if (is_special_) {
        state_ = State::kInSpecialTag;
        sequence_index_ = 0;
      } else {
        state_ = State::kText;
      }
      section_start_ = index_ + 1;
    } else if (c == kSlash) {
      state_ = State::kInSelfClosingTag;
    } else if (!IsWhitespace(c)) {
      // The character is taken without being examined, so a leading `=` becomes part of the name,
      // as in `<a =b>`.
      state_ = State::kInAttributeName;
      section_start_ = index_;
    }
  }

  void StateInSelfClosingTag(int c) {
    if (c == kGt) {
      Emit(HtmlToken::kSelfClosingTag, index_, 0);
      state_ = State::kText;
      section_start_ = index_ + 1;
      // A self-closed `<script/>` has no content, so raw-text mode must not start.
      is_special_ = false;
    } else if (!IsWhitespace(c)) {
      state_ = State::kBeforeAttributeName;
      // A slash not followed by `>` only separates: `<a/b>` reads `b` as an attribute.
      StateBeforeAttributeName(c);
    }
  }

  void StateInAttributeName(int c) {
    if (c == kEq || IsEndOfTagSection(c)) {
      Emit(HtmlToken::kAttributeName, section_start_, index_);
      // Remembers where the name ended; an attribute without a value reports this offset as its
      // end.
      section_start_ = index_;
      state_ = State::kAfterAttributeName;
      StateAfterAttributeName(c);
    }
  }

  void StateAfterAttributeName(int c) {
    if (c == kEq) {
      state_ = State::kBeforeAttributeValue;
    } else if (c == kSlash || c == kGt) {
      Emit(HtmlToken::kAttributeEnd, static_cast<int>(Quote::kNoValue),
           section_start_);
      section_start_ = -1;
      state_ = State::kBeforeAttributeName;
      StateBeforeAttributeName(c);
    } else if (!IsWhitespace(c)) {
      // Another name begins, so the previous attribute had no value. In `<a b c>` the end of `b`
      // is reported as 4 when `c` is reached.
      Emit(HtmlToken::kAttributeEnd, static_cast<int>(Quote::kNoValue),
           section_start_);
      state_ = State::kInAttributeName;
      section_start_ = index_;
    }
  }

  void StateBeforeAttributeValue(int c) {
    if (c == kDoubleQuote) {
      state_ = State::kInAttributeValueDq;
      section_start_ = index_ + 1;
    } else if (c == kSingleQuote) {
      state_ = State::kInAttributeValueSq;
      section_start_ = index_ + 1;
    } else if (!IsWhitespace(c)) {
      section_start_ = index_;
      state_ = State::kInAttributeValueNq;
      // This character already belongs to the value, or ends it at once: `<a b=>` gives an empty
      // unquoted value.
      StateInAttributeValueNoQuotes(c);
    }
  }

  void HandleInAttributeValue(int c, int quote) {
    if (c == quote) {
      // Emitted even when empty, so `b=""` still yields a data token before its end token.
      Emit(HtmlToken::kAttributeData, section_start_, index_);
      section_start_ = -1;
      // The end offset lies past the closing quote; an unquoted value ends on the character after
      // it, without the extra one.
      Emit(HtmlToken::kAttributeEnd,
           static_cast<int>(quote == kDoubleQuote ? Quote::kDouble
                                                  : Quote::kSingle),
           index_ + 1);
      state_ = State::kBeforeAttributeName;
    } else if (c == kAmp) {
      StartEntity();
    }
  }

  void StateInAttributeValueNoQuotes(int c) {
    // A slash does not end an unquoted value, so `<a href=/x/>` has the value `/x/` and is not
    // self-closing.
    if (IsWhitespace(c) || c == kGt) {
      Emit(HtmlToken::kAttributeData, section_start_, index_);
      section_start_ = -1;
      Emit(HtmlToken::kAttributeEnd, static_cast<int>(Quote::kUnquoted),
           index_);
      state_ = State::kBeforeAttributeName;
      StateBeforeAttributeName(c);
    } else if (c == kAmp) {
      StartEntity();
    }
  }

  void StateBeforeDeclaration(int c) {
    if (c == kOpeningSquareBracket) {
      state_ = State::kCdataSequence;
      sequence_index_ = 0;
    } else {
      state_ = c == kDash ? State::kBeforeComment : State::kInDeclaration;
    }
  }

  void StateInDeclaration(int c) {
    if (c == kGt || FastForwardTo(kGt)) {
      // The range leaves out both delimiters: `<!doctype html>` gives 2 to 14.
      Emit(HtmlToken::kDeclaration, section_start_, index_);
      state_ = State::kText;
      section_start_ = index_ + 1;
    }
  }

  void StateInProcessingInstruction(int c) {
    if (c == kGt || FastForwardTo(kGt)) {
      // Ends at the first `>`, so the final `?` of `<?xml ?>` stays in the range.
      Emit(HtmlToken::kProcessingInstruction, section_start_, index_);
      state_ = State::kText;
      section_start_ = index_ + 1;
    }
  }

  void StateBeforeComment(int c) {
    if (c == kDash) {
      state_ = State::kInCommentLike;
      sequence_ = kCommentEnd;
      // Short comments (`<!-->`) end at once.
      sequence_index_ = 2;
      section_start_ = index_ + 1;
    } else {
      state_ = State::kInDeclaration;
    }
  }

  void StateInSpecialComment(int c) {
    if (c == kGt || FastForwardTo(kGt)) {
      Emit(HtmlToken::kComment, section_start_, index_);
      state_ = State::kText;
      section_start_ = index_ + 1;
    }
  }

  // The second letter separates script, style and the other names in s. On a mismatch the
  // character is handled again, so in `<s>` the `>` still ends the name.
  void StateBeforeSpecialS(int c) {
    const int lower = c | kToLowerBit;
    if (lower == kScriptEnd[3]) {
      StartSpecial(kScriptEnd, 4);
    } else if (lower == kStyleEnd[3]) {
      StartSpecial(kStyleEnd, 4);
    } else {
      state_ = State::kInTagName;
      StateInTagName(c);
    }
  }

  void StateBeforeSpecialT(int c) {
    const int lower = c | kToLowerBit;
    if (lower == kTitleEnd[3]) {
      StartSpecial(kTitleEnd, 4);
    } else if (lower == kTextareaEnd[3]) {
      StartSpecial(kTextareaEnd, 4);
    } else if (lower == kXmpEnd[3]) {
      StartSpecial(kXmpEnd, 4);
    } else {
      state_ = State::kInTagName;
      StateInTagName(c);
    }
  }

  // index_ is on the ampersand and the main loop steps past it, so the decoder starts at the
  // character behind it. base_state_ selects the decoding mode and later the kind of token to
  // emit.
  void StartEntity() {
    base_state_ = state_;
    state_ = State::kInEntity;
    entity_start_ = index_;
    StartDecoding(xml_ ? DecodingMode::kStrict
                  : base_state_ == State::kText ||
                          base_state_ == State::kInSpecialTag
                      ? DecodingMode::kLegacy
                      : DecodingMode::kAttribute);
  }

  void StateInEntity() {
    // The decoder reads ahead as far as it needs in this one call. On success EmitCodePoint has
    // already put index_ on the reference's last character.
    const int length = DecoderWrite(index_);
    if (length >= 0) {
      state_ = base_state_;
      if (length == 0) {
        // Not a reference: stepping back cancels the main loop's step, so the character after the
        // ampersand is read again in the restored state. section_start_ was not moved, so the
        // ampersand remains literal.
        index_ -= 1;
      }
    } else {
      if (index_ < length_ && buffer_[index_] == kAmp) {
        state_ = base_state_;
        index_ -= 1;
        return;
      }
      // The text ended inside the reference. This ends the loop with kInEntity still set, which
      // tells Finish to settle it.
      index_ = length_ - 1;
    }
  }

  // Emits the text or attribute value read so far at the end of the text.
  void Cleanup() {
    // Moving section_start_ to the end after emitting keeps HandleTrailingData from emitting the
    // same characters again.
    if (section_start_ != index_) {
      // A partly matched end tag, such as `</scr`, is left to HandleTrailingData.
      if (state_ == State::kText ||
          (state_ == State::kInSpecialTag && sequence_index_ == 0)) {
        Emit(HtmlToken::kText, section_start_, index_);
        section_start_ = index_;
      } else if (state_ == State::kInAttributeValueDq ||
                 state_ == State::kInAttributeValueSq ||
                 state_ == State::kInAttributeValueNq) {
        Emit(HtmlToken::kAttributeData, section_start_, index_);
        section_start_ = index_;
      }
    }
  }

  // The loop steps index_ after each handler, so a handler that wants to go on at some offset must
  // leave index_ one before it.
  void Parse() {
    while (index_ < length_ && !overflow_) {
      const int c = buffer_[index_];
      switch (state_) {
        case State::kText:
          StateText(c);
          break;
        case State::kSpecialStartSequence:
          StateSpecialStartSequence(c);
          break;
        case State::kInSpecialTag:
          StateInSpecialTag(c);
          break;
        case State::kCdataSequence:
          StateCdataSequence(c);
          break;
        case State::kInAttributeValueDq:
          HandleInAttributeValue(c, kDoubleQuote);
          break;
        case State::kInAttributeName:
          StateInAttributeName(c);
          break;
        case State::kInCommentLike:
          StateInCommentLike(c);
          break;
        case State::kInSpecialComment:
          StateInSpecialComment(c);
          break;
        case State::kBeforeAttributeName:
          StateBeforeAttributeName(c);
          break;
        case State::kInTagName:
          StateInTagName(c);
          break;
        case State::kInClosingTagName:
          StateInClosingTagName(c);
          break;
        case State::kBeforeTagName:
          StateBeforeTagName(c);
          break;
        case State::kAfterAttributeName:
          StateAfterAttributeName(c);
          break;
        case State::kInAttributeValueSq:
          HandleInAttributeValue(c, kSingleQuote);
          break;
        case State::kBeforeAttributeValue:
          StateBeforeAttributeValue(c);
          break;
        case State::kBeforeClosingTagName:
          StateBeforeClosingTagName(c);
          break;
        case State::kAfterClosingTagName:
          StateAfterClosingTagName(c);
          break;
        case State::kBeforeSpecialS:
          StateBeforeSpecialS(c);
          break;
        case State::kBeforeSpecialT:
          StateBeforeSpecialT(c);
          break;
        case State::kInAttributeValueNq:
          StateInAttributeValueNoQuotes(c);
          break;
        case State::kInSelfClosingTag:
          StateInSelfClosingTag(c);
          break;
        case State::kInDeclaration:
          StateInDeclaration(c);
          break;
        case State::kBeforeDeclaration:
          StateBeforeDeclaration(c);
          break;
        case State::kBeforeComment:
          StateBeforeComment(c);
          break;
        case State::kInProcessingInstruction:
          StateInProcessingInstruction(c);
          break;
        case State::kInEntity:
          StateInEntity();
          break;
      }
      ++index_;
    }
    Cleanup();
  }

  void Finish() {
    if (state_ == State::kInEntity) {
      // May emit a reference that lacks its semicolon. For text ending in `&noti` this emits the
      // sign for `&not`, and the `i` left over goes out as trailing text.
      DecoderEnd();
      state_ = base_state_;
    }
    HandleTrailingData();
  }

  void HandleTrailingData() {
    const int end = length_;
    if (section_start_ >= end) {
      return;
    }
    switch (state_) {
      case State::kInCommentLike:
        // Unfinished comments and CDATA have kinds of their own, and their range runs to the end
        // of the text with no terminator inside it.
        Emit(sequence_.chars == kCdataEnd.chars ? HtmlToken::kCdata
                                                : HtmlToken::kComment,
             section_start_, end);
        break;
      case State::kInTagName:
      case State::kBeforeAttributeName:
      case State::kBeforeAttributeValue:
      case State::kAfterAttributeName:
      case State::kInAttributeName:
      case State::kInAttributeValueSq:
      case State::kInAttributeValueDq:
      case State::kInAttributeValueNq:
      case State::kInClosingTagName:
        // An unfinished tag is dropped.
        break;
      default:
        // Here a lone `<` or a partial end tag turns out to be text after all.
        Emit(HtmlToken::kText, section_start_, end);
        break;
    }
  }

  // Flushes what came before the ampersand, then moves past the reference. For `a&lt;b` the text
  // is 0 to 1, the code point 60 goes out with offset 5, and index_ is left at 4 for the loop to
  // step to `b`. A second call for the same reference flushes nothing, since section_start_ is by
  // then past entity_start_.
  void EmitCodePoint(int code_point, int consumed) {
    if (base_state_ != State::kText && base_state_ != State::kInSpecialTag) {
      if (section_start_ < entity_start_) {
        Emit(HtmlToken::kAttributeData, section_start_, entity_start_);
      }
      section_start_ = entity_start_ + consumed;
      index_ = section_start_ - 1;
      Emit(HtmlToken::kAttributeEntity, code_point, 0);
    } else {
      if (section_start_ < entity_start_) {
        Emit(HtmlToken::kText, section_start_, entity_start_);
      }
      section_start_ = entity_start_ + consumed;
      index_ = section_start_ - 1;
      Emit(HtmlToken::kTextEntity, code_point, section_start_);
    }
  }

  // --- The character reference decoder.

  int Tree(int64_t index) const {
    // Reading outside the tree gives 0, a node with neither value nor branch, so a walk that
    // leaves the tree ends as a failed match.
    return index >= 0 && index < static_cast<int64_t>(tree_.size())
               ? tree_[static_cast<size_t>(index)]
               : 0;
  }

  void StartDecoding(DecodingMode mode) {
    decode_mode_ = mode;
    decoder_state_ = DecoderState::kEntityStart;
    result_ = 0;
    tree_index_ = 0;
    // consumed_ starts with the ampersand counted, and excess_ with the character about to be
    // examined.
    excess_ = 1;
    consumed_ = 1;
    run_consumed_ = 0;
  }

  // The characters the reference took, 0 when it is none, -1 when the
  // text ended inside it.
  int DecoderWrite(int offset) {
    switch (decoder_state_) {
      case DecoderState::kEntityStart:
        if (At(offset) == kNumber) {
          decoder_state_ = DecoderState::kNumericStart;
          consumed_ += 1;
          return StateNumericStart(offset + 1);
        }
        decoder_state_ = DecoderState::kNamedEntity;
        return StateNamedEntity(offset);
      case DecoderState::kNumericStart:
        return StateNumericStart(offset);
      case DecoderState::kNumericDecimal:
        return StateNumericDecimal(offset);
      case DecoderState::kNumericHex:
        return StateNumericHex(offset);
      case DecoderState::kNamedEntity:
        return StateNamedEntity(offset);
    }
    return 0;
  }

  int StateNumericStart(int offset) {
    if (offset >= length_) {
      return -1;
    }
    if ((buffer_[offset] | kToLowerBit) == kLowerX) {
      decoder_state_ = DecoderState::kNumericHex;
      consumed_ += 1;
      return StateNumericHex(offset + 1);
    }
    decoder_state_ = DecoderState::kNumericDecimal;
    return StateNumericDecimal(offset);
  }

  void AddDigit(int base, int digit) {
    // Capping at each step keeps the product far inside 64 bits. `&#99999999999;` stops at
    // 0x110000 and becomes U+FFFD.
    result_ = std::min(result_ * base + digit, kPastCodePoints);
  }

  int StateNumericHex(int offset) {
    while (offset < length_) {
      const int c = buffer_[offset];
      if (IsDigit(c) || IsHexLetter(c)) {
        // Setting bit 0x20 folds the case, so `F` and `f` both give 102 - 97 + 10 = 15.
        AddDigit(16, c <= kNine ? c - kZero : (c | kToLowerBit) - kLowerA + 10);
        ++consumed_;
        ++offset;
      } else {
        // The 3 is the length of the bare `&#x` prefix; for decimal references it is 2.
        return EmitNumericEntity(c, 3);
      }
    }
    return -1;
  }

  int StateNumericDecimal(int offset) {
    while (offset < length_) {
      const int c = buffer_[offset];
      if (IsDigit(c)) {
        AddDigit(10, c - kZero);
        ++consumed_;
        ++offset;
      } else {
        return EmitNumericEntity(c, 2);
      }
    }
    return -1;
  }

  int EmitNumericEntity(int last, int expected_length) {
    // No digits were read, so `&#;` remains text.
    if (consumed_ <= expected_length) {
      return 0;
    }
    // The semicolon counts as part of the reference: `&#65;` consumes 5 characters, while `&#65 `
    // consumes 4 and is refused in strict mode.
    if (last == kSemi) {
      consumed_ += 1;
    } else if (decode_mode_ == DecodingMode::kStrict) {
      return 0;
    }
    EmitCodePoint(ReplaceCodePoint(result_), consumed_);
    return consumed_;
  }

  // Returns the index of the child for `c`, or -1. A node stores its children in one of three
  // ways: a single one directly behind it, a jump table over a range of characters, or sorted keys
  // followed by child indexes.
  int DetermineBranch(int current, int64_t node_index, int c) const {
    const int branch_count = (current & kBranchLength) >> 7;
    const int jump_offset = current & kJumpTable;
    if (branch_count == 0) {
      return jump_offset != 0 && c == jump_offset
                 ? static_cast<int>(std::min<int64_t>(node_index, INT32_MAX))
                 : -1;
    }
    if (jump_offset) {
      // Table entries are child indexes plus one, so an empty entry of 0 becomes -1. With the
      // first character 97, `b` reads entry 1, and a stored 41 there means node 40.
      const int value = c - jump_offset;
      return value < 0 || value >= branch_count ? -1
                                                : Tree(node_index + value) - 1;
    }
    // Keys packed two to a node, sorted: a binary search.
    const int packed_key_slots = (branch_count + 1) >> 1;
    int lo = 0;
    int hi = branch_count - 1;
    while (lo <= hi) {
      const int mid = (lo + hi) >> 1;
      // Even keys sit in the low byte and odd ones in the high byte. With 5 branches the keys fill
      // 3 nodes: key 3 is the high byte of the second, and its child index is found at 3 + 3 = 6.
      // These indexes are stored without the added one.
      const int packed = Tree(node_index + (mid >> 1));
      const int mid_key = (packed >> ((mid & 1) * 8)) & 0xff;
      if (mid_key < c) {
        lo = mid + 1;
      } else if (mid_key > c) {
        hi = mid - 1;
      } else {
        return Tree(node_index + packed_key_slots + mid);
      }
    }
    return -1;
  }

  // Walks the tree for the longest known name. result_ remembers the last node whose value may
  // stand without a semicolon, consumed_ the characters up to it, and excess_ those read since.
  // For `&lt;` in text, `t` sets consumed_ to 3 and the semicolon brings the total to 4.
  int StateNamedEntity(int offset) {
    int current = Tree(tree_index_);
    int value_length = (current & kValueLength) >> 14;
    while (offset < length_) {
      if (value_length == 0 && (current & kFlag13) != 0) {
        // A run of characters with no branches.
        const int run_length = (current & kBranchLength) >> 7;
        if (run_consumed_ == 0) {
          const int first = current & kJumpTable;
          if (buffer_[offset] != first) {
            return result_ == 0 ? 0 : EmitNotTerminatedNamedEntity();
          }
          ++offset;
          ++excess_;
          ++run_consumed_;
        }
        while (run_consumed_ < run_length) {
          if (offset >= length_) {
            return -1;
          }
          // The first character sits in the node itself; the others are packed two to a node
          // behind it, low byte first.
          const int char_index = run_consumed_ - 1;
          const int packed = Tree(tree_index_ + 1 + (char_index >> 1));
          const int expected =
              char_index % 2 == 0 ? packed & 0xff : (packed >> 8) & 0xff;
          if (buffer_[offset] != expected) {
            run_consumed_ = 0;
            return result_ == 0 ? 0 : EmitNotTerminatedNamedEntity();
          }
          ++offset;
          ++excess_;
          ++run_consumed_;
        }
        run_consumed_ = 0;
        // Skips the run's header and its packed nodes: a run of 5 has 4 characters in 2 nodes, so
        // the walk moves on by 3.
        tree_index_ += 1 + (run_length >> 1);
        current = Tree(tree_index_);
        value_length = (current & kValueLength) >> 14;
      }
      if (offset >= length_) {
        break;
      }
      const int c = buffer_[offset];
      // A value that needs a semicolon and has no `;` branch of its own.
      if (c == kSemi && value_length != 0 && (current & kFlag13) != 0) {
        return EmitNamedEntityData(tree_index_, value_length,
                                   consumed_ + excess_);
      }
      // Children start behind the node's own value, which takes up value_length nodes, or one when
      // there is no value.
      tree_index_ =
          DetermineBranch(current, tree_index_ + std::max(1, value_length), c);
      if (tree_index_ < 0) {
        // With a shorter name remembered, that one is used: `&notit;` in text gives the sign for
        // `&not` followed by `it;`. An attribute refuses this when the walk has gone past the
        // remembered name, or when the next character is `=`, a letter or a digit.
        return result_ == 0 ||
                       (decode_mode_ == DecodingMode::kAttribute &&
                        (value_length == 0 || IsEntityInAttributeInvalidEnd(c)))
                   ? 0
                   : EmitNotTerminatedNamedEntity();
      }
      current = Tree(tree_index_);
      value_length = (current & kValueLength) >> 14;
      if (value_length != 0) {
        if (c == kSemi) {
          return EmitNamedEntityData(tree_index_, value_length,
                                     consumed_ + excess_);
        }
        // The value may stand without its semicolon, so it becomes the fallback while the walk
        // looks for a longer name.
        if (decode_mode_ != DecodingMode::kStrict && (current & kFlag13) == 0) {
          result_ = tree_index_;
          consumed_ += excess_;
          excess_ = 0;
        }
      }
      ++offset;
      ++excess_;
    }
    return -1;
  }

  int EmitNotTerminatedNamedEntity() {
    const int value_length = (Tree(result_) & kValueLength) >> 14;
    EmitNamedEntityData(result_, value_length, consumed_);
    return consumed_;
  }

  // A value length of 1 keeps the code in the node's low 13 bits, 2 keeps it in the next node, and
  // 3 holds two 16-bit values that go out as two tokens for the same range.
  int EmitNamedEntityData(int64_t result, int value_length, int consumed) {
    EmitCodePoint(value_length == 1 ? Tree(result) & ~(kValueLength | kFlag13)
                                    : Tree(result + 1),
                  consumed);
    if (value_length == 3) {
      EmitCodePoint(Tree(result + 2), consumed);
    }
    return consumed;
  }

  int DecoderEnd() {
    switch (decoder_state_) {
      case DecoderState::kNamedEntity:
        // In an attribute the text must have ended exactly on the remembered name; if the walk had
        // gone further, the characters stay as they are.
        return result_ != 0 && (decode_mode_ != DecodingMode::kAttribute ||
                                result_ == tree_index_)
                   ? EmitNotTerminatedNamedEntity()
                   : 0;
      case DecoderState::kNumericDecimal:
        // The 0 stands for a following character that is not a semicolon, so strict mode refuses
        // the reference.
        return EmitNumericEntity(0, 2);
      case DecoderState::kNumericHex:
        return EmitNumericEntity(0, 3);
      case DecoderState::kNumericStart:
      case DecoderState::kEntityStart:
        return 0;
    }
    return 0;
  }

  const Char* const buffer_;
  const int length_;
  const bool xml_;
  const size_t max_ints_;
  std::vector<int32_t>* const tokens_;  // Not owned; outlives this.
  const std::span<const uint16_t> tree_;
  bool overflow_ = false;

  State state_ = State::kText;
  // Start of the pending text, name or value; -1 while none is open.
  int section_start_ = 0;
  int index_ = 0;
  // Offset of the ampersand of the reference being decoded.
  int entity_start_ = 0;
  State base_state_ = State::kText;
  // Set while an opening tag's name may still be one whose content is raw text, and cleared at its
  // end tag, on a mismatch or by self-closing.
  bool is_special_ = false;
  // The run being matched in comments, CDATA and raw text; sequence_index_ counts how many of its
  // characters have matched.
  Sequence sequence_ = kCdata;
  int sequence_index_ = 0;

  DecoderState decoder_state_ = DecoderState::kEntityStart;
  DecodingMode decode_mode_ = DecodingMode::kStrict;
  // Characters of the reference accepted so far, the ampersand included.
  int consumed_ = 1;
  // A tree index, or a numeric reference's value (at most
  // `kPastCodePoints`).
  int64_t result_ = 0;
  int64_t tree_index_ = 0;
  // Characters read since consumed_ was last brought up to date; used for named references.
  int excess_ = 1;
  // Characters matched in the current run; goes back to 0 when the run ends or fails.
  int run_consumed_ = 0;
};

template <typename Char>
bool Tokenize(std::span<const Char> text,
              bool xml,
              size_t max_ints,
              std::vector<int32_t>* tokens) {
  // Offsets are 32-bit, as the script's string positions.
  if (text.size() > static_cast<size_t>(INT32_MAX) - 2) {
    return false;
  }
  return Tokenizer<Char>(text, xml, max_ints, tokens).Run();
}

}  // namespace

// Bytes are taken as character codes and not decoded as UTF-8, so offsets count bytes.
bool TokenizeHtml(std::span<const uint8_t> text,
                  bool xml,
                  size_t max_ints,
                  std::vector<int32_t>* tokens) {
  return Tokenize(text, xml, max_ints, tokens);
}

// Offsets count 16-bit units, so a surrogate pair takes up two.
bool TokenizeHtml(std::span<const uint16_t> text,
                  bool xml,
                  size_t max_ints,
                  std::vector<int32_t>* tokens) {
  return Tokenize(text, xml, max_ints, tokens);
}

}  // namespace blink
