/*
 * Checks how proxy settings are read and which proxy a URL ends up with. A rule string,
 * environment variables or a preference dictionary become a ProxyConfig, whose Resolve picks the
 * proxies for a URL or fails. PacFor turns that outcome into one string for the tables to compare.
 * FakeEnvironment stands in for the process environment, so results do not depend on the machine.
 * Single proxy entries and the copying of bypass rules are tested without a config.
 */
#include "platform/network/net/proxy_resolution/proxy_config.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "platform/base/environment.h"
#include "platform/network/net/proxy_resolution/proxy_bypass_rules.h"
#include "platform/network/net/proxy_resolution/proxy_server.h"
#include "platform/network/url/gurl.h"

namespace net {
namespace {

// Keeps the variables in a map with exact names, so https_proxy and HTTPS_PROXY are two separate
// entries, as the environment test needs.
class FakeEnvironment : public base::Environment {
 public:
  explicit FakeEnvironment(std::map<std::string, std::string> vars)
      : vars_(std::move(vars)) {}
  // A variable set to an empty string is found and returns true, unlike a missing one. The row
  // with an empty https_proxy depends on that difference.
  bool GetVar(std::string_view name, std::string* result) override {
    auto it = vars_.find(std::string(name));
    if (it == vars_.end())
      return false;
    // With a null result the call only tells whether the variable exists.
    if (result)
      *result = it->second;
    return true;
  }
  bool SetVar(std::string_view name, const std::string& value) override {
    vars_[std::string(name)] = value;
    return true;
  }
  bool UnSetVar(std::string_view name) override {
    vars_.erase(std::string(name));
    return true;
  }

