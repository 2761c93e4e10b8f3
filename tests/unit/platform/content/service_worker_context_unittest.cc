/*
 * Drives a ServiceWorkerContext against a fake worker host and checks which versions start,
 * install, activate, stop or get dropped. FakeHost answers through posted tasks, so helpers such
 * as Register and Update call the context, drain the task queue and then read the result a
 * callback stored. Recorder turns observer calls into strings whose order the tests compare. Time
 * is mocked, so waits of minutes or hours pass at once. Several tests name versions by literal
 * ids, relying on a fresh context numbering them 1, 2, 3 as they are made.
 */
#include "platform/content/public/browser/service_worker_context.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback_helpers.h"
#include "platform/base/location.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/test/task_environment.h"
#include "platform/network/url/origin.h"

namespace content {
namespace {

// Starts and stops workers at once (later, as a posted answer), or fails
// every start.
class FakeHost : public ServiceWorkerHost {
 public:
  explicit FakeHost(bool starts) : starts_(starts) {}
  void StartWorker(const ServiceWorkerVersionInfo& /*version*/,
                   base::OnceCallback<void(bool, int)> done) override {
    // The answer is posted so that it reaches the context after its own call has returned. The 7
    // is the process id that StartsOnlyRegisteredScopesOfTheirOrigin reads back from the running
    // info.
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, base::BindOnce(std::move(done), starts_, 7));
  }
  void StopWorker(int64_t /*version_id*/, base::OnceClosure done) override {
    // Posting leaves a moment in which the stop has been asked for but is not done, which the
    // StopAllServiceWorkers check relies on.
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(FROM_HERE,
                                                             std::move(done));
  }
  void GetRemoteInterface(int64_t /*version_id*/,
                          const std::string& /*name*/,
                          mojo::ScopedMessagePipeHandle /*pipe*/) override {}
  // Events finish later: an install fails while `failing_installs` says
  // so; messages are kept.
  void DispatchEvent(int64_t version_id,
                     ServiceWorkerEvent event,
                     base::OnceCallback<void(bool)> done) override {
    // This check comes first, so a held event is neither judged by failing_installs nor recorded
    // in messages.
    if (holding_events) {
      held.push_back(std::move(done));
      return;
    }
    // Only an install can fail here: with failing_installs set, kInstall gives false, while an
    // activation or a message still gives true.
    const bool ok =
        !(event.type == ServiceWorkerEvent::Type::kInstall && failing_installs);
    if (event.type == ServiceWorkerEvent::Type::kMessage) {
      messages.push_back(std::to_string(version_id) + " " + event.data +
                         " from " + event.source.url.spec());
    }
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, base::BindOnce(std::move(done), ok));
  }

  // Read when an event is dispatched, so a test can flip it between two registrations on the same
  // context.
  bool failing_installs = false;
  // Events then never finish by themselves.
  bool holding_events = false;
  // The callbacks stay owned here until the test runs them, which it can do long after the context
  // has given up on the event.
  std::vector<base::OnceCallback<void(bool)>> held;
  std::vector<std::string> messages;

 private:
  const bool starts_;
};

// Running changes go to events and install or activation steps go to states, so a test can check
// the order of one without the other. The context is handed a plain pointer, so a test removes the
// recorder before it goes out of scope.
class Recorder : public ServiceWorkerContextObserver {
 public:
  void OnVersionStartingRunning(int64_t id) override { Add("starting", id); }
  void OnVersionStartedRunning(int64_t id,
                               const ServiceWorkerRunningInfo&) override {
    Add("running", id);
  }
  void OnVersionStoppingRunning(int64_t id) override { Add("stopping", id); }
  void OnVersionStoppedRunning(int64_t id) override { Add("stopped", id); }
  void OnVersionRedundant(int64_t id, const GURL&) override {
    Add("redundant", id);
  }
  void OnVersionStateChanged(int64_t id,
                             const GURL&,
                             ServiceWorkerVersionStatus status) override {
    // The status is stored as its number, so "1:4" is version 1 reaching the status with value 4.
    // Renumbering the enum would break the expected strings.
    states.push_back(std::to_string(id) + ":" +
                     std::to_string(static_cast<int>(status)));
  }
  void OnRegistrationUpdateFound(const GURL& scope) override {
    found.push_back(scope.spec());
  }
  void OnRegistrationDeleted(const GURL& scope) override {
    deleted.push_back(scope.spec());
  }
  std::vector<std::string> states;
  std::vector<std::string> found;
  std::vector<std::string> deleted;
  std::vector<std::string> events;

