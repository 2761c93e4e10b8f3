/*
 * Checks which client identities ClientCertStore offers, in what order, and how their private keys
 * are delivered. Helpers make certificates, keys and PKCS #12 bundles in memory; tests hand them
 * to the store directly or write them as files into a folder it is pointed at. The store is one
 * instance shared by the tests, so the fixture clears it around each of them. Answers come through
 * callbacks that run only when the task environment is pumped, so each request is followed by
 * RunUntilIdle before its result is read.
 */
#include "platform/network/net/ssl/client_cert_store.h"

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/base/base_paths.h"
#include "platform/base/files/file_path.h"
#include "platform/base/path_service.h"
#include "platform/base/test/task_environment.h"
#include "platform/network/net/test/test_certificate_maker.h"
#include "platform/os_crypt/os_crypt.h"
#include "tests/support/child_process.h"

namespace net {
namespace {

// A failure is recorded with the maker's error text but doesn't stop the test, which goes on with
// whatever was filled in.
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

// Signing with the root's certificate and key makes the root's subject the issuer name, which is
// what the authority filter is tested against.
TestCertificate MakeSigned(const char* name, const TestCertificate& root) {
  TestCertificateOptions options;
  options.common_name = name;
  options.issuer_certificate_pem = root.certificate_pem;
  options.issuer_key_pem = root.key_pem;
  return Make(options);
}

// The DER subject name of a certificate, as a server's request lists it.
std::string SubjectDer(const std::string& pem) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  const unsigned char* der = nullptr;
  size_t length = 0;
  // The pointer leads into the certificate's own memory, so the bytes are copied out before
  // X509_free.
  X509_NAME_get0_der(X509_get_subject_name(cert), &der, &length);
  std::string name(reinterpret_cast<const char*>(der), length);
  X509_free(cert);
  return name;
}

// The DER PKCS #12 of an identity, protected by `password`.
std::string MakePkcs12(const TestCertificate& identity, const char* password) {
  BIO* bio = BIO_new_mem_buf(identity.certificate_pem.data(),
                             static_cast<int>(identity.certificate_pem.size()));
  X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  bio = BIO_new_mem_buf(identity.key_pem.data(),
                        static_cast<int>(identity.key_pem.size()));
  EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  // The null argument means no further certificates, so the root is not in the bundle. The zeros
  // leave algorithms and iteration counts to the library's defaults.
  PKCS12* bundle =
      PKCS12_create(password, "identity", key, cert, nullptr, 0, 0, 0, 0, 0);
  // Starting from null makes i2d_PKCS12 allocate the buffer, which is why it is freed with
  // OPENSSL_free once copied.
  unsigned char* der = nullptr;
  const int length = bundle ? i2d_PKCS12(bundle, &der) : 0;
  std::string out(reinterpret_cast<char*>(der), length > 0 ? length : 0);
  OPENSSL_free(der);
  PKCS12_free(bundle);
  EVP_PKEY_free(key);
  X509_free(cert);
  EXPECT_FALSE(out.empty());
  return out;
}

std::string Base64(const std::string& bytes) {
  // Four characters for each started group of three bytes, and one for the terminating NUL that
  // EVP_EncodeBlock writes. Four bytes need 2 groups, so 9 characters; the returned length is 8,
  // and the resize cuts the NUL off.
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                      reinterpret_cast<const unsigned char*>(bytes.data()),
                      static_cast<int>(bytes.size()));
  text.resize(length);
  return text;
}

void WriteFile(const std::string& path, const std::string& bytes, mode_t mode) {
  FILE* file = fopen(path.c_str(), "wb");
  ASSERT_TRUE(file);
  ASSERT_EQ(bytes.size(), fwrite(bytes.data(), 1, bytes.size(), file));
  fclose(file);
  // Set explicitly because the mode fopen gives depends on the umask, and the folder tests turn on
  // the exact permission bits.
  ASSERT_EQ(0, chmod(path.c_str(), mode));
}

class ClientCertStoreTest : public testing::Test {
 protected:
  void SetUp() override { store()->ClearForTesting(); }
  void TearDown() override { store()->ClearForTesting(); }

  static ClientCertStore* store() { return ClientCertStore::GetInstance(); }

