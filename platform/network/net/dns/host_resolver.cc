/*
 * Turns host names into endpoints. Resolve first tries what needs no system call: mapping rules,
 * IP literals, localhost names and the cache. What remains goes to the Workers threads, where the
 * blocking system lookup runs; its result is posted back to the sequence the resolver was made on,
 * and OnLookupDone caches it there and runs the callback. The cache and rules have no lock, so
 * they must be used on that sequence alone. Workers guards its own state with `lock_`.
 */
#include "platform/network/net/dns/host_resolver.h"

#include <netdb.h>
#include <sys/socket.h>

#include <deque>
#include <thread>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/synchronization/condition_variable.h"
#include "platform/base/synchronization/lock.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/net/proxy_resolution/proxy_bypass_rules.h"

namespace net {

namespace {

// Lists IPv6 before IPv4 when no single family is asked for; AAAA gives just the IPv6 address and
// A just the IPv4 one. Port 0 is a placeholder that Answer overwrites.
std::vector<IPEndPoint> LoopbackEndpoints(DnsQueryType type) {
  std::vector<IPEndPoint> endpoints;
  if (type != DnsQueryType::A)
    endpoints.push_back({IPAddress::IPv6Localhost(), 0});
  if (type != DnsQueryType::AAAA)
    endpoints.push_back({IPAddress::IPv4Localhost(), 0});
  return endpoints;
}

}  // namespace

HostResolveResult::HostResolveResult() = default;
HostResolveResult::HostResolveResult(const HostResolveResult&) = default;
HostResolveResult& HostResolveResult::operator=(const HostResolveResult&) =
    default;
HostResolveResult::~HostResolveResult() = default;

// Blocks until the system answers, which is why Resolve runs it on a worker thread.
HostResolveResult SystemHostLookup(const std::string& host, DnsQueryType type) {
  addrinfo hints = {};
  hints.ai_family = type == DnsQueryType::A      ? AF_INET
                    : type == DnsQueryType::AAAA ? AF_INET6
                                                 : AF_UNSPEC;
  // Without a socket type, getaddrinfo may list each address once per type.
  hints.ai_socktype = SOCK_STREAM;
  // AI_ADDRCONFIG leaves out families for which this machine has no address configured, and
  // AI_CANONNAME fills the canonical name on the first entry.
  hints.ai_flags = AI_ADDRCONFIG | AI_CANONNAME;
  addrinfo* list = nullptr;
  HostResolveResult result;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list) {
    result.error = ERR_NAME_NOT_RESOLVED;
    return result;
  }
  if (list->ai_canonname && host != list->ai_canonname)
    result.aliases.push_back(list->ai_canonname);
  for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
    IPEndPoint endpoint;
    if (entry->ai_family == AF_INET) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
      endpoint.address = IPAddress::FromBytes(
          reinterpret_cast<const uint8_t*>(&in->sin_addr), 4);
    } else if (entry->ai_family == AF_INET6) {
      const auto* in6 = reinterpret_cast<const sockaddr_in6*>(entry->ai_addr);
      endpoint.address = IPAddress::FromBytes(in6->sin6_addr.s6_addr, 16);
    }
    // Repeated addresses are dropped and the first is kept, so the system's order of preference
    // survives.
    bool seen = false;
    for (const IPEndPoint& known : result.endpoints)
      seen = seen || known.address == endpoint.address;
    if (endpoint.address.IsValid() && !seen)
      result.endpoints.push_back(std::move(endpoint));
  }
  freeaddrinfo(list);
  // A list with no usable address counts as a failure too.
  if (result.endpoints.empty())
    result.error = ERR_NAME_NOT_RESOLVED;
  return result;
}

// A fixed set of threads taking lookups from one queue, so one slow name
// does not hold up the others. Each thread keeps the set alive, so the
// resolver can go without waiting for a lookup the system is still doing.
class HostResolver::Workers : public std::enable_shared_from_this<Workers> {
 public:
  using Job = base::OnceClosure;

  // A count of zero becomes one, since otherwise no thread would ever take a job.
  explicit Workers(size_t count) : count_(count == 0 ? 1 : count) {}

  void Post(Job job) {
    base::AutoLock hold(lock_);
    jobs_.push_back(std::move(job));
    // Threads start on demand, up to the fixed count.
    if (idle_ == 0 && started_ < count_) {
      ++started_;
      // The set must be owned by a shared_ptr for shared_from_this to work. The new thread waits
      // for `lock_` until Post lets go of it, then finds the job in the queue without needing the
      // signal.
      std::thread(&Workers::Run, shared_from_this()).detach();
    }
    wake_.Signal();
  }

  // Drops jobs that have not begun and wakes idle threads so they can leave. It does not wait: a
  // thread in the middle of a job returns once that job ends.
  void Shutdown() {
    base::AutoLock hold(lock_);
    stopping_ = true;
    jobs_.clear();
    wake_.Broadcast();
  }

 private:
  static void Run(std::shared_ptr<Workers> self) { self->RunJobs(); }

  void RunJobs() {
    base::AutoLock hold(lock_);
    while (true) {
      // The loop checks again after each wake, as a wait can end with no job there or with another
      // thread having taken it.
      while (jobs_.empty() && !stopping_) {
        ++idle_;
        wake_.Wait();
        --idle_;
      }
      if (stopping_)
        return;
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      // The lock is open while the job runs, so other threads can take jobs and Post does not
      // block. It is held again at the end of the scope, before `jobs_` is next read.
      base::AutoUnlock release(lock_);
      std::move(job).Run();
    }
  }

  const size_t count_;
  base::Lock lock_;
  base::ConditionVariable wake_{&lock_};
  std::deque<Job> jobs_;
  size_t started_ = 0;
  size_t idle_ = 0;
  bool stopping_ = false;
};

