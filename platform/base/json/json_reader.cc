/*
 * Turns JSON text into a Value by preparing a copy of the text, running the library's event parser
 * over it and letting ValueBuilder assemble the tree from the events. The relaxed options are
 * handled partly before parsing, by rewriting the copy, and partly by the parser, which skips
 * comments itself. When parsing stops, the builder's flags tell a depth refusal from a syntax
 * error, and the offset is turned into a line and column by walking the caller's text.
 */
#include "platform/base/json/json_reader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace base {

namespace {

using Json = nlohmann::json;

bool IsJsonWhitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Calls `visit(offset)` for every character outside strings and comments,
// and once at the opening quote of each string.
template <typename Visit>
void ScanStructure(std::string_view text, bool comments, Visit visit) {
  // A visitor that returns false ends the scan. Brackets and commas inside strings are never
  // reported, so callers can track structure without parsing.
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '"') {
      if (!visit(i)) {
        return;
      }
      // The character after a backslash is skipped, so an escaped quote does not end the string.
      // An unterminated string simply runs to the end of the text.
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\') {
          ++i;
        }
      }
      ++i;
      continue;
    }
    if (comments && c == '/' && i + 1 < text.size()) {
      if (text[i + 1] == '/') {
        // Without a newline this is npos, which is past the size and ends the loop.
        i = text.find('\n', i);
        continue;
      }
      if (text[i + 1] == '*') {
        size_t end = text.find("*/", i + 2);
        i = end == std::string_view::npos ? end : end + 2;
        continue;
      }
    }
    if (!visit(i)) {
      return;
    }
    ++i;
  }
}

// Each byte sequence that is not UTF-8 becomes U+FFFD.
std::string ReplaceInvalidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    // A length still 0 after the chain marks a byte that cannot start a sequence, such as a stray
    // continuation byte. `lowest` is the smallest code point that needs that length, used to
    // refuse overlong forms: C0 80 decodes to 0, below 0x80.
    size_t length = 0;
    uint32_t lowest = 0;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      length = 2;
      lowest = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3;
      lowest = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4;
      lowest = 0x10000;
    }
    bool valid = length > 0 && i + length <= text.size();
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
    // E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
    uint32_t code = length ? c & (0xFF >> (length + 1)) : 0;
    for (size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    // UTF-8 also excludes the surrogate range and anything above U+10FFFF.
    valid = valid && code >= lowest && code <= 0x10FFFF &&
            !(code >= 0xD800 && code <= 0xDFFF);
    if (valid) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      out += "\xEF\xBF\xBD";
      // Only one byte is skipped, so valid text right after a broken lead byte survives. E2 82 41
      // gives two replacement characters and then "A".
      ++i;
    }
  }
  return out;
}

// The JSON library has no trailing-comma mode, so such commas are blanked
// out. Blanking, not deleting, keeps error positions right.
std::string BlankTrailingCommas(std::string_view text, bool comments) {
  std::string result(text);
  // Offsets of the last two significant characters seen.
  size_t last = std::string_view::npos;
  size_t before_last = std::string_view::npos;
  // In "[1,]" the bracket at offset 3 finds the comma in `last` (2) and the '1' in `before_last`
  // (1), so the result is "[1 ]". White space is not recorded and comments are not visited, so
  // either may stand between the comma and the bracket.
  ScanStructure(text, comments, [&](size_t offset) {
    char c = text[offset];
    if (IsJsonWhitespace(c)) {
      return true;
    }
    if ((c == ']' || c == '}') && last != std::string_view::npos &&
        text[last] == ',' && before_last != std::string_view::npos) {
      char before = text[before_last];
      // "[,]" and "[1,,]" stay errors.
      if (before != '[' && before != '{' && before != ',') {
        result[last] = ' ';
      }
    }
    before_last = last;
    last = offset;
    return true;
  });
  return result;
}

// Where the container that exceeds `max_depth` opens.
size_t FindDepthOverflow(std::string_view text,
                         bool comments,
                         size_t max_depth) {
  // Uses the same limit as ValueBuilder::Open: with a `max_depth` of 1, "[[1]]" overflows at
  // offset 1. The `depth > 0` test below keeps an unmatched closing bracket from wrapping the
  // unsigned count.
  size_t depth = 0;
  size_t found = 0;
  ScanStructure(text, comments, [&](size_t offset) {
    char c = text[offset];
    if (c == '[' || c == '{') {
      if (++depth > max_depth) {
        found = offset;
        return false;
      }
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
    return true;
  });
  return found;
}

void OffsetToLineAndColumn(std::string_view text,
                           size_t offset,
                           JSONReader::Error* error) {
  offset = std::min(offset, text.size());
  error->line = 1;
  size_t line_start = 0;
  for (size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++error->line;
      line_start = i + 1;
    }
  }
  error->column = static_cast<int>(offset - line_start) + 1;
}

// Drops the library's "[json.exception...] parse error at line L, column C: "
// prefix; the position is reported separately.
std::string CleanMessage(std::string message) {
  if (!message.empty() && message[0] == '[') {
    size_t end = message.find("] ");
    if (end != std::string::npos) {
      message.erase(0, end + 2);
    }
  }
  constexpr std::string_view kPositionPrefix = "parse error at line";
  // Messages without a position, such as the one for number overflow, keep their text from here
  // on.
  if (message.compare(0, kPositionPrefix.size(), kPositionPrefix) == 0) {
    size_t end = message.find(": ");
    if (end != std::string::npos) {
      message.erase(0, end + 2);
    }
  }
  return message;
}

