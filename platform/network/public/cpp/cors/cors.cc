/*
 * Decides, from headers alone, whether a request may go to another origin unasked and whether the
 * page that sent it may read the answer. On the way out, NeedsPreflight combines the method and
 * header rules, which rest on the small value checks in the unnamed namespace. On the way back,
 * CheckAccess judges the allow headers of a response or of a preflight's answer, and
 * ExposedHeaderNames works out which further header names the page may read. Failures travel as a
 * CorsErrorStatus, whose code and parameter DescribeError turns into text. The functions keep no
 * state between calls.
 */
#include "platform/network/public/cpp/cors/cors.h"

#include <algorithm>
#include <array>

#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/strings/string_split.h"
#include "platform/base/strings/string_util.h"
#include "platform/network/net/http/http_response_headers.h"
#include "platform/network/net/http/http_util.h"
#include "platform/network/public/mojom/url_loader.h"

namespace network::cors {
namespace {

using mojom::CorsError;
using mojom::CorsErrorStatus;

// The limit is inclusive and counts the bytes of the value alone: 128 pass, 129 make the header
// unsafe whatever its name.
constexpr size_t kSafelistedValueLimit = 128;

// Bytes no safelisted value may hold: controls but tab, and a few
// delimiters a server might read as structure.
bool IsCorsUnsafeByte(unsigned char c) {
  // The unsigned parameter matters: as a signed char, a byte such as 0xE9 would be negative, hence
  // below 0x20, and count as a control. Here it passes, as does 0x09 (tab) by its exception, while
  // 0x7F does not.
  return (c < 0x20 && c != '\t') || c == 0x7F ||
         std::string_view("\"():<>?@[\\]{}").find(static_cast<char>(c)) !=
             std::string_view::npos;
}

bool HasUnsafeByte(std::string_view value) {
  return std::any_of(value.begin(), value.end(), [](char c) {
    return IsCorsUnsafeByte(static_cast<unsigned char>(c));
  });
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Stricter than HasUnsafeByte, as it lists what may appear instead of what may not:
// "en-US,en;q=0.5" passes, while an underscore or a byte above 0x7F fails. An empty value passes.
bool IsLanguageValue(std::string_view value) {
  return std::all_of(value.begin(), value.end(), [](char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           std::string_view(" *,-.;=").find(c) != std::string_view::npos;
  });
}

// "bytes=" then a start and an optional end no smaller than it.
bool IsSimpleRange(std::string_view value) {
  constexpr std::string_view kPrefix = "bytes=";
  if (!value.starts_with(kPrefix)) {
    return false;
  }
  value.remove_prefix(kPrefix.size());
  const size_t dash = value.find('-');
  // A dash right after the prefix means a suffix range such as "bytes=-5", which has no start and
  // is refused.
  if (dash == std::string_view::npos || dash == 0) {
    return false;
  }
  const std::string_view start = value.substr(0, dash);
  const std::string_view end = value.substr(dash + 1);
  auto digits = [](std::string_view text) {
    return std::all_of(text.begin(), text.end(), IsDigit);
  };
  // The split is at the first dash, so a second range ends up in `end` and fails here:
  // "bytes=0-1,4-5" leaves "1,4-5".
  if (!digits(start) || !digits(end)) {
    return false;
  }
  // An open end such as "bytes=100-" has to be accepted before the parsing below, since an empty
  // text is no number.
  if (end.empty()) {
    return true;
  }
  uint64_t first = 0;
  uint64_t last = 0;
  // Compared as numbers, not as texts: "bytes=9-10" passes because 9 <= 10, though "9" sorts after
  // "10". When an end is given, a bound too large for 64 bits fails to parse and the range is not
  // simple.
  return base::StringToUint64(start, &first) &&
         base::StringToUint64(end, &last) && first <= last;
}

bool IsFormContentType(std::string_view value) {
  // Parameters are cut off before comparing, so "Text/Plain; charset=utf-8" becomes "text/plain".
  // Without a semicolon, find gives npos and substr keeps the whole value.
  std::string essence = base::ToLowerASCII(base::TrimWhitespaceASCII(
      value.substr(0, value.find(';')), base::TRIM_ALL));
  return essence == "application/x-www-form-urlencoded" ||
         essence == "multipart/form-data" || essence == "text/plain";
}

// Every value of `name`, in order, joined as one list.
std::optional<std::string> ListOf(const net::HttpResponseHeaders& headers,
                                  std::string_view name) {
  // Stays without a value when no line has the name, which callers tell apart from a header that
  // is there but blank.
  std::optional<std::string> joined;
  size_t iter = 0;
  std::string line_name;
  std::string value;
  while (headers.EnumerateHeaderLines(&iter, &line_name, &value)) {
    if (!base::EqualsCaseInsensitiveASCII(line_name, name)) {
      continue;
    }
    // Joining keeps repeated headers visible: two lines of "*" become "*, *", which CheckAccess
    // does not take for the wildcard but reports as several values.
    joined = joined ? *joined + ", " + value : value;
  }
  return joined;
}

}  // namespace

std::string OriginHeaderValue(const url::Origin& origin) {
  if (origin.opaque() || origin.scheme() == "file") {
    return "null";
  }
  return origin.Serialize();
}

bool IsSameOrigin(const url::Origin& origin, const GURL& url) {
  const url::Origin other = url::Origin::Create(url);
  // Opaque origins serialize to "null", so comparing the texts alone would make two unrelated ones
  // equal.
  return !origin.opaque() && !other.opaque() &&
         origin.Serialize() == other.Serialize();
}

bool IsCorsSafelistedMethod(std::string_view method) {
  return method == "GET" || method == "HEAD" || method == "POST";
}

bool IsCorsSafelistedHeader(std::string_view name, std::string_view value) {
  if (value.size() > kSafelistedValueLimit) {
    return false;
  }
  const std::string lower = base::ToLowerASCII(name);
  if (lower == "accept") {
    return !HasUnsafeByte(value);
  }
  if (lower == "accept-language" || lower == "content-language") {
    return IsLanguageValue(value);
  }
  if (lower == "content-type") {
    // Both checks are needed: the form check ignores what follows the semicolon, where
    // HasUnsafeByte still finds a quote or a bracket.
    return !HasUnsafeByte(value) && IsFormContentType(value);
  }
  if (lower == "range") {
    return IsSimpleRange(value);
  }
  // A name not handled above needs a preflight, whatever its value.
  return false;
}

std::vector<std::string> CorsUnsafeRequestHeaderNames(
    const net::HttpRequestHeaders& headers) {
  // Names are distinct here, and the five safelisted ones hold at most 128
  // bytes each: their sum stays within the 1,024 the rules allow.
  std::vector<std::string> unsafe;
  for (const auto& header : headers.GetHeaderVector()) {
    if (!IsCorsSafelistedHeader(header.key, header.value)) {
      // Lower-casing before the sort gives one order whatever the sender's spelling: "X-B" and
      // "x-a" come out as "x-a", "x-b".
      unsafe.push_back(base::ToLowerASCII(header.key));
    }
  }
  std::sort(unsafe.begin(), unsafe.end());
  return unsafe;
}

bool NeedsPreflight(std::string_view method,
                    const net::HttpRequestHeaders& headers) {
  // The method is tested first, so the header list is built only when the method is safelisted.
  return !IsCorsSafelistedMethod(method) ||
         !CorsUnsafeRequestHeaderNames(headers).empty();
}

bool IsCorsSafelistedResponseHeader(std::string_view name) {
  static constexpr std::array<std::string_view, 7> kNames = {
      "cache-control", "content-language", "content-length", "content-type",
      "expires",       "last-modified",    "pragma"};
  // The table is in lower case and must stay so, since only the name asked about is folded.
  const std::string lower = base::ToLowerASCII(name);
  return std::find(kNames.begin(), kNames.end(), lower) != kNames.end();
}

std::optional<CorsErrorStatus> CheckAccess(
    const net::HttpResponseHeaders& headers,
    std::string_view origin_header,
    int32_t credentials_mode,
    bool for_preflight) {
  // Takes both codes for one failure and picks by `for_preflight`, so the steps below serve a
  // response and a preflight's answer alike.
  auto fail = [for_preflight](CorsError error, CorsError preflight_error,
                              std::string parameter = std::string()) {
    return CorsErrorStatus(for_preflight ? preflight_error : error,
                           std::move(parameter));
  };
  const bool include = credentials_mode == kCredentialsModeInclude;
  const std::optional<std::string> allow_origin =
      ListOf(headers, header_names::kAccessControlAllowOrigin);
  if (!allow_origin) {
    return fail(CorsError::kMissingAllowOriginHeader,
                CorsError::kPreflightMissingAllowOriginHeader);
  }
  if (*allow_origin == "*") {
    if (!include) {
      return std::nullopt;
    }
    return fail(CorsError::kWildcardOriginNotAllowed,
                CorsError::kPreflightWildcardOriginNotAllowed);
  }
  // A serialized origin holds neither a space nor a comma, so either one means a list. This has to
  // come before the comparison, or a list would end under the mismatch or invalid codes.
  if (allow_origin->find_first_of(" ,") != std::string::npos) {
    return fail(CorsError::kMultipleAllowOriginValues,
                CorsError::kPreflightMultipleAllowOriginValues, *allow_origin);
  }
  // The origins must agree byte for byte. The round trip through url::Origin only chooses the
  // error code: a well-formed origin comes back unchanged and is a mismatch, while one written
  // with a path or trailing slash comes back without it and is invalid.
  if (*allow_origin != origin_header) {
    const bool parses =
        *allow_origin == "null" ||
        url::Origin::Create(GURL(*allow_origin)).Serialize() == *allow_origin;
    return parses
               ? fail(CorsError::kAllowOriginMismatch,
                      CorsError::kPreflightAllowOriginMismatch, *allow_origin)
               : fail(CorsError::kInvalidAllowOriginValue,
                      CorsError::kPreflightInvalidAllowOriginValue,
                      *allow_origin);
  }
  if (include) {
    const std::optional<std::string> allow_credentials =
        ListOf(headers, header_names::kAccessControlAllowCredentials);
    // An absent header compares unequal to "true" and so fails too, with an empty parameter. Case
    // counts: "True" fails.
    if (allow_credentials != "true") {
      return fail(CorsError::kInvalidAllowCredentials,
                  CorsError::kPreflightInvalidAllowCredentials,
                  allow_credentials.value_or(std::string()));
    }
  }
  return std::nullopt;
}

std::vector<std::string> ExposedHeaderNames(
    const net::HttpResponseHeaders& headers,
    int32_t credentials_mode) {
  std::vector<std::string> names;
  const std::optional<std::string> listed =
      ListOf(headers, header_names::kAccessControlExposeHeaders);
  if (!listed) {
    return names;
  }
  bool wildcard = false;
  for (const std::string& name : base::SplitString(
           *listed, ",", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY)) {
    if (name == "*") {
      wildcard = true;
    } else if (net::HttpUtil::IsToken(name)) {
      // An entry that is no token, such as "a b", is dropped without spoiling the rest of the
      // list.
      names.push_back(base::ToLowerASCII(name));
    }
  }
  // With credentials "*" is a header's name like any other.
  if (wildcard && credentials_mode == kCredentialsModeInclude) {
    names.push_back("*");
  } else if (wildcard) {
    // Names listed beside "*" are already in the result and come up again here if the response has
    // them; the last step removes the repeats.
    size_t iter = 0;
    std::string name;
    std::string value;
    while (headers.EnumerateHeaderLines(&iter, &name, &value)) {
      names.push_back(base::ToLowerASCII(name));
    }
  }
  // unique drops only equal neighbours, so the sort has to come first: "x-b, x-a, X-B" gives
  // "x-a", "x-b".
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::string DescribeError(const CorsErrorStatus& status) {
  const std::string& value = status.failed_parameter;
  // Paired codes share one text, so the text does not tell whether the response or the preflight's
  // answer failed. With no default label, a compiler can warn when a new code has no case.
  switch (status.cors_error) {
    case CorsError::kDisallowedByMode:
      return "the request's mode allows its own origin only";
    case CorsError::kRedirectContainsCredentials:
      return "the redirect's URL holds credentials";
    case CorsError::kWildcardOriginNotAllowed:
    case CorsError::kPreflightWildcardOriginNotAllowed:
      return "'Access-Control-Allow-Origin' is '*' but credentials were "
             "included";
    case CorsError::kMissingAllowOriginHeader:
    case CorsError::kPreflightMissingAllowOriginHeader:
      return "no 'Access-Control-Allow-Origin' header is present";
    case CorsError::kMultipleAllowOriginValues:
    case CorsError::kPreflightMultipleAllowOriginValues:
      return "'Access-Control-Allow-Origin' holds several values '" + value +
             "'";
    case CorsError::kInvalidAllowOriginValue:
    case CorsError::kPreflightInvalidAllowOriginValue:
      return "'Access-Control-Allow-Origin' holds the invalid value '" + value +
             "'";
    case CorsError::kAllowOriginMismatch:
    case CorsError::kPreflightAllowOriginMismatch:
      return "'Access-Control-Allow-Origin' is '" + value + "', another origin";
    case CorsError::kInvalidAllowCredentials:
    case CorsError::kPreflightInvalidAllowCredentials:
      return "'Access-Control-Allow-Credentials' is '" + value +
             "', not 'true', but credentials were included";
    case CorsError::kPreflightInvalidStatus:
      return "the preflight's answer has no ok status";
    case CorsError::kPreflightDisallowedRedirect:
      return "the preflight was redirected";
    case CorsError::kInvalidAllowMethodsPreflightResponse:
      return "'Access-Control-Allow-Methods' is not a list of methods";
    case CorsError::kInvalidAllowHeadersPreflightResponse:
      return "'Access-Control-Allow-Headers' is not a list of names";
    case CorsError::kMethodDisallowedByPreflightResponse:
      return "the method '" + value + "' is not allowed by the preflight";
    case CorsError::kHeaderDisallowedByPreflightResponse:
      return "the header '" + value + "' is not allowed by the preflight";
  }
  // Reached only for a code that none of the cases names.
  return std::string();
}

}  // namespace network::cors
