/*
 * Reads the value of a Range header into ranges and later fits each range to a body of known
 * length. ParseRangeHeader splits the text, builds each item through one of the three factories
 * and rejects the whole header when IsValid refuses an item. A range holds three numbers in which
 * -1 means not given. ComputeBounds rewrites them in place as absolute positions, so it has to run
 * before the first and last positions serve as offsets into a body.
 */
#include "platform/network/net/http/http_byte_range.h"

#include <algorithm>
#include <string>

#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/strings/string_util.h"

namespace net {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

// Digits only: no sign, no space inside.
bool ParsePosition(std::string_view text, int64_t* value) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) {
        return c >= '0' && c <= '9';
      })) {
    return false;
  }
  return base::StringToInt64(text, value);
}

}  // namespace

// static
HttpByteRange HttpByteRange::Bounded(int64_t first, int64_t last) {
  HttpByteRange range;
  range.first_byte_position_ = first;
  range.last_byte_position_ = last;
  return range;
}

// static
HttpByteRange HttpByteRange::RightUnbounded(int64_t first) {
  HttpByteRange range;
  range.first_byte_position_ = first;
  return range;
}

// static
HttpByteRange HttpByteRange::Suffix(int64_t length) {
  HttpByteRange range;
  range.suffix_length_ = length;
  return range;
}

bool HttpByteRange::IsValid() const {
  if (IsSuffixByteRange()) {
    return suffix_length_ >= 0;
  }
  // A last position of -1 is an open end, so 5- passes while 9-5 fails.
  return first_byte_position_ >= 0 &&
         (last_byte_position_ == -1 ||
          last_byte_position_ >= first_byte_position_);
}

bool HttpByteRange::ComputeBounds(int64_t size) {
  if (size < 0 || has_computed_bounds_ || !IsValid()) {
    return false;
  }
  // Set before the position is checked, so a range that starts past the end also refuses a second
  // call.
  has_computed_bounds_ = true;
  if (IsSuffixByteRange()) {
    // A suffix longer than the body takes all of it: 500 of 200 bytes gives 0 to 199, and 500 of
    // 1000 bytes gives 500 to 999.
    first_byte_position_ = size - std::min(size, suffix_length_);
    last_byte_position_ = size - 1;
    suffix_length_ = -1;
    return true;
  }
  if (first_byte_position_ >= size) {
    return false;
  }
  // An open or overlong end stops at the last byte: 100- and 100-900 of 500 bytes both give 100 to
  // 499.
  last_byte_position_ = last_byte_position_ == -1
                            ? size - 1
                            : std::min(last_byte_position_, size - 1);
  return true;
}

namespace HttpUtil {

bool ParseRangeHeader(std::string_view value,
                      std::vector<HttpByteRange>* ranges) {
  value = Trim(value);
  const size_t equals = value.find('=');
  if (equals == std::string_view::npos ||
      !base::EqualsCaseInsensitiveASCII(Trim(value.substr(0, equals)),
                                        "bytes")) {
    return false;
  }
  // Filled apart from the caller's vector, which keeps its contents when a later item fails.
  std::vector<HttpByteRange> parsed;
  std::string_view rest = value.substr(equals + 1);
  while (true) {
    const size_t comma = rest.find(',');
    std::string_view spec = Trim(rest.substr(0, comma));
    const size_t dash = spec.find('-');
    // An empty item ends here too, so a trailing comma as in bytes=0-1, fails the header.
    if (dash == std::string_view::npos) {
      return false;
    }
    std::string_view first = Trim(spec.substr(0, dash));
    std::string_view last = Trim(spec.substr(dash + 1));
    int64_t first_value = 0;
    int64_t last_value = 0;
    HttpByteRange range;
    if (first.empty()) {
      if (!ParsePosition(last, &last_value)) {
        return false;
      }
      range = HttpByteRange::Suffix(last_value);
    } else if (!ParsePosition(first, &first_value)) {
      return false;
    } else if (last.empty()) {
      range = HttpByteRange::RightUnbounded(first_value);
    } else if (!ParsePosition(last, &last_value)) {
      return false;
    } else {
      range = HttpByteRange::Bounded(first_value, last_value);
    }
    if (!range.IsValid()) {
      return false;
    }
    parsed.push_back(range);
    if (comma == std::string_view::npos) {
      break;
    }
    rest = rest.substr(comma + 1);
  }
  *ranges = std::move(parsed);
  return true;
}

}  // namespace HttpUtil
}  // namespace net
