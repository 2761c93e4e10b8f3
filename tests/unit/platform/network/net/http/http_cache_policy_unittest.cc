/*
 * Checks the HTTP caching rules by themselves: whether a response may be stored, how old it is and
 * whether it is still fresh, whether it fits the Vary fields of a later request, and how a 304
 * renews it. No cache and no clock take part, as the tests pass in times counted from one fixed
 * date. Small helpers build response heads and requests from text, and the tests hand them to the
 * policy functions and compare the outcome, the larger ones row by row from a table.
 */
#include "platform/network/net/http/http_cache_policy.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/network/net/cookies/cookie_util.h"

namespace net::http_cache_policy {
namespace {

// Used in Freshness both as the Date header and as the moment of sending, so a response there
// starts with an age of zero unless it has an Age header.
constexpr char kDate[] = "Mon, 28 Dec 2026 12:00:00 GMT";

// Dereferences the parsed time without a check, so the text must be a date that the cookie parser
// can read.
base::Time At(const char* date) {
  return *cookie_util::ParseCookieExpirationTime(date);
}

// Each line passed in must bring its own CRLF. The one added here is the blank line that ends the
// head.
scoped_refptr<HttpResponseHeaders> Head(const std::string& lines) {
  return base::MakeRefCounted<HttpResponseHeaders>(
      std::string_view("HTTP/1.1 200 OK\r\n" + lines + "\r\n"));
}

scoped_refptr<HttpResponseHeaders> HeadWithCode(int code,
                                                const std::string& lines) {
  return base::MakeRefCounted<HttpResponseHeaders>(std::string_view(
      "HTTP/1.1 " + std::to_string(code) + " X\r\n" + lines + "\r\n"));
}

// Takes a braced list so that a table row can write its headers in place. Without an argument the
// request has no headers.
HttpRequestHeaders Request(
    std::initializer_list<std::pair<const char*, const char*>> headers = {}) {
  HttpRequestHeaders request;
  for (const auto& [name, value] : headers) {
    request.SetHeader(name, value);
  }
  return request;
}

TEST(HttpCachePolicyTest, Storability) {
  struct Case {
    const char* method;
    int code;
    const char* response;
    const char* request_header;  // "Name: value" or "".
    // For a GET answered with 200, a lifetime or a validator is enough. POST, HEAD, a Range
    // request, "Vary: *" and the codes 206, 500 and 301 are refused even with max-age=60, while
    // 404 is kept.
    bool storable;
  } cases[] = {
      {"GET", 200, "Cache-Control: max-age=60\r\n", "", true},
      {"GET", 200, "Expires: Mon, 28 Dec 2026 13:00:00 GMT\r\n", "", true},
      {"GET", 200, "ETag: \"v1\"\r\n", "", true},
      {"GET", 200, "Last-Modified: Sun, 27 Dec 2026 12:00:00 GMT\r\n", "",
       true},
      // No lifetime and nothing to validate with: useless to keep.
      {"GET", 200, "Content-Type: text/plain\r\n", "", false},
      {"GET", 200, "Cache-Control: no-store, max-age=60\r\n", "", false},
      {"GET", 200, "Cache-Control: max-age=60\r\n", "Cache-Control: no-store",
       false},
      // A private cache keeps private responses; no-cache ones are kept and
      // validated.
      {"GET", 200, "Cache-Control: private, max-age=60\r\n", "", true},
      {"GET", 200, "Cache-Control: no-cache\r\nETag: \"a\"\r\n", "", true},
      {"POST", 200, "Cache-Control: max-age=60\r\n", "", false},
      {"HEAD", 200, "Cache-Control: max-age=60\r\n", "", false},
      {"GET", 200, "Cache-Control: max-age=60\r\n", "Range: bytes=0-1", false},
      {"GET", 200, "Cache-Control: max-age=60\r\nVary: *\r\n", "", false},
      {"GET", 404, "Cache-Control: max-age=60\r\n", "", true},
      {"GET", 206, "Cache-Control: max-age=60\r\n", "", false},
      {"GET", 500, "Cache-Control: max-age=60\r\n", "", false},
      {"GET", 301, "Cache-Control: max-age=60\r\n", "", false},
  };
  for (const Case& c : cases) {
    HttpRequestHeaders request;
    if (*c.request_header) {
      const std::string line = c.request_header;
      const size_t colon = line.find(':');
      // Skips the colon and the one space after it: "Range: bytes=0-1" has its colon at 5, so the
      // value starts at 7. A row must keep exactly that form.
      request.SetHeader(line.substr(0, colon), line.substr(colon + 2));
    }
    EXPECT_EQ(IsStorable(c.method, request, *HeadWithCode(c.code, c.response)),
              c.storable)
        << c.method << " " << c.code << " " << c.response << c.request_header;
  }
}

TEST(HttpCachePolicyTest, Freshness) {
  const base::Time sent = At(kDate);
  const std::string date = std::string("Date: ") + kDate + "\r\n";
  struct Case {
    std::string response;
    // Limits here can tighten or loosen the response's 60 seconds. With min-fresh=30 an age of 31
    // leaves 29, which is too little. With max-stale=10 an age of 70 still passes and 71 does not.
    // A must-revalidate in the response cancels max-stale.
    HttpRequestHeaders request;
    // Counted from the moment of sending. The age must be below the lifetime: 59 of 60 is fresh,
    // 60 is not. An "Age: 50" is added first, so 9 seconds later makes 59 and 10 makes 60.
    int seconds_later;
    bool fresh;
  } cases[] = {
      {date + "Cache-Control: max-age=60\r\n", Request(), 59, true},
      {date + "Cache-Control: max-age=60\r\n", Request(), 60, false},
      // max-age wins over Expires.
      {date + "Cache-Control: max-age=10\r\nExpires: Mon, 28 Dec 2026 13:00:00 "
              "GMT\r\n",
       Request(), 30, false},
      {date + "Expires: Mon, 28 Dec 2026 13:00:00 GMT\r\n", Request(), 3599,
       true},
      {date + "Expires: Mon, 28 Dec 2026 13:00:00 GMT\r\n", Request(), 3600,
       false},
      // An Expires that is no date has expired.
      {date + "Expires: 0\r\n", Request(), 0, false},
      // The age the response came with counts.
      {date + "Cache-Control: max-age=60\r\nAge: 50\r\n", Request(), 9, true},
      {date + "Cache-Control: max-age=60\r\nAge: 50\r\n", Request(), 10, false},
      {date + "Cache-Control: no-cache, max-age=60\r\n", Request(), 0, false},
      // Without a lifetime a validator alone makes nothing fresh.
      {date + "ETag: \"v\"\r\n", Request(), 0, false},
      // The request's own limits.
      {date + "Cache-Control: max-age=60\r\n",
       Request({{"Cache-Control", "no-cache"}}), 0, false},
      {date + "Cache-Control: max-age=60\r\n",
       Request({{"Pragma", "no-cache"}}), 0, false},
      {date + "Cache-Control: max-age=60\r\n",
       Request({{"Cache-Control", "max-age=0"}}), 1, false},
      {date + "Cache-Control: max-age=60\r\n",
       Request({{"Cache-Control", "max-age=30"}}), 20, true},
      {date + "Cache-Control: max-age=60\r\n",
       Request({{"Cache-Control", "min-fresh=30"}}), 31, false},
      {date + "Cache-Control: max-age=60\r\n",
       Request({{"Cache-Control", "max-stale"}}), 600, true},
      {date + "Cache-Control: max-age=60\r\n",
       Request({{"Cache-Control", "max-stale=10"}}), 70, true},
      {date + "Cache-Control: max-age=60\r\n",
       Request({{"Cache-Control", "max-stale=10"}}), 71, false},
      {date + "Cache-Control: max-age=60, must-revalidate\r\n",
       Request({{"Cache-Control", "max-stale"}}), 61, false},
  };
  for (const Case& c : cases) {
    // The same time serves as request and response time, so no travel time is added and the
    // seconds of the row are the whole stay.
    EXPECT_EQ(IsFresh(c.request, *Head(c.response), sent, sent,
                      sent + base::Seconds(c.seconds_later)),
              c.fresh)
        << c.response << " +" << c.seconds_later << "s";
  }
}

TEST(HttpCachePolicyTest, AgeCountsTheWayAndTheStay) {
  const base::Time sent = At(kDate);
  // Dated a minute before it arrived, two seconds after it was asked for,
  // with an Age of 5: the larger of 60 and 5 + 2, then the stay.
  auto head = Head("Date: Mon, 28 Dec 2026 11:59:02 GMT\r\nAge: 5\r\n");
  // Sent at 12:00:00 and received at 12:00:02, the response is 60 seconds past its Date. From
  // second 2 to second 12 it stays for 10 more, which makes 70. Going by the Age header alone
  // would give 7 + 10 = 17.
  EXPECT_EQ(CurrentAge(*head, sent, sent + base::Seconds(2),
                       sent + base::Seconds(12)),
            base::Seconds(70));
}

TEST(HttpCachePolicyTest, VaryAndValidation) {
  auto head = Head(
      "Vary: Accept-Language, accept\r\nETag: \"e1\"\r\n"
      "Last-Modified: Sun, 27 Dec 2026 12:00:00 GMT\r\n");
  const HttpRequestHeaders french = Request({{"Accept-Language", "fr"}});
  const std::optional<VaryValues> values = VaryValuesFor(french, *head);
  // The values are dereferenced from here on, so the test has to end if there are none.
  ASSERT_TRUE(values);
  // Names are kept in lower case and in the order of the Vary header. Accept was not in the
  // request and is kept with an empty value instead of being left out.
  EXPECT_EQ(*values, (VaryValues{{"accept-language", "fr"}, {"accept", ""}}));
  EXPECT_TRUE(VaryMatches(*values, french));
  EXPECT_FALSE(VaryMatches(*values, Request({{"Accept-Language", "de"}})));
  // A header that was absent at storing time and is present now is a mismatch too: the empty value
  // kept for accept differs from x/y.
  EXPECT_FALSE(VaryMatches(
      *values, Request({{"Accept-Language", "fr"}, {"Accept", "x/y"}})));

  HttpRequestHeaders conditional;
  // ETag goes out as If-None-Match with its quotes, and Last-Modified as If-Modified-Since in the
  // same spelling as it came.
  AddValidators(*head, &conditional);
  std::string value;
  EXPECT_TRUE(conditional.GetHeader("If-None-Match", &value));
  EXPECT_EQ(value, "\"e1\"");
  EXPECT_TRUE(conditional.GetHeader("If-Modified-Since", &value));
  EXPECT_EQ(value, "Sun, 27 Dec 2026 12:00:00 GMT");
}

TEST(HttpCachePolicyTest, NotModifiedRefreshesTheStoredHead) {
  auto stored = Head(
      "Content-Type: text/css\r\nContent-Length: 4\r\nCache-Control: "
      "max-age=1\r\nETag: \"e1\"\r\nX-Kept: yes\r\n");
  // Content-Length: 0 belongs to the 304 itself. Taken over, it would give the four stored bytes a
  // wrong length.
  auto not_modified = HeadWithCode(
      304,
      "Cache-Control: max-age=600\r\nContent-Length: 0\r\nETag: \"e1\"\r\n");
  // MergeNotModified returns the head as text, so it is parsed again to read single headers.
  auto merged = base::MakeRefCounted<HttpResponseHeaders>(
      std::string_view(MergeNotModified(*stored, *not_modified)));
  std::string value;
  // The status stays that of the stored response; the 304 only renews it.
  EXPECT_EQ(merged->response_code(), 200);
  EXPECT_TRUE(merged->GetNormalizedHeader("cache-control", &value));
  EXPECT_EQ(value, "max-age=600");
  // What describes the body stays as the body is.
  EXPECT_TRUE(merged->GetNormalizedHeader("content-length", &value));
  EXPECT_EQ(value, "4");
  EXPECT_TRUE(merged->HasHeader("x-kept"));
  // Cookies are never stored.
  auto with_cookie = Head("Set-Cookie: a=b\r\nCache-Control: max-age=5\r\n");
  // Compares the whole text, so the status line, the one header left and the closing blank line
  // must all be in place.
  EXPECT_EQ(StoredHead(*with_cookie),
            "HTTP/1.1 200 OK\r\nCache-Control: max-age=5\r\n\r\n");
}

}  // namespace
}  // namespace net::http_cache_policy
