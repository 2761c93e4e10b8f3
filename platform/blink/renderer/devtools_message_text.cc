/*
 * Rewrites one binary DevTools protocol message, a CBOR value in V8's envelopes, as JSON text.
 * IsBinaryProtocolMessage looks only at a message's leading bytes; BinaryProtocolMessageToJson
 * does the conversion with a Writer, whose Value reads a head byte and hands over to the method
 * for that kind, recursing for envelopes, maps and arrays. One read position moves forward through
 * the input while text is appended to the output, so nothing is built in between. A false from any
 * step ends the whole conversion, and the output then holds a partial text.
 */
#include "platform/blink/renderer/devtools_message_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace blink {
namespace {

// An envelope: this head byte, then (in later engines) the tag's value 24,
// then a byte string holding one value.
constexpr uint8_t kEnvelopeTag = 0xd8;
constexpr uint8_t kEnvelopeTagValue = 24;
// Byte string (type 2 in the top three bits) whose length follows in four bytes: 0x5a is 010
// 11010, and 26 in the low bits means four.
constexpr uint8_t kEnvelopeString = 0x5a;
constexpr uint8_t kBinaryTag = 0xd6;
// Maps and arrays are read in their indefinite-length form only, ended by kStop; heads that carry
// a count fall through to Value's failure.
constexpr uint8_t kMapStart = 0xbf;
constexpr uint8_t kArrayStart = 0x9f;
constexpr uint8_t kStop = 0xff;
constexpr uint8_t kFalse = 0xf4;
constexpr uint8_t kTrue = 0xf5;
constexpr uint8_t kNull = 0xf6;
constexpr uint8_t kDouble = 0xfb;
// Deep enough for any protocol message; a bound on hostile input that
// keeps the recursion well inside a thread's stack, also in instrumented
// builds, whose frames are many times larger.
constexpr int kMaxDepth = 300;

// Reads the input once, front to back. It borrows both the input bytes and the output vector, so
// they must outlive it.
class Writer {
 public:
  Writer(const uint8_t* bytes, size_t size, std::vector<uint8_t>* out)
      : at_(bytes), end_(bytes + size), out_(out) {}

  // Converts the one value at the read position and leaves the position just past it. An envelope
  // and the map inside it each use a depth level, so objects nested in envelopes reach kMaxDepth
  // after about 150 levels.
  bool Value(int depth) {
    if (depth > kMaxDepth || at_ >= end_) {
      return false;
    }
    const uint8_t first = *at_;
    switch (first) {
      case kEnvelopeTag:
        return Envelope(depth);
      case kMapStart:
        ++at_;
        return Map(depth);
      case kArrayStart:
        ++at_;
        return Array(depth);
      case kFalse:
        ++at_;
        return Put("false");
      case kTrue:
        ++at_;
        return Put("true");
      case kNull:
        ++at_;
        return Put("null");
      case kDouble:
        ++at_;
        return Double();
      case kBinaryTag: {
        ++at_;
        uint64_t length = 0;
        // Length reads the head byte without a bounds check, so the end is tested first.
        if (at_ >= end_ || (*at_ >> 5) != 2 || !Length(&length)) {
          return false;
        }
        return Base64(length);
      }
      default:
        break;
    }
    uint64_t value = 0;
    // The top three bits give the type and the low five its argument. The head is not skipped here
    // because Length still has to read it.
    switch (first >> 5) {
      case 0:
        if (!Length(&value)) {
          return false;
        }
        return Number(static_cast<int64_t>(value));
      case 1:
        if (!Length(&value)) {
          return false;
        }
        // Negative integers are stored as -1 - n: head 0x24 carries 4 and gives -5.
        return Number(-1 - static_cast<int64_t>(value));
      case 2:
        if (!Length(&value)) {
          return false;
        }
        return Utf16String(value);
      case 3:
        if (!Length(&value)) {
          return false;
        }
        return Utf8String(value);
      default:
        return false;
    }
  }