 private:
  void Add(const char* what, int64_t id) {
    events.push_back(std::string(what) + " " + std::to_string(id));
  }
};

const GURL kScope("http://a.test/app/");
const GURL kScript("http://a.test/app/sw.js");

class ServiceWorkerContextTest : public testing::Test {
 protected:
  // An empty path gives a context that keeps registrations in memory; a directory lets a later
  // context on the same path find them again.
  std::unique_ptr<ServiceWorkerContext> Make(const base::FilePath& path,
                                             bool starts = true) {
    auto context = std::make_unique<ServiceWorkerContext>(path);
    auto host = std::make_unique<FakeHost>(starts);
    // The context owns the host, so this pointer is good only while the context made last is
    // alive. A second call to Make redirects it.
    host_ = host.get();
    context->SetHost(std::move(host));
    return context;
  }
  static ServiceWorkerContext::RegisterCallback Into(
      ServiceWorkerStatusCode* out) {
    // The version id is dropped. The callback writes through out whenever it runs, so the target
    // has to outlive the pending answer.
    return base::BindOnce(
        [](ServiceWorkerStatusCode* out, ServiceWorkerStatusCode code,
           int64_t) { *out = code; },
        out);
  }
  // The answer; `installed` hears whether the version installed.
  ServiceWorkerStatusCode Register(
      ServiceWorkerContext* context,
      const std::string& source,
      const GURL& scope = kScope,
      ServiceWorkerStatusCode* installed = nullptr) {
    // Starting from a failure means an answer that is not given cannot pass for kOk.
    ServiceWorkerStatusCode status = ServiceWorkerStatusCode::kErrorFailed;
    // The script URL is the scope plus "sw.js", so a scope has to end in a slash; the script then
    // sits in the scope's own folder, which the registration rules accept. A null installed passes
    // an empty callback.
    context->RegisterServiceWorker(
        scope, GURL(scope.spec() + "sw.js"), source, Into(&status),
        installed ? Into(installed) : ServiceWorkerContext::RegisterCallback());
    // Runs the posted start, install and activation answers in turn. Mock time does not advance
    // here, so idle and request timeouts stay pending.
    task_environment_.RunUntilIdle();
    return status;
  }
  ServiceWorkerStatusCode Update(ServiceWorkerContext* context,
                                 const GURL& scope,
                                 const std::string& source) {
    ServiceWorkerStatusCode status = ServiceWorkerStatusCode::kErrorFailed;
    // The answer stored here can be kOk even though the new version's install fails;
    // VersionsInstallThenActivate checks that case.
    context->UpdateServiceWorker(scope, source, Into(&status));
    task_environment_.RunUntilIdle();
    return status;
  }
  bool Unregister(ServiceWorkerContext* context,
                  const GURL& scope,
                  const GURL& origin) {
    bool found = false;
    // The caller's origin is separate from the scope, so a test can ask on behalf of an origin
    // that does not own the registration.
    context->UnregisterServiceWorker(
        scope, blink::StorageKey::CreateFirstParty(url::Origin::Create(origin)),
        base::BindOnce([](bool* out, bool value) { *out = value; }, &found));
    task_environment_.RunUntilIdle();
    return found;
  }

  FakeHost* host_ = nullptr;
  bool StartScope(ServiceWorkerContext* context, const GURL& scope) {
    bool started = false;
    context->StartWorkerForScope(
        scope, blink::StorageKey::CreateFirstParty(url::Origin::Create(scope)),
        base::BindOnce([](bool* out, int64_t, int, int) { *out = true; },
                       &started),
        base::BindOnce([](ServiceWorkerStatusCode) {}));
    task_environment_.RunUntilIdle();
    return started;
  }

  // FastForwardBy moves this clock and runs the tasks that fall due on the way, which is how the
  // timeout tests cross their limits.
  base::test::TaskEnvironment task_environment_{
      base::test::TaskEnvironment::TimeSource::kMockTime};
};

