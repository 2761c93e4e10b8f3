#ifndef PLATFORM_NETWORK_NET_CERT_X509_CERTIFICATE_H_
#define PLATFORM_NETWORK_NET_CERT_X509_CERTIFICATE_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/base/memory/ref_counted.h"
#include "platform/base/memory/scoped_refptr.h"

namespace net {

// A parsed X.509 certificate (DER bytes checked by OpenSSL) with the
// intermediates that came with it. Immutable; any thread.
class X509Certificate : public base::RefCountedThreadSafe<X509Certificate> {
 public:
  using Bytes = std::vector<uint8_t>;
  using CertificateList = std::vector<scoped_refptr<X509Certificate>>;

  enum Format {
    // Exactly one certificate, DER or PEM.
    FORMAT_SINGLE_CERTIFICATE = 1,
    // Every PEM "CERTIFICATE" block of the data, in order.
    FORMAT_PEM_CERT_SEQUENCE = 2,
  };

  // Empty when nothing parses.
  static CertificateList CreateCertificateListFromBytes(std::string_view data,
                                                        int format);
  // Null when the leaf or an intermediate is no DER certificate.
  static scoped_refptr<X509Certificate> CreateFromBuffer(
      Bytes leaf,
      std::vector<Bytes> intermediates);

  const Bytes& cert_buffer() const { return der_; }
  const std::vector<Bytes>& intermediate_buffers() const {
    return intermediates_;
  }

 private:
  friend class base::RefCountedThreadSafe<X509Certificate>;
  X509Certificate(Bytes der, std::vector<Bytes> intermediates);
  ~X509Certificate();

  const Bytes der_;
  const std::vector<Bytes> intermediates_;
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_CERT_X509_CERTIFICATE_H_
