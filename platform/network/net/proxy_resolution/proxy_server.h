#ifndef PLATFORM_NETWORK_NET_PROXY_RESOLUTION_PROXY_SERVER_H_
#define PLATFORM_NETWORK_NET_PROXY_RESOLUTION_PROXY_SERVER_H_

#include <string>
#include <string_view>
#include <vector>

namespace net {

// One way to reach a server: directly or through one proxy.
class ProxyServer {
 public:
  enum Scheme {
    SCHEME_INVALID,
    SCHEME_DIRECT,
    SCHEME_HTTP,
    SCHEME_HTTPS,
    SCHEME_SOCKS4,
    SCHEME_SOCKS5,
  };

  ProxyServer() = default;
  ProxyServer(Scheme scheme, std::string host, int port);
  static ProxyServer Direct() { return ProxyServer(SCHEME_DIRECT, "", 0); }

  // "[scheme://]host[:port]" or "direct://"; `default_scheme` when the
  // text names none. Schemes: http, https, socks4, socks5, socks (version
  // 4). Ports default to the scheme's (80, 443, 1080). Invalid for
  // anything else.
  static ProxyServer FromUri(std::string_view uri, Scheme default_scheme);

  bool is_valid() const { return scheme_ != SCHEME_INVALID; }
  bool is_direct() const { return scheme_ == SCHEME_DIRECT; }
  Scheme scheme() const { return scheme_; }
  // IPv6 hosts keep their brackets.
  const std::string& host() const { return host_; }
  int port() const { return port_; }

  // "PROXY h:p", "HTTPS h:p", "SOCKS h:p", "SOCKS5 h:p" or "DIRECT".
  std::string ToPacString() const;
  // "http://h:p", "socks5://h:p", "direct://"; what transfers are given.
  std::string ToUri() const;

  friend bool operator==(const ProxyServer& a, const ProxyServer& b) {
    return a.scheme_ == b.scheme_ && a.host_ == b.host_ && a.port_ == b.port_;
  }

 private:
  Scheme scheme_ = SCHEME_INVALID;
  std::string host_;
  int port_ = 0;
};

// Proxies in the order they are tried; empty means none is known.
class ProxyList {
 public:
  ProxyList();
  ProxyList(const ProxyList&);
  ProxyList& operator=(const ProxyList&);
  ~ProxyList();

  // A comma-separated list of proxy URIs; invalid entries are dropped.
  void SetFromUriList(std::string_view uris,
                      ProxyServer::Scheme default_scheme);
  // A PAC result ("PROXY a:80; SOCKS5 b:1; DIRECT"); unknown entries are
  // dropped.
  void SetFromPacString(std::string_view pac);
  void UseDirect();
  void AddProxyServer(const ProxyServer& server);

  bool IsEmpty() const { return servers_.empty(); }
  // Direct and nothing else.
  bool IsDirect() const;
  const std::vector<ProxyServer>& servers() const { return servers_; }
  // The PAC form of every entry joined by ";"; empty for an empty list.
  std::string ToPacString() const;

  friend bool operator==(const ProxyList& a, const ProxyList& b) {
    return a.servers_ == b.servers_;
  }

 private:
  std::vector<ProxyServer> servers_;
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_PROXY_RESOLUTION_PROXY_SERVER_H_
