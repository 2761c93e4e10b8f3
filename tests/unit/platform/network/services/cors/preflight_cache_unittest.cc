/*
 * Checks how a preflight answer is parsed, matched against a request and kept for later requests.
 * Answer() builds a result from raw header lines as of the fixed moment kNow, so lifetimes and
 * lookups are compared as offsets from it and no test waits for a clock. The result tests ask a
 * parsed answer about methods, headers and expiry; the cache tests hand such answers to a
 * PreflightCache and ask whether a request may skip its preflight. Steps in a cache test share one
 * cache, so their order matters.
 */
#include "platform/network/services/cors/preflight_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/network/net/http/http_response_headers.h"
#include "platform/network/public/mojom/url_loader.h"
#include "platform/network/services/cors/preflight_result.h"

namespace network::cors {
namespace {

using mojom::CorsError;

// An hour past the zero tick, so that the tests do not work from a null time.
const base::TimeTicks kNow = base::TimeTicks() + base::Hours(1);

// Header lines in `lines` must each bring their own CRLF, because only the blank line that ends
// the head is added here: "" gives just the status line and that blank line. The result is null
// when Create() refuses the lines; the reason goes to `error` if one is passed and is dropped
// otherwise.
std::unique_ptr<PreflightResult> Answer(
    const std::string& lines,
    int32_t credentials = kCredentialsModeSameOrigin,
    std::optional<mojom::CorsErrorStatus>* error = nullptr) {
  std::optional<mojom::CorsErrorStatus> ignored;
  return PreflightResult::Create(
      credentials,
      *base::MakeRefCounted<net::HttpResponseHeaders>("HTTP/1.1 204 OK\r\n" +
                                                      lines + "\r\n"),
      kNow, error ? error : &ignored);
}

net::HttpRequestHeaders Headers(
    std::initializer_list<std::pair<const char*, const char*>> pairs) {
  net::HttpRequestHeaders headers;
  for (const auto& [name, value] : pairs) {
    headers.SetHeader(name, value);
  }
  return headers;
}

// One bad member spoils its whole list: PUT and X-A are fine by themselves, but "DE LETE" has a
// space and "(b)" has parentheses, which a token may not contain. The result is then null and the
// error names the list at fault.
TEST(PreflightResultTest, ListsThatDoNotParseFail) {
  struct Case {
    const char* lines;
    CorsError error;
  };
  const Case kCases[] = {
      {"Access-Control-Allow-Methods: PUT, DE LETE\r\n",
       CorsError::kInvalidAllowMethodsPreflightResponse},
      {"Access-Control-Allow-Headers: X-A, (b)\r\n",
       CorsError::kInvalidAllowHeadersPreflightResponse},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.lines);
    std::optional<mojom::CorsErrorStatus> error;
    EXPECT_FALSE(Answer(test_case.lines, kCredentialsModeSameOrigin, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->cors_error, test_case.error);
  }
}

TEST(PreflightResultTest, MethodsAndHeadersTheAnswerCovers) {
  // The cases below hold raw pointers into these three results, so the results must stay in scope
  // until the loop is over.
  const auto exact = Answer(
      "Access-Control-Allow-Methods: PUT,PATCH\r\n"
      "Access-Control-Allow-Headers: X-Token, content-type\r\n");
  const auto wildcard = Answer(
      "Access-Control-Allow-Methods: *\r\nAccess-Control-Allow-Headers: *\r\n");
  const auto credentialed = Answer(
      "Access-Control-Allow-Methods: *\r\nAccess-Control-Allow-Headers: *\r\n",
      kCredentialsModeInclude);
  struct Case {
    const char* name;
    const PreflightResult* result;
    const char* method;
    net::HttpRequestHeaders headers;
    std::optional<CorsError> error;
    const char* parameter;
  };
  // The last column is the failed parameter: a refused method comes back as it was sent ("put"), a
  // refused header name in lower case ("X-Other" as "x-other"). Methods compare by case, header
  // names do not, as "x-token" passes for the listed "X-Token".
  const Case kCases[] = {
      {"listed method", exact.get(), "PUT", {}, std::nullopt, ""},
      {"safelisted method", exact.get(), "GET", {}, std::nullopt, ""},
      {"by bytes",
       exact.get(),
       "put",
       {},
       CorsError::kMethodDisallowedByPreflightResponse,
       "put"},
      {"unlisted method",
       exact.get(),
       "DELETE",
       {},
       CorsError::kMethodDisallowedByPreflightResponse,
       "DELETE"},
      {"listed header", exact.get(), "PUT",
       Headers({{"x-token", "1"}, {"Content-Type", "application/json"}}),
       std::nullopt, ""},
      {"unlisted header", exact.get(), "PUT", Headers({{"X-Other", "1"}}),
       CorsError::kHeaderDisallowedByPreflightResponse, "x-other"},
      {"wildcard", wildcard.get(), "DELETE", Headers({{"X-Other", "1"}}),
       std::nullopt, ""},
      {"wildcard never Authorization", wildcard.get(), "GET",
       Headers({{"Authorization", "Basic x"}}),
       CorsError::kHeaderDisallowedByPreflightResponse, "authorization"},
      {"credentials: * is a name",
       credentialed.get(),
       "DELETE",
       {},
       CorsError::kMethodDisallowedByPreflightResponse,
       "DELETE"},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.name);
    ASSERT_TRUE(test_case.result);
    std::optional<mojom::CorsErrorStatus> error =
        test_case.result->EnsureAllowedCrossOriginMethod(test_case.method);
    // Headers are asked about only once the method has passed, so a case can expect one error at
    // most.
    if (!error) {
      error =
          test_case.result->EnsureAllowedCrossOriginHeaders(test_case.headers);
    }
    // Stops the test on a mismatch, since the lines below dereference the expected error whenever
    // an actual one is set.
    ASSERT_EQ(error.has_value(), test_case.error.has_value());
    if (error) {
      EXPECT_EQ(error->cors_error, *test_case.error);
      EXPECT_EQ(error->failed_parameter, test_case.parameter);
    }
  }
}

TEST(PreflightResultTest, MaxAgeHasADefaultAndACap) {
  struct Case {
    const char* lines;
    base::TimeDelta age;
  };
  // Text that is not a number counts like an absent line and gives the default, while 0 is a real
  // value and ends the answer at once. 86400 comes back as the cap.
  const Case kCases[] = {
      {"", PreflightResult::kDefaultMaxAge},
      {"Access-Control-Max-Age: soon\r\n", PreflightResult::kDefaultMaxAge},
      {"Access-Control-Max-Age: 600\r\n", base::Seconds(600)},
      {"Access-Control-Max-Age: 0\r\n", base::TimeDelta()},
      {"Access-Control-Max-Age: 86400\r\n", PreflightResult::kMaxMaxAge},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.lines);
    const auto result = Answer(test_case.lines);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->expiry() - kNow, test_case.age);
  }
}

