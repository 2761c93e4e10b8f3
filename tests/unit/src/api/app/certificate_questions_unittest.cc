/*
 * Launches the executable on script apps and judges each run from outside: it must end in time,
 * exit with 0 and leave no "failed:" in its error output. One test runs two apps in turn under the
 * same options. The other first makes an identity and stores it in a fresh user-data folder, then
 * starts the child on that folder, so the file is in place before the child runs.
 */
#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <sys/stat.h>

#include <string>

#include "platform/network/net/test/test_certificate_maker.h"
#include "tests/support/child_process.h"

namespace vireo {
namespace {

// Script checks of the application object's certificate events: asked by
// test controls through the browser client, and by pages over https from
// loopback servers the script starts (with no proxy from the environment).
TEST(CertificateQuestionsTest, ScriptChecksPass) {
  test::ChildOptions options;
  for (const char* name : {"http_proxy", "https_proxy", "all_proxy",
                           "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"}) {
    // Environment names are case-sensitive, so each spelling needs its own entry.
    options.env[name] = std::nullopt;
  }
  for (const char* app : {"certificate_questions", "certificate_pages"}) {
    // Both apps share the expectations below, so the trace tells which one failed.
    SCOPED_TRACE(app);
    test::ChildResult result = test::RunChild(
        {test::VireoExecutable(), test::SourceDir() + "/tests/apps/" + app},
        options);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err.find("failed:"), std::string::npos) << result.err;
  }
}

// Writes `identity` as a PKCS #12 without a password to `path`, mode 0600.
void WritePkcs12(const net::TestCertificate& identity,
                 const std::string& path) {
  // The BIO reads the string's memory in place, so `identity` must outlive it; freeing the BIO
  // leaves the string alone.
  BIO* bio = BIO_new_mem_buf(identity.certificate_pem.data(),
                             static_cast<int>(identity.certificate_pem.size()));
  X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  bio = BIO_new_mem_buf(identity.key_pem.data(),
                        static_cast<int>(identity.key_pem.size()));
  EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  // The zeros select the library's default algorithms and iteration counts. The bundle does not
  // take over `key` or `cert`, which are freed separately below.
  PKCS12* bundle =
      PKCS12_create("", "identity", key, cert, nullptr, 0, 0, 0, 0, 0);
  ASSERT_TRUE(bundle);
  FILE* file = fopen(path.c_str(), "wb");
  ASSERT_TRUE(file);
  EXPECT_EQ(1, i2d_PKCS12_fp(file, bundle));
  fclose(file);
  // `fopen` leaves the mode to the umask, so it is set explicitly here.
  ASSERT_EQ(0, chmod(path.c_str(), 0600));
  PKCS12_free(bundle);
  EVP_PKEY_free(key);
  X509_free(cert);
}

// An identity installed in the user-data folder before start-up.
TEST(CertificateQuestionsTest, InstalledIdentityIsOfferedAndSent) {
  net::TestCertificateOptions options;
  options.common_name = "Installed Identity";
  net::TestCertificate identity;
  std::string error;
  ASSERT_TRUE(net::MakeTestCertificate(options, &identity, &error)) << error;
  const std::string user_data = test::MakeTempDir();
  const std::string folder = user_data + "/Client Certificates";
  // Must come before the write, as `fopen` creates no directories.
  ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
  WritePkcs12(identity, folder + "/mine.p12");

  test::ChildOptions child;
  for (const char* name : {"http_proxy", "https_proxy", "all_proxy",
                           "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"}) {
    child.env[name] = std::nullopt;
  }
  // The variable carries the certificate alone; the private key goes into the file.
  child.env["VIREO_INSTALLED_CERTIFICATE"] = identity.certificate_pem;
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(), "--user-data-dir=" + user_data,
                      test::SourceDir() + "/tests/apps/installed_certificates"},
                     child);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err.find("failed:"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace vireo
