/*
 * Escapes text byte by byte for three destinations. The handler and file name forms share
 * EscapeBytes, which percent-encodes each byte its predicate rejects; the HTML form replaces four
 * characters with entities.
 */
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

bool KeptInFileName(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '-' || c == '_';
}

std::string EscapeBytes(std::string_view text, bool (*kept)(unsigned char)) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(text.size());
  // Unsigned, since a negative char would give a negative index into the digits. A space, 0x20,
  // becomes "%20", and each byte of a multi-byte UTF-8 character is escaped separately.
  for (unsigned char c : text) {
    if (kept(c)) {
      escaped.push_back(static_cast<char>(c));
      continue;
    }
    escaped.push_back('%');
    escaped.push_back(kHex[c >> 4]);
    escaped.push_back(kHex[c & 0xF]);
  }
  return escaped;
}

}  // namespace

// The percent sign is kept, so existing escapes are not doubled: "a%20b" stays as it is.
std::string EscapeExternalHandlerValue(std::string_view text) {
  return EscapeBytes(text, &KeptInHandlerValue);
}

// Dots, slashes and percent signs are escaped, so "a/b.txt" becomes "a%2Fb%2Etxt" and different
// inputs give different names.
std::string EscapeFileNameComponent(std::string_view text) {
  return EscapeBytes(text, &KeptInFileName);
}

std::string EscapeForHTMLAttribute(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      // Input is taken as plain text, so an existing "&lt;" becomes "&amp;lt;".
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace base
