/*
 * Makes throwaway certificates and checks them from two sides: through OpenSSL's own chain
 * verification, fed with the roots held by TestRootCerts, and through the fields and comparisons
 * that X509Certificate offers. Certificates travel between the helpers as PEM text, and each
 * helper parses that text anew. The root list and the CertDatabase notice count are shared by the
 * whole process, so the fixture empties the roots around each test and counters are reset or
 * compared with a starting value.
 */
#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <string>

#include "platform/network/net/cert/cert_database.h"
#include "platform/network/net/cert/test_root_certs.h"
#include "platform/network/net/cert/x509_certificate.h"
#include "platform/network/net/test/test_certificate_maker.h"

namespace net {
namespace {

// The caller owns the result and must release it with X509_free; text without a readable
// certificate gives null. The BIO reads the string's memory in place, so the string has to outlive
// it, which freeing it here ensures.
X509* ParsePem(const std::string& pem) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  return cert;
}

// OpenSSL's verdict on `leaf_pem` for `host` against the test roots alone.
int Verify(const std::string& leaf_pem, const std::string& host) {
  // A fresh store for each call holds just the roots registered at that moment, so changes to the
  // root list show up in the next call.
  X509_STORE* store = X509_STORE_new();
  TestRootCerts::GetInstance()->AddToStore(store);
  X509* leaf = ParsePem(leaf_pem);
  X509_STORE_CTX* context = X509_STORE_CTX_new();
  // The last argument passes no intermediates, so a leaf verifies only if a root in the store
  // signed it directly.
  X509_STORE_CTX_init(context, store, leaf, nullptr);
  X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(context);
  if (host.find_first_not_of("0123456789.") == std::string::npos) {
    X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
  } else {
    X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size());
  }
  // Success is exactly 1; zero and negative results both fall through to the error code, which
  // must be read before the context is freed.
  const int result = X509_verify_cert(context) == 1
                         ? X509_V_OK
                         : X509_STORE_CTX_get_error(context);
  // The context points at the leaf and the store, so it is freed before them. The parameters
  // belong to the context and are not freed separately.
  X509_STORE_CTX_free(context);
  X509_free(leaf);
  X509_STORE_free(store);
  return result;
}

class TestCertificatesTest : public testing::Test {
 protected:
  void SetUp() override { TestRootCerts::GetInstance()->Clear(); }
  void TearDown() override { TestRootCerts::GetInstance()->Clear(); }

  // A failure is recorded with the maker's reason but does not stop the test, since gtest's ASSERT
  // macros cannot be used in a function that returns a value.
  static TestCertificate Make(const TestCertificateOptions& options) {
    TestCertificate made;
    std::string error;
    EXPECT_TRUE(MakeTestCertificate(options, &made, &error)) << error;
    return made;
  }
};