  bool AtEnd() const { return at_ == end_; }

 private:
  // Always true, so that callers can return it directly as their own success.
  bool Put(const char* text) {
    out_->insert(out_->end(), text, text + std::strlen(text));
    return true;
  }

  // The argument of a head byte: a count or an integer's value.
  bool Length(uint64_t* value) {
    const uint8_t info = *at_ & 0x1f;
    ++at_;
    // Arguments below 24 sit in the head byte itself; 24 to 27 announce 1, 2, 4 or 8 big-endian
    // bytes, so 0x19 0x01 0x00 reads as 256. Anything above 27, indefinite-length strings
    // included, is refused.
    if (info < 24) {
      *value = info;
      return true;
    }
    const size_t bytes = info == 24   ? 1
                         : info == 25 ? 2
                         : info == 26 ? 4
                         : info == 27 ? 8
                                      : 0;
    if (!bytes || static_cast<size_t>(end_ - at_) < bytes) {
      return false;
    }
    uint64_t read = 0;
    for (size_t i = 0; i < bytes; ++i) {
      read = (read << 8) | at_[i];
    }
    at_ += bytes;
    *value = read;
    return true;
  }

  bool Envelope(int depth) {
    ++at_;
    if (at_ < end_ && *at_ == kEnvelopeTagValue) {
      ++at_;
    }
    uint64_t length = 0;
    // The length is compared with what remains, not added to the pointer first, since a huge value
    // would carry the sum out of the buffer.
    if (at_ >= end_ || (*at_ >> 5) != 2 || !Length(&length) ||
        length > static_cast<uint64_t>(end_ - at_)) {
      return false;
    }
    const uint8_t* const content_end = at_ + length;
    if (!Value(depth + 1)) {
      return false;
    }
    // Reads of the inner value are bounded by the whole message, not by the envelope, so this
    // comparison is what refuses a value shorter or longer than the declared length. An envelope
    // adds no text of its own.
    return at_ == content_end;
  }

  // Entered past the start byte. The bytes bf 61 61 01 ff become {"a":1}. A key without a value
  // fails, because Value accepts no kStop; duplicate keys are written as they come.
  bool Map(int depth) {
    out_->push_back('{');
    bool first = true;
    while (at_ < end_ && *at_ != kStop) {
      if (!first) {
        out_->push_back(',');
      }
      first = false;
      // Keys are strings.
      if ((*at_ >> 5) != 2 && (*at_ >> 5) != 3) {
        return false;
      }
      if (!Value(depth + 1)) {
        return false;
      }
      out_->push_back(':');
      if (!Value(depth + 1)) {
        return false;
      }
    }
    // Input that ran out before kStop is a truncated map.
    if (at_ >= end_) {
      return false;
    }
    ++at_;
    out_->push_back('}');
    return true;
  }

  bool Array(int depth) {
    out_->push_back('[');
    bool first = true;
    while (at_ < end_ && *at_ != kStop) {
      if (!first) {
        out_->push_back(',');
      }
      first = false;
      if (!Value(depth + 1)) {
        return false;
      }
    }
    if (at_ >= end_) {
      return false;
    }
    ++at_;
    out_->push_back(']');
    return true;
  }

  bool Number(int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out_->insert(out_->end(), buffer, result.ptr);
    return true;
  }

  bool Double() {
    if (end_ - at_ < 8) {
      return false;
    }
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) {
      bits = (bits << 8) | at_[i];
    }
    at_ += 8;
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    // JSON has no NaN or infinity.
    if (!std::isfinite(value)) {
      return Put("null");
    }
    char buffer[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // so 1.0 becomes 1.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out_->insert(out_->end(), buffer, result.ptr);
    return true;
  }

