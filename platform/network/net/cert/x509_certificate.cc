/*
 * Parses certificates with OpenSSL and keeps them as DER bytes plus the fields read from them. The
 * two factory functions check or produce the DER before they construct anything, and the
 * constructor then reads the fields once. Comparison and PEM output work from the stored bytes, so
 * no OpenSSL object outlives the function that made it.
 */
#include "platform/network/net/cert/x509_certificate.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <time.h>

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
  // Parsing leaves the cursor just past the certificate, so this refuses trailing bytes: a
  // certificate of 800 bytes in a buffer of 801 fails.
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
    // Null means either the end of the text or a block that does not parse. Both end the loop, so
    // certificates after a broken block are not read, while those before it are kept.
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

std::string ToUtf8(const ASN1_STRING* value) {
  unsigned char* utf8 = nullptr;
  const int length = ASN1_STRING_to_UTF8(&utf8, value);
  // A negative length is a failed conversion and gives an empty string, which callers cannot tell
  // from an empty value.
  if (length < 0) {
    return std::string();
  }
  std::string text(reinterpret_cast<char*>(utf8), length);
  OPENSSL_free(utf8);
  return text;
}

CertPrincipal ReadPrincipal(const X509_NAME* name) {
  CertPrincipal principal;
  if (!name) {
    return principal;
  }
  // Fields with a single value keep the last entry of their kind, lists keep them all in order:
  // common names "a" then "b" leave "b", while two organizations are both listed.
  for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
    std::string value = ToUtf8(X509_NAME_ENTRY_get_data(entry));
    switch (OBJ_obj2nid(X509_NAME_ENTRY_get_object(entry))) {
      case NID_commonName:
        principal.common_name = std::move(value);
        break;
      case NID_localityName:
        principal.locality_name = std::move(value);
        break;
      case NID_stateOrProvinceName:
        principal.state_or_province_name = std::move(value);
        break;
      case NID_countryName:
        principal.country_name = std::move(value);
        break;
      case NID_streetAddress:
        principal.street_addresses.push_back(std::move(value));
        break;
      case NID_organizationName:
        principal.organization_names.push_back(std::move(value));
        break;
      case NID_organizationalUnitName:
        principal.organization_unit_names.push_back(std::move(value));
        break;
      case NID_domainComponent:
        principal.domain_components.push_back(std::move(value));
        break;
      default:
        break;
    }
  }
  return principal;
}

base::Time ReadTime(const ASN1_TIME* value) {
  struct tm broken_down = {};
  if (!value || ASN1_TIME_to_tm(value, &broken_down) != 1) {
    return base::Time();
  }
  // The broken-down time is in UTC, so timegm is needed; mktime would shift it by the local time
  // zone.
  return base::Time::FromTimeT(static_cast<int64_t>(timegm(&broken_down)));
}

// The content octets of the DER INTEGER, sign byte included.
std::string ReadSerial(const ASN1_INTEGER* serial) {
  unsigned char* der = nullptr;
  const int length = i2d_ASN1_INTEGER(serial, &der);
  std::string bytes;
  // Tag and first length byte take two bytes, so anything longer has content and der[1] can be
  // read.
  if (length > 2) {
    int header = 2;
    // With the high bit set, the low seven bits count the length bytes that follow. Serial 128 is
    // 02 02 00 80: the header is 2 and the result 00 80. A content of 200 bytes starts 02 81 c8,
    // so the header is 3.
    if (der[1] & 0x80) {
      header += der[1] & 0x7f;
    }
    if (header < length) {
      bytes.assign(reinterpret_cast<char*>(der) + header, length - header);
    }
  }
  OPENSSL_free(der);
  return bytes;
}

void ReadAltNames(X509* cert,
                  std::vector<std::string>* dns_names,
                  std::vector<std::string>* ip_addresses) {
  // Decodes the extension into a structure of our own, to be freed below. Null covers a missing
  // extension as well as one that does not decode, and both lists then stay as they were.
  auto* names = static_cast<GENERAL_NAMES*>(
      X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
  if (!names) {
    return;
  }
  for (int i = 0; i < sk_GENERAL_NAME_num(names); ++i) {
    const GENERAL_NAME* name = sk_GENERAL_NAME_value(names, i);
    if (name->type == GEN_DNS) {
      dns_names->push_back(ToUtf8(name->d.dNSName));
    } else if (name->type == GEN_IPADD) {
      const ASN1_OCTET_STRING* ip = name->d.iPAddress;
      ip_addresses->emplace_back(
          reinterpret_cast<const char*>(ASN1_STRING_get0_data(ip)),
          ASN1_STRING_length(ip));
    }
  }
  GENERAL_NAMES_free(names);
}

}  // namespace