TEST_F(ServiceWorkerContextTest, ExternalRequestResults) {
  std::unique_ptr<ServiceWorkerContext> context = Make({});
  ASSERT_EQ(Register(context.get(), "a"), ServiceWorkerStatusCode::kOk);
  using Result = ServiceWorkerExternalRequestResult;
  using Timeout = ServiceWorkerExternalRequestTimeoutType;
  const std::string id = "0f8e2c1a-93b4-4d7e-a1c2-3b4c5d6e7f80";
  // Register left version 1 running, which a request needs in order to be accepted.
  EXPECT_EQ(context->StartingExternalRequest(1, Timeout::kDefault, id),
            Result::kOk);
  // An id that is still open cannot be opened again on the same version.
  EXPECT_EQ(context->StartingExternalRequest(1, Timeout::kDefault, id),
            Result::kBadRequestId);
  // No version 9 exists, and that is reported as a worker that is not running.
  EXPECT_EQ(context->StartingExternalRequest(9, Timeout::kDefault, id),
            Result::kWorkerNotRunning);
  // The refused duplicate adds nothing, so the count for the scope's origin stays at 1.
  EXPECT_EQ(
      context->CountExternalRequestsForTest(
          blink::StorageKey::CreateFirstParty(url::Origin::Create(kScope))),
      1u);
  EXPECT_EQ(
      context->CountExternalRequestsForTest(blink::StorageKey::CreateFirstParty(
          url::Origin::Create(GURL("http://b.test/")))),
      0u);
  EXPECT_EQ(context->FinishedExternalRequest(1, "other"),
            Result::kBadRequestId);
  EXPECT_EQ(context->FinishedExternalRequest(1, id), Result::kOk);
  // Finishing uses up the id, so a second finish finds nothing to close.
  EXPECT_EQ(context->FinishedExternalRequest(1, id), Result::kBadRequestId);
}

// Idle versions stop; a request without a timeout holds one, a request
// with the default timeout only until it expires.
TEST_F(ServiceWorkerContextTest, IdleVersionsStopUnlessHeld) {
  std::unique_ptr<ServiceWorkerContext> context = Make({});
  // The first value is the idle time and the second the limit for a request.
  context->SetTimeoutsForTesting(base::Seconds(30), base::Minutes(5));
  ASSERT_EQ(Register(context.get(), "a"), ServiceWorkerStatusCode::kOk);
  context->StartingExternalRequest(
      1, ServiceWorkerExternalRequestTimeoutType::kDoesNotTimeout, "held");
  // An hour is far past both limits, so only the request without a timeout can be keeping the
  // worker up.
  task_environment_.FastForwardBy(base::Hours(1));
  EXPECT_TRUE(context->IsLiveRunningServiceWorker(1));
  context->FinishedExternalRequest(1, "held");
  // No mock time passes between the finish above and this start, so the idle stop gets no chance
  // to come in between.
  context->StartingExternalRequest(
      1, ServiceWorkerExternalRequestTimeoutType::kDefault, "timed");
  // 4 minutes is past the 30 seconds of idle time but short of the 5 minutes for a request, so the
  // request still holds the worker.
  task_environment_.FastForwardBy(base::Minutes(4));
  EXPECT_TRUE(context->IsLiveRunningServiceWorker(1));
  // That makes 6 minutes in all: the request expired at 5 and the 30 seconds of idle time after it
  // are over too.
  task_environment_.FastForwardBy(base::Minutes(2));
  EXPECT_FALSE(context->IsLiveRunningServiceWorker(1));
  // Stopping for idleness does not retire a version; its live info stays so that it can start
  // again.
  ASSERT_NE(context->GetLiveVersionInfo(1), nullptr);
}

// A byte-different script makes a new version; the old one becomes
// redundant, stops and is no longer live. The same bytes change nothing.
TEST_F(ServiceWorkerContextTest, ChangedScriptsReplaceTheVersion) {
  std::unique_ptr<ServiceWorkerContext> context = Make({});
  Recorder recorder;
  context->AddObserver(&recorder);
  ASSERT_EQ(Register(context.get(), "a"), ServiceWorkerStatusCode::kOk);
  // The same bytes are answered with kOk too, but the id checked next is still 1.
  ASSERT_EQ(Register(context.get(), "a"), ServiceWorkerStatusCode::kOk);
  EXPECT_EQ(context->GetActiveVersionId(kScope), 1);
  ASSERT_EQ(Register(context.get(), "b"), ServiceWorkerStatusCode::kOk);
  EXPECT_EQ(context->GetActiveVersionId(kScope), 2);
  EXPECT_EQ(context->GetLiveVersionInfo(1), nullptr);
  // Version 2 is running before version 1 becomes redundant, so the scope is not left without a
  // version during the swap. The repeated registration of "a" leaves no entry at all.
  EXPECT_EQ(recorder.events,
            (std::vector<std::string>{"starting 1", "running 1", "starting 2",
                                      "running 2", "redundant 1", "stopping 1",
                                      "stopped 1"}));
  // The recorder is declared after the context and so is destroyed first; without this call the
  // context would keep a dangling pointer.
  context->RemoveObserver(&recorder);
}

