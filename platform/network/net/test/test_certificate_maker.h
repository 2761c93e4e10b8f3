#ifndef PLATFORM_NETWORK_NET_TEST_TEST_CERTIFICATE_MAKER_H_
#define PLATFORM_NETWORK_NET_TEST_TEST_CERTIFICATE_MAKER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/time/time.h"

// Keys and certificates made with OpenSSL for loopback TLS in tests: a
// self-signed server, a test root and what it signs, expired or misnamed
// ones, client identities. Test builds only.

namespace net {

enum class TestKeyType {
  kEcP256,  // Quick to make; what tests use unless they need RSA.
  kRsa2048,
};

// A new private key as PKCS#8 PEM; empty on failure.
std::string MakeTestPrivateKeyPem(TestKeyType type);

struct TestCertificateOptions {
  TestCertificateOptions();
  TestCertificateOptions(const TestCertificateOptions&);
  TestCertificateOptions& operator=(const TestCertificateOptions&);
  ~TestCertificateOptions();

  std::string common_name = "127.0.0.1";
  std::vector<std::string> organizations;
  std::vector<std::string> organization_units;
  // Subject-alternative names; with neither list the certificate has none.
  std::vector<std::string> dns_names;
  std::vector<std::string> ip_addresses;  // Text form: "127.0.0.1", "::1".
  // Null times mean an hour ago and thirty days on.
  base::Time not_before;
  base::Time not_after;
  // Zero picks a random positive serial.
  uint64_t serial = 0;
  // A root that may sign others (basic constraints CA, key usage certSign).
  bool is_authority = false;
  // The subject's key (PEM); empty makes one of `key_type`.
  std::string key_pem;
  TestKeyType key_type = TestKeyType::kEcP256;
  // The signer; both empty makes the certificate self-signed.
  std::string issuer_certificate_pem;
  std::string issuer_key_pem;
};

struct TestCertificate {
  std::string certificate_pem;
  std::string key_pem;  // The subject's private key.
};

// False with a short reason in `error` when an option does not parse (a
// bad IP text, a key or issuer that is no PEM, an issuer whose key does not
// match it) or OpenSSL fails.
bool MakeTestCertificate(const TestCertificateOptions& options,
                         TestCertificate* out,
                         std::string* error);

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_TEST_TEST_CERTIFICATE_MAKER_H_
