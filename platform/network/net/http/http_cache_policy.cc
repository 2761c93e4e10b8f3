/*
 * Decides from headers and clock times alone whether an HTTP response may be cached, whether a
 * cached one can be reused, and how it is revalidated and updated. Nothing is kept between calls,
 * so the caller must hold on to the request time, the response time and the Vary values of each
 * response. Cache-Control lines are joined and parsed into lower-case directives, which the
 * storing and freshness checks then search by name. A stored response that is not fresh can be
 * sent back to the server with its validators, and the headers of a 304 are folded into the stored
 * head as text.
 */
#include "platform/network/net/http/http_cache_policy.h"

#include <algorithm>
#include <cstdint>

#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/strings/string_util.h"
#include "platform/network/net/cookies/cookie_util.h"

namespace net::http_cache_policy {
namespace {

// The codes a response may be kept for by default. Redirects are left to
// the network: the cache answers with bodies only.
constexpr int kStorableCodes[] = {200, 203, 204, 404, 405, 410, 414, 501};

// Strips spaces and tabs only, and returns a view into the caller's text, so the result lives no
// longer than that text.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

// Every comma-separated item of every field `name` of the response.
std::vector<std::string> ResponseList(const HttpResponseHeaders& response,
                                      std::string_view name) {
  std::vector<std::string> items;
  size_t iter = 0;
  std::string line_name;
  std::string value;
  while (response.EnumerateHeaderLines(&iter, &line_name, &value)) {
    if (!base::EqualsCaseInsensitiveASCII(line_name, name)) {
      continue;
    }
    // `rest` points into `value`, which the next enumeration step overwrites. The inner loop
    // therefore uses up the whole line first, and items are copied out as strings.
    std::string_view rest = value;
    while (!rest.empty()) {
      const size_t comma = rest.find(',');
      const std::string_view item = Trim(rest.substr(0, comma));
      if (!item.empty()) {
        items.emplace_back(item);
      }
      // The end has to be tested apart: npos + 1 wraps to 0, which would start the same text again
      // and never finish.
      rest = comma == std::string_view::npos ? std::string_view()
                                             : rest.substr(comma + 1);
    }
  }
  return items;
}

// Joins repeated lines of one field with commas, in order, so that two Cache-Control lines parse
// just like a single line holding both lists.
std::string JoinedField(const HttpResponseHeaders& response,
                        std::string_view name) {
  std::string joined;
  size_t iter = 0;
  std::string line_name;
  std::string value;
  while (response.EnumerateHeaderLines(&iter, &line_name, &value)) {
    if (base::EqualsCaseInsensitiveASCII(line_name, name)) {
      joined += (joined.empty() ? "" : ", ") + value;
    }
  }
  return joined;
}

// Gives the first match, so the earlier of two duplicate directives wins. `name` must be lower
// case, since the parsed names are. The pointer is good only while the vector lives unchanged.
const Directive* Find(const std::vector<Directive>& directives,
                      std::string_view name) {
  for (const Directive& directive : directives) {
    if (directive.name == name) {
      return &directive;
    }
  }
  return nullptr;
}

// A directive's delta-seconds; none when absent or not a number.
std::optional<int64_t> Seconds(const std::vector<Directive>& directives,
                               std::string_view name) {
  const Directive* directive = Find(directives, name);
  int64_t seconds = 0;
  if (!directive || directive->value.empty() ||
      !base::StringToInt64(directive->value, &seconds)) {
    return std::nullopt;
  }
  // A negative number counts as zero, so "max-age=-5" reads as 0 and not as absent.
  return std::max<int64_t>(seconds, 0);
}

std::optional<base::Time> DateOf(const HttpResponseHeaders& response,
                                 std::string_view name) {
  std::string value;
  if (!response.GetNormalizedHeader(name, &value)) {
    return std::nullopt;
  }
  return cookie_util::ParseCookieExpirationTime(value);
}

std::vector<Directive> RequestDirectives(const HttpRequestHeaders& request) {
  std::string value;
  return request.GetHeader("Cache-Control", &value) ? ParseCacheControl(value)
                                                    : std::vector<Directive>();
}

std::vector<Directive> ResponseDirectives(const HttpResponseHeaders& response) {
  return ParseCacheControl(JoinedField(response, "cache-control"));
}

bool IsCookieHeader(std::string_view name) {
  return base::EqualsCaseInsensitiveASCII(name, "set-cookie") ||
         base::EqualsCaseInsensitiveASCII(name, "set-cookie2");
}

}  // namespace

// Splits on commas outside quotes, then on the first "=". For example, `Max-Age="60", private="a,
// b"` gives max-age with 60 and private with `a, b`. Empty items are skipped, and a directive
// without "=" gets an empty value. A quote that is never closed takes the rest of the field into
// its item.
std::vector<Directive> ParseCacheControl(std::string_view field) {
  std::vector<Directive> directives;
  while (!field.empty()) {
    // A quoted value may hold commas.
    size_t end = 0;
    bool quoted = false;
    while (end < field.size() && (quoted || field[end] != ',')) {
      if (field[end] == '"') {
        quoted = !quoted;
      }
      ++end;
    }
    const std::string_view item = Trim(field.substr(0, end));
    field = end < field.size() ? field.substr(end + 1) : std::string_view();
    if (item.empty()) {
      continue;
    }
    const size_t equals = item.find('=');
    Directive directive;
    directive.name = base::ToLowerASCII(Trim(item.substr(0, equals)));
    if (equals != std::string_view::npos) {
      std::string_view value = Trim(item.substr(equals + 1));
      // The size check keeps a lone quote from passing as both the opening and the closing one,
      // which would make the length below wrap around.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
      }
      directive.value = std::string(value);
    }
    directives.push_back(std::move(directive));
  }
  return directives;
}

