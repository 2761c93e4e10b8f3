#ifndef PLATFORM_NETWORK_NET_HTTP_HTTP_BYTE_RANGE_H_
#define PLATFORM_NETWORK_NET_HTTP_HTTP_BYTE_RANGE_H_

#include <cstdint>
#include <string_view>
#include <vector>

namespace net {

// One range of a Range header: "first-last", "first-" or "-suffix".
class HttpByteRange {
 public:
  HttpByteRange() = default;

  static HttpByteRange Bounded(int64_t first, int64_t last);
  static HttpByteRange RightUnbounded(int64_t first);
  static HttpByteRange Suffix(int64_t length);

  int64_t first_byte_position() const { return first_byte_position_; }
  int64_t last_byte_position() const { return last_byte_position_; }
  int64_t suffix_length() const { return suffix_length_; }
  bool IsSuffixByteRange() const { return suffix_length_ != -1; }
  bool IsValid() const;

  // Turns the range into absolute first and last positions within a body of
  // `size` bytes; false when no byte of it lies there (a suffix of an empty
  // body gives the empty range 0 to -1). Once per range.
  bool ComputeBounds(int64_t size);

 private:
  int64_t first_byte_position_ = -1;
  int64_t last_byte_position_ = -1;
  int64_t suffix_length_ = -1;
  bool has_computed_bounds_ = false;
};

namespace HttpUtil {

// Parses a Range header's value ("bytes=0-99,200-"); false when it is not
// a byte-range set or any range in it is malformed.
bool ParseRangeHeader(std::string_view value,
                      std::vector<HttpByteRange>* ranges);

}  // namespace HttpUtil

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_HTTP_HTTP_BYTE_RANGE_H_
