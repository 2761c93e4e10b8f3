#ifndef PLATFORM_NETWORK_PUBLIC_MOJOM_CORS_H_
#define PLATFORM_NETWORK_PUBLIC_MOJOM_CORS_H_

#include <cstdint>
#include <string>
#include <utility>

namespace network::mojom {

// Why the network refused a cross-origin load.
enum class CorsError : int32_t {
  // The request's mode does not allow another origin.
  kDisallowedByMode,
  // A cross-origin redirect leads to a URL with a user name or password.
  kRedirectContainsCredentials,

  // The response's Access-Control-Allow-Origin.
  kWildcardOriginNotAllowed,
  kMissingAllowOriginHeader,
  kMultipleAllowOriginValues,
  kInvalidAllowOriginValue,
  kAllowOriginMismatch,
  // Credentials went, and Access-Control-Allow-Credentials is not "true".
  kInvalidAllowCredentials,

  // The preflight's answer: the same checks, then its lists.
  kPreflightInvalidStatus,
  kPreflightDisallowedRedirect,
  kPreflightWildcardOriginNotAllowed,
  kPreflightMissingAllowOriginHeader,
  kPreflightMultipleAllowOriginValues,
  kPreflightInvalidAllowOriginValue,
  kPreflightAllowOriginMismatch,
  kPreflightInvalidAllowCredentials,
  kInvalidAllowMethodsPreflightResponse,
  kInvalidAllowHeadersPreflightResponse,
  kMethodDisallowedByPreflightResponse,
  kHeaderDisallowedByPreflightResponse,
};

// What a refused load completes with besides its error code.
struct CorsErrorStatus {
  CorsErrorStatus() = default;
  explicit CorsErrorStatus(CorsError error,
                           std::string failed_parameter = std::string())
      : cors_error(error), failed_parameter(std::move(failed_parameter)) {}
  friend bool operator==(const CorsErrorStatus&,
                         const CorsErrorStatus&) = default;

  CorsError cors_error = CorsError::kDisallowedByMode;
  // The value that failed: the header's value, the method or header name.
  std::string failed_parameter;
};

// What a page may see of a response, numbered as the engine numbers it.
enum class FetchResponseType : int32_t {
  // Same origin, or a load no origin rule applies to.
  kBasic = 0,
  // Another origin's, let through by its CORS headers: only the
  // safelisted and exposed headers show.
  kCors = 1,
  kDefault = 2,
  kError = 3,
  // Another origin's, loaded without CORS: nothing of it shows.
  kOpaque = 4,
  kOpaqueRedirect = 5,
};

}  // namespace network::mojom

#endif  // PLATFORM_NETWORK_PUBLIC_MOJOM_CORS_H_
