/*
 * Checks that HostResolver answers literals, localhost and mapped names without a system lookup,
 * caches what it did look up, and delivers answers through a callback after the call has returned.
 * The ResolverTest fixture puts a counting fake in place of the system lookup, so the last number
 * of an address tells which lookup produced it. Its tests send names through ResolveAndWait and
 * compare the text from Describe. Two tests stand outside the fixture: one destroys the resolver
 * while a lookup is blocked, the other calls the real system lookup.
 */
#include "platform/network/net/dns/host_resolver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/run_loop.h"
#include "platform/base/synchronization/waitable_event.h"
#include "platform/base/test/task_environment.h"
#include "platform/network/net/base/net_errors.h"

namespace net {
namespace {

using Parameters = network::mojom::ResolveHostParameters;

// Answers every name with 10.0.0.<number of earlier lookups> and the alias
// "canonical.test".
class ResolverTest : public testing::Test {
 protected:
  ResolverTest() : resolver_(HostResolver::Options()) {
    resolver_.SetSystemLookupForTesting(base::BindRepeating(
        [](std::atomic<int>* count, std::vector<std::string>* names,
           const std::string& host, DnsQueryType) {
          const int n = (*count)++;
          names->push_back(host);
          HostResolveResult result;
          IPAddress address;
          address.AssignFromIPLiteral("10.0.0." + std::to_string(n));
          // The lookup is told no port and leaves 0. The expected answers end in :443, the port
          // that ResolveAndWait gives to Resolve.
          result.endpoints.push_back({address, 0});
          result.aliases.push_back("canonical.test");
          return result;
        },
        &system_lookups_, &looked_up_));
  }

  HostResolveResult ResolveAndWait(const std::string& host,
                                   const Parameters& parameters = {}) {
    // The callback gets pointers to run_loop and answer, which live in this stack frame, so the
    // function may not return before the callback has run.
    base::RunLoop run_loop;
    std::optional<HostResolveResult> answer;
    resolver_.Resolve(
        host, 443, parameters,
        base::BindOnce(
            [](std::optional<HostResolveResult>* answer,
               base::RunLoop* run_loop, const HostResolveResult& result) {
              *answer = result;
              run_loop->Quit();
            },
            &answer, &run_loop));
    // Never answered inside the call.
    EXPECT_FALSE(answer);
    run_loop.Run();
    return *answer;
  }

  static std::string Describe(const HostResolveResult& result) {
    if (result.error != OK)
      return ErrorToString(result.error);
    std::string text;
    for (const IPEndPoint& endpoint : result.endpoints)
      text += (text.empty() ? "" : " ") + endpoint.ToString();
    return text;
  }

