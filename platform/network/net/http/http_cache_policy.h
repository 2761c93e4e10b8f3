#ifndef PLATFORM_NETWORK_NET_HTTP_HTTP_CACHE_POLICY_H_
#define PLATFORM_NETWORK_NET_HTTP_HTTP_CACHE_POLICY_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/time/time.h"
#include "platform/network/net/http/http_request_headers.h"
#include "platform/network/net/http/http_response_headers.h"

namespace net {

// The rules of a private cache: which responses it keeps and for how long
// they may be used without asking the server. No heuristic freshness and
// no partial content: a response without an explicit lifetime is kept only
// when it can be validated, and is validated before each use.
namespace http_cache_policy {

// The request headers a response varies on, by lower-case name, with the
// values the request that got it sent (empty: absent).
using VaryValues = std::vector<std::pair<std::string, std::string>>;

// One directive of a Cache-Control header: its lower-case name and value.
struct Directive {
  std::string name;
  std::string value;
};
// Every directive of every Cache-Control field, in order.
std::vector<Directive> ParseCacheControl(std::string_view field);

// Whether a response to a request may be kept at all.
bool IsStorable(std::string_view method,
                const HttpRequestHeaders& request,
                const HttpResponseHeaders& response);

// The response's explicit lifetime: max-age, else Expires less Date (the
// response time standing in for a missing Date); zero without either.
base::TimeDelta FreshnessLifetime(const HttpResponseHeaders& response,
                                  base::Time response_time);

// The response's age now, from its Age and Date and the times the request
// went and the response came.
base::TimeDelta CurrentAge(const HttpResponseHeaders& response,
                           base::Time request_time,
                           base::Time response_time,
                           base::Time now);

// Whether the stored response answers the new request without asking the
// server, under both sides' directives.
bool IsFresh(const HttpRequestHeaders& request,
             const HttpResponseHeaders& response,
             base::Time request_time,
             base::Time response_time,
             base::Time now);

// Whether the server can be asked whether the stored response still holds.
bool HasValidators(const HttpResponseHeaders& response);
// The conditional headers that ask it.
void AddValidators(const HttpResponseHeaders& response,
                   HttpRequestHeaders* request);

// The headers a response varies on, with the request's values; none when
// it varies on everything ("*").
std::optional<VaryValues> VaryValuesFor(const HttpRequestHeaders& request,
                                        const HttpResponseHeaders& response);
bool VaryMatches(const VaryValues& stored, const HttpRequestHeaders& request);

// The stored head, brought up to date by a 304's headers.
std::string MergeNotModified(const HttpResponseHeaders& stored,
                             const HttpResponseHeaders& not_modified);

// The head as it is stored: no cookies, status line first.
std::string StoredHead(const HttpResponseHeaders& response);

}  // namespace http_cache_policy
}  // namespace net

#endif  // PLATFORM_NETWORK_NET_HTTP_HTTP_CACHE_POLICY_H_
