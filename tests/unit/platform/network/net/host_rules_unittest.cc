/*
 * Table tests for three separate parts of the net base code: host mapping rules that rewrite a
 * host and port, the reading of IP literals and address blocks, and the turning of curl results
 * into net error names. The tests share no state, and a new case is in most places a new row.
 */
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/network/net/base/curl_net_errors.h"
#include "platform/network/net/base/host_mapping_rules.h"
#include "platform/network/net/base/ip_address.h"
#include "platform/network/net/base/net_errors.h"

namespace net {
namespace {

TEST(HostMappingRulesTest, FirstMatchingRuleDecides) {
  HostMappingRules rules;
  // Rules are tried in the order written, so the exclusion stands before the wildcard it makes an
  // exception to, and the catch-all stands last. "MAP broken" names no target and 99999 is above
  // the highest port, 65535. Neither stops the rules after it, and bad.test falls through to
  // fallback.
  rules.SetRulesFromString(
      "EXCLUDE keep.example.com, MAP *.example.com 127.0.0.1:8443,"
      " map gone.test ~NOTFOUND, MAP *:81 [::1]:82, MAP v6.test ::1,"
      " MAP broken, MAP bad.test x:99999, MAP * fallback");
  struct Case {
    const char* host;
    int port;
    bool rewritten;
    const char* new_host;
    // A rule without a port keeps the caller's: gone.test asked on 80 stays on 80, and the target
    // ::1 is taken whole as a host. "MAP *:81 [::1]:82" matches on port 81 and changes it to 82.
    int new_port;
  } const cases[] = {
      {"a.example.com", 443, true, "127.0.0.1", 8443},
      {"A.Example.COM", 80, true, "127.0.0.1", 8443},
      {"keep.example.com", 443, false, "keep.example.com", 443},
      {"gone.test", 80, true, "~NOTFOUND", 80},
      {"other", 81, true, "[::1]", 82},
      {"v6.test", 80, true, "::1", 80},
      {"bad.test", 80, true, "fallback", 80},
      {"anything", 80, true, "fallback", 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    // RewriteHost changes both values in place, so a row works on its own copies. For
    // keep.example.com it returns false and leaves them as they were.
    std::string host = c.host;
    int port = c.port;
    EXPECT_EQ(rules.RewriteHost(&host, &port), c.rewritten);
    EXPECT_EQ(host, c.new_host);
    EXPECT_EQ(port, c.new_port);
  }

  HostMappingRules none;
  none.SetRulesFromString("");
  std::string host = "x";
  int port = 1;
  EXPECT_FALSE(none.RewriteHost(&host, &port));
  EXPECT_TRUE(none.empty());
}

TEST(IPAddressTest, ReadsLiteralsAndPrefixes) {
  struct Case {
    const char* text;
    bool valid;
    bool loopback;
  } const cases[] = {
      {"127.0.0.1", true, true}, {"127.255.0.3", true, true},
      {"[::1]", true, true},     {"::ffff:127.0.0.1", true, true},
      {"10.0.0.1", true, false}, {"fe80::1", true, false},
      {"1.2.3", false, false},   {"localhost", false, false},
      {"", false, false},        {"1.2.3.4.5", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    IPAddress address;
    EXPECT_EQ(address.AssignFromIPLiteral(c.text), c.valid);
    EXPECT_EQ(address.IsLoopback(), c.loopback);
  }
  IPAddress prefix;
  size_t bits = 0;
  EXPECT_TRUE(ParseCIDRBlock("10.0.0.0/8", &prefix, &bits));
  EXPECT_EQ(bits, 8u);
  // A block needs its slash and a numeric length no longer than the address: 129 is one more than
  // the 128 bits of IPv6.
  EXPECT_FALSE(ParseCIDRBlock("10.0.0.0", &prefix, &bits));
  EXPECT_FALSE(ParseCIDRBlock("10.0.0.0/x", &prefix, &bits));
  EXPECT_FALSE(ParseCIDRBlock("::/129", &prefix, &bits));
}

TEST(CurlNetErrorsTest, NamesEachResult) {
  struct Case {
    CURLcode code;
    // Refines the curl code where that one is too general. COULDNT_CONNECT with ECONNREFUSED is a
    // refused connection, with 0 just a failed one; RECV_ERROR is a reset with ECONNRESET and a
    // closed connection with 0.
    int os_errno;
    const char* name;
  } const cases[] = {
      {CURLE_OK, 0, "net::OK"},
      {CURLE_COULDNT_CONNECT, ECONNREFUSED, "net::ERR_CONNECTION_REFUSED"},
      {CURLE_COULDNT_CONNECT, ENETUNREACH, "net::ERR_ADDRESS_UNREACHABLE"},
      {CURLE_COULDNT_CONNECT, ETIMEDOUT, "net::ERR_CONNECTION_TIMED_OUT"},
      {CURLE_COULDNT_CONNECT, 0, "net::ERR_CONNECTION_FAILED"},
      {CURLE_COULDNT_RESOLVE_HOST, 0, "net::ERR_NAME_NOT_RESOLVED"},
      {CURLE_COULDNT_RESOLVE_PROXY, 0, "net::ERR_PROXY_CONNECTION_FAILED"},
      {CURLE_GOT_NOTHING, 0, "net::ERR_EMPTY_RESPONSE"},
      {CURLE_WEIRD_SERVER_REPLY, 0, "net::ERR_INVALID_RESPONSE"},
      {CURLE_PARTIAL_FILE, 0, "net::ERR_CONTENT_LENGTH_MISMATCH"},
      {CURLE_RECV_ERROR, ECONNRESET, "net::ERR_CONNECTION_RESET"},
      {CURLE_RECV_ERROR, 0, "net::ERR_CONNECTION_CLOSED"},
      {CURLE_OPERATION_TIMEDOUT, 0, "net::ERR_TIMED_OUT"},
      {CURLE_PEER_FAILED_VERIFICATION, 0, "net::ERR_CERT_AUTHORITY_INVALID"},
      {CURLE_SSL_CONNECT_ERROR, 0, "net::ERR_SSL_PROTOCOL_ERROR"},
      {CURLE_TOO_MANY_REDIRECTS, 0, "net::ERR_TOO_MANY_REDIRECTS"},
      {CURLE_BAD_CONTENT_ENCODING, 0, "net::ERR_CONTENT_DECODING_FAILED"},
      {CURLE_ABORTED_BY_CALLBACK, 0, "net::ERR_ABORTED"},
      {CURLE_URL_MALFORMAT, 0, "net::ERR_INVALID_URL"},
      {CURLE_UNSUPPORTED_PROTOCOL, 0, "net::ERR_UNKNOWN_URL_SCHEME"},
      {CURLE_FTP_WEIRD_PASS_REPLY, 0, "net::ERR_FAILED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Compares names, so a row checks the mapping and the error's text together.
    // CURLE_FTP_WEIRD_PASS_REPLY ends at the general ERR_FAILED.
    EXPECT_EQ(ErrorToString(NetErrorFromCurlResult(c.code, c.os_errno)),
              c.name);
  }
  EXPECT_EQ(ErrorToString(-355), "net::ERR_INCOMPLETE_CHUNKED_ENCODING");
  // A number without a name is printed as it is after the net:: prefix. The short form below
  // leaves that prefix out.
  EXPECT_EQ(ErrorToString(-9999), "net::-9999");
  EXPECT_EQ(ErrorToShortString(ERR_CACHE_MISS), "ERR_CACHE_MISS");
}

}  // namespace
}  // namespace net
