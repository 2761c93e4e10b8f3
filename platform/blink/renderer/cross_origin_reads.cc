/*
 * Maps a page's request and credentials modes to the network's numbers, and decides what a
 * "no-cors" request may send and what script may read of a response. The functions share no state
 * and work only from their arguments: the first three and the header filter serve the request, the
 * last two serve the response once its head and final URL are known.
 */
#include "platform/blink/renderer/cross_origin_reads.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/strings/string_util.h"
#include "platform/network/public/cpp/cors/cors.h"
#include "platform/network/url/origin.h"

namespace blink {

std::optional<int32_t> RequestModeFromString(std::string_view mode) {
  if (mode == "same-origin") {
    return network::kRequestModeSameOrigin;
  }
  if (mode == "no-cors") {
    return network::kRequestModeNoCors;
  }
  if (mode == "cors") {
    return network::kRequestModeCors;
  }
  // The match is exact, so "CORS" or an empty text gives none too.
  return std::nullopt;
}

std::optional<int32_t> CredentialsModeFromString(std::string_view mode) {
  if (mode == "omit") {
    return network::kCredentialsModeOmit;
  }
  if (mode == "same-origin") {
    return network::kCredentialsModeSameOrigin;
  }
  if (mode == "include") {
    return network::kCredentialsModeInclude;
  }
  return std::nullopt;
}

bool IsNoCorsMethod(std::string_view method) {
  return network::cors::IsCorsSafelistedMethod(method);
}

void KeepNoCorsHeaders(net::HttpRequestHeaders* headers) {
  // Names are collected first, since removing a header inside the loop would change the list being
  // walked.
  std::vector<std::string> dropped;
  for (const auto& header : headers->GetHeaderVector()) {
    if (!network::cors::IsCorsSafelistedHeader(header.key, header.value)) {
      dropped.push_back(header.key);
    }
  }
  for (const std::string& name : dropped) {
    headers->RemoveHeader(name);
  }
}

bool IsReadableResponseHeader(const network::mojom::URLResponseHead& head,
                              std::string_view name) {
  // The exposed names are compared as they stand, so they match only if stored in lower case.
  const std::string lower = base::ToLowerASCII(name);
  if (lower == "set-cookie" || lower == "set-cookie2") {
    return false;
  }
  if (head.response_type != network::mojom::FetchResponseType::kCors) {
    return true;
  }
  return network::cors::IsCorsSafelistedResponseHeader(lower) ||
         std::find(head.cors_exposed_header_names.begin(),
                   head.cors_exposed_header_names.end(),
                   lower) != head.cors_exposed_header_names.end();
}

bool IsOpaqueNoCorsResponse(const GURL& document_url, const GURL& final_url) {
  // Data, blob and the runtime's own schemes answer as their own.
  if (!final_url.SchemeIs("http") && !final_url.SchemeIs("https")) {
    return false;
  }
  return !network::cors::IsSameOrigin(url::Origin::Create(document_url),
                                      final_url);
}

}  // namespace blink
