/*
 * Splits a data URL at its first comma into a header and a body, then reads the type and charset
 * from the header and decodes the body. Every step but the final decoding works on views into the
 * URL's own text. The type and charset are written before base64 is checked, so they may be set
 * even when the result is false.
 */
#include "platform/network/net/base/data_url.h"

#include <openssl/evp.h>

#include <string_view>

#include "platform/network/url/url_util.h"

namespace net {
namespace {

// Changes ASCII letters only, whatever the locale; other bytes pass through.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return out;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') {
    text.remove_prefix(1);
  }
  while (!text.empty() && text.back() == ' ') {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

// static
bool DataURL::Parse(const GURL& url,
                    std::string* mime_type,
                    std::string* charset,
                    std::string* data) {
  if (!url.is_valid() || !url.SchemeIs("data")) {
    return false;
  }
  // Skips the five characters of "data:".
  std::string_view rest = std::string_view(url.spec()).substr(5);
  size_t comma = rest.find(',');
  if (comma == std::string_view::npos) {
    return false;
  }
  std::string_view header = rest.substr(0, comma);
  // The fragment ends at the URL's own '#': an escaped one (%23) is data.
  std::string_view body = rest.substr(comma + 1);
  if (size_t hash = body.find('#'); hash != std::string_view::npos) {
    body = body.substr(0, hash);
  }
  // Runs before base64 decoding, so an escaped "%3D" counts as padding.
  std::string payload = url::DecodeURLEscapeSequences(body);
  const bool base64 = header.ends_with(";base64");
  if (base64) {
    header.remove_suffix(7);
  }
  size_t semicolon = header.find(';');
  *mime_type = Lower(Trim(header.substr(0, semicolon)));
  if (mime_type->empty() || mime_type->find('/') == std::string::npos) {
    *mime_type = "text/plain";
  }
  charset->clear();
  // Each turn drops one field and its semicolon; when charset is repeated, the last one wins.
  while (semicolon != std::string_view::npos) {
    header.remove_prefix(semicolon + 1);
    semicolon = header.find(';');
    std::string_view parameter = Trim(header.substr(0, semicolon));
    if (Lower(parameter).starts_with("charset=")) {
      *charset = Lower(parameter.substr(8));
    }
  }
  if (!base64) {
    *data = std::move(payload);
    return true;
  }
  // Spaces and newlines must go before the length check, which counts them otherwise.
  std::erase_if(payload, [](char c) { return c == ' ' || c == '\n'; });
  if (payload.size() % 4 != 0) {
    return false;
  }
  // Four characters give at most three bytes: "TQ==" decodes to 3, less 2 for padding, leaving
  // "M".
  std::string decoded(payload.size() / 4 * 3, '\0');
  int size =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded.data()),
                      reinterpret_cast<const unsigned char*>(payload.data()),
                      static_cast<int>(payload.size()));
  if (size < 0) {
    return false;
  }
  // The block decoder counts padding as bytes.
  size -= static_cast<int>(payload.ends_with("==")  ? 2
                           : payload.ends_with("=") ? 1
                                                    : 0);
  decoded.resize(static_cast<size_t>(size));
  *data = std::move(decoded);
  return true;
}

}  // namespace net
