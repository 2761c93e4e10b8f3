#ifndef PLATFORM_NETWORK_NET_BASE_AUTH_H_
#define PLATFORM_NETWORK_NET_BASE_AUTH_H_

#include <string>
#include <utility>

namespace net {

// What a server or proxy asked for when it answered 401 or 407.
struct AuthChallengeInfo {
  bool is_proxy = false;
  // The origin that asked ("http://127.0.0.1:8080").
  std::string challenger;
  // "basic", "digest", ... in lower case.
  std::string scheme;
  std::string realm;
  // The whole challenge header value.
  std::string challenge;
  std::string path;
};

// A user name and password answering a challenge.
struct AuthCredentials {
  AuthCredentials() = default;
  AuthCredentials(std::u16string user, std::u16string pass)
      : username(std::move(user)), password(std::move(pass)) {}

  bool Empty() const { return username.empty() && password.empty(); }

  std::u16string username;
  std::u16string password;
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_BASE_AUTH_H_
