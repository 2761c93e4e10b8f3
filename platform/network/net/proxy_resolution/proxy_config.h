#ifndef PLATFORM_NETWORK_NET_PROXY_RESOLUTION_PROXY_CONFIG_H_
#define PLATFORM_NETWORK_NET_PROXY_RESOLUTION_PROXY_CONFIG_H_

#include <string>
#include <string_view>

#include "platform/base/values.h"
#include "platform/network/net/proxy_resolution/proxy_bypass_rules.h"
#include "platform/network/net/proxy_resolution/proxy_server.h"
#include "platform/network/url/gurl.h"

namespace base {
class Environment;
}

namespace net {

// The proxies chosen for one URL.
class ProxyInfo {
 public:
  ProxyInfo();
  ProxyInfo(const ProxyInfo&);
  ProxyInfo& operator=(const ProxyInfo&);
  ~ProxyInfo();

  void UseDirect() { proxy_list_.UseDirect(); }
  void UseProxyList(const ProxyList& list) { proxy_list_ = list; }

  bool is_direct() const { return proxy_list_.IsDirect(); }
  bool is_empty() const { return proxy_list_.IsEmpty(); }
  const ProxyList& proxy_list() const { return proxy_list_; }
  // The list in PAC result form: "PROXY a:80;DIRECT".
  std::string ToPacString() const { return proxy_list_.ToPacString(); }

 private:
  ProxyList proxy_list_;
};

// Where a context's loads go: directly, through fixed proxies, or through
// what auto-detection or a PAC script decides.
class ProxyConfig {
 public:
  // Fixed proxies, in the rules grammar:
  //   [scheme "="] proxy-uri-list [";" ...]
  // with url schemes http, https, ftp and socks (the fall-back for schemes
  // without a list). A list without "=" serves every scheme.
  class ProxyRules {
   public:
    enum class Type { EMPTY, SINGLE_PROXY, PROXY_PER_SCHEME };

    ProxyRules();
    ProxyRules(const ProxyRules&);
    ProxyRules& operator=(const ProxyRules&);
    ~ProxyRules();

    void ParseFromString(std::string_view rules);
    // Direct for bypassed URLs and schemes without a list.
    void Apply(const GURL& url, ProxyInfo* result) const;
    bool empty() const { return type == Type::EMPTY; }

    Type type = Type::EMPTY;
    ProxyList single_proxies;
    ProxyList proxies_for_http;
    ProxyList proxies_for_https;
    ProxyList proxies_for_ftp;
    ProxyList fallback_proxies;
    ProxyBypassRules bypass_rules;
  };

  ProxyConfig();
  ProxyConfig(const ProxyConfig&);
  ProxyConfig& operator=(const ProxyConfig&);
  ~ProxyConfig();

  static ProxyConfig CreateDirect();
  static ProxyConfig CreateAutoDetect();
  static ProxyConfig CreateFromCustomPacURL(const GURL& pac_url,
                                            bool mandatory);
  // The system settings on this platform: the proxy environment variables
  // (http_proxy, https_proxy, all_proxy, no_proxy, each also upper case).
  static ProxyConfig FromEnvironment(base::Environment* environment);
  // A proxy preference dictionary (modes direct, auto_detect, pac_script,
  // fixed_servers, system); `environment` serves "system". An unknown or
  // missing mode reads as system.
  static ProxyConfig FromPrefDictionary(const base::Value::Dict& dict,
                                        base::Environment* environment);

  bool auto_detect() const { return auto_detect_; }
  bool has_pac_url() const { return pac_url_.is_valid(); }
  const GURL& pac_url() const { return pac_url_; }
  bool pac_mandatory() const { return pac_mandatory_; }
  ProxyRules& proxy_rules() { return proxy_rules_; }
  const ProxyRules& proxy_rules() const { return proxy_rules_; }

  // The answer for `url` without running any script: fixed rules, else
  // direct (auto-detect and an optional PAC script fall back to direct).
  // False when a mandatory PAC script would have to decide.
  bool Resolve(const GURL& url, ProxyInfo* result) const;

 private:
  bool auto_detect_ = false;
  GURL pac_url_;
  bool pac_mandatory_ = false;
  ProxyRules proxy_rules_;
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_PROXY_RESOLUTION_PROXY_CONFIG_H_
