/*
 * Counts trust store change notices in one process-wide atomic, so that notices may come from
 * several threads without a lock; the singleton itself holds no data.
 */
#include "platform/network/net/cert/cert_database.h"

#include <atomic>

namespace net {
namespace {

std::atomic<int> g_trust_store_notices{0};

}  // namespace

// static
CertDatabase* CertDatabase::GetInstance() {
  static CertDatabase instance;
  return &instance;
}

void CertDatabase::NotifyObserversTrustStoreChanged() {
  ++g_trust_store_notices;
}

#if defined(VIREO_TESTING)
int CertDatabase::trust_store_notices_for_testing() const {
  return g_trust_store_notices;
}

void CertDatabase::ResetForTesting() {
  g_trust_store_notices = 0;
}
#endif

}  // namespace net
