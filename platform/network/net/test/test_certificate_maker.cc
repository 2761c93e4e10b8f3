/*
 * Builds X.509 certificates and private keys in memory with OpenSSL and hands them back as PEM
 * text. MakeTestCertificate picks or generates the subject's key, reads the optional issuer, fills
 * in the fields, adds extensions, signs and serialises. The order matters: the public key has to
 * be set before the key identifier derived from it, and the signature comes last because it covers
 * all the rest. A certificate without an issuer acts as its own signer.
 */
#include "platform/network/net/test/test_certificate_maker.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <utility>

namespace net {
namespace {

// Carries the free function as a template argument, so the owners below store no deleter state.
// The function must return void, which is why BIO_free, returning int, gets the FreeBio wrapper.
template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* value) const { Free(value); }
};
void FreeBio(BIO* bio) {
  BIO_free(bio);
}
using ScopedKey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using ScopedX509 = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using ScopedBio = std::unique_ptr<BIO, Deleter<BIO, FreeBio>>;
using ScopedNames =
    std::unique_ptr<GENERAL_NAMES, Deleter<GENERAL_NAMES, GENERAL_NAMES_free>>;
using ScopedExtension =
    std::unique_ptr<X509_EXTENSION,
                    Deleter<X509_EXTENSION, X509_EXTENSION_free>>;

ScopedKey NewKey(TestKeyType type) {
  if (type == TestKeyType::kRsa2048) {
    return ScopedKey(EVP_RSA_gen(2048));
  }
  return ScopedKey(EVP_EC_gen("P-256"));
}

// The BIO reads `text` in place without copying it, so the string must outlive the BIO.
ScopedBio ReadBio(const std::string& text) {
  return ScopedBio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
}

// The pointer leads into the BIO's own buffer; the copy made here stays valid after the BIO is
// freed.
std::string BioText(BIO* bio) {
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  return std::string(data, length);
}

std::string KeyToPem(EVP_PKEY* key) {
  ScopedBio bio(BIO_new(BIO_s_mem()));
  if (!bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0,
                                       nullptr, nullptr) != 1) {
    return std::string();
  }
  return BioText(bio.get());
}

ScopedKey KeyFromPem(const std::string& pem) {
  ScopedBio bio = ReadBio(pem);
  return ScopedKey(
      bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr)
          : nullptr);
}