bool IsStorable(std::string_view method,
                const HttpRequestHeaders& request,
                const HttpResponseHeaders& response) {
  // The method is compared with its letter case. A request with a Range header is refused whatever
  // the status of its response, even a full 200.
  if (method != "GET" || request.HasHeader("Range")) {
    return false;
  }
  // The directives are a temporary here; that works because the pointer is only tested for null
  // and not kept.
  if (Find(RequestDirectives(request), "no-store")) {
    return false;
  }
  const std::vector<Directive> directives = ResponseDirectives(response);
  if (Find(directives, "no-store")) {
    return false;
  }
  const int code = response.response_code();
  if (std::find(std::begin(kStorableCodes), std::end(kStorableCodes), code) ==
      std::end(kStorableCodes)) {
    return false;
  }
  // Fails when the response varies on "*", as no later request could then be matched to it.
  if (!VaryValuesFor(request, response)) {
    return false;
  }
  // Without a lifetime or a way to validate it, nothing could ever use it.
  return Find(directives, "max-age") || response.HasHeader("expires") ||
         HasValidators(response);
}

base::TimeDelta FreshnessLifetime(const HttpResponseHeaders& response,
                                  base::Time response_time) {
  const std::vector<Directive> directives = ResponseDirectives(response);
  if (Find(directives, "max-age")) {
    // A max-age that is no number makes the response stale.
    return base::Seconds(Seconds(directives, "max-age").value_or(0));
  }
  if (!response.HasHeader("expires")) {
    return base::TimeDelta();
  }
  // An Expires that yields no date gives a zero lifetime, the same as having none.
  const std::optional<base::Time> expires = DateOf(response, "expires");
  if (!expires) {
    return base::TimeDelta();
  }
  const base::Time date = DateOf(response, "date").value_or(response_time);
  // Both dates normally come from the server, so a wrong local clock cancels out: Expires 12:10
  // less Date 12:00 is ten minutes whatever the time is here. An Expires before Date gives zero,
  // not a negative lifetime.
  return std::max(*expires - date, base::TimeDelta());
}

// Takes the larger of two estimates of the age on arrival, then adds the time held since. With
// Date 100, request at 98, response at 103, Age 10 and now 120, the apparent age is 3 and the
// corrected one 10 + 5 = 15, so the result is 15 + 17 = 32 seconds. Each clock difference is
// floored at zero, so a clock set back cannot make the response younger.
base::TimeDelta CurrentAge(const HttpResponseHeaders& response,
                           base::Time request_time,
                           base::Time response_time,
                           base::Time now) {
  std::string age_text;
  int64_t age_seconds = 0;
  if (!response.GetNormalizedHeader("age", &age_text) ||
      !base::StringToInt64(Trim(age_text), &age_seconds) || age_seconds < 0) {
    age_seconds = 0;
  }
  const base::Time date = DateOf(response, "date").value_or(response_time);
  const base::TimeDelta apparent_age =
      std::max(response_time - date, base::TimeDelta());
  const base::TimeDelta response_delay =
      std::max(response_time - request_time, base::TimeDelta());
  const base::TimeDelta corrected_age =
      base::Seconds(age_seconds) + response_delay;
  const base::TimeDelta initial_age = std::max(apparent_age, corrected_age);
  return initial_age + std::max(now - response_time, base::TimeDelta());
}

