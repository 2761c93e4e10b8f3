/*
 * Keeps a running estimate of round trip and download rate from timed transfers and sorts it into
 * a connection class. Each timing is blended into the shared estimate under a lock, the class is
 * worked out again, and copies of the estimate and the listeners are taken. Tasks are then posted,
 * outside the lock, to the sequence each listener was added on. A listener is looked up again when
 * its task runs, so one removed in the meantime is not called.
 */
#include "platform/network/net/base/network_quality_estimator.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/network/net/base/network_change_notifier.h"

namespace net {
namespace {

// The engine's bounds: at or above a round trip, below a rate, a
// connection is of that class.
struct Bounds {
  EffectiveConnectionType type;
  int64_t http_rtt_ms;
  int32_t downstream_kbps;
};
// Ordered from slowest to fastest, because the first row that matches decides.
constexpr Bounds kBounds[] = {
    {EFFECTIVE_CONNECTION_TYPE_SLOW_2G, 2010, 40},
    {EFFECTIVE_CONNECTION_TYPE_2G, 1420, 75},
    {EFFECTIVE_CONNECTION_TYPE_3G, 272, 400},
};

// Smaller transfers still update the round trip but leave the rate alone.
constexpr int64_t kMinimumRateBytes = 32 * 1024;
// Each new sample counts this much against what came before.
constexpr double kSampleWeight = 0.3;

// A negative old value means there is no sample yet, so the first is taken whole. After that, 100
// followed by a sample of 200 gives 130.
double Blend(double old_value, double sample) {
  return old_value < 0
             ? sample
             : old_value * (1 - kSampleWeight) + sample * kSampleWeight;
}

}  // namespace

EffectiveConnectionType EffectiveConnectionTypeFor(base::TimeDelta http_rtt,
                                                   int32_t downstream_kbps) {
  if (http_rtt.is_negative() && downstream_kbps < 0) {
    return EFFECTIVE_CONNECTION_TYPE_UNKNOWN;
  }
  for (const Bounds& bounds : kBounds) {
    // Either measure alone is enough, and a negative one is ignored. 300 ms at 1000 kbps is 3G by
    // its round trip; 300 ms at 50 kbps is 2G by its rate.
    if ((!http_rtt.is_negative() &&
         http_rtt.InMilliseconds() >= bounds.http_rtt_ms) ||
        (downstream_kbps >= 0 && downstream_kbps < bounds.downstream_kbps)) {
      return bounds.type;
    }
  }
  return EFFECTIVE_CONNECTION_TYPE_4G;
}

// static
NetworkQualityEstimator* NetworkQualityEstimator::Get() {
  // Never deleted, so the raw `this` bound into posted tasks stays valid.
  static NetworkQualityEstimator* const estimator = new NetworkQualityEstimator;
  return estimator;
}

void NetworkQualityEstimator::OnTransferTimed(
    base::TimeDelta request_to_first_byte,
    int64_t received_bytes,
    base::TimeDelta receive_time) {
  if (request_to_first_byte.is_negative()) {
    return;
  }
  Estimate estimate;
  std::map<int, Entry> listeners;
  {
    base::AutoLock lock(lock_);
    estimate_.http_rtt = base::Microseconds(static_cast<int64_t>(
        Blend(static_cast<double>(estimate_.http_rtt.InMicroseconds()),
              static_cast<double>(request_to_first_byte.InMicroseconds()))));
    if (received_bytes >= kMinimumRateBytes && receive_time.is_positive()) {
      // Bytes to kilobits, over microseconds to seconds: 50,000 bytes in one second are 400 kbps.
      const double kbps =
          received_bytes * 8.0 / 1000.0 / (receive_time.InMicroseconds() / 1e6);
      estimate_.downstream_kbps = static_cast<int32_t>(
          Blend(static_cast<double>(estimate_.downstream_kbps), kbps));
    }
    // Being offline overrides whatever class the measurements would give.
    estimate_.type = NetworkChangeNotifier::IsOffline()
                         ? EFFECTIVE_CONNECTION_TYPE_OFFLINE
                         : EffectiveConnectionTypeFor(
                               estimate_.http_rtt, estimate_.downstream_kbps);
    estimate = estimate_;
    listeners = listeners_;
  }
  for (auto& [id, entry] : listeners) {
    entry.runner->PostTask(
        FROM_HERE,
        base::BindOnce(
            [](NetworkQualityEstimator* self, int id, Estimate estimate) {
              Listener listener;
              {
                base::AutoLock lock(self->lock_);
                // The id, not the listener, travels with the task, so RemoveListener also stops
                // notifications already posted.
                auto it = self->listeners_.find(id);
                if (it == self->listeners_.end()) {
                  return;
                }
                listener = it->second.listener;
              }
              // Run without the lock, so a listener may call back into the estimator. It gets the
              // estimate as it was when posted, which may no longer be the latest.
              listener.Run(estimate);
            },
            this, id, estimate));
  }
}

NetworkQualityEstimator::Estimate NetworkQualityEstimator::GetEstimate() const {
  base::AutoLock lock(lock_);
  return estimate_;
}

int NetworkQualityEstimator::AddListener(Listener listener) {
  base::AutoLock lock(lock_);
  const int id = next_id_++;
  // The caller needs a current default task runner, as the listener will run there.
  listeners_[id] = {std::move(listener),
                    base::SequencedTaskRunner::GetCurrentDefault()};
  return id;
}

void NetworkQualityEstimator::RemoveListener(int id) {
  base::AutoLock lock(lock_);
  listeners_.erase(id);
}

void NetworkQualityEstimator::ResetForTesting() {
  base::AutoLock lock(lock_);
  // Listeners stay registered and are not told of the reset.
  estimate_ = Estimate();
}

}  // namespace net
