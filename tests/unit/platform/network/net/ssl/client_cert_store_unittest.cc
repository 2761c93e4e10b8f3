/*
 * Checks how the client certificate store picks identities for a server's list of authorities and
 * how it hands out their private keys. Certificates are made on the spot: a root signs the leaf
 * certificates, and the root's encoded subject name then serves as the authority to filter by.
 * Both lookups and key requests answer through callbacks on the task loop, so the tests must run
 * that loop before they read a result. The store is one shared instance, and the fixture empties
 * it around each test.
 */
#include "platform/network/net/ssl/client_cert_store.h"

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <string>

#include "platform/base/test/task_environment.h"
#include "platform/network/net/test/test_certificate_maker.h"

namespace net {
namespace {

// Fails the test through EXPECT but still returns, since ASSERT cannot be used where a value is
// returned; the certificate may then be unusable.
TestCertificate Make(const TestCertificateOptions& options) {
  TestCertificate made;
  std::string error;
  EXPECT_TRUE(MakeTestCertificate(options, &made, &error)) << error;
  return made;
}

TestCertificate MakeRoot(const char* name) {
  TestCertificateOptions options;
  options.common_name = name;
  options.is_authority = true;
  return Make(options);
}

// Both parts of the root are needed: its certificate names the issuer, which the authority filter
// goes by, and its key makes the signature.
TestCertificate MakeSigned(const char* name, const TestCertificate& root) {
  TestCertificateOptions options;
  options.common_name = name;
  options.issuer_certificate_pem = root.certificate_pem;
  options.issuer_key_pem = root.key_pem;
  return Make(options);
}

// The DER subject name of a certificate, as a server's request lists it.
std::string SubjectDer(const std::string& pem) {
  // The BIO reads from pem's own memory without copying, so pem must stay alive until the
  // certificate is parsed.
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  const unsigned char* der = nullptr;
  size_t length = 0;
  // The pointer returned here belongs to the certificate, so the bytes are copied into a string
  // before X509_free.
  X509_NAME_get0_der(X509_get_subject_name(cert), &der, &length);
  std::string name(reinterpret_cast<const char*>(der), length);
  X509_free(cert);
  return name;
}

class ClientCertStoreTest : public testing::Test {
 protected:
  // The instance outlives a single test, so identities left by another one would otherwise show up
  // in the lists.
  void SetUp() override { store()->ClearForTesting(); }
  void TearDown() override { store()->ClearForTesting(); }

  static ClientCertStore* store() { return ClientCertStore::GetInstance(); }

  // Common names of the identities the store answers with.
  std::vector<std::string> Names(const std::vector<std::string>& authorities) {
    std::vector<std::string> names;
    bool answered = false;
    // The callback writes to locals through raw pointers, so it has to run before this function
    // returns; running the loop below sees to that.
    store()->GetClientCerts(
        authorities,
        base::BindOnce(
            [](std::vector<std::string>* names, bool* answered,
               ClientCertIdentityList identities) {
              for (const auto& identity : identities) {
                names->push_back(
                    identity->certificate()->subject().common_name);
              }
              *answered = true;
            },
            &names, &answered));
    // The answer must not arrive within the call itself, only once the loop runs.
    EXPECT_FALSE(answered);
    tasks_.RunUntilIdle();
    EXPECT_TRUE(answered);
    return names;
  }

  base::test::TaskEnvironment tasks_;
};

TEST_F(ClientCertStoreTest, AuthoritiesFilterIdentitiesInOrderAdded) {
  const TestCertificate root_a = MakeRoot("Root A");
  const TestCertificate root_b = MakeRoot("Root B");
  const TestCertificate one = MakeSigned("one", root_a);
  const TestCertificate two = MakeSigned("two", root_b);
  const TestCertificate three = MakeSigned("three", root_a);
  for (const TestCertificate* identity : {&one, &two, &three}) {
    ASSERT_TRUE(store()->AddIdentityForTesting(identity->certificate_pem,
                                               identity->key_pem));
  }
  // A key that does not belong to the certificate is refused, as is text that is not PEM. Neither
  // is added, or the unfiltered list below would have more than three names.
  EXPECT_FALSE(
      store()->AddIdentityForTesting(one.certificate_pem, two.key_pem));
  EXPECT_FALSE(store()->AddIdentityForTesting("junk", one.key_pem));

  const std::string a = SubjectDer(root_a.certificate_pem);
  const std::string b = SubjectDer(root_b.certificate_pem);
  // No authorities means no filter, while an unknown one gives an empty list that is still
  // delivered. The row {b, a} shows that the order of adding counts, not that of the authorities:
  // "two" does not move to the front.
  struct Case {
    std::vector<std::string> authorities;
    std::vector<std::string> names;
  } const cases[] = {
      {{}, {"one", "two", "three"}},
      {{a}, {"one", "three"}},
      {{b, a}, {"one", "two", "three"}},
      {{"unknown"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.authorities.size());
    EXPECT_EQ(c.names, Names(c.authorities));
  }
}

TEST_F(ClientCertStoreTest, HeldKeysWaitForRelease) {
  const TestCertificate root = MakeRoot("Root");
  const TestCertificate one = MakeSigned("one", root);
  ASSERT_TRUE(store()->AddIdentityForTesting(one.certificate_pem, one.key_pem));
  ClientCertIdentityList identities;
  store()->GetClientCerts(
      {}, base::BindOnce(
              [](ClientCertIdentityList* out, ClientCertIdentityList list) {
                *out = std::move(list);
              },
              &identities));
  tasks_.RunUntilIdle();
  ASSERT_EQ(1u, identities.size());

  // Switched on before the key is requested, so that the request is caught and kept back.
  store()->SetHoldKeysForTesting(true);
  scoped_refptr<SSLPrivateKey> key;
  identities[0]->AcquirePrivateKey(base::BindOnce(
      [](scoped_refptr<SSLPrivateKey>* out, scoped_refptr<SSLPrivateKey> key) {
        *out = std::move(key);
      },
      &key));
  // The answer outlives the identity that asked.
  identities.clear();
  tasks_.RunUntilIdle();
  EXPECT_FALSE(key);
  // Releasing reports how many requests were waiting, but only queues the answer: the key is still
  // null until the loop runs once more.
  EXPECT_EQ(1u, store()->ReleaseHeldKeysForTesting());
  EXPECT_FALSE(key);
  tasks_.RunUntilIdle();
  ASSERT_TRUE(key);
  // The two key objects are distinct, so their encoded contents are compared instead of the
  // pointers.
  EXPECT_EQ(key->pkcs8_der(),
            SSLPrivateKey::CreateFromPem(one.key_pem)->pkcs8_der());
  // Holding and then releasing a request counts as a single acquisition.
  EXPECT_EQ(1u, store()->key_acquisitions_for_testing());
}

}  // namespace
}  // namespace net