  void Escape(uint8_t c) {
    static const char kHex[] = "0123456789abcdef";
    switch (c) {
      case '"':
        Put("\\\"");
        return;
      case '\\':
        Put("\\\\");
        return;
      case '\n':
        Put("\\n");
        return;
      case '\r':
        Put("\\r");
        return;
      case '\t':
        Put("\\t");
        return;
      case '\b':
        Put("\\b");
        return;
      case '\f':
        Put("\\f");
        return;
      default:
        Put("\\u00");
        out_->push_back(static_cast<uint8_t>(kHex[c >> 4]));
        out_->push_back(static_cast<uint8_t>(kHex[c & 0xf]));
    }
  }

  static bool NeedsEscape(uint8_t c) {
    return c < 0x20 || c == '"' || c == '\\';
  }
  // Whether any of the eight bytes at `bytes` needs an escape.
  static bool WordNeedsEscape(const uint8_t* bytes) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    uint64_t word;
    std::memcpy(&word, bytes, sizeof(word));
    auto equal = [word](uint8_t c) {
      const uint64_t x = word ^ (kOnes * c);
      // The high bit of a byte ends up set when that byte of x is zero, that is, equal to c. A
      // borrow can also flag a byte above a real match, which is harmless as only the word's yes
      // or no is used.
      return (x - kOnes) & ~x & kHighs;
    };
    // Same trick for bytes under 0x20; ~word keeps bytes from 0x80 up, parts of longer UTF-8
    // sequences, from being flagged.
    const uint64_t below_space = (word - kOnes * 0x20) & ~word & kHighs;
    return (below_space | equal('"') | equal('\\')) != 0;
  }

  bool Utf8String(uint64_t length) {
    if (length > static_cast<uint64_t>(end_ - at_)) {
      return false;
    }
    const uint8_t* text = at_;
    at_ += length;
    out_->push_back('"');
    // Long runs that need no escape go in one copy; eight bytes are
    // checked at a time.
    size_t run = 0;
    for (size_t i = 0; i < length; ++i) {
      // A word that is flagged is then stepped through byte by byte, with the word test tried
      // again at each new position. Fewer than eight remaining bytes are checked singly.
      while (i + 8 <= length && !WordNeedsEscape(text + i)) {
        i += 8;
      }
      if (i >= length) {
        break;
      }
      if (!NeedsEscape(text[i])) {
        continue;
      }
      // `run` is the start of the bytes not yet copied. For ab"c the quote at 2 copies ab, the
      // escape follows, run becomes 3, and the copy after the loop adds c.
      out_->insert(out_->end(), text + run, text + i);
      Escape(text[i]);
      run = i + 1;
    }
    out_->insert(out_->end(), text + run, text + length);
    out_->push_back('"');
    return true;
  }

