#ifndef PLATFORM_NETWORK_NET_DNS_DNS_OVER_HTTPS_SERVER_CONFIG_H_
#define PLATFORM_NETWORK_NET_DNS_DNS_OVER_HTTPS_SERVER_CONFIG_H_

#include <optional>
#include <string>
#include <string_view>

namespace net {

// One secure-DNS server: a URI template (RFC 6570) that expands to an https
// URL. A template with a "dns" variable is asked with GET, the query going
// into that variable; one without is asked with POST.
class DnsOverHttpsServerConfig {
 public:
  // None when `server_template` is no such template: unbalanced or nested
  // braces, a malformed expression, an expansion that is no https URL with
  // a host, or a "dns" variable that changes the host.
  static std::optional<DnsOverHttpsServerConfig> FromString(
      std::string_view server_template);

  const std::string& server_template() const { return server_template_; }
  bool use_post() const { return use_post_; }

  bool operator==(const DnsOverHttpsServerConfig& other) const = default;

 private:
  DnsOverHttpsServerConfig(std::string server_template, bool use_post);

  std::string server_template_;
  bool use_post_;
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_DNS_DNS_OVER_HTTPS_SERVER_CONFIG_H_