TEST_F(ServiceWorkerContextTest, StartsOnlyRegisteredScopesOfTheirOrigin) {
  std::unique_ptr<ServiceWorkerContext> context = Make({});
  ASSERT_EQ(Register(context.get(), "a"), ServiceWorkerStatusCode::kOk);
  bool stopped = false;
  context->StopAllServiceWorkers(
      base::BindOnce([](bool* out) { *out = true; }, &stopped));
  // The host has only posted its answer, so the callback must not have run yet.
  EXPECT_FALSE(stopped);
  task_environment_.RunUntilIdle();
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(context->GetRunningServiceWorkerInfos().empty());
  EXPECT_FALSE(StartScope(context.get(), GURL("http://a.test/other/")));
  // Stopping kept the registration, so the scope can start again, and the version still has id 1
  // below.
  EXPECT_TRUE(StartScope(context.get(), kScope));
  EXPECT_EQ(context->GetRunningServiceWorkerInfos().at(1).render_process_id, 7);
  std::unique_ptr<ServiceWorkerContext> failing = Make({}, /*starts=*/false);
  EXPECT_EQ(Register(failing.get(), "a"),
            ServiceWorkerStatusCode::kErrorStartWorkerFailed);
  // A first version whose worker cannot start leaves no registration behind.
  EXPECT_TRUE(failing->GetRegistrationScopes().empty());
}

// A version's script runs, then it installs and activates through its
// events; a rejected install makes it redundant, and a registration left
// without a version goes. An update of a registration that has an active
// version keeps that one when the new install fails.
TEST_F(ServiceWorkerContextTest, VersionsInstallThenActivate) {
  std::unique_ptr<ServiceWorkerContext> context = Make({});
  Recorder recorder;
  context->AddObserver(&recorder);
  ServiceWorkerStatusCode installed = ServiceWorkerStatusCode::kErrorFailed;
  // Two answers come back: the returned status tells that the worker started, and installed tells
  // how the install ended.
  ASSERT_EQ(Register(context.get(), "a", kScope, &installed),
            ServiceWorkerStatusCode::kOk);
  EXPECT_EQ(installed, ServiceWorkerStatusCode::kOk);
  // Version 1 passes through four statuses, one after the other, within the single Register call.
  EXPECT_EQ(recorder.states,
            (std::vector<std::string>{"1:1", "1:2", "1:3", "1:4"}));
  EXPECT_EQ(recorder.found, std::vector<std::string>{kScope.spec()});
  const std::optional<ServiceWorkerRegistrationInfo> info =
      context->GetRegistrationInfo(kScope);
  ASSERT_TRUE(info);
  // -1 marks an empty slot; after activation the version sits in the active slot alone.
  EXPECT_EQ(info->installing_version_id, -1);
  EXPECT_EQ(info->waiting_version_id, -1);
  EXPECT_EQ(info->active_version_id, 1);

  host_->failing_installs = true;
  // kOk here does not mean that version 2 installed. Its install is rejected, and the next lines
  // show version 1 still active and version 2 gone.
  EXPECT_EQ(Update(context.get(), kScope, "b"), ServiceWorkerStatusCode::kOk);
  EXPECT_EQ(context->GetActiveVersionId(kScope), 1);
  EXPECT_EQ(context->GetLiveVersionInfo(2), nullptr);
  // The registration still has version 1, so nothing is deleted, unlike the case below.
  EXPECT_TRUE(recorder.deleted.empty());

  const GURL refused("http://a.test/app/refused/");
  // Drops the entries of versions 1 and 2 so that the comparison below covers version 3 alone.
  recorder.events.clear();
  ASSERT_EQ(Register(context.get(), "c", refused, &installed),
            ServiceWorkerStatusCode::kOk);
  EXPECT_EQ(installed, ServiceWorkerStatusCode::kErrorFailed);
  EXPECT_FALSE(context->GetRegistrationInfo(refused));
  EXPECT_EQ(recorder.deleted, std::vector<std::string>{refused.spec()});
  // The id is 3 because the failed update used up 2; ids are not handed out again. The worker did
  // run, and was stopped only after the version had become redundant.
  EXPECT_EQ(recorder.events,
            (std::vector<std::string>{"starting 3", "running 3", "redundant 3",
                                      "stopping 3", "stopped 3"}));
  context->RemoveObserver(&recorder);
}