TEST(PreflightCacheTest, AnswersServeTheirOriginAndURLUntilTheyEnd) {
  PreflightCache cache;
  // Stored with a fragment but looked up as "/items" below: the fragment plays no part in the
  // match.
  const GURL url("http://api.test/items#top");
  const net::HttpRequestHeaders custom = Headers({{"X-Token", "1"}});
  cache.AppendEntry("http://app.test", url,
                    Answer("Access-Control-Allow-Methods: PUT\r\n"
                           "Access-Control-Allow-Headers: X-Token\r\n"
                           "Access-Control-Max-Age: 60\r\n"),
                    kNow);
  EXPECT_EQ(cache.size(), 1u);
  struct Case {
    const char* name;
    const char* origin;
    const char* url;
    int32_t credentials;
    const char* method;
    base::TimeDelta later;
    bool skips;
  };
  // Each refused case differs from the stored request in one point and asks after one second, well
  // within the 60, so age cannot be what refuses it. The first case asks at 59 seconds, just
  // before the end.
  const Case kCases[] = {
      {"same request", "http://app.test", "http://api.test/items",
       kCredentialsModeSameOrigin, "PUT", base::Seconds(59), true},
      {"another origin", "http://b.test", "http://api.test/items",
       kCredentialsModeSameOrigin, "PUT", base::Seconds(1), false},
      {"another URL", "http://app.test", "http://api.test/other",
       kCredentialsModeSameOrigin, "PUT", base::Seconds(1), false},
      {"another method", "http://app.test", "http://api.test/items",
       kCredentialsModeSameOrigin, "DELETE", base::Seconds(1), false},
      // Asked without credentials: no answer for a request that sends them.
      {"with credentials", "http://app.test", "http://api.test/items",
       kCredentialsModeInclude, "PUT", base::Seconds(1), false},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.name);
    EXPECT_EQ(cache.CheckIfRequestCanSkipPreflight(
                  test_case.origin, GURL(test_case.url), test_case.credentials,
                  test_case.method, custom, kNow + test_case.later),
              test_case.skips);
  }
  // Past its max-age the answer goes.
  EXPECT_FALSE(cache.CheckIfRequestCanSkipPreflight(
      "http://app.test", url, kCredentialsModeSameOrigin, "PUT", custom,
      kNow + base::Seconds(60)));
  // The lookup at exactly 60 seconds did not merely skip the entry but removed it.
  EXPECT_EQ(cache.size(), 0u);
  // Opaque origins share one text: nothing is kept for them.
  cache.AppendEntry("null", url, Answer("Access-Control-Max-Age: 60\r\n"),
                    kNow);
  EXPECT_EQ(cache.size(), 0u);
}

TEST(PreflightCacheTest, ItKeepsABoundedNumberOfAnswers) {
  PreflightCache cache;
  // The inclusive bound puts in one answer more than the cache holds. Ages rise with the index,
  // 100 seconds for /0 and 101 for /1, which makes /0 the first to end.
  for (size_t i = 0; i <= PreflightCache::kMaxEntries; ++i) {
    cache.AppendEntry(
        "http://app.test", GURL("http://api.test/" + std::to_string(i)),
        Answer("Access-Control-Max-Age: " + std::to_string(100 + i) + "\r\n"),
        kNow);
  }
  EXPECT_EQ(cache.size(), PreflightCache::kMaxEntries);
  // The one ending first went; the next stays.
  EXPECT_FALSE(cache.CheckIfRequestCanSkipPreflight(
      "http://app.test", GURL("http://api.test/0"), kCredentialsModeOmit, "GET",
      {}, kNow));
  // GET without headers passes although the answer lists no methods, and an answer made for the
  // same-origin mode serves a request that omits credentials.
  EXPECT_TRUE(cache.CheckIfRequestCanSkipPreflight(
      "http://app.test", GURL("http://api.test/1"), kCredentialsModeOmit, "GET",
      {}, kNow));
}

}  // namespace
}  // namespace network::cors
