#ifndef PLATFORM_EXTENSIONS_URL_PATTERN_H_
#define PLATFORM_EXTENSIONS_URL_PATTERN_H_

#include <cstdint>
#include <string>
#include <string_view>

class GURL;

namespace extensions {

// A pattern that chooses URLs: "<all_urls>", or
// "<scheme>://<host><path>" where the scheme is a name or "*" (http,
// https, ws and wss), the host is "*", a name, or "*." and a name (the
// name and its subdomains), optionally followed by ":<port>" (without
// one, or with ":*", every port matches), and
// the path starts with "/" and may hold "*" for any run of characters
// (it is matched against the URL's path and query). A "file" pattern has
// an empty host ("file:///..."). Usable on any thread.
class URLPattern {
 public:
  // Which schemes a pattern may name.
  enum SchemeMask : int {
    kSchemeHttp = 1 << 0,
    kSchemeHttps = 1 << 1,
    kSchemeFile = 1 << 2,
    kSchemeWs = 1 << 3,
    kSchemeWss = 1 << 4,
    kSchemeOther = 1 << 5,
    kSchemeAll = -1,
  };

  enum class ParseResult {
    kSuccess,
    kMissingSchemeSeparator,
    kInvalidScheme,
    kWrongSchemeSeparator,
    kEmptyHost,
    kInvalidHostWildcard,
    kEmptyPath,
    kInvalidPort,
    kInvalidHost,
  };

  explicit URLPattern(int valid_schemes);
  URLPattern(const URLPattern&);
  URLPattern& operator=(const URLPattern&);
  ~URLPattern();

  // Reads `pattern` into this one; on failure the pattern matches
  // nothing.
  ParseResult Parse(std::string_view pattern);
  // A short English text of `result`.
  static const char* GetParseResultString(ParseResult result);

  bool MatchesURL(const GURL& url) const;

  // The text the pattern was parsed from.
  const std::string& GetAsString() const { return text_; }

  friend bool operator<(const URLPattern& a, const URLPattern& b) {
    return a.text_ < b.text_;
  }
  friend bool operator==(const URLPattern& a, const URLPattern& b) {
    return a.text_ == b.text_;
  }

 private:
  bool MatchesScheme(std::string_view scheme) const;
  bool MatchesHost(std::string_view host) const;
  bool MatchesPort(const GURL& url) const;

  int valid_schemes_;
  bool valid_ = false;
  bool match_all_urls_ = false;
  std::string text_;
  // Lower case; "*" for any scheme of the wildcard's set.
  std::string scheme_;
  // Lower case, without the "*." of `match_subdomains_`.
  std::string host_;
  bool match_subdomains_ = false;
  // Empty or "*": any.
  std::string port_;
  std::string path_;
};

}  // namespace extensions

#endif  // PLATFORM_EXTENSIONS_URL_PATTERN_H_
