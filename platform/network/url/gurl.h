#ifndef PLATFORM_NETWORK_URL_GURL_H_
#define PLATFORM_NETWORK_URL_GURL_H_

#include <string>
#include <string_view>

// A URL split into its parts: scheme, then for URLs with an authority
// ("scheme://...") the user name, password, host and port, then the path,
// the query (after the first '?') and the fragment (after the first '#').
// The scheme and host are lower-cased; the spec stays as given. A text
// without a valid scheme is an invalid URL.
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
  // `relative` read against this URL: a whole URL stands alone, "/x" keeps
  // the scheme and host, "x" replaces the last path segment.
  GURL Resolve(std::string_view relative) const;
  // The spec without its fragment.
  GURL GetWithoutRef() const;
  // The last path segment; empty when the path ends in '/'.
  std::string ExtractFileName() const;

  friend bool operator==(const GURL& a, const GURL& b) {
    return a.spec_ == b.spec_;
  }

 private:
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
