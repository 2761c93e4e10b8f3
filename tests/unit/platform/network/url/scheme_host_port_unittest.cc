/*
 * Builds a SchemeHostPort from a parsed URL and checks its validity, its port and the origin URL
 * it writes back.
 */
#include "platform/network/url/scheme_host_port.h"

#include <gtest/gtest.h>

#include <string>

namespace url {
namespace {

TEST(SchemeHostPortTest, ReadsAUrlAndWritesItsOriginUrl) {
  struct Case {
    const char* url;
    bool valid;
    // A URL without a port reports its scheme's default, such as 80 for ws, and an invalid origin
    // reports 0. GetURL leaves a default port out again.
    uint16_t port;
    const char* origin_url;
  } cases[] = {
      {"http://a.test/x?y#z", true, 80, "http://a.test/"},
      {"HTTPS://B.test:443/", true, 443, "https://b.test/"},
      {"https://c.test:8443/", true, 8443, "https://c.test:8443/"},
      {"ws://d.test/", true, 80, "ws://d.test/"},
      {"http://e.test:99999/", false, 0, ""},
      {"http://f.test:8x/", false, 0, ""},
      {"file:///tmp/g", false, 0, ""},
      {"data:text/plain,h", false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    SchemeHostPort origin{GURL(c.url)};
    EXPECT_EQ(origin.IsValid(), c.valid);
    EXPECT_EQ(origin.port(), c.port);
    EXPECT_EQ(origin.GetURL().spec(), c.origin_url);
  }
}

}  // namespace
}  // namespace url
