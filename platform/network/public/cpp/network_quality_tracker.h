/*
 * Declares a tracker that keeps one estimate of connection quality, serves it through getters and
 * reports it to two kinds of observer. After the first call on registering, type observers hear
 * only when the connection type differs from the last one, while the others hear each estimate
 * that arrives. Observers are registered by pointer and stay owned by their callers, who take them
 * out again with the matching remove method.
 */
#ifndef PLATFORM_NETWORK_PUBLIC_CPP_NETWORK_QUALITY_TRACKER_H_
#define PLATFORM_NETWORK_PUBLIC_CPP_NETWORK_QUALITY_TRACKER_H_

#include <cstdint>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/observer_list.h"
#include "platform/base/time/time.h"
#include "platform/network/net/base/network_quality_estimator.h"

namespace network {

namespace mojom {
class NetworkService;
}  // namespace mojom

// The browser's copy of the network service's quality estimates, for
// observers on the UI thread.
class NetworkQualityTracker {
 public:
  class EffectiveConnectionTypeObserver {
   public:
    virtual void OnEffectiveConnectionTypeChanged(
        net::EffectiveConnectionType type) = 0;

   protected:
    // Protected, so that an observer cannot be deleted through this interface by the tracker,
    // which does not own it.
    virtual ~EffectiveConnectionTypeObserver() = default;
  };
  class RTTAndThroughputEstimatesObserver {
   public:
    // The tracker passes the estimate's HTTP round trip for both time arguments.
    virtual void OnRTTOrThroughputEstimatesComputed(
        base::TimeDelta http_rtt,
        base::TimeDelta transport_rtt,
        int32_t downstream_throughput_kbps) = 0;

   protected:
    virtual ~RTTAndThroughputEstimatesObserver() = default;
  };
  using NetworkServiceGetter =
      base::RepeatingCallback<mojom::NetworkService*()>;

  // Starts the service through `getter` and follows its estimates.
  explicit NetworkQualityTracker(NetworkServiceGetter getter);
  // The listener id belongs to this one object; a copy would unregister the same id a second time
  // when destroyed.
  NetworkQualityTracker(const NetworkQualityTracker&) = delete;
  NetworkQualityTracker& operator=(const NetworkQualityTracker&) = delete;
  ~NetworkQualityTracker();

  net::EffectiveConnectionType GetEffectiveConnectionType() const {
    return estimate_.type;
  }
  // Negative while not known.
  base::TimeDelta GetHttpRTT() const { return estimate_.http_rtt; }
  int32_t GetDownstreamThroughputKbps() const {
    return estimate_.downstream_kbps;
  }

  // A new observer hears the current values at once, then each change.
  void AddEffectiveConnectionTypeObserver(
      EffectiveConnectionTypeObserver* observer);
  void RemoveEffectiveConnectionTypeObserver(
      EffectiveConnectionTypeObserver* observer);
  void AddRTTAndThroughputEstimatesObserver(
      RTTAndThroughputEstimatesObserver* observer);
  void RemoveRTTAndThroughputEstimatesObserver(
      RTTAndThroughputEstimatesObserver* observer);

 private:
  void OnEstimate(const net::NetworkQualityEstimator::Estimate& estimate);

  NetworkServiceGetter getter_;
  net::NetworkQualityEstimator::Estimate estimate_;
  // Given by the estimator on registration and handed back to it in the destructor.
  int listener_id_ = 0;
  base::ObserverList<EffectiveConnectionTypeObserver> type_observers_;
  base::ObserverList<RTTAndThroughputEstimatesObserver> estimate_observers_;
  // Declared last so that it is destroyed first: the listener's weak pointer goes invalid before
  // the lists and the estimate are torn down.
  base::WeakPtrFactory<NetworkQualityTracker> weak_factory_{this};
};

}  // namespace network

#endif  // PLATFORM_NETWORK_PUBLIC_CPP_NETWORK_QUALITY_TRACKER_H_
