#ifndef PLATFORM_NETWORK_NET_HTTP_HTTP_UTIL_H_
#define PLATFORM_NETWORK_NET_HTTP_HTTP_UTIL_H_

#include <string>
#include <string_view>

namespace net {

class HttpUtil {
 public:
  HttpUtil() = delete;

  // An Accept-Language value of the comma-separated `languages`, in order,
  // each after the first with a quality 0.1 lower (never below 0.1):
  // "en-US,fr" gives "en-US,fr;q=0.9".
  static std::string GenerateAcceptLanguageHeader(std::string_view languages);

  // A token: one or more visible ASCII characters other than the
  // separators "()<>@,;:\"/[]?={}" and white space.
  static bool IsToken(std::string_view text);
  static bool IsValidHeaderName(std::string_view name) { return IsToken(name); }
  // No NUL, carriage return or line feed.
  static bool IsValidHeaderValue(std::string_view value);
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_HTTP_HTTP_UTIL_H_
