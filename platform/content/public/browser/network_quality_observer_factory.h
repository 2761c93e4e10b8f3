/*
 * Keeps the latest network quality figures so that they can be read at any time without asking the
 * tracker again. The tracker pushes the connection class and the estimates through two separate
 * overrides, and the inline getters return the stored fields. As the two arrive separately, a
 * reader may see a new class beside older estimates.
 */
#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_NETWORK_QUALITY_OBSERVER_FACTORY_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_NETWORK_QUALITY_OBSERVER_FACTORY_H_

#include <cstdint>
#include <memory>

#include "platform/base/time/time.h"
#include "platform/network/public/cpp/network_quality_tracker.h"

namespace content {

// Follows the tracker for the pages: the last connection class and
// estimates it heard, which page processes read. UI thread; the tracker
// outlives it.
class NetworkQualityObserver
    : public network::NetworkQualityTracker::EffectiveConnectionTypeObserver,
      public network::NetworkQualityTracker::RTTAndThroughputEstimatesObserver {
 public:
  explicit NetworkQualityObserver(network::NetworkQualityTracker* tracker);
  NetworkQualityObserver(const NetworkQualityObserver&) = delete;
  NetworkQualityObserver& operator=(const NetworkQualityObserver&) = delete;
  ~NetworkQualityObserver() override;

  net::EffectiveConnectionType effective_connection_type() const {
    return type_;
  }
  base::TimeDelta http_rtt() const { return http_rtt_; }
  int32_t downstream_throughput_kbps() const { return downstream_kbps_; }

  // network::NetworkQualityTracker observers:
  void OnEffectiveConnectionTypeChanged(
      net::EffectiveConnectionType type) override;
  // `transport_rtt` has no field or getter here, so readers can get only the HTTP round trip and
  // the downstream rate.
  void OnRTTOrThroughputEstimatesComputed(
      base::TimeDelta http_rtt,
      base::TimeDelta transport_rtt,
      int32_t downstream_throughput_kbps) override;

 private:
  network::NetworkQualityTracker* const tracker_;
  net::EffectiveConnectionType type_ = net::EFFECTIVE_CONNECTION_TYPE_UNKNOWN;
  // Negative, which no measured time can be: -1 ms means no estimate, while 0 would read as an
  // instant reply.
  base::TimeDelta http_rtt_ = base::Milliseconds(-1);
  int32_t downstream_kbps_ = -1;
};

// The caller owns the result and must destroy it before `tracker`.
std::unique_ptr<NetworkQualityObserver> CreateNetworkQualityObserver(
    network::NetworkQualityTracker* tracker);

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_NETWORK_QUALITY_OBSERVER_FACTORY_H_
