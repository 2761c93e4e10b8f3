/*
 * Checks that TrustCertificateForCurrentUser adds a certificate to the user's roots when an
 * unknown root is the one thing wrong with its chain, and otherwise leaves the roots alone.
 * OpenSSL makes the certificates in memory as DER, and the fixture turns them into net objects.
 * The tests then compare the return value, the user's root list and the number of trust store
 * notices. The last two are process-wide, so SetUp resets them.
 */
#include "src/win/certificate_trust.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <vector>

#include "platform/network/net/cert/cert_database.h"
#include "platform/network/net/cert/x509_certificate.h"
#include "platform/network/net/cert/x509_util_win.h"
#include "platform/win/certificates.h"

namespace vireo {
namespace {

using Der = std::vector<uint8_t>;

// The caller owns the key and releases it with EVP_PKEY_free. That can happen as soon as the
// certificates are made, since they are kept as DER bytes.
EVP_PKEY* NewKey() {
  return EVP_EC_gen("P-256");
}

// A certificate of `subject` signed by `issuer_key` under `issuer_name`
// (itself when null), valid from `from_days` to `to_days` around now.
Der MakeCertificate(const char* subject,
                    EVP_PKEY* key,
                    const char* issuer_name,
                    EVP_PKEY* issuer_key,
                    long from_days = -1,
                    long to_days = 30) {
  X509* certificate = X509_new();
  // X.509 versions count from zero, so 2 means version 3, the one that allows extensions.
  X509_set_version(certificate, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
  // Offsets are in seconds, 86400 to a day. The defaults run from yesterday to 30 days ahead; -60
  // and -30 give a certificate that ended 30 days ago.
  X509_gmtime_adj(X509_getm_notBefore(certificate), from_days * 86400);
  X509_gmtime_adj(X509_getm_notAfter(certificate), to_days * 86400);
  X509_set_pubkey(certificate, key);
  // The name belongs to the certificate and is edited in place, so it is not freed here.
  X509_NAME* name = X509_get_subject_name(certificate);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(subject),
                             -1, -1, 0);
  X509_NAME* issuer = X509_get_issuer_name(certificate);
  const char* issuer_text = issuer_name ? issuer_name : subject;
  X509_NAME_add_entry_by_txt(
      issuer, "CN", MBSTRING_ASC,
      reinterpret_cast<const unsigned char*>(issuer_text), -1, -1, 0);
  if (!issuer_name) {
    // Self-signed ones are authorities.
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(
        nullptr, nullptr, NID_basic_constraints, "critical,CA:TRUE");
    // X509_add_ext stores a copy, which leaves the original to be freed here.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
  }
  // Signing comes last because the signature covers the fields set above. Without an issuer key
  // the certificate's own key signs. A key that does not belong to the named issuer gives a
  // certificate whose signature fails to verify.
  X509_sign(certificate, issuer_key ? issuer_key : key, EVP_sha256());
  unsigned char* bytes = nullptr;
  // With a null pointer passed in, i2d_X509 allocates the buffer itself, so it is copied and then
  // released with OPENSSL_free.
  const int size = i2d_X509(certificate, &bytes);
  Der der(bytes, bytes + size);
  OPENSSL_free(bytes);
  X509_free(certificate);
  return der;
}

class CertificateTrustTest : public testing::Test {
 protected:
  void SetUp() override {
    win::ResetCertificatesForTesting();
    net::CertDatabase::GetInstance()->ResetForTesting();
  }
  void TearDown() override { win::ResetCertificatesForTesting(); }