bool IsFresh(const HttpRequestHeaders& request,
             const HttpResponseHeaders& response,
             base::Time request_time,
             base::Time response_time,
             base::Time now) {
  const std::vector<Directive> stored = ResponseDirectives(response);
  // Only the name is looked at, so a no-cache that lists fields in its value also forces
  // revalidation.
  if (Find(stored, "no-cache")) {
    return false;
  }
  const std::vector<Directive> asked = RequestDirectives(request);
  std::string pragma;
  if (Find(asked, "no-cache") ||
      (!request.HasHeader("Cache-Control") &&
       request.GetHeader("Pragma", &pragma) &&
       base::ToLowerASCII(pragma).find("no-cache") != std::string::npos)) {
    return false;
  }
  const base::TimeDelta lifetime = FreshnessLifetime(response, response_time);
  const base::TimeDelta age =
      CurrentAge(response, request_time, response_time, now);
  // This limit and the min-fresh one come before max-stale is looked at, so max-stale cannot
  // loosen either. A value that is no number sets no limit.
  if (std::optional<int64_t> max_age = Seconds(asked, "max-age");
      max_age && age > base::Seconds(*max_age)) {
    return false;
  }
  // Fresh for at least min-fresh seconds more: a lifetime no less than the
  // age plus them.
  if (std::optional<int64_t> min_fresh = Seconds(asked, "min-fresh");
      min_fresh && age + base::Seconds(*min_fresh) > lifetime) {
    return false;
  }
  // An age equal to the lifetime is already stale, so a zero lifetime is never fresh here.
  if (age < lifetime) {
    return true;
  }
  // Stale: only a request that takes stale responses, of a response that
  // allows it.
  const Directive* max_stale = Find(asked, "max-stale");
  if (!max_stale || Find(stored, "must-revalidate")) {
    return false;
  }
  // A max-stale without a value accepts any degree of staleness.
  if (max_stale->value.empty()) {
    return true;
  }
  const std::optional<int64_t> allowed = Seconds(asked, "max-stale");
  // With a lifetime of 60 and an age of 75 the response is 15 seconds stale: max-stale=20 accepts
  // it and max-stale=10 does not. A value that is no number accepts nothing.
  return allowed && age - lifetime <= base::Seconds(*allowed);
}

bool HasValidators(const HttpResponseHeaders& response) {
  return response.HasHeader("etag") || response.HasHeader("last-modified");
}

// Overwrites conditional headers the request already has, and leaves it unchanged when the
// response has no validators.
void AddValidators(const HttpResponseHeaders& response,
                   HttpRequestHeaders* request) {
  std::string value;
  if (response.GetNormalizedHeader("etag", &value)) {
    request->SetHeader("If-None-Match", value);
  }
  if (response.GetNormalizedHeader("last-modified", &value)) {
    request->SetHeader("If-Modified-Since", value);
  }
}

// Without a Vary header the result is an empty list, which is not the same as none: such a
// response matches any request.
std::optional<VaryValues> VaryValuesFor(const HttpRequestHeaders& request,
                                        const HttpResponseHeaders& response) {
  VaryValues values;
  for (const std::string& name : ResponseList(response, "vary")) {
    if (name == "*") {
      return std::nullopt;
    }
    std::string value;
    // `value` is new on each pass, so a header the request lacks is recorded as empty and not with
    // the previous header's value.
    request.GetHeader(name, &value);
    values.emplace_back(base::ToLowerASCII(name), value);
  }
  return values;
}

// Values must be equal character for character, so "gzip, br" does not match "br, gzip". An absent
// header and an empty one count as equal.
bool VaryMatches(const VaryValues& stored, const HttpRequestHeaders& request) {
  for (const auto& [name, value] : stored) {
    std::string now;
    request.GetHeader(name, &now);
    if (now != value) {
      return false;
    }
  }
  return true;
}

std::string MergeNotModified(const HttpResponseHeaders& stored,
                             const HttpResponseHeaders& not_modified) {
  // What describes the body stays; the rest comes from the 304.
  auto keeps_stored = [](std::string_view name) {
    for (const char* kept :
         {"content-length", "content-encoding", "content-range",
          "transfer-encoding", "content-type"}) {
      if (base::EqualsCaseInsensitiveASCII(name, kept)) {
        return true;
      }
    }
    return IsCookieHeader(name);
  };
  // The names are gathered before anything is written, so every stored line of a replaced name
  // goes, even when the 304 repeats that name fewer times.
  std::vector<std::string> replaced;
  size_t iter = 0;
  std::string name;
  std::string value;
  while (not_modified.EnumerateHeaderLines(&iter, &name, &value)) {
    if (!keeps_stored(name)) {
      replaced.push_back(base::ToLowerASCII(name));
    }
  }
  // The stored status line is kept, so the merged head still says 200, for example, and not 304.
  std::string head = stored.GetStatusLine() + "\r\n";
  iter = 0;
  while (stored.EnumerateHeaderLines(&iter, &name, &value)) {
    if (std::find(replaced.begin(), replaced.end(), base::ToLowerASCII(name)) ==
        replaced.end()) {
      head += name + ": " + value + "\r\n";
    }
  }
  iter = 0;
  while (not_modified.EnumerateHeaderLines(&iter, &name, &value)) {
    // The same test as in the first pass, or a kept header would appear twice. If the stored head
    // has ETag "a" and Content-Length 500, and the 304 has ETag "b" and Content-Length 0, the
    // result has "b" and 500.
    if (!keeps_stored(name)) {
      head += name + ": " + value + "\r\n";
    }
  }
  return head + "\r\n";
}

std::string StoredHead(const HttpResponseHeaders& response) {
  std::string head = response.GetStatusLine() + "\r\n";
  size_t iter = 0;
  std::string name;
  std::string value;
  while (response.EnumerateHeaderLines(&iter, &name, &value)) {
    // Cookie lines are left out so that reusing the stored head does not set them again.
    if (!IsCookieHeader(name)) {
      head += name + ": " + value + "\r\n";
    }
  }
  return head + "\r\n";
}

}  // namespace net::http_cache_policy