  // Common names of the identities the store answers with.
  std::vector<std::string> Names(const std::vector<std::string>& authorities) {
    std::vector<std::string> names;
    bool answered = false;
    // The callback holds plain pointers to locals of this method, so it has to run before the
    // method returns; the pump below sees to that.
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
    // The answer must not arrive from inside GetClientCerts, only from a later task.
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
  // A certificate with another identity's key is refused, and so is text that is no certificate.
  // The full list expected below shows that neither left an entry behind.
  EXPECT_FALSE(
      store()->AddIdentityForTesting(one.certificate_pem, two.key_pem));
  EXPECT_FALSE(store()->AddIdentityForTesting("junk", one.key_pem));

  const std::string a = SubjectDer(root_a.certificate_pem);
  const std::string b = SubjectDer(root_b.certificate_pem);
  // No authorities means no filter. Listing b before a still gives the identities in the order
  // they were added, and an unmatched name gives none.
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

  // Holding has to be on before the key is asked for.
  store()->SetHoldKeysForTesting(true);
  scoped_refptr<SSLPrivateKey> key;
  identities[0]->AcquirePrivateKey(base::BindOnce(
      [](scoped_refptr<SSLPrivateKey>* out, scoped_refptr<SSLPrivateKey> key) {
        *out = std::move(key);
      },
      &key));
  // The answer outlives the identity that asked.
  identities.clear();
  // The loop runs dry and there is still no key, so the request is really held and not just
  // waiting for its task.
  tasks_.RunUntilIdle();
  EXPECT_FALSE(key);
  // Releasing counts the one held request but only queues its answer; the key arrives with the
  // next pump.
  EXPECT_EQ(1u, store()->ReleaseHeldKeysForTesting());
  EXPECT_FALSE(key);
  tasks_.RunUntilIdle();
  ASSERT_TRUE(key);
  // The encoded bytes are compared because the two key objects are distinct.
  EXPECT_EQ(key->pkcs8_der(),
            SSLPrivateKey::CreateFromPem(one.key_pem)->pkcs8_der());
  EXPECT_EQ(1u, store()->key_acquisitions_for_testing());
}

TEST_F(ClientCertStoreTest, UserFolderOffersPrivatePkcs12FilesBeforeTestOnes) {
  const TestCertificate root = MakeRoot("Root");
  const std::string folder = vireo::test::MakeTempDir();
  const TestCertificate other = MakeSigned("other", root);
  ASSERT_TRUE(
      store()->AddIdentityForTesting(other.certificate_pem, other.key_pem));
  // Only a.p12 and b.p12 are to be offered. The others each break one condition: open.p12 is
  // readable by group and others, locked.p12 needs a password, and notes.txt has another
  // extension.
  struct File {
    const char* name;
    const char* common_name;
    const char* password;
    mode_t mode;
  } const files[] = {
      {"b.p12", "bob", "", 0600},
      {"a.p12", "alice", "", 0600},
      {"open.p12", "open", "", 0644},
      {"locked.p12", "locked", "secret", 0600},
      {"notes.txt", "notes", "", 0600},
  };
  for (const File& file : files) {
    WriteFile(folder + "/" + file.name,
              MakePkcs12(MakeSigned(file.common_name, root), file.password),
              file.mode);
  }
  WriteFile(folder + "/junk.p12", "not a bundle", 0600);
  // The link's target is relative to the folder, so it leads to a.p12; alice must still be listed
  // only once.
  ASSERT_EQ(0, symlink("a.p12", (folder + "/link.p12").c_str()));

  EXPECT_EQ(std::vector<std::string>{"other"}, Names({}));
  store()->SetUserFolder(base::FilePath(folder), /*keys_encrypted=*/false);
  // Alice comes first although b.p12 was written before a.p12, and the identity added directly
  // comes after those of the folder.
  EXPECT_EQ((std::vector<std::string>{"alice", "bob", "other"}), Names({}));
  EXPECT_EQ((std::vector<std::string>{"alice", "bob", "other"}),
            Names({SubjectDer(root.certificate_pem)}));

  // Installed while running: offered at the next request, with its key.
  const TestCertificate carol = MakeSigned("carol", root);
  WriteFile(folder + "/c.p12", MakePkcs12(carol, ""), 0600);
  ClientCertIdentityList identities;
  store()->GetClientCerts(
      {}, base::BindOnce(
              [](ClientCertIdentityList* out, ClientCertIdentityList list) {
                *out = std::move(list);
              },
              &identities));
  tasks_.RunUntilIdle();
  ASSERT_EQ(4u, identities.size());
  // The new file takes its place among the folder's identities, after alice and bob and before
  // other.
  EXPECT_EQ("carol", identities[2]->certificate()->subject().common_name);
  scoped_refptr<SSLPrivateKey> key;
  identities[2]->AcquirePrivateKey(base::BindOnce(
      [](scoped_refptr<SSLPrivateKey>* out, scoped_refptr<SSLPrivateKey> key) {
        *out = std::move(key);
      },
      &key));
  tasks_.RunUntilIdle();
  ASSERT_TRUE(key);
  EXPECT_EQ(key->pkcs8_der(),
            SSLPrivateKey::CreateFromPem(carol.key_pem)->pkcs8_der());
}

TEST_F(ClientCertStoreTest, EncryptedKeysRefuseFilesInTheClear) {
  const std::string config = vireo::test::MakeTempDir();
  // The override comes before the reset, and both before the first EncryptString, so that sealing
  // works from this temporary folder.
  base::PathService::Override(base::DIR_ROAMING_APP_DATA,
                              base::FilePath(config));
  os_crypt::ResetForTesting();
  const TestCertificate root = MakeRoot("Root");
  const std::string folder = vireo::test::MakeTempDir();
  std::string der_sealed;
  std::string text_sealed;
  // One bundle is sealed as raw DER and the other as Base64 text of it; the store has to take both
  // forms.
  ASSERT_TRUE(os_crypt::EncryptString(MakePkcs12(MakeSigned("der", root), ""),
                                      &der_sealed));
  ASSERT_TRUE(os_crypt::EncryptString(
      Base64(MakePkcs12(MakeSigned("text", root), "")), &text_sealed));
  WriteFile(folder + "/1.p12", der_sealed, 0600);
  WriteFile(folder + "/2.p12", text_sealed, 0600);
  WriteFile(folder + "/3.p12", MakePkcs12(MakeSigned("clear", root), ""), 0600);

  store()->SetUserFolder(base::FilePath(folder), /*keys_encrypted=*/true);
  EXPECT_EQ((std::vector<std::string>{"der", "text"}), Names({}));
  // The same folder read the other way round: now only the plain bundle is offered, and the sealed
  // ones are passed over.
  store()->SetUserFolder(base::FilePath(folder), /*keys_encrypted=*/false);
  EXPECT_EQ(std::vector<std::string>{"clear"}, Names({}));

  // The override is process-wide, so it is taken back and os_crypt reset again for the tests that
  // follow.
  base::PathService::RemoveOverrideForTests(base::DIR_ROAMING_APP_DATA);
  os_crypt::ResetForTesting();
}

}  // namespace
}  // namespace net