 private:
  std::map<std::string, std::string> vars_;
};

// A failed Resolve gives "<fails>", which is no PAC string, so it cannot be mistaken for DIRECT.
std::string PacFor(const ProxyConfig& config, const char* url) {
  ProxyInfo info;
  if (!config.Resolve(GURL(url), &info))
    return "<fails>";
  return info.ToPacString();
}

TEST(ProxyServerTest, ReadsUrisWithTheirDefaults) {
  struct Case {
    const char* uri;
    ProxyServer::Scheme default_scheme;
    const char* pac;  // "" for an invalid entry
  } const cases[] = {
      {"foopy:10", ProxyServer::SCHEME_HTTP, "PROXY foopy:10"},
      {"foopy", ProxyServer::SCHEME_HTTP, "PROXY foopy:80"},
      {"https://Foopy", ProxyServer::SCHEME_HTTP, "HTTPS foopy:443"},
      {"socks://s", ProxyServer::SCHEME_HTTP, "SOCKS s:1080"},
      {"socks4://s:99", ProxyServer::SCHEME_HTTP, "SOCKS s:99"},
      {"socks5://s", ProxyServer::SCHEME_HTTP, "SOCKS5 s:1080"},
      {"s", ProxyServer::SCHEME_SOCKS4, "SOCKS s:1080"},
      {"[::1]:3128", ProxyServer::SCHEME_HTTP, "PROXY [::1]:3128"},
      {"direct://", ProxyServer::SCHEME_HTTP, "DIRECT"},
      {"  http://padded:1  ", ProxyServer::SCHEME_HTTP, "PROXY padded:1"},
      {"ftp://x", ProxyServer::SCHEME_HTTP, ""},
      {"x:0", ProxyServer::SCHEME_HTTP, ""},
      {"x:65536", ProxyServer::SCHEME_HTTP, ""},
      {"x:port", ProxyServer::SCHEME_HTTP, ""},
      {"bad host", ProxyServer::SCHEME_HTTP, ""},
      {"[::1", ProxyServer::SCHEME_HTTP, ""},
      {"", ProxyServer::SCHEME_HTTP, ""},
      {"direct://x", ProxyServer::SCHEME_HTTP, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    ProxyServer server = ProxyServer::FromUri(c.uri, c.default_scheme);
    // Looks at the first character: an empty expected string means the entry must be invalid, and
    // its PAC text must then be empty too.
    EXPECT_EQ(server.is_valid(), *c.pac != '\0');
    EXPECT_EQ(server.ToPacString(), c.pac);
  }
  EXPECT_EQ(
      ProxyServer::FromUri("socks5://s:5", ProxyServer::SCHEME_HTTP).ToUri(),
      "socks5://s:5");
}

TEST(ProxyConfigTest, RulesPickTheListForTheScheme) {
  struct Case {
    // A list without a scheme serves http and https alike. With scheme entries, a URL whose scheme
    // has none goes to the socks entry if there is one, else direct: "http=h:1;https=s:2" sends
    // ftp direct. In "one:1;http=h:2" the plain entry comes first and the http one does not count.
    const char* rules;
    const char* url;
    // A missing port comes from the proxy's scheme, not the URL's, so https=s gives PROXY s:80.
    // The unknown gopher key does not disturb the entry after it, and an entry that cannot be read
    // leaves the URL direct.
    const char* pac;
  } const cases[] = {
      {"", "http://a/", "DIRECT"},
      {"p:8080", "http://a/", "PROXY p:8080"},
      {"p:8080", "https://a/", "PROXY p:8080"},
      {"p1:1, p2:2, direct://", "http://a/", "PROXY p1:1;PROXY p2:2;DIRECT"},
      {"http=h:1;https=s:2", "http://a/", "PROXY h:1"},
      {"http=h:1;https=s:2", "https://a/", "PROXY s:2"},
      {"http=h:1;https=s:2", "ftp://a/", "DIRECT"},
      {"http=h:1;socks=k", "https://a/", "SOCKS k:1080"},
      {"http=h:1;socks=socks5://k:9", "wss://a/", "SOCKS5 k:9"},
      {"HTTP=h:1", "ws://a/", "PROXY h:1"},
      {"ftp=f:21", "ftp://a/", "PROXY f:21"},
      {"gopher=g;https=s", "https://a/", "PROXY s:80"},
      {"http=bad host", "http://a/", "DIRECT"},
      {"one:1;http=h:2", "http://a/", "PROXY one:1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rules) + " " + c.url);
    ProxyConfig config;
    config.proxy_rules().ParseFromString(c.rules);
    EXPECT_EQ(PacFor(config, c.url), c.pac);
  }
}

TEST(ProxyConfigTest, BypassRulesSendMatchingUrlsDirect) {
  struct Case {
    // A bare name matches that host alone. "*.example.com" needs something before the dot and so
    // misses example.com itself, while "*example.com" has no dot to hold it back and takes in
    // badexample.com.
    const char* bypass;
    const char* url;
    bool direct;
  } const cases[] = {
      // Loopback always, unless taken away.
      {"", "http://localhost/", true},
      {"", "http://a.localhost:81/", true},
      {"", "http://127.0.0.9/", true},
      {"", "http://[::1]/", true},
      {"<-loopback>", "http://localhost/", false},
      {"<-loopback>", "http://127.0.0.1/", false},
      // Names and wildcards.
      {"example.com", "http://example.com/", true},
      {"example.com", "http://a.example.com/", false},
      {"*.example.com", "http://a.example.com/", true},
      {"*.example.com", "http://example.com/", false},
      {".example.com", "http://b.a.example.com/", true},
      {"*example.com", "http://badexample.com/", true},
      {"ex?mple.com", "http://EXAMPLE.com/", true},
      {"*", "https://anything.at.all/", true},
      // Scheme and port.
      {"https://s.com", "https://s.com/", true},
      {"https://s.com", "http://s.com/", false},
      {"s.com:8080", "http://s.com:8080/", true},
      {"s.com:8080", "http://s.com/", false},
      {"s.com:80", "http://s.com/", true},
      {"s.com:443", "https://s.com/", true},
      // <local>: no dot, not a literal.
      {"<local>", "http://intranet/", true},
      {"<local>", "http://intranet.corp/", false},
      {"<local>", "http://[fe80::1]/", false},
      // Literals and ranges.
      {"10.1.2.3", "http://10.1.2.3/", true},
      {"192.168.0.0/16", "http://192.168.40.1/", true},
      {"192.168.0.0/16", "http://192.169.0.1/", false},
      {"192.168.0.0/16", "http://host.192.168.0.0/", false},
      {"[fe80::]/10", "http://[fe80::7]/", true},
      {"[::ffff:10.0.0.0]/104", "http://10.9.9.9/", true},
      {"10.0.0.0/33", "http://10.0.0.1/", false},
      // Separators and several rules.
      {"a.com; b.com ,c.com", "http://c.com/", true},
      {"a.com;;", "http://b.com/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bypass) + " " + c.url);
    ProxyConfig config;
    // The one proxy serves the URLs of this table whatever their scheme, so DIRECT can come only
    // from bypassing.
    config.proxy_rules().ParseFromString("p:1");
    config.proxy_rules().bypass_rules.ParseFromString(c.bypass);
    EXPECT_EQ(PacFor(config, c.url), c.direct ? "DIRECT" : "PROXY p:1");
  }
}

TEST(ProxyConfigTest, ModesWithoutFixedRules) {
  EXPECT_EQ(PacFor(ProxyConfig::CreateDirect(), "http://a/"), "DIRECT");
  EXPECT_EQ(PacFor(ProxyConfig::CreateAutoDetect(), "http://a/"), "DIRECT");
  EXPECT_EQ(PacFor(ProxyConfig::CreateFromCustomPacURL(GURL("http://pac/"),
                                                       /*mandatory=*/false),
                   "http://a/"),
            "DIRECT");
  // The script is not consulted in either case. When it is mandatory, Resolve must fail instead of
  // quietly going direct as it does above.
  EXPECT_EQ(PacFor(ProxyConfig::CreateFromCustomPacURL(GURL("http://pac/"),
                                                       /*mandatory=*/true),
                   "http://a/"),
            "<fails>");
}

TEST(ProxyConfigTest, SystemSettingsComeFromTheEnvironment) {
  struct Case {
    // An empty lower-case variable does not hide the upper-case one, so https_proxy="" with
    // HTTPS_PROXY=s:1 gives s:1. all_proxy serves the schemes without a variable of their own:
    // next to http_proxy=h:1 it still decides for https.
    std::map<std::string, std::string> vars;
    const char* url;
    // no_proxy is wider than the bypass list: here example.com also covers a.example.com, though
    // not badexample.com. Spaces around its * do not matter, and localhost goes direct without
    // being listed.
    const char* pac;
  } const cases[] = {
      {{}, "http://a/", "DIRECT"},
      {{{"http_proxy", "http://h:3128"}}, "http://a/", "PROXY h:3128"},
      {{{"http_proxy", "http://h:3128"}}, "https://a/", "DIRECT"},
      {{{"HTTPS_PROXY", "s:1"}}, "https://a/", "PROXY s:1"},
      {{{"https_proxy", ""}, {"HTTPS_PROXY", "s:1"}},
       "https://a/",
       "PROXY s:1"},
      {{{"all_proxy", "socks5://k:5"}}, "ftp://a/", "SOCKS5 k:5"},
      {{{"all_proxy", "socks5://k:5"}, {"http_proxy", "h:1"}},
       "https://a/",
       "SOCKS5 k:5"},
      {{{"http_proxy", "h:1"}, {"no_proxy", "example.com"}},
       "http://a.example.com/",
       "DIRECT"},
      {{{"http_proxy", "h:1"}, {"no_proxy", "example.com"}},
       "http://badexample.com/",
       "PROXY h:1"},
      {{{"http_proxy", "h:1"}, {"NO_PROXY", " * "}}, "http://x/", "DIRECT"},
      {{{"http_proxy", "h:1"}}, "http://localhost:9/", "DIRECT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    FakeEnvironment environment(c.vars);
    EXPECT_EQ(PacFor(ProxyConfig::FromEnvironment(&environment), c.url), c.pac);
  }
}

TEST(ProxyConfigTest, ReadsThePreferenceDictionary) {
  // Its proxy differs from the dictionary's fixed:2, so the answer shows which source was read:
  // env:1 for the system mode and for a dictionary without a mode.
  FakeEnvironment environment(
      std::map<std::string, std::string>{{"http_proxy", "env:1"}});
  struct Case {
    const char* mode;  // null: no mode key
    const char* url;
    const char* pac;
  } const cases[] = {
      {"direct", "http://a/", "DIRECT"},
      {"auto_detect", "http://a/", "DIRECT"},
      {"pac_script", "http://a/", "<fails>"},
      {"fixed_servers", "http://a/", "PROXY fixed:2"},
      {"fixed_servers", "http://skip.me/", "DIRECT"},
      {"system", "http://a/", "PROXY env:1"},
      {nullptr, "http://a/", "PROXY env:1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode ? c.mode : "(none)");
    base::Value::Dict dict;
    if (c.mode)
      dict.Set("mode", c.mode);
    // Set in every row whatever the mode, so the mode alone has to decide which keys count. In
    // direct mode, for example, the server below must be ignored.
    dict.Set("pac_url", "http://pac/");
    // Makes the pac_script row fail; without it that mode would go direct.
    dict.Set("pac_mandatory", true);
    dict.Set("server", "fixed:2");
    dict.Set("bypass_list", "skip.me");
    EXPECT_EQ(
        PacFor(ProxyConfig::FromPrefDictionary(dict, &environment), c.url),
        c.pac);
  }
}

TEST(ProxyBypassRulesTest, CopiesKeepTheirRules) {
  ProxyBypassRules rules;
  rules.ParseFromString("<-loopback>;a.com");
  ProxyBypassRules copy = rules;
  // Parsing again replaces the old rules. The copy was made before and must still match a.com, so
  // the two may not share their rules.
  rules.ParseFromString("");
  EXPECT_TRUE(copy.Matches(GURL("http://a.com/")));
  // The copy must also carry over that <-loopback> took the built-in loopback bypass away.
  EXPECT_FALSE(copy.Matches(GURL("http://localhost/")));
  EXPECT_EQ(copy.ToString(), "<-loopback>;a.com");
  // Parsing the empty string has brought the loopback bypass back, so nothing of the earlier
  // <-loopback> may remain.
  EXPECT_TRUE(rules.Matches(GURL("http://localhost/")));
}

}  // namespace
}  // namespace net
