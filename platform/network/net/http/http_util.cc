#include "platform/network/net/http/http_util.h"

namespace net {

bool HttpUtil::IsToken(std::string_view text) {
  if (text.empty()) {
    return false;
  }
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7f) {
      return false;
    }
    if (std::string_view("()<>@,;:\\\"/[]?={}").find(c) !=
        std::string_view::npos) {
      return false;
    }
  }
  return true;
}

bool HttpUtil::IsValidHeaderValue(std::string_view value) {
  return value.find_first_of(std::string_view("\0\r\n", 3)) ==
         std::string_view::npos;
}

}  // namespace net