  // ASCII goes through the same escaping as in Utf8String; larger codes take two to four bytes.
  // Surrogates must not be passed, as UTF-8 has no form for them.
  void PutUtf8(uint32_t code) {
    if (code < 0x80) {
      if (NeedsEscape(static_cast<uint8_t>(code))) {
        Escape(static_cast<uint8_t>(code));
      } else {
        out_->push_back(static_cast<uint8_t>(code));
      }
    } else if (code < 0x800) {
      out_->push_back(static_cast<uint8_t>(0xc0 | (code >> 6)));
      out_->push_back(static_cast<uint8_t>(0x80 | (code & 0x3f)));
    } else if (code < 0x10000) {
      out_->push_back(static_cast<uint8_t>(0xe0 | (code >> 12)));
      out_->push_back(static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3f)));
      out_->push_back(static_cast<uint8_t>(0x80 | (code & 0x3f)));
    } else {
      out_->push_back(static_cast<uint8_t>(0xf0 | (code >> 18)));
      out_->push_back(static_cast<uint8_t>(0x80 | ((code >> 12) & 0x3f)));
      out_->push_back(static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3f)));
      out_->push_back(static_cast<uint8_t>(0x80 | (code & 0x3f)));
    }
  }

  // Little-endian UTF-16 code units; a lone surrogate stays an escape, as
  // the text held it.
  bool Utf16String(uint64_t length) {
    // The length counts bytes, so an odd one would leave half a code unit.
    if (length > static_cast<uint64_t>(end_ - at_) || length % 2) {
      return false;
    }
    const uint8_t* units = at_;
    at_ += length;
    const size_t count = length / 2;
    auto unit = [units](size_t i) -> uint32_t {
      return units[2 * i] | (static_cast<uint32_t>(units[2 * i + 1]) << 8);
    };
    out_->push_back('"');
    for (size_t i = 0; i < count; ++i) {
      const uint32_t code = unit(i);
      if (code >= 0xd800 && code < 0xdc00 && i + 1 < count &&
          unit(i + 1) >= 0xdc00 && unit(i + 1) < 0xe000) {
        // A high and a low surrogate join into one code: d83d de00 gives 0x10000 + (0x3d << 10) +
        // 0x200 = 0x1f600. The extra step skips the low half.
        PutUtf8(0x10000 + ((code - 0xd800) << 10) + (unit(i + 1) - 0xdc00));
        ++i;
      } else if (code >= 0xd800 && code < 0xe000) {
        static const char kHex[] = "0123456789abcdef";
        Put("\\u");
        for (int shift = 12; shift >= 0; shift -= 4) {
          out_->push_back(static_cast<uint8_t>(kHex[(code >> shift) & 0xf]));
        }
      } else {
        PutUtf8(code);
      }
    }
    out_->push_back('"');
    return true;
  }

  // Three bytes become four characters of six bits each. The alphabet has no quote or backslash,
  // so nothing needs escaping.
  bool Base64(uint64_t length) {
    if (length > static_cast<uint64_t>(end_ - at_)) {
      return false;
    }
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const uint8_t* data = at_;
    at_ += length;
    out_->push_back('"');
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
      const uint32_t triple =
          (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
      for (int shift = 18; shift >= 0; shift -= 6) {
        out_->push_back(
            static_cast<uint8_t>(kAlphabet[(triple >> shift) & 63]));
      }
    }
    // One byte left over gives two characters and two pads: 0x4d becomes TQ==. Two bytes give
    // three characters and one pad.
    if (length - i == 1) {
      const uint32_t triple = data[i] << 16;
      out_->push_back(static_cast<uint8_t>(kAlphabet[(triple >> 18) & 63]));
      out_->push_back(static_cast<uint8_t>(kAlphabet[(triple >> 12) & 63]));
      Put("==");
    } else if (length - i == 2) {
      const uint32_t triple = (data[i] << 16) | (data[i + 1] << 8);
      out_->push_back(static_cast<uint8_t>(kAlphabet[(triple >> 18) & 63]));
      out_->push_back(static_cast<uint8_t>(kAlphabet[(triple >> 12) & 63]));
      out_->push_back(static_cast<uint8_t>(kAlphabet[(triple >> 6) & 63]));
      out_->push_back('=');
    }
    out_->push_back('"');
    return true;
  }

  // Never passes end_: each advance follows a check of the bytes that remain, which keeps the
  // casts of end_ - at_ to unsigned types valid.
  const uint8_t* at_;
  const uint8_t* const end_;
  std::vector<uint8_t>* const out_;
};

}  // namespace

// JSON text cannot match, as no JSON value starts with 0xd8. A true result says nothing about the
// rest of the message, which may still fail to convert.
bool IsBinaryProtocolMessage(const uint8_t* bytes, size_t size) {
  return size >= 3 && bytes[0] == kEnvelopeTag &&
         (bytes[1] == kEnvelopeString ||
          (bytes[1] == kEnvelopeTagValue && bytes[2] == kEnvelopeString));
}

bool BinaryProtocolMessageToJson(const uint8_t* bytes,
                                 size_t size,
                                 std::vector<uint8_t>* out) {
  out->clear();
  // The text is about as long as the message.
  out->reserve(size + size / 8 + 16);
  Writer writer(bytes, size, out);
  // Bytes left after the first value also make the conversion fail. On false the caller must not
  // use `out`.
  return writer.Value(0) && writer.AtEnd();
}

}  // namespace blink
