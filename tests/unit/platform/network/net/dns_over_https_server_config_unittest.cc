/*
 * Feeds DNS-over-HTTPS server templates to DnsOverHttpsServerConfig::FromString and checks which
 * ones are accepted and whether an accepted one is to be used with POST. A refused template must
 * give no config at all. An accepted one must hand its text back unchanged through
 * server_template().
 */
#include "platform/network/net/dns/dns_over_https_server_config.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace net {
namespace {

TEST(DnsOverHttpsServerConfigTest, ParsesTemplates) {
  struct Case {
    const char* server_template;
    // None: refused.
    std::optional<bool> use_post;
  };
  // An expression that names dns gives GET, so {?dns,other} expects false. With {?other}, or with
  // no expression, there is no place for the query in the URL, so true is expected.
  const Case kCases[] = {
      {"https://dns.example/dns-query{?dns}", false},
      {"https://dns.example/dns-query", true},
      {"https://dns.example:8443/q{?dns,other}", false},
      {"https://[::1]/dns-query{?dns}", false},
      {"https://dns.example/{dns}", false},
      {"https://dns.example/q{&dns}", false},
      {"https://dns.example/q{?other}", true},
      // Not https, no host, or not a URL.
      {"http://dns.example/dns-query{?dns}", std::nullopt},
      {"https:///dns-query", std::nullopt},
      {"dns.example/dns-query", std::nullopt},
      {"", std::nullopt},
      {"not a template", std::nullopt},
      // Broken expressions.
      {"https://dns.example/q{?dns", std::nullopt},
      {"https://dns.example/q?dns}", std::nullopt},
      {"https://dns.example/q{{?dns}}", std::nullopt},
      {"https://dns.example/q{}", std::nullopt},
      {"https://dns.example/q{?dns:0}", std::nullopt},
      {"https://dns.example/q{?d ns}", std::nullopt},
      // The variable may not move the server.
      {"https://{dns}.example/q", std::nullopt},
      {"https://dns.example:{dns}/q", std::nullopt},
      {"https://user@dns.example/q", std::nullopt},
      {"https://dns.example:port/q", std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.server_template);
    std::optional<DnsOverHttpsServerConfig> server =
        DnsOverHttpsServerConfig::FromString(c.server_template);
    // Presence must agree before *c.use_post is read below. ASSERT leaves the test at the first
    // mismatch, so the later rows are then not tried.
    ASSERT_EQ(server.has_value(), c.use_post.has_value());
    if (server) {
      EXPECT_EQ(server->use_post(), *c.use_post);
      EXPECT_EQ(server->server_template(), c.server_template);
    }
  }
}

}  // namespace
}  // namespace net