  static scoped_refptr<net::X509Certificate> Certificate(const Der& der) {
    return net::X509Certificate::CreateFromBuffer(der, {});
  }
  // The chain status the system gives.
  static DWORD Status(const Der& der) {
    PCCERT_CONTEXT context =
        net::x509_util::CreateCertContextWithChain(Certificate(der).get());
    CERT_CHAIN_PARA para = {};
    para.cbSize = sizeof(para);
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    EXPECT_TRUE(CertGetCertificateChain(nullptr, context, nullptr, nullptr,
                                        &para, 0, nullptr, &chain));
    // A missing chain yields 0, the same value as a chain without errors, but the expectation
    // above has then already failed.
    const DWORD status = chain ? chain->TrustStatus.dwErrorStatus : 0;
    CertFreeCertificateChain(chain);
    CertFreeCertificateContext(context);
    return status;
  }
  static int Notices() {
    return net::CertDatabase::GetInstance()->trust_store_notices_for_testing();
  }
};

// The first call adds the root and sends one notice. The second finds the chain trusted and
// returns true with both counts still at 1.
TEST_F(CertificateTrustTest, ASelfSignedCertificateBecomesTrustedOnce) {
  EVP_PKEY* key = NewKey();
  scoped_refptr<net::X509Certificate> certificate =
      Certificate(MakeCertificate("self", key, nullptr, nullptr));
  EVP_PKEY_free(key);
  EXPECT_TRUE(TrustCertificateForCurrentUser(certificate.get()));
  EXPECT_EQ(win::UserRootCertificatesForTesting().size(), 1u);
  EXPECT_EQ(Notices(), 1);
  // Already trusted: nothing added, still trusted.
  EXPECT_TRUE(TrustCertificateForCurrentUser(certificate.get()));
  EXPECT_EQ(win::UserRootCertificatesForTesting().size(), 1u);
  EXPECT_EQ(Notices(), 1);
}

TEST_F(CertificateTrustTest, OnlyAnUnknownRootIsFixed) {
  EVP_PKEY* root_key = NewKey();
  EVP_PKEY* leaf_key = NewKey();
  EVP_PKEY* other_key = NewKey();
  // With this root known to the system, the leaf that names it has a findable issuer, and the
  // signature is its sole error.
  win::SetSystemRootCertificatesForTesting(
      {MakeCertificate("root", root_key, nullptr, nullptr)});
  struct Case {
    const char* name;
    Der der;
    DWORD status;
  };
  const Case cases[] = {
      // Claims the root as issuer but is signed by another key.
      {"bad signature", MakeCertificate("leaf", leaf_key, "root", other_key),
       CERT_TRUST_IS_NOT_SIGNATURE_VALID},
      {"expired self-signed",
       MakeCertificate("old", leaf_key, nullptr, nullptr, -60, -30),
       CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_NOT_TIME_VALID},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Compares the whole bit mask. The expired certificate has the untrusted-root bit, which alone
    // could be fixed, together with the time bit, which rules the fix out.
    EXPECT_EQ(Status(c.der), c.status);
    EXPECT_FALSE(TrustCertificateForCurrentUser(Certificate(c.der).get()));
  }
  EXPECT_TRUE(win::UserRootCertificatesForTesting().empty());
  EXPECT_EQ(Notices(), 0);
  // A leaf the system's root signed is trusted as it is.
  EXPECT_TRUE(TrustCertificateForCurrentUser(
      Certificate(MakeCertificate("good", leaf_key, "root", root_key)).get()));
  EXPECT_TRUE(win::UserRootCertificatesForTesting().empty());
  EVP_PKEY_free(root_key);
  EVP_PKEY_free(leaf_key);
  EVP_PKEY_free(other_key);
}

TEST_F(CertificateTrustTest, FailingStepsTrustNothing) {
  EVP_PKEY* key = NewKey();
  scoped_refptr<net::X509Certificate> certificate =
      Certificate(MakeCertificate("self", key, nullptr, nullptr));
  EVP_PKEY_free(key);
  // Breaks chain building, opening the store and adding to it, one per call. The same certificate
  // serves all three rounds because no failed round may leave it trusted.
  for (void (*fail)() :
       {&win::FailNextChainForTesting, &win::FailNextStoreOpenForTesting,
        &win::FailNextAddForTesting}) {
    fail();
    EXPECT_FALSE(TrustCertificateForCurrentUser(certificate.get()));
  }
  EXPECT_TRUE(win::UserRootCertificatesForTesting().empty());
  EXPECT_EQ(Notices(), 0);
}

}  // namespace
}  // namespace vireo
