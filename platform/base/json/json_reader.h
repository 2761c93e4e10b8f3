#ifndef PLATFORM_BASE_JSON_JSON_READER_H_
#define PLATFORM_BASE_JSON_JSON_READER_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/values.h"

namespace base {

enum JSONParserOptions {
  // Strict RFC 8259 JSON.
  JSON_PARSE_RFC = 0,
  // Allows a comma after the last element of a list or dictionary.
  JSON_ALLOW_TRAILING_COMMAS = 1 << 0,
  // Allows `//` and `/* */` comments wherever white space may be.
  JSON_ALLOW_COMMENTS = 1 << 1,
  // Reads bytes that are not UTF-8 as U+FFFD instead of failing.
  JSON_REPLACE_INVALID_CHARACTERS = 1 << 2,
};

// Reads JSON text into a `Value`. Numbers that fit in an int become
// INTEGER, all others DOUBLE. Strings must be valid UTF-8 and unpaired
// surrogate escapes are refused. A key given twice keeps its last value.
// Any thread.
class JSONReader {
 public:
  // Containers may nest `max_depth` deep: with the default, 200 nested lists
  // are read and 201 refused.
  static constexpr size_t kDefaultMaxDepth = 200;

  struct Error {
    std::string message;
    // 1-based position of the character where reading stopped.
    int line = 0;
    int column = 0;
  };

  // A value or the error that prevented it.
  class Result {
   public:
    explicit Result(Value value) : value_(std::move(value)) {}
    explicit Result(Error error) : error_(std::move(error)) {}

    bool has_value() const { return value_.has_value(); }
    explicit operator bool() const { return has_value(); }

    // CHECK that there is a value.
    Value& value() & {
      CHECK(has_value()) << error_.message;
      return *value_;
    }
    const Value& value() const& {
      CHECK(has_value()) << error_.message;
      return *value_;
    }
    Value&& value() && {
      CHECK(has_value()) << error_.message;
      return std::move(*value_);
    }
    Value& operator*() & { return value(); }
    const Value& operator*() const& { return value(); }
    Value* operator->() { return &value(); }
    const Value* operator->() const { return &value(); }

    // CHECK that there is no value.
    const Error& error() const {
      CHECK(!has_value());
      return error_;
    }

   private:
    std::optional<Value> value_;
    Error error_;
  };

  JSONReader() = delete;

  // Nullopt for anything that is not a complete JSON text under `options`.
  static std::optional<Value> Read(std::string_view json,
                                   int options = JSON_PARSE_RFC,
                                   size_t max_depth = kDefaultMaxDepth);
  // As `Read`, but returns why reading failed.
  static Result ReadAndReturnValueWithError(
      std::string_view json,
      int options = JSON_PARSE_RFC,
      size_t max_depth = kDefaultMaxDepth);
};

}  // namespace base

#endif  // PLATFORM_BASE_JSON_JSON_READER_H_
