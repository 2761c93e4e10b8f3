#ifndef PLATFORM_NETWORK_NET_SSL_SSL_CIPHER_FILTER_H_
#define PLATFORM_NETWORK_NET_SSL_SSL_CIPHER_FILTER_H_

#include <cstdint>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;

namespace net {

// Takes the cipher suites of `disabled` (by their IANA numbers) out of
// what `context`'s handshakes offer, TLS 1.3 suites included. A context
// left with no suite of a version offers none of it.
void DisableCipherSuites(SSL_CTX* context,
                         const std::vector<uint16_t>& disabled);

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_SSL_SSL_CIPHER_FILTER_H_
