#ifndef PLATFORM_NETWORK_NET_SSL_SSL_INFO_H_
#define PLATFORM_NETWORK_NET_SSL_SSL_INFO_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/network/net/cert/x509_certificate.h"

namespace net {

// Bit flags of what verification found wrong with a server's certificate.
using CertStatus = uint32_t;
inline constexpr CertStatus CERT_STATUS_COMMON_NAME_INVALID = 1 << 0;
inline constexpr CertStatus CERT_STATUS_DATE_INVALID = 1 << 1;
inline constexpr CertStatus CERT_STATUS_AUTHORITY_INVALID = 1 << 2;
inline constexpr CertStatus CERT_STATUS_INVALID = 1 << 4;
inline constexpr CertStatus CERT_STATUS_REVOKED = 1 << 6;

// What one TLS connection showed of its server.
struct SSLInfo {
  bool is_valid() const { return cert != nullptr; }

  // The chain as verified (here: as the server sent it).
  scoped_refptr<X509Certificate> cert;
  // The chain as the server sent it.
  scoped_refptr<X509Certificate> unverified_cert;
  CertStatus cert_status = 0;
  // The TLS version, as OpenSSL numbers it (0x0303 for 1.2); 0 unknown.
  int32_t connection_status = 0;
};

// A server's request for a client certificate.
struct SSLCertRequestInfo {
  // "host:port" of the server that asked.
  std::string host_and_port;
  bool is_proxy = false;
  // DER names of the authorities the server accepts; empty for any.
  std::vector<std::string> cert_authorities;
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_SSL_SSL_INFO_H_