X509Certificate::X509Certificate(Bytes der, std::vector<Bytes> intermediates)
    : der_(std::move(der)), intermediates_(std::move(intermediates)) {
  ReadFields();
}

void X509Certificate::ReadFields() {
  const unsigned char* cursor = der_.data();
  ScopedX509 cert(d2i_X509(nullptr, &cursor, static_cast<long>(der_.size())));
  if (!cert) {
    return;
  }
  subject_ = ReadPrincipal(X509_get_subject_name(cert.get()));
  issuer_ = ReadPrincipal(X509_get_issuer_name(cert.get()));
  serial_number_ = ReadSerial(X509_get0_serialNumber(cert.get()));
  valid_start_ = ReadTime(X509_get0_notBefore(cert.get()));
  valid_expiry_ = ReadTime(X509_get0_notAfter(cert.get()));
  ReadAltNames(cert.get(), &dns_names_, &ip_addresses_);
}

// static
bool X509Certificate::GetPEMEncodedFromDER(const Bytes& der, std::string* pem) {
  const unsigned char* cursor = der.data();
  ScopedX509 cert(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())));
  // The DER is parsed before it is written out, so bytes that are no certificate fail here and
  // `pem` stays untouched.
  if (!cert) {
    return false;
  }
  ScopedBio bio(BIO_new(BIO_s_mem()));
  if (!bio || PEM_write_bio_X509(bio.get(), cert.get()) != 1) {
    return false;
  }
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio.get(), &data);
  // The memory still belongs to the BIO, so the text must be copied before the BIO goes at return.
  pem->assign(data, length);
  return true;
}

// static
SHA256HashValue X509Certificate::CalculateFingerprint256(const Bytes& der) {
  SHA256HashValue hash;
  unsigned int length = 0;
  // SHA-256 writes exactly the 32 bytes that the array holds, so the reported length is not used.
  EVP_Digest(der.data(), der.size(), hash.data.data(), &length, EVP_sha256(),
             nullptr);
  return hash;
}

bool X509Certificate::GetPEMEncoded(std::string* pem) const {
  return GetPEMEncodedFromDER(der_, pem);
}

bool X509Certificate::GetPEMEncodedChain(
    std::vector<std::string>* pem_chain) const {
  // Built aside and moved out only at the end, so the caller's list keeps its old content if any
  // certificate fails.
  std::vector<std::string> chain(1);
  if (!GetPEMEncoded(&chain[0])) {
    return false;
  }
  for (const Bytes& intermediate : intermediates_) {
    std::string pem;
    if (!GetPEMEncodedFromDER(intermediate, &pem)) {
      return false;
    }
    chain.push_back(std::move(pem));
  }
  *pem_chain = std::move(chain);
  return true;
}

bool X509Certificate::EqualsExcludingChain(const X509Certificate* other) const {
  return other && der_ == other->der_;
}

bool X509Certificate::EqualsIncludingChain(const X509Certificate* other) const {
  // The leaf comparison comes first because it also rejects null, before `other` is dereferenced.
  // Intermediates must match in order as well as in content.
  return EqualsExcludingChain(other) && intermediates_ == other->intermediates_;
}

X509Certificate::~X509Certificate() = default;

// static
X509Certificate::CertificateList
X509Certificate::CreateCertificateListFromBytes(std::string_view data,
                                                int format) {
  CertificateList list;
  // Accepts only a non-empty combination of the bits in FORMAT_AUTO; zero, a negative number or
  // any other bit gives an empty list.
  if (format <= 0 || (format & ~FORMAT_AUTO) != 0) {
    return list;
  }
  std::vector<Bytes> blocks = ReadPemBlocks(data);
  // PEM is tried first for every accepted format. Raw DER is considered only when that found
  // nothing and the single format is among the bits, and then the whole input must be one
  // certificate.
  if ((format & FORMAT_SINGLE_CERTIFICATE) && blocks.empty()) {
    Bytes der(data.begin(), data.end());
    if (IsDerCertificate(der)) {
      blocks.push_back(std::move(der));
    }
  }
  // Tests for equality, not for the bit: three PEM blocks give one certificate for the single
  // format alone, but three when it is combined with another.
  if (format == FORMAT_SINGLE_CERTIFICATE && blocks.size() > 1) {
    blocks.resize(1);
  }
  for (Bytes& der : blocks) {
    // Each certificate stands alone without intermediates, since a list in one text need not be a
    // chain.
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
    // One intermediate that does not parse refuses the whole chain rather than being dropped from
    // it.
    if (!IsDerCertificate(intermediate)) {
      return nullptr;
    }
  }
  return scoped_refptr<X509Certificate>(
      new X509Certificate(std::move(leaf), std::move(intermediates)));
}

}  // namespace net
