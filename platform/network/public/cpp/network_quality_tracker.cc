/*
 * Copies the shared estimator's estimates into a member and passes them on to two lists of
 * observers. The constructor takes the current estimate and registers a listener; from then on
 * OnEstimate is the one place that changes the copy. The destructor unregisters with the id kept
 * from the constructor.
 */
#include "platform/network/public/cpp/network_quality_tracker.h"

#include <utility>

#include "platform/base/functional/bind.h"

namespace network {

NetworkQualityTracker::NetworkQualityTracker(NetworkServiceGetter getter)
    : getter_(std::move(getter)) {
  if (getter_) {
    getter_.Run();
  }
  net::NetworkQualityEstimator* estimator = net::NetworkQualityEstimator::Get();
  estimate_ = estimator->GetEstimate();
  // The callback holds a weak pointer, so a notification that runs after the tracker is gone does
  // nothing.
  listener_id_ = estimator->AddListener(base::BindRepeating(
      [](base::WeakPtr<NetworkQualityTracker> self,
         const net::NetworkQualityEstimator::Estimate& estimate) {
        if (self) {
          self->OnEstimate(estimate);
        }
      },
      weak_factory_.GetWeakPtr()));
}

NetworkQualityTracker::~NetworkQualityTracker() {
  net::NetworkQualityEstimator::Get()->RemoveListener(listener_id_);
}

void NetworkQualityTracker::AddEffectiveConnectionTypeObserver(
    EffectiveConnectionTypeObserver* observer) {
  type_observers_.AddObserver(observer);
  // This call happens inside the add, so an observer must be ready to be called before it
  // registers.
  observer->OnEffectiveConnectionTypeChanged(estimate_.type);
}

void NetworkQualityTracker::RemoveEffectiveConnectionTypeObserver(
    EffectiveConnectionTypeObserver* observer) {
  type_observers_.RemoveObserver(observer);
}

void NetworkQualityTracker::AddRTTAndThroughputEstimatesObserver(
    RTTAndThroughputEstimatesObserver* observer) {
  estimate_observers_.AddObserver(observer);
  observer->OnRTTOrThroughputEstimatesComputed(
      estimate_.http_rtt, estimate_.http_rtt, estimate_.downstream_kbps);
}

void NetworkQualityTracker::RemoveRTTAndThroughputEstimatesObserver(
    RTTAndThroughputEstimatesObserver* observer) {
  estimate_observers_.RemoveObserver(observer);
}

void NetworkQualityTracker::OnEstimate(
    const net::NetworkQualityEstimator::Estimate& estimate) {
  // Has to be compared before the copy is overwritten. The copy in turn is updated before
  // observers run, so the tracker's getters already give them the new values.
  const bool type_changed = estimate.type != estimate_.type;
  estimate_ = estimate;
  if (type_changed) {
    for (EffectiveConnectionTypeObserver& observer : type_observers_) {
      observer.OnEffectiveConnectionTypeChanged(estimate_.type);
    }
  }
  // The transfers time whole requests only: the transport's round trip is
  // taken to be the request's.
  for (RTTAndThroughputEstimatesObserver& observer : estimate_observers_) {
    // Unlike the type, these values are reported for each estimate that arrives, changed or not.
    observer.OnRTTOrThroughputEstimatesComputed(
        estimate_.http_rtt, estimate_.http_rtt, estimate_.downstream_kbps);
  }
}

}  // namespace network
