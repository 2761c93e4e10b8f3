#include "platform/network/net/cert/x509_certificate.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>
#include <utility>

namespace net {
namespace {

struct X509Deleter {
  void operator()(X509* cert) const { X509_free(cert); }
};
struct BioDeleter {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using ScopedX509 = std::unique_ptr<X509, X509Deleter>;
using ScopedBio = std::unique_ptr<BIO, BioDeleter>;

bool IsDerCertificate(const X509Certificate::Bytes& der) {
  const unsigned char* cursor = der.data();
  ScopedX509 cert(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())));
  return cert && cursor == der.data() + der.size();
}

X509Certificate::Bytes ToDer(X509* cert) {
  unsigned char* buffer = nullptr;
  const int length = i2d_X509(cert, &buffer);
  if (length <= 0) {
    return {};
  }
  X509Certificate::Bytes der(buffer, buffer + length);
  OPENSSL_free(buffer);
  return der;
}

std::vector<X509Certificate::Bytes> ReadPemBlocks(std::string_view data) {
  std::vector<X509Certificate::Bytes> result;
  ScopedBio bio(BIO_new_mem_buf(data.data(), static_cast<int>(data.size())));
  if (!bio) {
    return result;
  }
  while (true) {
    ScopedX509 cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    if (!cert) {
      break;
    }
    X509Certificate::Bytes der = ToDer(cert.get());
    if (!der.empty()) {
      result.push_back(std::move(der));
    }
  }
  return result;
}

}  // namespace

X509Certificate::X509Certificate(Bytes der, std::vector<Bytes> intermediates)
    : der_(std::move(der)), intermediates_(std::move(intermediates)) {}

X509Certificate::~X509Certificate() = default;

// static
X509Certificate::CertificateList
X509Certificate::CreateCertificateListFromBytes(std::string_view data,
                                                int format) {
  CertificateList list;
  std::vector<Bytes> blocks = ReadPemBlocks(data);
  if (format == FORMAT_SINGLE_CERTIFICATE) {
    if (blocks.empty()) {
      Bytes der(data.begin(), data.end());
      if (IsDerCertificate(der)) {
        blocks.push_back(std::move(der));
      }
    }
    if (blocks.size() > 1) {
      blocks.resize(1);
    }
  } else if (format != FORMAT_PEM_CERT_SEQUENCE) {
    return list;
  }
  for (Bytes& der : blocks) {
    list.push_back(scoped_refptr<X509Certificate>(
        new X509Certificate(std::move(der), {})));
  }
  return list;
}

// static
scoped_refptr<X509Certificate> X509Certificate::CreateFromBuffer(
    Bytes leaf,
    std::vector<Bytes> intermediates) {
  if (!IsDerCertificate(leaf)) {
    return nullptr;
  }
  for (const Bytes& intermediate : intermediates) {
    if (!IsDerCertificate(intermediate)) {
      return nullptr;
    }
  }
  return scoped_refptr<X509Certificate>(
      new X509Certificate(std::move(leaf), std::move(intermediates)));
}

}  // namespace net
