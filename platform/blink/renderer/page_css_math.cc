/*
 * Turns the text of a CSS math function into pixels. IsMathLength is the quick test of how a value
 * starts, MathBasesOf gathers what relative units are measured against, and EvaluateMathLength
 * runs a recursive-descent parser that computes while it reads and builds no tree. Sums call
 * products, products call primaries, and a primary calls back into sums for what stands in
 * parentheses. The parser's methods share one read position, and an empty optional from any of
 * them ends the whole parse.
 */
#include "platform/blink/renderer/page_css_math.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace blink {

namespace {

// A resolved term: pixels, or a plain number.
struct Term {
  float value = 0;
  bool length = false;
};

// Keeps a view of the text and a reference to the bases, so both must outlive it. One object
// serves one parse, as the position is not set back to the start.
class MathParser {
 public:
  MathParser(std::string_view text, const MathBases& bases)
      : text_(text), bases_(bases) {}

  std::optional<Term> Whole() {
    std::optional<Term> term = Primary();
    SkipSpaces();
    // One primary must fill the whole text, so "calc(1px) + 2px" fails on what is left over. The
    // finite test turns away a result that overflowed a float.
    if (!term || at_ != text_.size() || !std::isfinite(term->value)) {
      return std::nullopt;
    }
    return term;
  }

 private:
  void SkipSpaces() {
    // The cast is needed: isspace() is undefined for a negative char, which a byte of UTF-8 text
    // can be.
    while (at_ < text_.size() &&
           std::isspace(static_cast<unsigned char>(text_[at_]))) {
      ++at_;
    }
  }

