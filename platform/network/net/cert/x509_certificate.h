#ifndef PLATFORM_NETWORK_NET_CERT_X509_CERTIFICATE_H_
#define PLATFORM_NETWORK_NET_CERT_X509_CERTIFICATE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/memory/ref_counted.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/time/time.h"
#include "platform/network/net/cert/x509_cert_types.h"

namespace net {

// A parsed X.509 certificate (DER bytes checked by OpenSSL) with the
// intermediates that came with it, and the fields read from the leaf when
// it was made. Immutable; any thread.
class X509Certificate : public base::RefCountedThreadSafe<X509Certificate> {
 public:
  using Bytes = std::vector<uint8_t>;
  using CertificateList = std::vector<scoped_refptr<X509Certificate>>;

  enum Format {
    // Exactly one certificate, DER or PEM.
    FORMAT_SINGLE_CERTIFICATE = 1,
    // Every PEM "CERTIFICATE" block of the data, in order.
    FORMAT_PEM_CERT_SEQUENCE = 2,
    // The PEM blocks when there are any, else one DER certificate.
    FORMAT_AUTO = FORMAT_SINGLE_CERTIFICATE | FORMAT_PEM_CERT_SEQUENCE,
  };

  // Empty when nothing parses.
  static CertificateList CreateCertificateListFromBytes(std::string_view data,
                                                        int format);
  // Null when the leaf or an intermediate is no DER certificate.
  static scoped_refptr<X509Certificate> CreateFromBuffer(
      Bytes leaf,
      std::vector<Bytes> intermediates);

  // PEM "CERTIFICATE" text of `der`; false when `der` is empty.
  static bool GetPEMEncodedFromDER(const Bytes& der, std::string* pem);
  static SHA256HashValue CalculateFingerprint256(const Bytes& der);

  const Bytes& cert_buffer() const { return der_; }
  const std::vector<Bytes>& intermediate_buffers() const {
    return intermediates_;
  }

  const CertPrincipal& subject() const { return subject_; }
  const CertPrincipal& issuer() const { return issuer_; }
  // The serial number's big-endian bytes as encoded (a leading zero byte
  // that keeps it positive included).
  const std::string& serial_number() const { return serial_number_; }
  const base::Time& valid_start() const { return valid_start_; }
  const base::Time& valid_expiry() const { return valid_expiry_; }
  // Host names and IP addresses (network-order bytes) of the
  // subject-alternative-name extension.
  const std::vector<std::string>& subject_alt_dns_names() const {
    return dns_names_;
  }
  const std::vector<std::string>& subject_alt_ip_addresses() const {
    return ip_addresses_;
  }

  // PEM of the leaf alone.
  bool GetPEMEncoded(std::string* pem) const;
  // PEM of the leaf, then of each intermediate.
  bool GetPEMEncodedChain(std::vector<std::string>* pem_chain) const;

  bool EqualsExcludingChain(const X509Certificate* other) const;
  bool EqualsIncludingChain(const X509Certificate* other) const;

 private:
  friend class base::RefCountedThreadSafe<X509Certificate>;
  X509Certificate(Bytes der, std::vector<Bytes> intermediates);
  ~X509Certificate();

  void ReadFields();

  const Bytes der_;
  const std::vector<Bytes> intermediates_;
  CertPrincipal subject_;
  CertPrincipal issuer_;
  std::string serial_number_;
  base::Time valid_start_;
  base::Time valid_expiry_;
  std::vector<std::string> dns_names_;
  std::vector<std::string> ip_addresses_;
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_CERT_X509_CERTIFICATE_H_
