#ifndef PLATFORM_NETWORK_NET_CERT_X509_CERT_TYPES_H_
#define PLATFORM_NETWORK_NET_CERT_X509_CERT_TYPES_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace net {

// The parts of a certificate's subject or issuer name that applications
// show, each in the order the name lists them (UTF-8).
struct CertPrincipal {
  CertPrincipal();
  CertPrincipal(const CertPrincipal&);
  CertPrincipal& operator=(const CertPrincipal&);
  ~CertPrincipal();

  // The common name, else the first organization, else the first unit.
  std::string GetDisplayName() const;

  std::string common_name;
  std::string locality_name;
  std::string state_or_province_name;
  std::string country_name;
  std::vector<std::string> street_addresses;
  std::vector<std::string> organization_names;
  std::vector<std::string> organization_unit_names;
  std::vector<std::string> domain_components;
};

// A SHA-256 digest of a certificate's DER bytes.
struct SHA256HashValue {
  std::array<uint8_t, 32> data = {};

  bool operator==(const SHA256HashValue&) const = default;
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_CERT_X509_CERT_TYPES_H_
