/*
 * Table tests for two steps of reading an HTTP response. The first parses raw header text with
 * ReadResponseHead and checks the status, type, charset and length it fills in. The second passes
 * a status, a method and a Location to net::ComputeRedirectInfo and checks the request that would
 * follow.
 */
#include "platform/network/services/response_head_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/network/net/url_request/redirect_util.h"

namespace network {
namespace {

TEST(ResponseHeadReaderTest, ReadsTypeCharsetAndLength) {
  struct Case {
    const char* raw;
    bool read;
    int code;
    const char* mime_type;
    const char* charset;
    // Minus one means no usable length. That covers a missing header, a negative value such as -3,
    // and "5" followed by the folded line "\t :x", which becomes part of the value so that it is
    // no longer a plain number.
    int64_t length;
  };
  const Case cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Type: Text/HTML; Charset=\"UTF-8\"\r\n"
       "Content-Length: 12\r\n\r\n",
       true, 200, "text/html", "utf-8", 12},
      {"HTTP/2 404\nContent-Type: a/b;q=1;charset=x\n\n", true, 404, "a/b", "x",
       -1},
      {"HTTP/1.0 204 No Content\r\nContent-Length: -3\r\n\r\n", true, 204, "",
       "", -1},
      {"HTTP/1.1 20\r\n\r\n", false, 0, "", "", -1},
      {"FTP/1.1 200 OK\r\n\r\n", false, 0, "", "", -1},
      // A header line with no name is a malformed head; a folded line is
      // part of the header before it.
      {"HTTP/ 302\n :", false, 0, "", "", -1},
      {"HTTP/1.1 200 OK\r\n: text/html\r\n\r\n", false, 0, "", "", -1},
      {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\t :x\r\n\r\n", true, 200, "",
       "", -1},
      {"", false, 0, "", "", -1},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.raw);
    mojom::URLResponseHead head;
    ASSERT_EQ(ReadResponseHead(test_case.raw, &head), test_case.read);
    // A refused head must leave headers null. The checks below dereference headers, so a refused
    // case has to stop here.
    if (!test_case.read) {
      EXPECT_FALSE(head.headers);
      continue;
    }
    EXPECT_EQ(head.headers->response_code(), test_case.code);
    EXPECT_EQ(head.mime_type, test_case.mime_type);
    EXPECT_EQ(head.charset, test_case.charset);
    EXPECT_EQ(head.content_length, test_case.length);
  }
}

TEST(RedirectInfoTest, MethodUrlAndReferrerFollowTheRules) {
  struct Case {
    int code;
    const char* method;
    const char* url;
    const char* location;
    const char* referrer;
    int32_t policy;
    const char* new_method;
    const char* new_url;
    const char* new_referrer;
  };
  const Case cases[] = {
      {301, "POST", "http://a.test/x", "/y", "", 0, "GET", "http://a.test/y",
       ""},
      {302, "PUT", "http://a.test/x", "y", "", 0, "PUT", "http://a.test/y", ""},
      {303, "HEAD", "http://a.test/x", "/y", "", 0, "HEAD", "http://a.test/y",
       ""},
      {303, "DELETE", "http://a.test/x", "/y", "", 0, "GET", "http://a.test/y",
       ""},
      {307, "POST", "http://a.test/x#frag", "http://b.test/z", "", 0, "POST",
       "http://b.test/z#frag", ""},
      {308, "POST", "http://a.test/x#f", "/z#g", "", 0, "POST",
       "http://a.test/z#g", ""},
      // The default policy drops a secure referrer going to clear text.
      {302, "GET", "https://a.test/x", "http://b.test/", "https://r.test/p",
       net::CLEAR_ON_TRANSITION_FROM_SECURE_TO_INSECURE, "GET",
       "http://b.test/", ""},
      {302, "GET", "https://a.test/x", "https://b.test/", "https://r.test/p",
       net::CLEAR_ON_TRANSITION_FROM_SECURE_TO_INSECURE, "GET",
       "https://b.test/", "https://r.test/p"},
      {302, "GET", "https://a.test/x", "https://b.test/", "https://r.test/p",
       net::ORIGIN_ONLY_ON_TRANSITION_CROSS_ORIGIN, "GET", "https://b.test/",
       "https://r.test/"},
      {302, "GET", "https://a.test/x", "https://b.test/", "https://r.test/p",
       net::NO_REFERRER, "GET", "https://b.test/", ""},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(std::to_string(test_case.code) + " " + test_case.url + " " +
                 test_case.location);
    const net::RedirectInfo info = net::ComputeRedirectInfo(
        test_case.method, GURL(test_case.url), GURL(), test_case.referrer,
        test_case.policy, test_case.code, test_case.location);
    EXPECT_EQ(info.status_code, test_case.code);
    EXPECT_EQ(info.new_method, test_case.new_method);
    EXPECT_EQ(info.new_url.spec(), test_case.new_url);
    EXPECT_EQ(info.new_referrer, test_case.new_referrer);
  }
}

}  // namespace
}  // namespace network
