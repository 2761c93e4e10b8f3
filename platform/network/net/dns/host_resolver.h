#ifndef PLATFORM_NETWORK_NET_DNS_HOST_RESOLVER_H_
#define PLATFORM_NETWORK_NET_DNS_HOST_RESOLVER_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/time/time.h"
#include "platform/network/net/base/host_mapping_rules.h"
#include "platform/network/net/base/ip_endpoint.h"
#include "platform/network/public/mojom/host_resolver.h"

namespace net {

// What one resolution found.
struct HostResolveResult {
  HostResolveResult();
  HostResolveResult(const HostResolveResult&);
  HostResolveResult& operator=(const HostResolveResult&);
  ~HostResolveResult();

  int error = 0;
  std::vector<IPEndPoint> endpoints;
  // The canonical name first when the system gave one.
  std::vector<std::string> aliases;
};

// Resolves host names with the system's resolver on a small fixed set of
// worker threads. IP literals and localhost names answer without a lookup,
// names pass the host mapping rules first, and answers are cached for a
// short while. Answers are posted to the sequence that asked, never given
// inside the call. Lives on one sequence.
class HostResolver {
 public:
  struct Options {
    size_t worker_count = 4;
    base::TimeDelta cache_ttl = base::Seconds(60);
    size_t cache_capacity = 256;
  };
  using Callback = base::OnceCallback<void(const HostResolveResult&)>;
  // Runs on a worker: a stand-in for getaddrinfo in tests.
  using SystemLookup =
      base::RepeatingCallback<HostResolveResult(const std::string& host,
                                                DnsQueryType type)>;

  explicit HostResolver(const Options& options);
  HostResolver(const HostResolver&) = delete;
  HostResolver& operator=(const HostResolver&) = delete;
  // Pending answers are dropped; workers finish their current lookup.
  ~HostResolver();

  void SetHostMappingRules(const HostMappingRules& rules);
  // Secure DNS in its strict mode: with no secure resolver here, names
  // fail with ERR_NAME_NOT_RESOLVED and never go out in clear text.
  void SetSecureDnsOnly(bool secure_only) { secure_only_ = secure_only; }
  void SetSystemLookupForTesting(SystemLookup lookup);

  // `port` is put into every end point.
  void Resolve(const std::string& host,
               uint16_t port,
               const network::mojom::ResolveHostParameters& parameters,
               Callback callback);

  void ClearCache();
  size_t lookups_started() const { return lookups_started_; }

 private:
  class Workers;
  struct CacheEntry {
    HostResolveResult result;
    base::TimeTicks expires;
  };
  using CacheKey = std::tuple<std::string, DnsQueryType>;

  void Answer(Callback callback, HostResolveResult result, uint16_t port);
  void OnLookupDone(CacheKey key,
                    uint16_t port,
                    Callback callback,
                    bool use_cache,
                    HostResolveResult result);

  const Options options_;
  HostMappingRules rules_;
  bool secure_only_ = false;
  size_t lookups_started_ = 0;
  std::map<CacheKey, CacheEntry> cache_;
  SystemLookup system_lookup_;
  scoped_refptr<base::SequencedTaskRunner> task_runner_;
  // Shared with the workers, which outlive the resolver until their
  // current lookup ends.
  std::shared_ptr<Workers> workers_;
  base::WeakPtrFactory<HostResolver> weak_factory_{this};
};

// The system's answer for `host` through getaddrinfo.
HostResolveResult SystemHostLookup(const std::string& host, DnsQueryType type);

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_DNS_HOST_RESOLVER_H_
