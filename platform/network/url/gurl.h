#ifndef PLATFORM_NETWORK_URL_GURL_H_
#define PLATFORM_NETWORK_URL_GURL_H_

#include <string>
#include <string_view>

// A URL parsed and canonicalised by the WHATWG URL rules, split into its
// parts. Schemes registered as standard (url::AddStandardScheme) follow
// the rules of the special schemes (http, https, ws, wss, ftp, file): their
// host is canonical, their path's dot segments (also percent-encoded) are
// resolved and backslashes read as slashes; having no default port, they
// keep any port. Other schemes follow the rules of non-special schemes.
// Immutable; usable on any thread, the scheme registry being filled before the
// first page.
class GURL {
 public:
  GURL() = default;
  // The spec of an invalid URL stays as given.
  explicit GURL(std::string_view spec);

  bool is_valid() const { return valid_; }
  // The canonical serialization.
  const std::string& spec() const { return spec_; }
  const std::string& scheme() const { return scheme_; }
  // Empty for URLs without an authority; an IPv6 address in brackets.
  const std::string& host() const { return host_; }
  // Empty without a port and for the scheme's default port.
  const std::string& port() const { return port_; }
  // Empty when the authority has no user information.
  const std::string& username() const { return username_; }
  const std::string& password() const { return password_; }
  // The text after the authority (or after the scheme's ':' without one),
  // up to the query or fragment.
  const std::string& path() const { return path_; }
  // Without their '?' and '#'; empty also when present but empty.
  const std::string& query() const { return query_; }
  const std::string& ref() const { return ref_; }
  bool has_query() const { return has_query_; }
  bool has_ref() const { return has_ref_; }

  // `scheme` must be lower case.
  bool SchemeIs(std::string_view scheme) const { return scheme_ == scheme; }

  // The URL as a referrer: http and https only, without user information
  // and fragment; an empty URL for anything else.
  GURL GetAsReferrer() const;
  // `relative` parsed against this URL as its base; an invalid base reads
  // `relative` alone.
  GURL Resolve(std::string_view relative) const;
  // The spec without its fragment.
  GURL GetWithoutRef() const;
  // The last path segment; empty when the path ends in '/'.
  std::string ExtractFileName() const;

  friend bool operator==(const GURL& a, const GURL& b) {
    return a.spec_ == b.spec_;
  }

 private:
  // Parses `input` against `base` (may be null) into this URL.
  void Parse(std::string_view input, const GURL* base);

  bool valid_ = false;
  std::string spec_;
  std::string scheme_;
  std::string host_;
  std::string port_;
  std::string username_;
  std::string password_;
  std::string path_;
  std::string query_;
  std::string ref_;
  bool has_query_ = false;
  bool has_ref_ = false;
};

#endif  // PLATFORM_NETWORK_URL_GURL_H_
