/*
 * Keeps the extra trust roots in one locked, process-wide list and copies them into OpenSSL stores
 * on request. A change raises the generation under the lock and tells the certificate database
 * only after the lock is released; a call that changes nothing does neither.
 */
#include "platform/network/net/cert/test_root_certs.h"

#include <openssl/err.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <utility>

#include "platform/base/no_destructor.h"
#include "platform/network/net/cert/cert_database.h"

namespace net {

// static
TestRootCerts* TestRootCerts::GetInstance() {
  static base::NoDestructor<TestRootCerts> instance;
  return instance.get();
}

bool TestRootCerts::IsEmpty() const {
  std::lock_guard<std::mutex> hold(lock_);
  return roots_.empty();
}

uint64_t TestRootCerts::generation() const {
  std::lock_guard<std::mutex> hold(lock_);
  return generation_;
}

std::vector<std::string> TestRootCerts::GetPemList() const {
  std::lock_guard<std::mutex> hold(lock_);
  std::vector<std::string> list;
  for (const scoped_refptr<X509Certificate>& root : roots_) {
    std::string pem;
    if (root->GetPEMEncoded(&pem)) {
      list.push_back(std::move(pem));
    }
  }
  return list;
}

size_t TestRootCerts::AddToStore(X509_STORE* store) const {
  if (!store) {
    return 0;
  }
  std::lock_guard<std::mutex> hold(lock_);
  size_t added = 0;
  for (const scoped_refptr<X509Certificate>& root : roots_) {
    const X509Certificate::Bytes& der = root->cert_buffer();
    const unsigned char* cursor = der.data();
    // OpenSSL moves the pointer it is given past what it parsed, hence the separate cursor.
    X509* cert = d2i_X509(nullptr, &cursor, static_cast<long>(der.size()));
    if (!cert) {
      continue;
    }
    // A store that has the root already answers with an error we ignore.
    if (X509_STORE_add_cert(store, cert) == 1) {
      ++added;
    } else {
      // The failed add left an entry in this thread's OpenSSL error queue, which a later check on
      // the thread could take for its own.
      ERR_clear_error();
    }
    // The store took its own reference if it accepted the certificate, so ours is released either
    // way.
    X509_free(cert);
  }
  return added;
}

#if defined(VIREO_TESTING)
bool TestRootCerts::Add(const scoped_refptr<X509Certificate>& certificate) {
  if (!certificate) {
    return false;
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    for (const scoped_refptr<X509Certificate>& root : roots_) {
      // Intermediates are ignored: the same certificate with another chain is still a duplicate.
      if (root->EqualsExcludingChain(certificate.get())) {
        return false;
      }
    }
    roots_.push_back(certificate);
    ++generation_;
  }
  CertDatabase::GetInstance()->NotifyObserversTrustStoreChanged();
  return true;
}

size_t TestRootCerts::AddFromPem(std::string_view pem) {
  size_t added = 0;
  for (const scoped_refptr<X509Certificate>& certificate :
       X509Certificate::CreateCertificateListFromBytes(
           pem, X509Certificate::FORMAT_PEM_CERT_SEQUENCE)) {
    // Each certificate is added by itself: for three, one of them already trusted, the result is
    // 2, the generation rises by 2 and two notices go out.
    if (Add(certificate)) {
      ++added;
    }
  }
  return added;
}

void TestRootCerts::Clear() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (roots_.empty()) {
      return;
    }
    roots_.clear();
    ++generation_;
  }
  CertDatabase::GetInstance()->NotifyObserversTrustStoreChanged();
}
#endif

}  // namespace net
