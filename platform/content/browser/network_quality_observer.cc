/*
 * Keeps the latest connection type and speed estimates by listening to a network quality tracker
 * for as long as the observer lives.
 */
#include "platform/content/public/browser/network_quality_observer_factory.h"

namespace content {

// The tracker is borrowed and must outlive this object, whose destructor calls it again to
// unregister from both lists.
NetworkQualityObserver::NetworkQualityObserver(
    network::NetworkQualityTracker* tracker)
    : tracker_(tracker) {
  tracker_->AddEffectiveConnectionTypeObserver(this);
  tracker_->AddRTTAndThroughputEstimatesObserver(this);
}

NetworkQualityObserver::~NetworkQualityObserver() {
  tracker_->RemoveRTTAndThroughputEstimatesObserver(this);
  tracker_->RemoveEffectiveConnectionTypeObserver(this);
}

void NetworkQualityObserver::OnEffectiveConnectionTypeChanged(
    net::EffectiveConnectionType type) {
  type_ = type;
}

// Each report overwrites the last one; the transport round trip is not kept.
void NetworkQualityObserver::OnRTTOrThroughputEstimatesComputed(
    base::TimeDelta http_rtt,
    base::TimeDelta /*transport_rtt*/,
    int32_t downstream_throughput_kbps) {
  http_rtt_ = http_rtt;
  downstream_kbps_ = downstream_throughput_kbps;
}

std::unique_ptr<NetworkQualityObserver> CreateNetworkQualityObserver(
    network::NetworkQualityTracker* tracker) {
  return std::make_unique<NetworkQualityObserver>(tracker);
}

}  // namespace content
