#ifndef PLATFORM_NETWORK_NET_CERT_CERT_DATABASE_H_
#define PLATFORM_NETWORK_NET_CERT_CERT_DATABASE_H_

namespace net {

// The process's certificate database: told when a trust store changed, so
// that cached verifications are dropped. This build keeps only the count of
// notices. Thread-safe.
class CertDatabase {
 public:
  static CertDatabase* GetInstance();

  void NotifyObserversTrustStoreChanged();

#if defined(VIREO_TESTING)
  int trust_store_notices_for_testing() const;
  void ResetForTesting();
#endif

 private:
  CertDatabase() = default;
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_CERT_CERT_DATABASE_H_