ScopedX509 CertificateFromPem(const std::string& pem) {
  ScopedBio bio = ReadBio(pem);
  return ScopedX509(
      bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

// Appends one entry per value: position -1 means the end and set 0 starts a new name component, so
// two organizations become two separate O entries in the given order.
bool AddNameEntries(X509_NAME* name,
                    const char* field,
                    const std::vector<std::string>& values) {
  for (const std::string& value : values) {
    if (X509_NAME_add_entry_by_txt(
            name, field, MBSTRING_UTF8,
            reinterpret_cast<const unsigned char*>(value.data()),
            static_cast<int>(value.size()), -1, 0) != 1) {
      return false;
    }
  }
  return true;
}

bool SetSubject(X509* cert, const TestCertificateOptions& options) {
  X509_NAME* name = X509_get_subject_name(cert);
  std::vector<std::string> common_name;
  if (!options.common_name.empty()) {
    common_name.push_back(options.common_name);
  }
  return AddNameEntries(name, "O", options.organizations) &&
         AddNameEntries(name, "OU", options.organization_units) &&
         AddNameEntries(name, "CN", common_name);
}

// `value` is encoded to DER and stays the caller's; X509_add_ext stores a copy, so the local
// extension is freed here too.
bool AddExtension(X509* cert, int nid, int critical, void* value) {
  ScopedExtension extension(X509V3_EXT_i2d(nid, critical, value));
  return extension && X509_add_ext(cert, extension.get(), -1) == 1;
}

// False with `error` set for an IP text that does not parse.
bool AddAltNames(X509* cert,
                 const TestCertificateOptions& options,
                 std::string* error) {
  if (options.dns_names.empty() && options.ip_addresses.empty()) {
    return true;
  }
  ScopedNames names(sk_GENERAL_NAME_new_null());
  for (const std::string& dns : options.dns_names) {
    ASN1_IA5STRING* text = ASN1_IA5STRING_new();
    ASN1_STRING_set(text, dns.data(), static_cast<int>(dns.size()));
    GENERAL_NAME* name = GENERAL_NAME_new();
    // The set0 call hands `text` to `name`, and the push hands `name` to `names`, whose deleter
    // then frees the whole tree.
    GENERAL_NAME_set0_value(name, GEN_DNS, text);
    sk_GENERAL_NAME_push(names.get(), name);
  }
  for (const std::string& ip : options.ip_addresses) {
    ASN1_OCTET_STRING* bytes = a2i_IPADDRESS(ip.c_str());
    if (!bytes) {
      *error = "bad IP address: " + ip;
      return false;
    }
    GENERAL_NAME* name = GENERAL_NAME_new();
    GENERAL_NAME_set0_value(name, GEN_IPADD, bytes);
    sk_GENERAL_NAME_push(names.get(), name);
  }
  return AddExtension(cert, NID_subject_alt_name, 0, names.get());
}

// No configuration database is passed, so `value` has to be complete in itself, without references
// to config sections.
bool AddConfExtension(X509* cert,
                      X509V3_CTX* context,
                      int nid,
                      const char* value) {
  ScopedExtension extension(X509V3_EXT_conf_nid(nullptr, context, nid, value));
  return extension && X509_add_ext(cert, extension.get(), -1) == 1;
}

// Authorities may sign certificates and CRLs; the others are leaves usable on either side of TLS.
// "hash" derives the subject key identifier from the public key already set on `cert`, and "keyid"
// takes over the issuer's identifier, which ties a leaf to its signer. A self-signed leaf skips
// that last step, having no separate issuer.
bool AddUsageExtensions(X509* cert,
                        X509* issuer,
                        const TestCertificateOptions& options) {
  X509V3_CTX context;
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  if (options.is_authority) {
    return AddConfExtension(cert, &context, NID_basic_constraints,
                            "critical,CA:TRUE") &&
           AddConfExtension(cert, &context, NID_key_usage,
                            "critical,keyCertSign,cRLSign,digitalSignature") &&
           AddConfExtension(cert, &context, NID_subject_key_identifier, "hash");
  }
  return AddConfExtension(cert, &context, NID_basic_constraints,
                          "critical,CA:FALSE") &&
         AddConfExtension(cert, &context, NID_key_usage,
                          "critical,digitalSignature,keyEncipherment") &&
         AddConfExtension(cert, &context, NID_ext_key_usage,
                          "serverAuth,clientAuth") &&
         AddConfExtension(cert, &context, NID_subject_key_identifier, "hash") &&
         (issuer == cert ||
          AddConfExtension(cert, &context, NID_authority_key_identifier,
                           "keyid"));
}

bool SetSerial(X509* cert, uint64_t serial) {
  if (serial == 0) {
    unsigned char random[8];
    if (RAND_bytes(random, sizeof(random)) != 1) {
      return false;
    }
    // Clearing the top bit keeps the serial below 2^63, and setting the lowest bit of this leading
    // byte rules out zero: 0x80 becomes 0x00, then 0x01. The bytes are then folded in big-endian
    // order.
    random[0] &= 0x7f;
    random[0] |= 0x01;
    for (unsigned char byte : random) {
      serial = (serial << 8) | byte;
    }
  }
  return ASN1_INTEGER_set_uint64(X509_get_serialNumber(cert), serial) == 1;
}

bool SetValidity(X509* cert, const TestCertificateOptions& options) {
  const base::Time now = base::Time::Now();
  // Each bound defaults on its own. A certificate that expired two hours ago needs `not_before`
  // set as well, because the default start, 3600 seconds ago, would fall after its end.
  const int64_t not_before = options.not_before.is_null()
                                 ? now.ToTimeT() - 3600
                                 : options.not_before.ToTimeT();
  const int64_t not_after = options.not_after.is_null()
                                ? now.ToTimeT() + 30 * 24 * 3600
                                : options.not_after.ToTimeT();
  return ASN1_TIME_set(X509_getm_notBefore(cert),
                       static_cast<time_t>(not_before)) &&
         ASN1_TIME_set(X509_getm_notAfter(cert),
                       static_cast<time_t>(not_after));
}

// The signer's certificate and key, or the subject itself when both PEMs are
// empty (`issuer` stays null then).
bool ReadIssuer(const TestCertificateOptions& options,
                ScopedX509* issuer,
                ScopedKey* issuer_key,
                std::string* error) {
  // Giving just one of the two PEMs does not count as self-signed: the empty one fails to parse
  // and is reported below.
  if (options.issuer_certificate_pem.empty() &&
      options.issuer_key_pem.empty()) {
    return true;
  }
  *issuer = CertificateFromPem(options.issuer_certificate_pem);
  *issuer_key = KeyFromPem(options.issuer_key_pem);
  if (!*issuer || !*issuer_key) {
    *error = "issuer certificate or key is no PEM";
    return false;
  }
  // Catches a mismatched pair here; otherwise the signature would be made with the wrong key and
  // fail only when a test verifies it.
  if (X509_check_private_key(issuer->get(), issuer_key->get()) != 1) {
    *error = "issuer key does not match its certificate";
    return false;
  }
  return true;
}

}  // namespace

TestCertificateOptions::TestCertificateOptions() = default;
TestCertificateOptions::TestCertificateOptions(const TestCertificateOptions&) =
    default;
TestCertificateOptions& TestCertificateOptions::operator=(
    const TestCertificateOptions&) = default;
TestCertificateOptions::~TestCertificateOptions() = default;

std::string MakeTestPrivateKeyPem(TestKeyType type) {
  ScopedKey key = NewKey(type);
  return key ? KeyToPem(key.get()) : std::string();
}

bool MakeTestCertificate(const TestCertificateOptions& options,
                         TestCertificate* out,
                         std::string* error) {
  ScopedKey key = options.key_pem.empty() ? NewKey(options.key_type)
                                          : KeyFromPem(options.key_pem);
  if (!key) {
    *error = "key is no PEM";
    return false;
  }
  ScopedX509 issuer;
  ScopedKey issuer_key;
  if (!ReadIssuer(options, &issuer, &issuer_key, error)) {
    return false;
  }
  ScopedX509 cert(X509_new());
  // For a self-signed certificate the signer is the new certificate itself, so SetSubject must run
  // before the issuer name is copied from the signer; otherwise the issuer would be empty.
  X509* signer = issuer ? issuer.get() : cert.get();
  // The encoded version is one lower than its name, so 2 means X.509 v3, the version that allows
  // extensions.
  if (!cert || X509_set_version(cert.get(), 2) != 1 ||
      !SetSerial(cert.get(), options.serial) ||
      !SetValidity(cert.get(), options) || !SetSubject(cert.get(), options) ||
      X509_set_issuer_name(cert.get(), X509_get_subject_name(signer)) != 1 ||
      X509_set_pubkey(cert.get(), key.get()) != 1) {
    *error = "certificate fields";
    return false;
  }
  if (!AddAltNames(cert.get(), options, error)) {
    return false;
  }
  // X509_sign returns the signature's size, so zero or less is failure. With no issuer key, the
  // subject's own key signs.
  if (!AddUsageExtensions(cert.get(), signer, options) ||
      X509_sign(cert.get(), issuer_key ? issuer_key.get() : key.get(),
                EVP_sha256()) <= 0) {
    *error = "certificate extensions or signature";
    return false;
  }
  ScopedBio bio(BIO_new(BIO_s_mem()));
  if (!bio || PEM_write_bio_X509(bio.get(), cert.get()) != 1) {
    *error = "certificate PEM";
    return false;
  }
  out->certificate_pem = BioText(bio.get());
  out->key_pem = KeyToPem(key.get());
  return !out->key_pem.empty();
}

}  // namespace net
