/*
 * Checks the CORS decisions that need no network: which request headers and methods call for a
 * preflight, whether a response's headers admit an origin, which header names a page may read, and
 * how origins compare and are written. The tests are mostly tables of input and expected answer,
 * with response heads built from text by a small helper. The last test covers the access list,
 * where allow and block patterns are stored per source origin and a matching block outranks a
 * matching allow.
 */
#include "platform/network/public/cpp/cors/cors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/network/net/http/http_response_headers.h"
#include "platform/network/public/cpp/cors/origin_access_list.h"
#include "platform/network/public/mojom/url_loader.h"

namespace network::cors {
namespace {

using mojom::CorsError;

// Wraps header lines in a status line and the closing blank line. Each line passed in must bring
// its own "\r\n"; an empty string gives a head without headers.
scoped_refptr<net::HttpResponseHeaders> Head(const std::string& lines) {
  return base::MakeRefCounted<net::HttpResponseHeaders>("HTTP/1.1 200 OK\r\n" +
                                                        lines + "\r\n");
}

TEST(CorsTest, SafelistedRequestHeaders) {
  struct Case {
    const char* name;
    std::string value;
    bool safe;
  };
  // Both the name and the value decide. "bytes=5-9" passes, while "bytes=9-5" fails for ending
  // before it starts, "bytes=-5" for having no start and "bytes=0-1,3-4" for naming two ranges.
  // The 129 letters fail under Accept although each is harmless, because a safelisted value may
  // have at most 128 bytes.
  const Case kCases[] = {
      {"Accept", "text/html, */*", true},
      {"Accept", "a{b}", false},
      {"accept-language", "en-US,fr;q=0.9", true},
      {"Content-Language", "en (GB)", false},
      {"Content-Type", "text/plain;charset=UTF-8", true},
      {"Content-Type", " Multipart/Form-Data ; boundary=x", true},
      {"Content-Type", "application/json", false},
      {"Content-Type", "text/plain; a=\"b\"", false},
      {"Range", "bytes=0-", true},
      {"Range", "bytes=5-9", true},
      {"Range", "bytes=9-5", false},
      {"Range", "bytes=-5", false},
      {"Range", "bytes=0-1,3-4", false},
      {"Accept", std::string(129, 'a'), false},
      {"X-Custom", "1", false},
      {"Authorization", "Basic x", false},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(std::string(test_case.name) + ": " + test_case.value);
    EXPECT_EQ(IsCorsSafelistedHeader(test_case.name, test_case.value),
              test_case.safe);
  }
}

TEST(CorsTest, UnsafeNamesAreLowerCasedAndSorted) {
  net::HttpRequestHeaders headers;
  headers.SetHeader("X-Zeta", "1");
  headers.SetHeader("Accept", "*/*");
  headers.SetHeader("X-Alpha", "2");
  EXPECT_EQ(CorsUnsafeRequestHeaderNames(headers),
            (std::vector<std::string>{"x-alpha", "x-zeta"}));
  EXPECT_TRUE(NeedsPreflight("GET", headers));

  EXPECT_FALSE(NeedsPreflight("POST", net::HttpRequestHeaders()));
  EXPECT_TRUE(NeedsPreflight("PUT", net::HttpRequestHeaders()));
  // Methods match by their bytes.
  EXPECT_TRUE(NeedsPreflight("get", net::HttpRequestHeaders()));
}

TEST(CorsTest, TheResponseCheckNamesWhatFailed) {
  constexpr char kOrigin[] = "http://app.test";
  struct Case {
    const char* lines;
    int32_t credentials;
    std::optional<CorsError> error;
    const char* parameter;
  };
  const Case kCases[] = {
      {"Access-Control-Allow-Origin: *\r\n", kCredentialsModeSameOrigin,
       std::nullopt, ""},
      {"Access-Control-Allow-Origin: http://app.test\r\n", kCredentialsModeOmit,
       std::nullopt, ""},
      {"", kCredentialsModeOmit, CorsError::kMissingAllowOriginHeader, ""},
      {"Access-Control-Allow-Origin: *\r\n", kCredentialsModeInclude,
       CorsError::kWildcardOriginNotAllowed, ""},
      {"Access-Control-Allow-Origin: http://app.test\r\n"
       "Access-Control-Allow-Origin: http://b.test\r\n",
       kCredentialsModeOmit, CorsError::kMultipleAllowOriginValues,
       "http://app.test, http://b.test"},
      {"Access-Control-Allow-Origin: http://b.test\r\n", kCredentialsModeOmit,
       CorsError::kAllowOriginMismatch, "http://b.test"},
      {"Access-Control-Allow-Origin: http://app.test/\r\n",
       kCredentialsModeOmit, CorsError::kInvalidAllowOriginValue,
       "http://app.test/"},
      {"Access-Control-Allow-Origin: http://app.test\r\n",
       kCredentialsModeInclude, CorsError::kInvalidAllowCredentials, ""},
      {"Access-Control-Allow-Origin: http://app.test\r\n"
       "Access-Control-Allow-Credentials: TRUE\r\n",
       kCredentialsModeInclude, CorsError::kInvalidAllowCredentials, "TRUE"},
      {"Access-Control-Allow-Origin: http://app.test\r\n"
       "Access-Control-Allow-Credentials: true\r\n",
       kCredentialsModeInclude, std::nullopt, ""},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.lines);
    std::optional<mojom::CorsErrorStatus> status =
        CheckAccess(*Head(test_case.lines), kOrigin, test_case.credentials,
                    /*for_preflight=*/false);
    // Stops here on a disagreement, so the dereference of test_case.error below happens only when
    // both sides hold an error.
    ASSERT_EQ(status.has_value(), test_case.error.has_value());
    if (status) {
      EXPECT_EQ(status->cors_error, *test_case.error);
      EXPECT_EQ(status->failed_parameter, test_case.parameter);
      EXPECT_FALSE(DescribeError(*status).empty());
    }
  }
  // A preflight's answer fails with the preflight's own codes.
  EXPECT_EQ(
      CheckAccess(*Head(""), kOrigin, kCredentialsModeOmit, true)->cors_error,
      CorsError::kPreflightMissingAllowOriginHeader);
  // "null" answers an opaque origin.
  EXPECT_FALSE(CheckAccess(*Head("Access-Control-Allow-Origin: null\r\n"),
                           "null", kCredentialsModeOmit, false));
}

TEST(CorsTest, ExposedNamesFollowTheListAndTheWildcard) {
  // The list holds both a name and "*", so one head serves both readings. Without credentials the
  // wildcard takes in each header present, the expose header itself included.
  const auto head = Head(
      "X-One: 1\r\nX-Two: 2\r\nAccess-Control-Expose-Headers: X-One, *\r\n");
  EXPECT_EQ(ExposedHeaderNames(*head, kCredentialsModeSameOrigin),
            (std::vector<std::string>{"access-control-expose-headers", "x-one",
                                      "x-two"}));
  // With credentials "*" is only a name.
  EXPECT_EQ(ExposedHeaderNames(*head, kCredentialsModeInclude),
            (std::vector<std::string>{"*", "x-one"}));
  EXPECT_TRUE(
      ExposedHeaderNames(*Head("X-One: 1\r\n"), kCredentialsModeOmit).empty());
}

TEST(CorsTest, OriginsAndTheirHeaderText) {
  EXPECT_EQ(OriginHeaderValue(url::Origin::Create(GURL("http://a.test:81/x"))),
            "http://a.test:81");
  EXPECT_EQ(OriginHeaderValue(url::Origin::Create(GURL("file:///tmp/a.html"))),
            "null");
  EXPECT_EQ(OriginHeaderValue(url::Origin()), "null");
  // The URL gives no port, so the origin has the default 80. Port 8080 and the https scheme each
  // make a different origin, whereas a path makes no difference.
  const url::Origin origin = url::Origin::Create(GURL("http://a.test"));
  EXPECT_TRUE(IsSameOrigin(origin, GURL("http://a.test/page")));
  EXPECT_FALSE(IsSameOrigin(origin, GURL("http://a.test:8080/")));
  EXPECT_FALSE(IsSameOrigin(origin, GURL("https://a.test/")));
  // An opaque origin matches no URL, whatever the URL is.
  EXPECT_FALSE(IsSameOrigin(url::Origin(), GURL("http://a.test/")));
}

TEST(OriginAccessListTest, AllowedPatternsAndBlocksThatWin) {
  OriginAccessList list;
  const url::Origin app = url::Origin::Create(GURL("https://app.test"));
  list.SetForOrigin(
      app, {{"https", "api.test", 0, true}, {"http", "cdn.test", 8080}},
      {{"https", "secret.api.test", 0, false}});
  struct Case {
    const char* url;
    bool allowed;
  };
  // "xapi.test" ends in the text "api.test" but is no subdomain of it, so matching has to respect
  // the dot between labels.
  const Case kCases[] = {
      {"https://api.test/a", true},        {"https://v1.api.test:9000/a", true},
      {"https://secret.api.test/", false}, {"http://api.test/", false},
      {"https://xapi.test/", false},       {"http://cdn.test:8080/", true},
      {"http://cdn.test/", false},         {"http://sub.cdn.test:8080/", false},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.url);
    EXPECT_EQ(list.IsAllowed(app, GURL(test_case.url)), test_case.allowed);
  }
  // Another source has no entry; empty lists remove one.
  EXPECT_FALSE(list.IsAllowed(url::Origin::Create(GURL("https://b.test")),
                              GURL("https://api.test/")));
  EXPECT_EQ(list.CreateCorsOriginAccessPatternsList().size(), 1u);
  list.SetForOrigin(app, {}, {});
  EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace network::cors