// Updates compare the bytes with the newest version's; unregistering
// removes exactly one registration of the caller's origin, for good.
TEST_F(ServiceWorkerContextTest, UpdatesAndUnregistersOneRegistration) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  const GURL other("http://a.test/app/other/");
  {
    // The inner block destroys this context before another one opens the same directory below.
    std::unique_ptr<ServiceWorkerContext> context = Make(dir.GetPath());
    ASSERT_EQ(Register(context.get(), "a"), ServiceWorkerStatusCode::kOk);
    ASSERT_EQ(Register(context.get(), "a", other),
              ServiceWorkerStatusCode::kOk);
    const int64_t first = context->GetActiveVersionId(kScope);
    // The active version already has the source "a", so the update succeeds without making a new
    // one.
    EXPECT_EQ(Update(context.get(), kScope, "a"), ServiceWorkerStatusCode::kOk);
    EXPECT_EQ(context->GetActiveVersionId(kScope), first);
    EXPECT_EQ(Update(context.get(), kScope, "b"), ServiceWorkerStatusCode::kOk);
    EXPECT_NE(context->GetActiveVersionId(kScope), first);
    EXPECT_EQ(context->GetScriptSource(context->GetActiveVersionId(kScope)),
              "b");
    EXPECT_EQ(Update(context.get(), GURL("http://a.test/none/"), "b"),
              ServiceWorkerStatusCode::kErrorNotFound);

    // The scope exists, but the caller's origin is b.test, so the registration has to stay.
    EXPECT_FALSE(Unregister(context.get(), kScope, GURL("http://b.test/")));
    EXPECT_FALSE(Unregister(context.get(), GURL("http://a.test/none/"),
                            GURL("http://a.test/")));
    // Taken before unregistering, because the scope can no longer be asked for its active version
    // afterwards.
    const int64_t active = context->GetActiveVersionId(kScope);
    EXPECT_TRUE(Unregister(context.get(), kScope, GURL("http://a.test/")));
    EXPECT_EQ(context->GetLiveVersionInfo(active), nullptr);
    EXPECT_EQ(context->GetRegistrationScopes(), std::vector<GURL>{other});
  }
  // A second context on the same directory shows that the removal reached the stored data and that
  // the other scope survived.
  std::unique_ptr<ServiceWorkerContext> context = Make(dir.GetPath());
  EXPECT_EQ(context->GetRegistrationScopes(), std::vector<GURL>{other});
}

// An install that never finishes ends as failed after the request
// timeout; the worker then stops when idle.
TEST_F(ServiceWorkerContextTest, EventsThatNeverFinishTimeOut) {
  std::unique_ptr<ServiceWorkerContext> context = Make({});
  context->SetTimeoutsForTesting(base::Seconds(30), base::Minutes(5));
  // Set before registering, so that the install event itself is the one held back.
  host_->holding_events = true;
  // Starts as kOk, so the failure expected below can only come from the callback.
  ServiceWorkerStatusCode installed = ServiceWorkerStatusCode::kOk;
  ASSERT_EQ(Register(context.get(), "a", kScope, &installed),
            ServiceWorkerStatusCode::kOk);
  task_environment_.FastForwardBy(base::Minutes(4));
  // At 4 minutes the install is within its 5 minute limit. The worker runs on past the 30 seconds
  // of idle time because the unfinished event holds it.
  EXPECT_EQ(context->GetRegistrationInfo(kScope)->installing_version_id, 1);
  EXPECT_TRUE(context->IsLiveRunningServiceWorker(1));
  // At 6 minutes the install has timed out, and the registration goes with its only version.
  task_environment_.FastForwardBy(base::Minutes(2));
  EXPECT_EQ(installed, ServiceWorkerStatusCode::kErrorFailed);
  EXPECT_FALSE(context->GetRegistrationInfo(kScope));
  EXPECT_EQ(context->GetLiveVersionInfo(1), nullptr);
  // The worker's late answer changes nothing.
  for (auto& done : host_->held) {
    // Running a OnceCallback uses it up. A late true must not bring back the version or its
    // registration.
    std::move(done).Run(true);
  }
  EXPECT_FALSE(context->GetRegistrationInfo(kScope));
}

