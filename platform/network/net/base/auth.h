#ifndef PLATFORM_NETWORK_NET_BASE_AUTH_H_
#define PLATFORM_NETWORK_NET_BASE_AUTH_H_

#include <string>
#include <utility>

namespace net {

// A server's or proxy's request for credentials, as the asker sees it.
struct AuthChallengeInfo {
  // Whether a proxy (407) asked rather than the server (401).
  bool is_proxy = false;
  // "scheme://host:port" of who asked.
  std::string challenger;
  // The scheme in lower case ("basic", "digest", "ntlm", "negotiate").
  std::string scheme;
  std::string realm;
  // The whole header value the scheme's answer came from.
  std::string challenge;
  // The request's path, empty for a proxy.
  std::string path;
};

// A user name and password, as given to a challenge.
struct AuthCredentials {
  AuthCredentials() = default;
  AuthCredentials(std::u16string user, std::u16string pass)
      : username(std::move(user)), password(std::move(pass)) {}

  std::u16string username;
  std::u16string password;
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_BASE_AUTH_H_
