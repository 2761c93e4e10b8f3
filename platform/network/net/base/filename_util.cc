#include "platform/network/net/base/filename_util.h"

#include <string>

namespace net {
namespace {

bool KeptInPath(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') ||
         std::string_view("/-._~!$&'()*+,;=:@").find(static_cast<char>(c)) !=
             std::string_view::npos;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

}  // namespace

GURL FilePathToFileURL(const base::FilePath& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string spec = "file://";
  for (unsigned char c : path.value()) {
    if (KeptInPath(c)) {
      spec.push_back(static_cast<char>(c));
    } else {
      spec.push_back('%');
      spec.push_back(kHex[c >> 4]);
      spec.push_back(kHex[c & 15]);
    }
  }
  return GURL(spec);
}

bool FileURLToFilePath(const GURL& url, base::FilePath* path) {
  if (!url.is_valid() || !url.SchemeIs("file")) {
    return false;
  }
  const std::string& encoded = url.path();
  if (encoded.empty()) {
    return false;
  }
  std::string decoded;
  for (size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] == '%' && i + 2 < encoded.size() &&
        HexValue(encoded[i + 1]) >= 0 && HexValue(encoded[i + 2]) >= 0) {
      decoded.push_back(static_cast<char>(HexValue(encoded[i + 1]) * 16 +
                                          HexValue(encoded[i + 2])));
      i += 2;
    } else {
      decoded.push_back(encoded[i]);
    }
  }
  *path = base::FilePath(decoded);
  return true;
}

}  // namespace net