// A page's message starts a stopped version first; a redundant or unknown
// one takes none.
TEST_F(ServiceWorkerContextTest, MessagesReachLiveVersions) {
  std::unique_ptr<ServiceWorkerContext> context = Make({});
  ASSERT_EQ(Register(context.get(), "a"), ServiceWorkerStatusCode::kOk);
  context->StopAllServiceWorkers(base::DoNothing());
  task_environment_.RunUntilIdle();
  ASSERT_FALSE(context->IsLiveRunningServiceWorker(1));
  // The type is left unset here, yet the host has to see kMessage, or messages would stay empty.
  ServiceWorkerEvent event;
  event.data = "hi";
  event.source.url = GURL("http://a.test/app/page.html");
  // True means the message was accepted; delivery waits for the worker, which starts once the
  // queue is drained.
  EXPECT_TRUE(context->DispatchMessageEvent(1, std::move(event)));
  task_environment_.RunUntilIdle();
  EXPECT_TRUE(context->IsLiveRunningServiceWorker(1));
  EXPECT_EQ(host_->messages,
            std::vector<std::string>{"1 hi from http://a.test/app/page.html"});
  // The new script makes version 1 redundant, so it refuses the message below even though its id
  // was once good.
  ASSERT_EQ(Register(context.get(), "b"), ServiceWorkerStatusCode::kOk);
  EXPECT_FALSE(context->DispatchMessageEvent(1, ServiceWorkerEvent()));
  EXPECT_FALSE(context->DispatchMessageEvent(99, ServiceWorkerEvent()));
}

TEST(ServiceWorkerRegistrationRulesTest, ScriptOfTheScopesOriginAndFolder) {
  struct Case {
    const char* scope;
    const char* script;
    bool allowed;
  };
  // The scope has to lie in or below the script's folder: /app/sw.js allows /app/ and /app/deeper/
  // but not / or /other/. Origins must match with their ports, so port 81 differs from the default
  // one. Equal schemes are not enough either, as the data and ftp rows show.
  const Case cases[] = {
      {"http://a.test/app/", "http://a.test/app/sw.js", true},
      {"http://a.test/app/deeper/", "http://a.test/app/sw.js", true},
      {"https://a.test/", "https://a.test/sw.js", true},
      {"http://a.test/", "http://a.test/app/sw.js", false},
      {"http://a.test/other/", "http://a.test/app/sw.js", false},
      {"http://a.test/app/", "http://b.test/app/sw.js", false},
      {"http://a.test:81/app/", "http://a.test/app/sw.js", false},
      {"data:text/plain,x", "data:text/javascript,x", false},
      {"ftp://a.test/app/", "ftp://a.test/app/sw.js", false},
      {"not a url", "http://a.test/sw.js", false},
  };
  for (const Case& test_case : cases) {
    // Names the failing row, since the rows share one expectation.
    SCOPED_TRACE(std::string(test_case.scope) + " " + test_case.script);
    EXPECT_EQ(ServiceWorkerContext::IsRegistrationAllowed(
                  GURL(test_case.scope), GURL(test_case.script)),
              test_case.allowed);
  }
}

TEST_F(ServiceWorkerContextTest, PathsKeepRegistrationsUntilCleared) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  {
    std::unique_ptr<ServiceWorkerContext> context = Make(dir.GetPath());
    ASSERT_EQ(Register(context.get(), "kept"), ServiceWorkerStatusCode::kOk);
  }
  {
    std::unique_ptr<ServiceWorkerContext> context = Make(dir.GetPath());
    ASSERT_EQ(context->GetRegistrationScopes(), std::vector<GURL>{kScope});
    const int64_t id = context->GetActiveVersionId(kScope);
    EXPECT_EQ(context->GetScriptSource(id), "kept");
    // A registration read back from the directory has to be startable too, not just listed.
    EXPECT_TRUE(StartScope(context.get(), kScope));
    // Another origin's clearing keeps it; clearing every origin does not.
    context->DeleteForOrigin(url::Origin::Create(GURL("http://b.test/")),
                             base::DoNothing());
    EXPECT_EQ(context->GetRegistrationScopes().size(), 1u);
    // No origin means all origins, so the registration of a.test goes as well.
    context->DeleteForOrigin(std::nullopt, base::DoNothing());
    task_environment_.RunUntilIdle();
    EXPECT_TRUE(context->GetRegistrationScopes().empty());
  }
  // Opening the directory once more shows that the clearing was stored and did not just empty the
  // previous context.
  std::unique_ptr<ServiceWorkerContext> context = Make(dir.GetPath());
  EXPECT_TRUE(context->GetRegistrationScopes().empty());
  std::unique_ptr<ServiceWorkerContext> in_memory = Make({});
  EXPECT_TRUE(in_memory->GetRegistrationScopes().empty());
}

}  // namespace
}  // namespace content