  base::test::TaskEnvironment task_environment_;
  std::atomic<int> system_lookups_{0};
  // Has no lock. ResolveAndWait finishes one name before the next is asked, so the lookups of a
  // test append one after the other.
  std::vector<std::string> looked_up_;
  // Declared last and so destroyed first: the lookup bound into it points at system_lookups_ and
  // looked_up_, and the task environment outlives it too.
  HostResolver resolver_;
};

TEST_F(ResolverTest, LiteralsLocalhostAndRulesAnswerWithoutALookup) {
  HostMappingRules rules;
  rules.SetRulesFromString(
      "MAP app.test 127.0.0.1:8443, MAP gone.test ~NOTFOUND,"
      " MAP alias.test real.test");
  resolver_.SetHostMappingRules(rules);
  struct Case {
    const char* host;
    // Narrows answers that need no lookup as well. The literal ::1 asked for as A fails, and
    // localhost gives both families when unspecified but one address for A or AAAA.
    DnsQueryType type;
    const char* answer;
  } const cases[] = {
      {"192.168.1.2", DnsQueryType::UNSPECIFIED, "192.168.1.2:443"},
      {"[::1]", DnsQueryType::UNSPECIFIED, "[::1]:443"},
      {"::1", DnsQueryType::A, "net::ERR_NAME_NOT_RESOLVED"},
      {"localhost", DnsQueryType::UNSPECIFIED, "[::1]:443 127.0.0.1:443"},
      {"a.localhost", DnsQueryType::A, "127.0.0.1:443"},
      {"LOCALHOST", DnsQueryType::AAAA, "[::1]:443"},
      {"app.test", DnsQueryType::UNSPECIFIED, "127.0.0.1:8443"},
      {"gone.test", DnsQueryType::UNSPECIFIED, "net::ERR_NAME_NOT_RESOLVED"},
      {"", DnsQueryType::UNSPECIFIED, "net::ERR_NAME_NOT_RESOLVED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    Parameters parameters;
    parameters.dns_query_type = c.type;
    EXPECT_EQ(Describe(ResolveAndWait(c.host, parameters)), c.answer);
  }
  EXPECT_EQ(system_lookups_, 0);

  // A mapped name is looked up under its new name.
  EXPECT_EQ(Describe(ResolveAndWait("alias.test")), "10.0.0.0:443");
  EXPECT_EQ(looked_up_, std::vector<std::string>{"real.test"});
}

// Follows one name by the last number of its address: 0 from the first lookup, 0 again from the
// cache, 1 with the cache disallowed, 0 for local-only, and 2 once the cache is cleared.
TEST_F(ResolverTest, AnswersAreCachedUnlessTheCallerSaysNot) {
  HostResolveResult first = ResolveAndWait("example.test");
  EXPECT_EQ(Describe(first), "10.0.0.0:443");
  EXPECT_EQ(first.aliases, std::vector<std::string>{"canonical.test"});
  EXPECT_EQ(Describe(ResolveAndWait("example.test")), "10.0.0.0:443");
  EXPECT_EQ(resolver_.lookups_started(), 1u);

  Parameters no_cache;
  no_cache.cache_usage = Parameters::CacheUsage::DISALLOWED;
  EXPECT_EQ(Describe(ResolveAndWait("example.test", no_cache)), "10.0.0.1:443");

  Parameters local_only;
  local_only.source = Parameters::Source::LOCAL_ONLY;
  EXPECT_EQ(Describe(ResolveAndWait("example.test", local_only)),
            "10.0.0.0:443");
  // LOCAL_ONLY fails on a name that is not cached instead of starting a lookup.
  EXPECT_EQ(Describe(ResolveAndWait("other.test", local_only)),
            "net::ERR_NAME_NOT_RESOLVED");

  resolver_.ClearCache();
  EXPECT_EQ(Describe(ResolveAndWait("example.test")), "10.0.0.2:443");
  // The three are the first request, the one without cache and the one after ClearCache. The
  // repeat and both local-only requests add none.
  EXPECT_EQ(system_lookups_, 3);
}

// An ordinary name must fail rather than reach the system lookup, while localhost and literals,
// which need no lookup, still answer.
TEST_F(ResolverTest, SecureOnlyNeverLooksUpInClearText) {
  resolver_.SetSecureDnsOnly(true);
  EXPECT_EQ(Describe(ResolveAndWait("example.test")),
            "net::ERR_NAME_NOT_RESOLVED");
  EXPECT_EQ(Describe(ResolveAndWait("localhost")), "[::1]:443 127.0.0.1:443");
  EXPECT_EQ(Describe(ResolveAndWait("10.1.1.1")), "10.1.1.1:443");
  EXPECT_EQ(system_lookups_, 0);
}

TEST(HostResolverTest, ASlowNameHoldsUpNoOtherAndLateAnswersAreDropped) {
  base::test::TaskEnvironment task_environment;
  // The blocked lookup holds a pointer to this event. It is declared before the resolver so that
  // it is still there when the wait ends.
  base::WaitableEvent release_slow;
  auto resolver = std::make_unique<HostResolver>(HostResolver::Options());
  resolver->SetSystemLookupForTesting(base::BindRepeating(
      [](base::WaitableEvent* release_slow, const std::string& host,
         DnsQueryType) {
        if (host == "slow.test")
          release_slow->Wait();
        HostResolveResult result;
        result.endpoints.push_back({IPAddress::IPv4Localhost(), 0});
        return result;
      },
      &release_slow));

  bool slow_answered = false;
  resolver->Resolve(
      "slow.test", 80, {},
      base::BindOnce(
          [](bool* answered, const HostResolveResult&) { *answered = true; },
          &slow_answered));
  base::RunLoop run_loop;
  std::string fast;
  resolver->Resolve("fast.test", 80, {},
                    base::BindOnce(
                        [](std::string* fast, base::RunLoop* run_loop,
                           const HostResolveResult& result) {
                          *fast = result.endpoints.at(0).ToString();
                          run_loop->Quit();
                        },
                        &fast, &run_loop));
  // Returns only once fast.test is answered. With slow.test still waiting, that needs the two
  // lookups to run side by side; one after the other, the test would hang here.
  run_loop.Run();
  EXPECT_EQ(fast, "127.0.0.1:80");

  // The resolver goes while the system is still looking the slow name up.
  resolver.reset();
  // Signalled after the reset, since an earlier signal could let the answer arrive while the
  // resolver lives. Without it the lookup would wait forever.
  release_slow.Signal();
  // Gives the late answer time to arrive. Read straight after the signal, slow_answered could be
  // false just because nothing had run yet.
  task_environment.RunUntilIdle();
  EXPECT_FALSE(slow_answered);
}

TEST(HostResolverTest, SystemLookupReadsTheHostsFile) {
  // localhost is in every hosts file; nothing leaves the machine.
  HostResolveResult result = SystemHostLookup("localhost", DnsQueryType::A);
  ASSERT_EQ(result.error, OK);
  // Must hold before endpoints[0] is read.
  ASSERT_FALSE(result.endpoints.empty());
  EXPECT_TRUE(result.endpoints[0].address.IsLoopback());
}

}  // namespace
}  // namespace net
