#include "platform/base/strings/escape.h"

namespace base {
namespace {

bool KeptInHandlerValue(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
      (c >= '0' && c <= '9')) {
    return true;
  }
  static constexpr std::string_view kKept = "-_.!~*'();/?:@&=+$,#%[]";
  return kKept.find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::string EscapeExternalHandlerValue(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(text.size());
  for (unsigned char c : text) {
    if (KeptInHandlerValue(c)) {
      escaped.push_back(static_cast<char>(c));
      continue;
    }
    escaped.push_back('%');
    escaped.push_back(kHex[c >> 4]);
    escaped.push_back(kHex[c & 0xF]);
  }
  return escaped;
}

}  // namespace base
