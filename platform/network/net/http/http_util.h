#ifndef PLATFORM_NETWORK_NET_HTTP_HTTP_UTIL_H_
#define PLATFORM_NETWORK_NET_HTTP_HTTP_UTIL_H_

#include <string_view>

namespace net {

class HttpUtil {
 public:
  HttpUtil() = delete;

  // A token: one or more visible ASCII characters other than the
  // separators "()<>@,;:\"/[]?={}" and white space.
  static bool IsToken(std::string_view text);
  static bool IsValidHeaderName(std::string_view name) { return IsToken(name); }
  // No NUL, carriage return or line feed.
  static bool IsValidHeaderValue(std::string_view value);
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_HTTP_HTTP_UTIL_H_