// Builds a `Value` from the library's parse events.
class ValueBuilder : public nlohmann::json_sax<Json> {
 public:
  explicit ValueBuilder(size_t max_depth) : max_depth_(max_depth) {}

  std::optional<Value>& root() { return root_; }
  bool too_deep() const { return too_deep_; }
  bool failed() const { return failed_; }
  size_t error_position() const { return error_position_; }
  const std::string& error_message() const { return error_message_; }

  bool null() override { return Add(Value()); }
  bool boolean(bool value) override { return Add(Value(value)); }
  bool number_integer(number_integer_t value) override {
    if (value >= INT_MIN && value <= INT_MAX) {
      return Add(Value(static_cast<int>(value)));
    }
    return Add(Value(static_cast<double>(value)));
  }
  // The parser reports non-negative integers here and negative ones through number_integer.
  // 2147483647 stays an int and 2147483648 becomes a double; beyond 2^53 the double may be
  // rounded.
  bool number_unsigned(number_unsigned_t value) override {
    if (value <= static_cast<number_unsigned_t>(INT_MAX)) {
      return Add(Value(static_cast<int>(value)));
    }
    return Add(Value(static_cast<double>(value)));
  }
  bool number_float(number_float_t value, const string_t&) override {
    return Add(Value(value));
  }
  bool string(string_t& value) override { return Add(Value(std::move(value))); }
  // JSON text has no binary values, but the interface requires the override.
  bool binary(binary_t&) override { return false; }

  bool start_object(std::size_t) override {
    return Open(Value(Value::Type::DICT));
  }
  bool key(string_t& value) override {
    // The key waits in its own frame until the value arrives, so a nested object's keys cannot
    // overwrite it.
    stack_.back().key = std::move(value);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override {
    return Open(Value(Value::Type::LIST));
  }
  bool end_array() override { return Close(); }

  bool parse_error(std::size_t position,
                   const std::string&,
                   const nlohmann::detail::exception& ex) override {
    failed_ = true;
    error_position_ = position;
    error_message_ = CleanMessage(ex.what());
    return false;
  }

 private:
  struct Frame {
    Value container;
    // The key whose value comes next; lists leave it empty.
    std::string key;
  };

  bool Add(Value value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return true;
    }
    Frame& top = stack_.back();
    if (top.container.is_list()) {
      top.container.GetList().Append(std::move(value));
    } else {
      top.container.GetDict().Set(top.key, std::move(value));
    }
    return true;
  }

  bool Open(Value container) {
    // The stack size is the number of containers already open, so with a limit of 200 the 201st is
    // refused. A limit of 0 admits only scalars.
    if (stack_.size() >= max_depth_) {
      too_deep_ = true;
      return false;
    }
    stack_.push_back({std::move(container), std::string()});
    return true;
  }

  bool Close() {
    // The container must leave the stack before Add runs, so that Add sees the parent, or an empty
    // stack for the root.
    Value container = std::move(stack_.back().container);
    stack_.pop_back();
    return Add(std::move(container));
  }

  const size_t max_depth_;
  std::vector<Frame> stack_;
  std::optional<Value> root_;
  // Set only by Open. The parser does not call parse_error when a callback stops it, so this is
  // the only trace of a depth refusal.
  bool too_deep_ = false;
  bool failed_ = false;
  size_t error_position_ = 0;
  std::string error_message_;
};

}  // namespace

// static
std::optional<Value> JSONReader::Read(std::string_view json,
                                      int options,
                                      size_t max_depth) {
  Result result = ReadAndReturnValueWithError(json, options, max_depth);
  if (!result.has_value()) {
    return std::nullopt;
  }
  // The move selects the rvalue overload of value(), so the tree is handed on rather than copied.
  return std::move(result).value();
}

// static
JSONReader::Result JSONReader::ReadAndReturnValueWithError(
    std::string_view json,
    int options,
    size_t max_depth) {
  bool comments = options & JSON_ALLOW_COMMENTS;
  std::string prepared = options & JSON_ALLOW_TRAILING_COMMAS
                             ? BlankTrailingCommas(json, comments)
                             : std::string(json);
  if (options & JSON_REPLACE_INVALID_CHARACTERS) {
    prepared = ReplaceInvalidUtf8(prepared);
  }
  ValueBuilder builder(max_depth);
  bool ok = Json::sax_parse(prepared.begin(), prepared.end(), &builder,
                            nlohmann::json::input_format_t::json,
                            /*strict=*/true, /*ignore_comments=*/comments);
  // A root alone does not prove success: for "1 2" the root is set before strict mode refuses the
  // second number.
  if (ok && builder.root()) {
    return Result(std::move(*builder.root()));
  }
  Error error;
  if (builder.too_deep()) {
    error.message = "nesting is deeper than the allowed " +
                    std::to_string(max_depth) + " levels";
    // The refusal carries no position, so the caller's text is scanned again to find the bracket.
    OffsetToLineAndColumn(json, FindDepthOverflow(json, comments, max_depth),
                          &error);
    return Result(std::move(error));
  }
  error.message =
      builder.failed() ? builder.error_message() : "invalid JSON input";
  size_t position = builder.error_position();
  // The library counts characters read, so the last one is at `position - 1`. Zero is kept as it
  // is because the subtraction would wrap.
  OffsetToLineAndColumn(json, position > 0 ? position - 1 : 0, &error);
  return Result(std::move(error));
}

}  // namespace base
