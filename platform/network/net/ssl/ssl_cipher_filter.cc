/*
 * Rebuilds the cipher configuration of an OpenSSL context without the listed suites, sorting the
 * survivors into two name lists because OpenSSL configures TLS 1.3 suites separately from older
 * ones.
 */
#include "platform/network/net/ssl/ssl_cipher_filter.h"

#include <openssl/ssl.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace net {

void DisableCipherSuites(SSL_CTX* context,
                         const std::vector<uint16_t>& disabled) {
  if (disabled.empty()) {
    return;
  }
  // The stack belongs to the context and is replaced by the setters below, so the surviving names
  // are copied into strings first.
  STACK_OF(SSL_CIPHER)* ciphers = SSL_CTX_get_ciphers(context);
  std::string kept_tls12;
  std::string kept_tls13;
  for (int i = 0; ciphers && i < sk_SSL_CIPHER_num(ciphers); ++i) {
    const SSL_CIPHER* cipher = sk_SSL_CIPHER_value(ciphers, i);
    const uint16_t id = SSL_CIPHER_get_protocol_id(cipher);
    if (std::find(disabled.begin(), disabled.end(), id) != disabled.end()) {
      continue;
    }
    std::string& list =
        std::string_view(SSL_CIPHER_get_version(cipher)) == "TLSv1.3"
            ? kept_tls13
            : kept_tls12;
    list +=
        (list.empty() ? "" : ":") + std::string(SSL_CIPHER_get_name(cipher));
  }
  // An empty list is refused; a version with nothing left gets no suite
  // any handshake can agree on.
  SSL_CTX_set_cipher_list(
      context, kept_tls12.empty() ? "eNULL:!eNULL" : kept_tls12.c_str());
  SSL_CTX_set_ciphersuites(context, kept_tls13.c_str());
}

}  // namespace net
