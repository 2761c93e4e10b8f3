// Feeds arbitrary page text to the page document's native tokenizer.
// Input: a flags byte (bit 0: XML rules, bit 1: the text as 16-bit units),
// then the text.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "platform/base/check.h"
#include "platform/blink/renderer/html_tokenizer.h"

namespace {

using blink::HtmlToken;

// What the tree builder may take as given: known kinds, positions inside
// the text (a range may start at -1, as the script tokenizer's does for a
// tag cut off by the end), code points that exist.
void CheckTokens(const std::vector<int32_t>& tokens, size_t length) {
  CHECK_EQ(tokens.size() % 3, 0u);
  const int64_t end = static_cast<int64_t>(length);
  for (size_t i = 0; i < tokens.size(); i += 3) {
    const int32_t a = tokens[i + 1];
    const int32_t b = tokens[i + 2];
    switch (static_cast<HtmlToken>(tokens[i])) {
      case HtmlToken::kTextEntity:
        CHECK(a >= 0 && a <= 0x10ffff);
        CHECK(b > 0 && b <= end);
        break;
      case HtmlToken::kAttributeEntity:
        CHECK(a >= 0 && a <= 0x10ffff);
        break;
      case HtmlToken::kOpenTagEnd:
      case HtmlToken::kSelfClosingTag:
        CHECK(a >= 0 && a < end);
        break;
      case HtmlToken::kAttributeEnd:
        CHECK(a >= 0 && a <= 3);
        CHECK(b >= -1 && b <= end);
        break;
      case HtmlToken::kText:
      case HtmlToken::kOpenTagName:
      case HtmlToken::kCloseTag:
      case HtmlToken::kAttributeName:
      case HtmlToken::kAttributeData:
      case HtmlToken::kDeclaration:
      case HtmlToken::kProcessingInstruction:
      case HtmlToken::kComment:
      case HtmlToken::kCommentClosed:
      case HtmlToken::kCdata:
      case HtmlToken::kCdataClosed:
        CHECK(a >= -1 && a <= b && b <= end);
        break;
      default:
        CHECK(false);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) {
    return 0;
  }
  const bool xml = data[0] & 1;
  const bool wide = data[0] & 2;
  const std::span<const uint8_t> bytes(data + 1, size - 1);
  constexpr size_t kMaxInts = size_t{1} << 24;
  std::vector<int32_t> tokens;
  if (wide) {
    std::vector<uint16_t> units(bytes.size() / 2);
    std::memcpy(units.data(), bytes.data(), units.size() * 2);
    CHECK(blink::TokenizeHtml(std::span<const uint16_t>(units), xml, kMaxInts,
                              &tokens));
    CheckTokens(tokens, units.size());
    return 0;
  }
  CHECK(blink::TokenizeHtml(bytes, xml, kMaxInts, &tokens));
  CheckTokens(tokens, bytes.size());
  // The same text in 16-bit units reads the same.
  const std::vector<uint16_t> units(bytes.begin(), bytes.end());
  std::vector<int32_t> wide_tokens;
  CHECK(blink::TokenizeHtml(std::span<const uint16_t>(units), xml, kMaxInts,
                            &wide_tokens));
  CHECK(wide_tokens == tokens);
  // A limit cuts the tokens short, never past it.
  if (tokens.size() > 3) {
    std::vector<int32_t> cut;
    CHECK(!blink::TokenizeHtml(bytes, xml, tokens.size() - 3, &cut));
    CHECK(cut.size() <= tokens.size() - 3);
  }
  return 0;
}