  bool Eat(char c) {
    SkipSpaces();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  // A sum: products joined by " + " and " - " (white space around them,
  // which tells them from a number's sign).
  std::optional<Term> Sum() {
    std::optional<Term> value = Product();
    while (value) {
      SkipSpaces();
      // Without white space after it, the sign is no operator: in "calc(1px +2px)" the sum ends at
      // 1px, and Arguments then meets '+' where it needs a comma or ')' and fails.
      if (at_ + 1 >= text_.size() || (text_[at_] != '+' && text_[at_] != '-') ||
          !std::isspace(static_cast<unsigned char>(text_[at_ + 1]))) {
        return value;
      }
      const float sign = text_[at_] == '+' ? 1.0f : -1.0f;
      ++at_;
      std::optional<Term> right = Product();
      if (!right) {
        return std::nullopt;
      }
      // A zero number stands for a zero length.
      if (value->length != right->length && value->value != 0 &&
          right->value != 0) {
        return std::nullopt;
      }
      // One length makes the sum a length: 0 + 10px gives 10 pixels, while 5 + 10px was refused
      // above.
      value = Term{value->value + sign * right->value,
                   value->length || right->length};
    }
    return value;
  }

  std::optional<Term> Product() {
    std::optional<Term> value = Primary();
    while (value) {
      const size_t before = at_;
      if (Eat('*')) {
        std::optional<Term> right = Primary();
        // At most one factor is a length: 2 * 3px is 6 pixels, 2px * 3px fails.
        if (!right || (value->length && right->length)) {
          return std::nullopt;
        }
        value =
            Term{value->value * right->value, value->length || right->length};
      } else if (Eat('/')) {
        std::optional<Term> right = Primary();
        // The divisor must be a plain number other than 0: 12px / 4 is 3 pixels, 12px / 4px fails.
        if (!right || right->length || right->value == 0) {
          return std::nullopt;
        }
        value = Term{value->value / right->value, value->length};
      } else {
        at_ = before;
        return value;
      }
    }
    return value;
  }

  // Comma-separated sums up to the closing parenthesis.
  std::optional<std::vector<Term>> Arguments() {
    std::vector<Term> list;
    // A sum is read before the first test for a comma, so "min()" fails and a returned list holds
    // at least one term, which the callers' reads of the first one rely on.
    do {
      std::optional<Term> term = Sum();
      if (!term) {
        return std::nullopt;
      }
      list.push_back(*term);
    } while (Eat(','));
    if (!Eat(')')) {
      return std::nullopt;
    }
    return list;
  }

  // Nesting is bounded: a page's text steers the recursion.
  std::optional<Term> Primary() {
    // A number inside parentheses takes a level of its own, so 31 nested pairs around it pass and
    // 32 fail. A refusal leaves the count raised, which does no harm because the whole parse ends
    // with it.
    if (++depth_ > kMostDepth) {
      return std::nullopt;
    }
    std::optional<Term> term = NestedPrimary();
    --depth_;
    return term;
  }

  std::optional<Term> NestedPrimary() {
    SkipSpaces();
    if (at_ >= text_.size()) {
      return std::nullopt;
    }
    const char c = text_[at_];
    if (c == '(') {
      ++at_;
      std::optional<std::vector<Term>> list = Arguments();
      if (!list || list->size() != 1) {
        return std::nullopt;
      }
      return list->front();
    }
    if (std::isalpha(static_cast<unsigned char>(c))) {
      size_t end = at_;
      while (end < text_.size() &&
             (std::isalpha(static_cast<unsigned char>(text_[end])) ||
              text_[end] == '-')) {
        ++end;
      }
      std::string name(text_.substr(at_, end - at_));
      for (char& ch : name) {
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      }
      // The parenthesis must follow the name directly, so a bare word such as "auto" fails here.
      if (end >= text_.size() || text_[end] != '(') {
        return std::nullopt;
      }
      at_ = end + 1;
      std::optional<std::vector<Term>> list = Arguments();
      if (!list) {
        return std::nullopt;
      }
      bool length = false;
      for (const Term& term : *list) {
        length = length || term.length;
      }
      // The arguments must be of one kind, zero again excepted: min(0, 10px) is a length of 0,
      // min(5, 10px) fails.
      for (const Term& term : *list) {
        if (term.length != length && term.value != 0) {
          return std::nullopt;
        }
      }
      auto at = [&](size_t i) { return (*list)[i].value; };
      if (name == "calc" && list->size() == 1) {
        return Term{at(0), length};
      }
      if (name == "min" || name == "max") {
        float value = at(0);
        for (const Term& term : *list) {
          value = name == "min" ? std::min(value, term.value)
                                : std::max(value, term.value);
        }
        return Term{value, length};
      }
      if (name == "clamp" && list->size() == 3) {
        // The lower bound wins where the bounds cross: clamp(20px, 5px, 10px) takes min(5, 10) =
        // 5, then max(20, 5) = 20.
        return Term{std::max(at(0), std::min(at(1), at(2))), length};
      }
      return std::nullopt;
    }
    return Number();
  }

  std::optional<Term> Number() {
    // strtof() needs a terminated string, which a view does not promise; the copy gives it one and
    // is kept to 64 characters.
    const std::string rest(text_.substr(at_, 64));
    char* end = nullptr;
    const float value = std::strtof(rest.c_str(), &end);
    if (end == rest.c_str()) {
      return std::nullopt;
    }
    at_ += static_cast<size_t>(end - rest.c_str());
    size_t unit_end = at_;
    while (unit_end < text_.size() &&
           (std::isalpha(static_cast<unsigned char>(text_[unit_end])) ||
            text_[unit_end] == '%')) {
      ++unit_end;
    }
    std::string unit(text_.substr(at_, unit_end - at_));
    at_ = unit_end;
    for (char& ch : unit) {
      ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    const float px = PixelsOf(unit);
    // NaN also arrives here for viewport units when the bases carry no viewport, so these fail
    // like an unknown unit.
    if (std::isnan(px)) {
      return std::nullopt;
    }
    if (unit.empty()) {
      return Term{value, false};
    }
    return Term{value * px, true};
  }

  // Pixels per one of `unit` (1 for a plain number); NaN for an unknown
  // unit or a percentage without a base.
  float PixelsOf(const std::string& unit) const {
    const float vw = bases_.viewport_width / 100;
    const float vh = bases_.viewport_height / 100;
    if (unit.empty() || unit == "px") {
      return 1;
    }
    if (unit == "%") {
      return bases_.percent / 100;
    }
    if (unit == "em") {
      return bases_.font_size;
    }
    if (unit == "rem") {
      return bases_.root_font_size;
    }
    if (unit == "ex" || unit == "ch") {
      return bases_.font_size / 2;
    }
    if (unit == "vw") {
      return vw;
    }
    if (unit == "vh") {
      return vh;
    }
    if (unit == "vmin") {
      return std::min(vw, vh);
    }
    if (unit == "vmax") {
      return std::max(vw, vh);
    }
    if (unit == "in") {
      // The absolute units all follow from 96 pixels to the inch: 12pt is 12 * 96 / 72 = 16
      // pixels, the same as 1pc.
      return 96;
    }
    if (unit == "cm") {
      return 96 / 2.54f;
    }
    if (unit == "mm") {
      return 96 / 25.4f;
    }
    if (unit == "q") {
      return 96 / 101.6f;
    }
    if (unit == "pt") {
      return 96.0f / 72;
    }
    if (unit == "pc") {
      return 16;
    }
    return NAN;
  }

  std::string_view text_;
  const MathBases& bases_;
  size_t at_ = 0;
  int depth_ = 0;
  static constexpr int kMostDepth = 32;
};

}  // namespace

bool IsMathLength(std::string_view text) {
  size_t start = 0;
  while (start < text.size() &&
         std::isspace(static_cast<unsigned char>(text[start]))) {
    ++start;
  }
  text.remove_prefix(start);
  // Only the start is compared, without regard to case, so a true answer does not promise that
  // EvaluateMathLength can parse the rest.
  for (std::string_view name : {"calc(", "min(", "max(", "clamp("}) {
    if (text.size() >= name.size()) {
      bool same = true;
      for (size_t i = 0; i < name.size() && same; ++i) {
        same = std::tolower(static_cast<unsigned char>(text[i])) == name[i];
      }
      if (same) {
        return true;
      }
    }
  }
  return false;
}

std::optional<float> EvaluateMathLength(std::string_view text,
                                        const MathBases& bases) {
  // A trailing "!important" is no part of the expression and would otherwise fail Whole() as
  // left-over text.
  const size_t important = text.find('!');
  if (important != std::string_view::npos) {
    text = text.substr(0, important);
  }
  std::optional<Term> term = MathParser(text, bases).Whole();
  // A plain number is no length unless it is 0: calc(0) gives 0, calc(5) gives nullopt.
  if (!term || (!term->length && term->value != 0)) {
    return std::nullopt;
  }
  return term->value;
}

MathBases MathBasesOf(const litehtml::element& element, float percent) {
  // Without a document the root's font size stays 16 and the viewport NaN, so "rem" still resolves
  // while "vw" and "vh" do not.
  MathBases bases{percent, static_cast<float>(element.get_font_size()), 16, NAN,
                  NAN};
  std::shared_ptr<litehtml::document> document = element.get_document();
  if (document) {
    if (litehtml::element::ptr root = document->root()) {
      bases.root_font_size = static_cast<float>(root->get_font_size());
    }
    if (litehtml::document_container* container = document->container()) {
      litehtml::position client;
      container->get_client_rect(client);
      bases.viewport_width = static_cast<float>(client.width);
      bases.viewport_height = static_cast<float>(client.height);
    }
  }
  return bases;
}

}  // namespace blink
