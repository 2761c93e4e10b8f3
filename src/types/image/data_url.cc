/*
 * Splits data URLs into a media type and raw bytes, and builds base64 ones from the same two
 * parts. Parsing checks the scheme, cuts the rest at the first comma, reads the header before it
 * and decodes the body after it. The caller's strings are written only once everything has
 * succeeded, so a false result leaves them untouched.
 */
#include "src/types/image/data_url.h"

#include <cctype>
#include <optional>
#include <utility>

#include "platform/base/base64.h"
#include "platform/base/strings/string_util.h"

namespace vireo {
namespace {

// Returns 0 to 15, or -1 for a character that is not a hex digit; the cast to unsigned char keeps
// tolower defined for negative char values.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string PercentDecode(std::string_view in) {
  std::string out;
  for (size_t i = 0; i < in.size(); ++i) {
    // A '%' without two hex digits after it is copied as it stands: "%41" gives "A", while "%4"
    // and "%zz" stay unchanged.
    if (in[i] == '%' && i + 2 < in.size() && HexDigit(in[i + 1]) >= 0 &&
        HexDigit(in[i + 2]) >= 0) {
      out.push_back(
          static_cast<char>(HexDigit(in[i + 1]) * 16 + HexDigit(in[i + 2])));
      i += 2;
      continue;
    }
    out.push_back(in[i]);
  }
  return out;
}

}  // namespace

bool ParseDataUrl(std::string_view url,
                  std::string* media_type,
                  std::string* data) {
  constexpr std::string_view kScheme = "data:";
  if (url.size() < kScheme.size() ||
      !base::EqualsCaseInsensitiveASCII(url.substr(0, kScheme.size()),
                                        kScheme)) {
    return false;
  }
  url.remove_prefix(kScheme.size());
  const size_t comma = url.find(',');
  if (comma == std::string_view::npos) {
    return false;
  }
  std::string_view header = url.substr(0, comma);
  const std::string_view body = url.substr(comma + 1);
  bool base64 = false;
  const size_t semicolon = header.find(';');
  std::string_view type = header.substr(0, semicolon);
  if (semicolon != std::string_view::npos) {
    std::string_view params = header.substr(semicolon);
    // Only a trailing ";base64" counts: "image/png;a=b;base64" is base64, "image/png;base64;a=b"
    // is not.
    base64 =
        params.size() >= 7 && base::EqualsCaseInsensitiveASCII(
                                  params.substr(params.size() - 7), ";base64");
  }
  const std::string lowered = base::ToLowerASCII(type);
  std::string decoded;
  // Percent escapes are undone before base64, so "%3D" can stand for the padding '='.
  if (base64) {
    std::optional<std::string> bytes = base::Base64Decode(
        PercentDecode(body), base::Base64DecodePolicy::kForgiving);
    if (!bytes) {
      return false;
    }
    decoded = std::move(*bytes);
  } else {
    decoded = PercentDecode(body);
  }
  *media_type = std::move(lowered);
  *data = std::move(decoded);
  return true;
}

std::string MakeBase64DataUrl(std::string_view media_type,
                              std::string_view data) {
  std::string url = "data:";
  url.append(media_type);
  url.append(";base64,");
  url.append(base::Base64Encode(data));
  return url;
}

}  // namespace vireo