TEST_F(TestCertificatesTest, TrustedRootsDecideVerification) {
  TestCertificateOptions root_options;
  root_options.common_name = "Vireo Test Root";
  root_options.is_authority = true;
  const TestCertificate root = Make(root_options);

  // Takes the options by value, so the issuer is added to a copy. `loopback` itself stays without
  // an issuer and can still be used for the self-signed certificate below.
  auto signed_by_root = [&](TestCertificateOptions options) {
    options.issuer_certificate_pem = root.certificate_pem;
    options.issuer_key_pem = root.key_pem;
    return Make(options).certificate_pem;
  };
  TestCertificateOptions loopback;
  loopback.ip_addresses = {"127.0.0.1"};
  loopback.dns_names = {"localhost", "a.test"};
  // Copied from `loopback` so that the address still matches and only the dates are wrong: the
  // validity runs from ten days ago to one day ago.
  TestCertificateOptions expired = loopback;
  expired.not_before = base::Time::Now() - base::Days(10);
  expired.not_after = base::Time::Now() - base::Days(1);
  const std::string good = signed_by_root(loopback);
  const std::string self_signed = Make(loopback).certificate_pem;

  // Five of the cases share `good`, so between them only the host or the trust in the root
  // differs, and each error has a single cause.
  struct Case {
    const char* what;
    std::string pem;
    const char* host;
    bool root_trusted;
    int result;
  } const cases[] = {
      {"untrusted root", good, "127.0.0.1", false,
       X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY},
      {"by IP", good, "127.0.0.1", true, X509_V_OK},
      {"by name", good, "a.test", true, X509_V_OK},
      {"wrong name", good, "b.test", true, X509_V_ERR_HOSTNAME_MISMATCH},
      {"wrong IP", good, "127.0.0.2", true, X509_V_ERR_IP_ADDRESS_MISMATCH},
      {"expired", signed_by_root(expired), "127.0.0.1", true,
       X509_V_ERR_CERT_HAS_EXPIRED},
      {"self-signed", self_signed, "127.0.0.1", true,
       X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Roots outlast an iteration. Without this the root would already be present in the next case,
    // and AddFromPem would report 0 new roots instead of 1.
    TestRootCerts::GetInstance()->Clear();
    if (c.root_trusted) {
      EXPECT_EQ(1u,
                TestRootCerts::GetInstance()->AddFromPem(root.certificate_pem));
    }
    EXPECT_EQ(c.result, Verify(c.pem, c.host));
  }
}

TEST_F(TestCertificatesTest, RootsAreAddedOnceAndCountChanges) {
  TestCertificateOptions options;
  options.is_authority = true;
  const std::string pem = Make(options).certificate_pem;
  TestRootCerts* roots = TestRootCerts::GetInstance();
  CertDatabase::GetInstance()->ResetForTesting();
  // The generation is compared with this starting value because earlier tests in the same process
  // may have moved it.
  const uint64_t generation = roots->generation();

  EXPECT_TRUE(roots->IsEmpty());
  // The return value counts roots newly added, so the same certificate twice in one text gives 1.
  EXPECT_EQ(1u, roots->AddFromPem(pem + pem));
  EXPECT_EQ(0u, roots->AddFromPem("junk"));
  ASSERT_EQ(1u, roots->GetPemList().size());
  EXPECT_EQ(pem, roots->GetPemList()[0]);
  // Of the two AddFromPem calls only the first changed the list, so the generation moves by one;
  // junk leaves it alone.
  EXPECT_EQ(generation + 1, roots->generation());
  roots->Clear();
  EXPECT_TRUE(roots->IsEmpty());
  EXPECT_EQ(generation + 2, roots->generation());
  // One notice for the root that was added and one for the Clear.
  EXPECT_EQ(2, CertDatabase::GetInstance()->trust_store_notices_for_testing());
}

TEST_F(TestCertificatesTest, BadOptionsFailWithAReason) {
  TestCertificateOptions root_options;
  root_options.is_authority = true;
  const TestCertificate root = Make(root_options);
  // Made from the same options as `root` but with a key of its own, so this key does not fit the
  // certificate of `root`.
  const TestCertificate other = Make(root_options);

  TestCertificateOptions bad_ip;
  bad_ip.ip_addresses = {"127.0.0"};
  TestCertificateOptions bad_key;
  bad_key.key_pem = "junk";
  TestCertificateOptions mismatched;
  mismatched.issuer_certificate_pem = root.certificate_pem;
  mismatched.issuer_key_pem = other.key_pem;
  TestCertificateOptions half_issuer;
  // An issuer certificate without its key leaves nothing to sign with.
  half_issuer.issuer_certificate_pem = root.certificate_pem;
  for (const TestCertificateOptions* options :
       {&bad_ip, &bad_key, &mismatched, &half_issuer}) {
    // Fresh for each case, so a message left by an earlier one cannot satisfy the check on
    // `error`.
    TestCertificate made;
    std::string error;
    EXPECT_FALSE(MakeTestCertificate(*options, &made, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST_F(TestCertificatesTest, CertificateFieldsReadWhatWasMade) {
  TestCertificateOptions root_options;
  root_options.common_name = "Root CA";
  root_options.organizations = {"Vireo"};
  root_options.is_authority = true;
  const TestCertificate root = Make(root_options);

  TestCertificateOptions options;
  options.common_name = "leaf.test";
  options.organizations = {"First", "Second"};
  options.organization_units = {"Unit"};
  options.dns_names = {"leaf.test"};
  options.ip_addresses = {"127.0.0.1", "::1"};
  options.serial = 0x80;  // Its DER needs a leading zero byte.
  // Whole seconds, because certificate dates carry no fractions and must read back equal.
  options.not_before = base::Time::FromTimeT(1700000000);
  options.not_after = base::Time::FromTimeT(1900000000);
  options.key_type = TestKeyType::kRsa2048;
  options.issuer_certificate_pem = root.certificate_pem;
  options.issuer_key_pem = root.key_pem;
  const TestCertificate made = Make(options);

  X509Certificate::CertificateList list =
      X509Certificate::CreateCertificateListFromBytes(
          made.certificate_pem, X509Certificate::FORMAT_SINGLE_CERTIFICATE);
  ASSERT_EQ(1u, list.size());
  const X509Certificate& cert = *list[0];
  EXPECT_EQ("leaf.test", cert.subject().common_name);
  EXPECT_EQ((std::vector<std::string>{"First", "Second"}),
            cert.subject().organization_names);
  EXPECT_EQ("Unit", cert.subject().organization_unit_names.at(0));
  EXPECT_EQ("Root CA", cert.issuer().GetDisplayName());
  // DER integers are signed, so 0x80 alone would read as negative. The explicit length is needed
  // because the expected string starts with a NUL byte.
  EXPECT_EQ(std::string("\x00\x80", 2), cert.serial_number());
  EXPECT_EQ(1700000000, cert.valid_start().ToTimeT());
  EXPECT_EQ(1900000000, cert.valid_expiry().ToTimeT());
  EXPECT_EQ(std::vector<std::string>{"leaf.test"},
            cert.subject_alt_dns_names());
  ASSERT_EQ(2u, cert.subject_alt_ip_addresses().size());
  // Addresses are raw bytes in network order, 4 for IPv4 and 16 for IPv6, not text.
  EXPECT_EQ(std::string("\x7f\0\0\1", 4), cert.subject_alt_ip_addresses()[0]);
  EXPECT_EQ(16u, cert.subject_alt_ip_addresses()[1].size());

  std::string pem;
  ASSERT_TRUE(cert.GetPEMEncoded(&pem));
  EXPECT_EQ(made.certificate_pem, pem);
  unsigned char digest[32];
  unsigned int length = 0;
  // OpenSSL hashes the certificate independently here, so the fingerprint is not checked against
  // the class's own code.
  X509* parsed = ParsePem(made.certificate_pem);
  X509_digest(parsed, EVP_sha256(), digest, &length);
  X509_free(parsed);
  EXPECT_EQ(0,
            memcmp(digest,
                   X509Certificate::CalculateFingerprint256(cert.cert_buffer())
                       .data.data(),
                   sizeof(digest)));
}

TEST_F(TestCertificatesTest, EqualityWithAndWithoutChain) {
  TestCertificateOptions options;
  const TestCertificate a = Make(options);
  const TestCertificate b = Make(options);
  auto one = [](const std::string& pem) {
    return X509Certificate::CreateCertificateListFromBytes(
               pem, X509Certificate::FORMAT_SINGLE_CERTIFICATE)
        .at(0);
  };
  scoped_refptr<X509Certificate> plain = one(a.certificate_pem);
  // `b` did not sign `a`; the chain is carried as given, which is enough for comparing and
  // exporting it.
  scoped_refptr<X509Certificate> chained = X509Certificate::CreateFromBuffer(
      plain->cert_buffer(), {one(b.certificate_pem)->cert_buffer()});
  EXPECT_TRUE(plain->EqualsExcludingChain(one(a.certificate_pem).get()));
  EXPECT_TRUE(plain->EqualsExcludingChain(chained.get()));
  EXPECT_FALSE(plain->EqualsIncludingChain(chained.get()));
  // Equal options still give different certificates, so equality rests on the certificate and not
  // on how it was described.
  EXPECT_FALSE(plain->EqualsExcludingChain(one(b.certificate_pem).get()));
  EXPECT_FALSE(plain->EqualsExcludingChain(nullptr));
  std::vector<std::string> pems;
  // The leaf comes first, then the intermediates.
  ASSERT_TRUE(chained->GetPEMEncodedChain(&pems));
  EXPECT_EQ((std::vector<std::string>{a.certificate_pem, b.certificate_pem}),
            pems);
}

}  // namespace
}  // namespace net
