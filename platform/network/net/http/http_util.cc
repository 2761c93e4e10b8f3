/*
 * Checks tokens and header values byte by byte and builds an Accept-Language value from a language
 * list, with no state kept between calls.
 */
#include "platform/network/net/http/http_util.h"

namespace net {

bool HttpUtil::IsToken(std::string_view text) {
  if (text.empty()) {
    return false;
  }
  for (char c : text) {
    // The unsigned byte gives the range test one meaning whether or not char is signed: bytes from
    // 0x7f up fail.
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
  // The length 3 is needed because the literal starts with NUL; without it the set would be empty
  // and every value would pass.
  return value.find_first_of(std::string_view("\0\r\n", 3)) ==
         std::string_view::npos;
}

// static
std::string HttpUtil::GenerateAcceptLanguageHeader(std::string_view languages) {
  std::string header;
  int quality = 10;
  size_t start = 0;
  while (start <= languages.size()) {
    size_t end = languages.find(',', start);
    if (end == std::string_view::npos) {
      end = languages.size();
    }
    std::string_view language = languages.substr(start, end - start);
    while (!language.empty() && language.front() == ' ') {
      language.remove_prefix(1);
    }
    while (!language.empty() && language.back() == ' ') {
      language.remove_suffix(1);
    }
    if (!language.empty()) {
      if (!header.empty()) {
        header += ',';
      }
      header += language;
      if (quality < 10) {
        header += ";q=0." + std::to_string(quality);
      }
      // Counts tenths, with 10 standing for the first language, which gets no q. Empty pieces use
      // up no step: "en,,fr" gives "en,fr;q=0.9".
      quality = quality > 1 ? quality - 1 : 1;
    }
    start = end + 1;
  }
  return header;
}

}  // namespace net
