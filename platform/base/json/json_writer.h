#ifndef PLATFORM_BASE_JSON_JSON_WRITER_H_
#define PLATFORM_BASE_JSON_JSON_WRITER_H_

#include <cstddef>
#include <string>

namespace base {

class Value;

// Writes a `Value` as JSON. Strings are written as UTF-8 with JSON escapes;
// invalid UTF-8 becomes U+FFFD. Dictionary keys come out sorted. Any thread.
class JSONWriter {
 public:
  enum Options {
    // Integral doubles are written as "1.0" so that they read back as
    // doubles; this writes "1" instead.
    OPTIONS_OMIT_DOUBLE_TYPE_PRESERVATION = 1 << 0,
    // Skips binary values (and dictionary entries holding them) instead of
    // failing.
    OPTIONS_OMIT_BINARY_VALUES = 1 << 1,
    // Three-space indentation, a line per element and a final newline.
    OPTIONS_PRETTY_PRINT = 1 << 2,
  };

  // Containers may nest this deep: 200 nested lists are written, 201 are
  // refused. The reader's default limit is the same.
  static constexpr size_t kMaxDepth = 200;

  JSONWriter() = delete;

  // False, leaving `json` empty, for a binary value, a non-finite double or
  // nesting deeper than `kMaxDepth`. `json` must not be null.
  static bool Write(const Value& node, std::string* json);
  static bool WriteWithOptions(const Value& node,
                               int options,
                               std::string* json);
};

}  // namespace base

#endif  // PLATFORM_BASE_JSON_JSON_WRITER_H_
