#ifndef PLATFORM_BLINK_RENDERER_HTML_TOKENIZER_H_
#define PLATFORM_BLINK_RENDERER_HTML_TOKENIZER_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace blink {

// What the page document's tree builder hears from its tokenizer, one
// token per call it takes. Each token is three integers: the kind, then two
// operands (offsets are UTF-16 positions in the source text).
enum class HtmlToken : int32_t {
  kText = 1,               // start, end
  kTextEntity,             // code point, end of the reference
  kOpenTagName,            // start, end
  kOpenTagEnd,             // position of the `>`, -
  kSelfClosingTag,         // position of the `>`, -
  kCloseTag,               // start, end
  kAttributeName,          // start, end
  kAttributeData,          // start, end
  kAttributeEntity,        // code point, -
  kAttributeEnd,           // quote kind, end
  kDeclaration,            // start, end
  kProcessingInstruction,  // start, end
  kComment,                // start, end (nothing to cut)
  kCommentClosed,          // start, end (the closing `--` to cut)
  kCdata,                  // start, end (nothing to cut)
  kCdataClosed,            // start, end (the closing `]]` to cut)
};

// Tokenizes a whole document text (one write, then the end of input) as
// the DOM library's own script tokenizer does with entity decoding on, so
// that the tree built from either is the same. `xml` picks the XML rules.
// Appends the tokens to `tokens`; false, with `tokens` left partly filled,
// when they would pass `max_ints` integers. Bounds-safe on any input.
bool TokenizeHtml(std::span<const uint8_t> text,
                  bool xml,
                  size_t max_ints,
                  std::vector<int32_t>* tokens);
bool TokenizeHtml(std::span<const uint16_t> text,
                  bool xml,
                  size_t max_ints,
                  std::vector<int32_t>* tokens);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_HTML_TOKENIZER_H_