// Must run where a default sequenced task runner is set, because results are delivered there.
HostResolver::HostResolver(const Options& options)
    : options_(options),
      system_lookup_(base::BindRepeating(&SystemHostLookup)),
      task_runner_(base::SequencedTaskRunner::GetCurrentDefault()),
      workers_(std::make_shared<Workers>(options.worker_count)) {}

HostResolver::~HostResolver() {
  workers_->Shutdown();
}

// Rules apply from the next Resolve on; a lookup already posted keeps the name it was given.
void HostResolver::SetHostMappingRules(const HostMappingRules& rules) {
  rules_ = rules;
  ClearCache();
}

// The lookup is called on worker threads, possibly several at once, so it must allow that.
void HostResolver::SetSystemLookupForTesting(SystemLookup lookup) {
  system_lookup_ = std::move(lookup);
}

void HostResolver::ClearCache() {
  cache_.clear();
}

// Posts even when the result is at hand, so a callback does not run inside Resolve. The task holds
// no pointer to the resolver and can still run after it is gone.
void HostResolver::Answer(Callback callback,
                          HostResolveResult result,
                          uint16_t port) {
  for (IPEndPoint& endpoint : result.endpoints)
    endpoint.port = port;
  task_runner_->PostTask(
      FROM_HERE, base::BindOnce(
                     [](Callback callback, const HostResolveResult& result) {
                       std::move(callback).Run(result);
                     },
                     std::move(callback), std::move(result)));
}

void HostResolver::Resolve(
    const std::string& host,
    uint16_t port,
    const network::mojom::ResolveHostParameters& parameters,
    Callback callback) {
  std::string name = host;
  int mapped_port = port;
  // Rewriting comes first, so the checks below and the cache key see the mapped name.
  rules_.RewriteHost(&name, &mapped_port);
  port = static_cast<uint16_t>(mapped_port);
  const DnsQueryType type = parameters.dns_query_type;

  HostResolveResult result;
  IPAddress literal;
  if (name == HostMappingRules::kNotFound || name.empty()) {
    result.error = ERR_NAME_NOT_RESOLVED;
    Answer(std::move(callback), std::move(result), port);
    return;
  }
  if (literal.AssignFromIPLiteral(name)) {
    // An IPv4 literal asked for as AAAA compares false with true and is refused; an IPv6 one
    // compares false with false and is accepted.
    const bool wanted = type == DnsQueryType::UNSPECIFIED ||
                        (type == DnsQueryType::A) == literal.IsIPv4();
    if (wanted)
      result.endpoints.push_back({literal, port});
    else
      result.error = ERR_NAME_NOT_RESOLVED;
    Answer(std::move(callback), std::move(result), port);
    return;
  }
  if (IsLocalhostName(name)) {
    result.endpoints = LoopbackEndpoints(type);
    Answer(std::move(callback), std::move(result), port);
    return;
  }
  // Placed after literals and localhost, which still resolve in this mode, and before the cache,
  // so names cached earlier are refused as well.
  if (secure_only_) {
    result.error = ERR_NAME_NOT_RESOLVED;
    Answer(std::move(callback), std::move(result), port);
    return;
  }

  using CacheUsage = network::mojom::ResolveHostParameters::CacheUsage;
  const bool use_cache = parameters.cache_usage != CacheUsage::DISALLOWED;
  // The key leaves out the port, so one lookup serves the same name on different ports.
  CacheKey key(name, type);
  if (use_cache) {
    auto it = cache_.find(key);
    // An expired entry stays in the cache until it is replaced or cleared, which is what lets
    // STALE_ALLOWED return it.
    if (it != cache_.end() &&
        (it->second.expires > base::TimeTicks::Now() ||
         parameters.cache_usage == CacheUsage::STALE_ALLOWED)) {
      Answer(std::move(callback), it->second.result, port);
      return;
    }
  }
  using Source = network::mojom::ResolveHostParameters::Source;
  if (parameters.source == Source::LOCAL_ONLY) {
    result.error = ERR_NAME_NOT_RESOLVED;
    Answer(std::move(callback), std::move(result), port);
    return;
  }

  ++lookups_started_;
  // The job works on bound copies and does not touch the resolver from the worker thread. The weak
  // pointer is checked back on the resolver's sequence; if the resolver is gone by then, the
  // callback is dropped without being run.
  workers_->Post(base::BindOnce(
      [](SystemLookup lookup, std::string name, DnsQueryType type,
         scoped_refptr<base::SequencedTaskRunner> task_runner,
         base::OnceCallback<void(HostResolveResult)> done) {
        task_runner->PostTask(
            FROM_HERE, base::BindOnce(std::move(done), lookup.Run(name, type)));
      },
      system_lookup_, name, type, task_runner_,
      base::BindOnce(&HostResolver::OnLookupDone, weak_factory_.GetWeakPtr(),
                     std::move(key), port, std::move(callback), use_cache)));
}

void HostResolver::OnLookupDone(CacheKey key,
                                uint16_t port,
                                Callback callback,
                                bool use_cache,
                                HostResolveResult result) {
  // Failures are not cached, so the next request asks the system again.
  if (use_cache && result.error == OK) {
    // A full cache is emptied whole: with a capacity of 100 and 100 entries held, the next success
    // leaves just itself.
    if (cache_.size() >= options_.cache_capacity)
      cache_.clear();
    cache_[key] = {result, base::TimeTicks::Now() + options_.cache_ttl};
  }
  // The port is set after caching, so the caller's port does not end up in the shared entry.
  for (IPEndPoint& endpoint : result.endpoints)
    endpoint.port = port;
  std::move(callback).Run(result);
}

}  // namespace net
