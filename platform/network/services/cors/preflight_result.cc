/*
 * Parses a preflight's response headers into sets of methods and header names with an expiry, and
 * checks requests against them. Create reads the lists and gives no object when one of them is
 * malformed. The two EnsureAllowedCrossOrigin methods give the error to report, if any, and
 * EnsureAllowedRequest combines them with the expiry and credentials for the cache.
 */
#include "platform/network/services/cors/preflight_result.h"

#include <utility>
#include <vector>

#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/strings/string_split.h"
#include "platform/base/strings/string_util.h"
#include "platform/network/net/http/http_response_headers.h"
#include "platform/network/net/http/http_util.h"
#include "platform/network/public/cpp/cors/cors.h"
#include "platform/network/public/mojom/url_loader.h"

namespace network::cors {
namespace {

using mojom::CorsError;
using mojom::CorsErrorStatus;

// Every value of `name` joined; empty when there is none.
std::string ListOf(const net::HttpResponseHeaders& headers,
                   std::string_view name) {
  std::string joined;
  size_t iter = 0;
  std::string line_name;
  std::string value;
  // A list may be spread over several header lines: "GET" and "PUT" on two lines become "GET,PUT".
  while (headers.EnumerateHeaderLines(&iter, &line_name, &value)) {
    if (base::EqualsCaseInsensitiveASCII(line_name, name)) {
      joined += (joined.empty() ? "" : ",") + value;
    }
  }
  return joined;
}

// A list of tokens into `out`; false when one is no token.
bool ParseTokens(const std::string& list,
                 bool lower_case,
                 std::set<std::string>* out) {
  for (const std::string& item : base::SplitString(
           list, ",", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY)) {
    // Empty items are skipped by the split, so an empty list parses to an empty set. One bad item
    // spoils the list: "PUT, x y" fails at "x y", and what went into the set before it is dropped
    // with the result by Create.
    if (!net::HttpUtil::IsToken(item)) {
      return false;
    }
    out->insert(lower_case ? base::ToLowerASCII(item) : item);
  }
  return true;
}

// Text that is no unsigned number, such as "-1" or "abc", gives the default of 5 seconds. "86400"
// is cut to 7200, and "0" gives an answer that is already expired when it is read.
base::TimeDelta MaxAgeOf(const net::HttpResponseHeaders& headers) {
  std::string value;
  uint64_t seconds = 0;
  if (!headers.GetNormalizedHeader(header_names::kAccessControlMaxAge,
                                   &value) ||
      !base::StringToUint64(base::TrimWhitespaceASCII(value, base::TRIM_ALL),
                            &seconds)) {
    return PreflightResult::kDefaultMaxAge;
  }
  // Taking the smaller value while still unsigned keeps a huge number from turning negative in the
  // cast.
  const uint64_t cap =
      static_cast<uint64_t>(PreflightResult::kMaxMaxAge.InSeconds());
  return base::Seconds(static_cast<int64_t>(std::min(seconds, cap)));
}

}  // namespace

// static
std::unique_ptr<PreflightResult> PreflightResult::Create(
    int32_t credentials_mode,
    const net::HttpResponseHeaders& headers,
    base::TimeTicks now,
    std::optional<CorsErrorStatus>* error) {
  // The expiry counts from the moment the answer was read.
  std::unique_ptr<PreflightResult> result(
      new PreflightResult(credentials_mode, now + MaxAgeOf(headers)));
  if (!ParseTokens(ListOf(headers, header_names::kAccessControlAllowMethods),
                   /*lower_case=*/false, &result->methods_)) {
    *error = CorsErrorStatus(
        CorsError::kInvalidAllowMethodsPreflightResponse,
        ListOf(headers, header_names::kAccessControlAllowMethods));
    return nullptr;
  }
  if (!ParseTokens(ListOf(headers, header_names::kAccessControlAllowHeaders),
                   /*lower_case=*/true, &result->headers_)) {
    *error = CorsErrorStatus(
        CorsError::kInvalidAllowHeadersPreflightResponse,
        ListOf(headers, header_names::kAccessControlAllowHeaders));
    return nullptr;
  }
  return result;
}

PreflightResult::PreflightResult(int32_t credentials_mode,
                                 base::TimeTicks expiry)
    : credentials_(credentials_mode == kCredentialsModeInclude),
      expiry_(expiry) {}

PreflightResult::~PreflightResult() = default;

std::optional<CorsErrorStatus> PreflightResult::EnsureAllowedCrossOriginMethod(
    const std::string& method) const {
  // Methods compare with their case: a listed "patch" does not allow "PATCH". With credentials,
  // "*" is a name like any other and matches just a method spelled that way.
  if (IsCorsSafelistedMethod(method) || methods_.count(method) ||
      (!credentials_ && methods_.count("*"))) {
    return std::nullopt;
  }
  return CorsErrorStatus(CorsError::kMethodDisallowedByPreflightResponse,
                         method);
}

std::optional<CorsErrorStatus> PreflightResult::EnsureAllowedCrossOriginHeaders(
    const net::HttpRequestHeaders& headers) const {
  // "*" never covers Authorization, nor anything once credentials go.
  const bool wildcard = !credentials_ && headers_.count("*");
  for (const std::string& name : CorsUnsafeRequestHeaderNames(headers)) {
    // A name that is listed outright passes first, so authorization goes through when the server
    // names it, with or without "*".
    if (headers_.count(name) || (wildcard && name != "authorization")) {
      continue;
    }
    return CorsErrorStatus(CorsError::kHeaderDisallowedByPreflightResponse,
                           name);
  }
  return std::nullopt;
}

bool PreflightResult::EnsureAllowedRequest(
    int32_t credentials_mode,
    const std::string& method,
    const net::HttpRequestHeaders& headers,
    base::TimeTicks now) const {
  // An answer to a preflight for a credentialed request also serves requests without credentials,
  // but not the other way round.
  if (IsExpired(now) ||
      (!credentials_ && credentials_mode == kCredentialsModeInclude)) {
    return false;
  }
  // Both checks return an error or nothing, so the request may go when both come back empty.
  return !EnsureAllowedCrossOriginMethod(method) &&
         !EnsureAllowedCrossOriginHeaders(headers);
}

}  // namespace network::cors
