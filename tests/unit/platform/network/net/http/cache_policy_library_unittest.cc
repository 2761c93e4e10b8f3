// Which responses the cache keeps, and for how long they answer without
// asking the server, as the package http-cache-semantics reads them as a
// private cache without heuristic freshness: the package answers in a
// script runtime process over the same table.
//
// Left out where the two follow different rules: a response with neither
// a lifetime nor a validator, a redirect, a HEAD or POST response and one
// varying on "*" are not kept here; a Date before the response's arrival
// counts in its age here; must-revalidate holds back only stale responses
// here; Pragma in a response means nothing here; a response stale by
// exactly a request's max-stale is taken here (the package wants less).

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/json/json_writer.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/strings/string_util.h"
#include "platform/base/time/time.h"
#include "platform/base/values.h"
#include "platform/network/net/cookies/cookie_util.h"
#include "platform/network/net/http/http_cache_policy.h"
#include "platform/network/net/http/http_request_headers.h"
#include "platform/network/net/http/http_response_headers.h"
#include "tests/support/child_process.h"

namespace net::http_cache_policy {
namespace {

constexpr char kDate[] = "Mon, 28 Dec 2026 12:00:00 GMT";

// "Name: value" lines, each ending in CRLF.
std::vector<std::pair<std::string, std::string>> Lines(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> lines;
  while (!text.empty()) {
    const size_t end = text.find("\r\n");
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view()
                                         : text.substr(end + 2);
    const size_t colon = line.find(':');
    lines.emplace_back(std::string(line.substr(0, colon)),
                       std::string(line.substr(colon + 2)));
  }
  return lines;
}

// The headers as a Node server's request or response object has them:
// lower-case names, repeated fields joined.
base::Value::Dict HeaderObject(std::string_view text) {
  base::Value::Dict object;
  for (const auto& [name, value] : Lines(text)) {
    const std::string key = base::ToLowerASCII(name);
    const std::string* earlier = object.FindString(key);
    object.Set(key, earlier ? *earlier + ", " + value : value);
  }
  return object;
}

HttpRequestHeaders RequestOf(std::string_view text) {
  HttpRequestHeaders request;
  for (const auto& [name, value] : Lines(text)) {
    request.SetHeader(name, value);
  }
  return request;
}

TEST(CachePolicyLibraryTest, StorabilityAndFreshnessAsTheCacheLibrary) {
  const std::string date = std::string("Date: ") + kDate + "\r\n";
  struct Case {
    const char* method;
    int status;
    std::string response;
    const char* request;  // The request that got the response.
    const char* later;    // The request asking for it again.
    int seconds;          // How long after the response.
  } cases[] = {
      // Lifetimes: max-age over Expires, Expires less Date, no Date.
      {"GET", 200, date + "Cache-Control: max-age=60\r\n", "", "", 0},
      {"GET", 200, date + "Cache-Control: max-age=60\r\n", "", "", 59},
      {"GET", 200, date + "Cache-Control: max-age=60\r\n", "", "", 60},
      {"GET", 200, date + "Cache-Control: max-age=\"60\"\r\n", "", "", 30},
      {"GET", 200, date + "Cache-Control: max-age=soon\r\n", "", "", 0},
      {"GET", 200,
       date + "Cache-Control: max-age=10\r\nExpires: Mon, 28 Dec 2026 "
              "13:00:00 GMT\r\n",
       "", "", 5},
      {"GET", 200, date + "Expires: Mon, 28 Dec 2026 13:00:00 GMT\r\n", "", "",
       0},
      {"GET", 200, date + "Expires: Mon, 28 Dec 2026 13:00:00 GMT\r\n", "", "",
       3599},
      {"GET", 200, "Expires: Mon, 28 Dec 2026 12:10:00 GMT\r\n", "", "", 60},
      {"GET", 200, date + "Expires: Mon, 28 Dec 2026 11:00:00 GMT\r\n", "", "",
       0},
      {"GET", 200, date + "Expires: 0\r\n", "", "", 0},
      // The age it came with counts.
      {"GET", 200, date + "Cache-Control: max-age=60\r\nAge: 50\r\n", "", "",
       9},
      {"GET", 200, date + "Cache-Control: max-age=60\r\nAge: 50\r\n", "", "",
       10},
      {"GET", 200, date + "Cache-Control: max-age=60\r\nAge: old\r\n", "", "",
       10},
      // Kept and validated each time; kept with nothing to live by; not
      // kept.
      {"GET", 200, date + "Cache-Control: no-cache, max-age=60\r\n", "", "", 0},
      {"GET", 200,
       date + "Cache-Control: max-age=60\r\nCache-Control: no-cache\r\n", "",
       "", 0},
      {"GET", 200, date + "ETag: \"v1\"\r\n", "", "", 0},
      {"GET", 200, date + "Last-Modified: Sun, 27 Dec 2026 12:00:00 GMT\r\n",
       "", "", 0},
      {"GET", 200, date + "Cache-Control: no-store, max-age=60\r\n", "", "", 0},
      {"GET", 200, date + "Cache-Control: max-age=60\r\n",
       "Cache-Control: no-store\r\n", "", 0},
      // A private cache keeps private and public responses alike.
      {"GET", 200, date + "Cache-Control: private, max-age=60\r\n", "", "", 0},
      {"GET", 200, date + "Cache-Control: public, max-age=60\r\n", "", "", 0},
      {"GET", 200, date + "Cache-Control: s-maxage=600, max-age=60\r\n", "", "",
       100},
      // Codes.
      {"GET", 203, date + "Cache-Control: max-age=60\r\n", "", "", 0},
      {"GET", 204, date + "Cache-Control: max-age=60\r\n", "", "", 0},
      {"GET", 404, date + "Cache-Control: max-age=60\r\n", "", "", 0},
      {"GET", 410, date + "Cache-Control: max-age=60\r\n", "", "", 0},
      {"GET", 501, date + "Cache-Control: max-age=60\r\n", "", "", 0},
      {"GET", 206, date + "Cache-Control: max-age=60\r\n", "", "", 0},
      {"GET", 500, date + "Cache-Control: max-age=60\r\n", "", "", 0},
      {"GET", 503, date + "Cache-Control: max-age=60\r\n", "", "", 0},
      {"POST", 200, date + "Content-Type: text/plain\r\n", "", "", 0},
      // The later request's own limits.
      {"GET", 200, date + "Cache-Control: max-age=60\r\n", "",
       "Cache-Control: no-cache\r\n", 0},
      {"GET", 200, date + "Cache-Control: max-age=60\r\n", "",
       "Pragma: no-cache\r\n", 0},
      {"GET", 200, date + "Cache-Control: max-age=60\r\n", "",
       "Cache-Control: max-age=0\r\n", 1},
      {"GET", 200, date + "Cache-Control: max-age=60\r\n", "",
       "Cache-Control: max-age=30\r\n", 20},
      {"GET", 200, date + "Cache-Control: max-age=60\r\n", "",
       "Cache-Control: max-age=30\r\n", 31},
      {"GET", 200, date + "Cache-Control: max-age=60\r\n", "",
       "Cache-Control: min-fresh=30\r\n", 20},
      {"GET", 200, date + "Cache-Control: max-age=60\r\n", "",
       "Cache-Control: min-fresh=30\r\n", 30},
      {"GET", 200, date + "Cache-Control: max-age=60\r\n", "",
       "Cache-Control: min-fresh=30\r\n", 31},
      {"GET", 200, date + "Cache-Control: max-age=60\r\n", "",
       "Cache-Control: max-stale\r\n", 600},
      {"GET", 200, date + "Cache-Control: max-age=60\r\n", "",
       "Cache-Control: max-stale=10\r\n", 65},
      {"GET", 200, date + "Cache-Control: max-age=60\r\n", "",
       "Cache-Control: max-stale=10\r\n", 75},
      {"GET", 200, date + "Cache-Control: max-age=60, must-revalidate\r\n", "",
       "Cache-Control: max-stale\r\n", 61},
      // Vary: the later request must send what the first did.
      {"GET", 200,
       date + "Cache-Control: max-age=60\r\nVary: Accept-Language\r\n",
       "Accept-Language: fr\r\n", "Accept-Language: fr\r\n", 0},
      {"GET", 200,
       date + "Cache-Control: max-age=60\r\nVary: Accept-Language\r\n",
       "Accept-Language: fr\r\n", "Accept-Language: de\r\n", 0},
      {"GET", 200,
       date + "Cache-Control: max-age=60\r\nVary: Accept-Language\r\n",
       "Accept-Language: fr\r\n", "", 0},
      {"GET", 200,
       date + "Cache-Control: max-age=60\r\nVary: accept, Accept-Language\r\n",
       "Accept-Language: fr\r\n", "Accept-Language: fr\r\nAccept: x/y\r\n", 0},
  };
  const base::Time response_time =
      *cookie_util::ParseCookieExpirationTime(kDate);
  base::Value::List table;
  for (const Case& c : cases) {
    base::Value::List entry;
    entry.Append(c.method);
    entry.Append(c.status);
    entry.Append(HeaderObject(c.response));
    entry.Append(HeaderObject(c.request));
    entry.Append(HeaderObject(c.later));
    entry.Append(c.seconds);
    entry.Append(static_cast<double>(response_time.ToTimeT()) * 1000);
    table.Append(std::move(entry));
  }
  std::string json;
  ASSERT_TRUE(base::JSONWriter::Write(base::Value(std::move(table)), &json));
  vireo::test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = "1";
  vireo::test::ChildResult result = vireo::test::RunChild(
      {vireo::test::VireoExecutable(),
       vireo::test::SourceDir() + "/tests/support/cache_policy_check.js", json},
      options);
  ASSERT_EQ(result.exit_code, 0) << result.err;

  std::istringstream answers(result.out);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.status) + "\n" +
                 c.response + c.request + "later: " + c.later + " +" +
                 std::to_string(c.seconds) + "s");
    int storable = 0;
    int fresh = 0;
    int64_t ttl = 0;
    ASSERT_TRUE(answers >> storable >> fresh >> ttl);
    auto head = base::MakeRefCounted<HttpResponseHeaders>(
        std::string_view("HTTP/1.1 " + std::to_string(c.status) + " X\r\n" +
                         c.response + "\r\n"));
    const HttpRequestHeaders request = RequestOf(c.request);
    const HttpRequestHeaders later = RequestOf(c.later);
    const base::Time now = response_time + base::Seconds(c.seconds);
    const bool ours_storable = IsStorable(c.method, request, *head);
    const std::optional<VaryValues> vary = VaryValuesFor(request, *head);
    EXPECT_EQ(ours_storable, storable == 1);
    EXPECT_EQ(ours_storable &&
                  IsFresh(later, *head, response_time, response_time, now) &&
                  vary && VaryMatches(*vary, later),
              fresh == 1);
    const bool lives =
        ours_storable &&
        IsFresh(HttpRequestHeaders(), *head, response_time, response_time, now);
    EXPECT_EQ(lives ? (FreshnessLifetime(*head, response_time) -
                       CurrentAge(*head, response_time, response_time, now))
                          .InMilliseconds()
                    : 0,
              ttl);
  }
}

}  // namespace
}  // namespace net::http_cache_policy
