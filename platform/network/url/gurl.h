#ifndef PLATFORM_NETWORK_URL_GURL_H_
#define PLATFORM_NETWORK_URL_GURL_H_

#include <string>
#include <string_view>

// A URL split into its parts. This build parses the scheme and, for URLs
// with an authority ("scheme://..."), the host and port; the scheme and host
// are lower-cased. A text without a valid scheme is an invalid URL.
class GURL {
 public:
  GURL() = default;
  explicit GURL(std::string_view spec);

  bool is_valid() const { return valid_; }
  const std::string& spec() const { return spec_; }
  const std::string& scheme() const { return scheme_; }
  // Empty for URLs without an authority.
  const std::string& host() const { return host_; }
  const std::string& port() const { return port_; }
  // The text after the authority (or after the scheme's ':' without one).
  const std::string& path() const { return path_; }

  // `scheme` must be lower case.
  bool SchemeIs(std::string_view scheme) const { return scheme_ == scheme; }

  friend bool operator==(const GURL& a, const GURL& b) {
    return a.spec_ == b.spec_;
  }

 private:
  bool valid_ = false;
  std::string spec_;
  std::string scheme_;
  std::string host_;
  std::string port_;
  std::string path_;
};

#endif  // PLATFORM_NETWORK_URL_GURL_H_
