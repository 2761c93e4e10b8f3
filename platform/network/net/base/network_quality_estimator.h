#ifndef PLATFORM_NETWORK_NET_BASE_NETWORK_QUALITY_ESTIMATOR_H_
#define PLATFORM_NETWORK_NET_BASE_NETWORK_QUALITY_ESTIMATOR_H_

#include <cstdint>
#include <map>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/synchronization/lock.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/time/time.h"

namespace net {

// The engine's connection classes, slowest first after unknown and
// offline.
enum EffectiveConnectionType {
  EFFECTIVE_CONNECTION_TYPE_UNKNOWN = 0,
  EFFECTIVE_CONNECTION_TYPE_OFFLINE = 1,
  EFFECTIVE_CONNECTION_TYPE_SLOW_2G = 2,
  EFFECTIVE_CONNECTION_TYPE_2G = 3,
  EFFECTIVE_CONNECTION_TYPE_3G = 4,
  EFFECTIVE_CONNECTION_TYPE_4G = 5,
};

// The class a round trip and a downstream rate give: the slower of the
// two. A negative round trip or rate is not known; both unknown give
// unknown.
EffectiveConnectionType EffectiveConnectionTypeFor(base::TimeDelta http_rtt,
                                                   int32_t downstream_kbps);

// What the network layer's transfers say of the connection. Process-wide;
// transfers report on the network thread, listeners hear on the sequence
// they registered from.
class NetworkQualityEstimator {
 public:
  struct Estimate {
    EffectiveConnectionType type = EFFECTIVE_CONNECTION_TYPE_UNKNOWN;
    base::TimeDelta http_rtt = base::Milliseconds(-1);
    int32_t downstream_kbps = -1;
  };
  using Listener = base::RepeatingCallback<void(const Estimate&)>;

  static NetworkQualityEstimator* Get();

  NetworkQualityEstimator(const NetworkQualityEstimator&) = delete;
  NetworkQualityEstimator& operator=(const NetworkQualityEstimator&) = delete;

  // One finished transfer: the time from its request to the first byte of
  // the answer, and what arrived after that over how long. Rates come only
  // from transfers large enough to say something (32 KiB).
  void OnTransferTimed(base::TimeDelta request_to_first_byte,
                       int64_t received_bytes,
                       base::TimeDelta receive_time);
  Estimate GetEstimate() const;

  // `listener` hears every new estimate on the calling sequence until
  // removed.
  int AddListener(Listener listener);
  void RemoveListener(int id);

  void ResetForTesting();

 private:
  NetworkQualityEstimator() = default;
  ~NetworkQualityEstimator() = default;

  mutable base::Lock lock_;
  Estimate estimate_;
  struct Entry {
    Listener listener;
    scoped_refptr<base::SequencedTaskRunner> runner;
  };
  std::map<int, Entry> listeners_;
  int next_id_ = 1;
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_BASE_NETWORK_QUALITY_ESTIMATOR_H_
