/*
 * Follows cookie changes from a storage partition's cookie manager through the context's relay to
 * the callbacks on its change list. Delivery is asynchronous, so a test dispatches a change, runs
 * the task environment until idle and then reads log_, where a callback writes its label and the
 * cookie's name. The later tests cut the connection or send an invalid record and check that the
 * relay is listening again afterwards.
 */
#include "src/browser/cookie_change_relay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/functional/bind.h"
#include "platform/base/path_service.h"
#include "platform/base/test/task_environment.h"
#include "platform/content/public/browser/storage_partition.h"
#include "platform/mojo/bindings/validation.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/browser_names.h"

namespace vireo {
namespace {

// Only the name varies, since the log records nothing else. The other fields are filled so that
// the record passes validation.
net::CookieChangeInfo Change(const std::string& name) {
  net::CookieChangeInfo change;
  change.cookie.name = name;
  change.cookie.value = "v";
  change.cookie.domain = "a.test";
  change.cookie.path = "/";
  change.cause = net::CookieChangeCause::EXPLICIT;
  return change;
}

class CookieChangeRelayTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.CreateUniqueTempDir());
    base::PathService::ResetForTesting();
    ASSERT_TRUE(
        base::PathService::Override(kSessionDataDirPathKey, root_.GetPath()));
    const char* argv[] = {"vireo"};
    base::CommandLine::Init(1, argv);
    context_ = AppBrowserContext::ForPartition("cookies", true, {});
  }
  void TearDown() override {
    // Released while the relay and its list still exist, before DestroyAll ends them.
    subscriptions_.clear();
    AppBrowserContext::DestroyAll();
    base::CommandLine::Reset();
    base::PathService::ResetForTesting();
  }

  network::mojom::CookieManager* cookie_manager() {
    return context_->GetDefaultStoragePartition()
        ->GetCookieManagerForBrowserProcess();
  }
  CookieChangeList* list() {
    return context_->cookie_change_relay()->cookie_change_list();
  }
  // Subscribes a callback that notes `label` and the cookie's name.
  void Subscribe(const std::string& label) {
    // The subscription has to be stored: once it is destroyed, the callback leaves the list.
    subscriptions_.push_back(list()->Add(base::BindRepeating(
        [](std::vector<std::string>* log, std::string label,
           const net::CookieChangeInfo& change) {
          log->push_back(label + ":" + change.cookie.name);
        },
        &log_, label)));
  }

  base::test::TaskEnvironment task_environment_;
  base::ScopedTempDir root_;
  AppBrowserContext* context_ = nullptr;
  // Callbacks hold a pointer to this, and it is declared before the subscriptions so that it
  // outlives them.
  std::vector<std::string> log_;
  std::vector<base::CallbackListSubscription> subscriptions_;
};

TEST_F(CookieChangeRelayTest, ChangeReachesEverySubscriber) {
  Subscribe("a");
  Subscribe("b");
  cookie_manager()->DispatchCookieChangeForTesting(Change("x"));
  task_environment_.RunUntilIdle();
  // Callbacks run in the order in which they subscribed.
  EXPECT_EQ(log_, std::vector<std::string>({"a:x", "b:x"}));
}

TEST_F(CookieChangeRelayTest, SubscriberRemovingItselfLeavesTheOthers) {
  Subscribe("a");
  // Declared before it is assigned, because the callback needs its address in order to drop the
  // subscription.
  base::CallbackListSubscription self;
  self = list()->Add(base::BindRepeating(
      [](std::vector<std::string>* log, base::CallbackListSubscription* self,
         const net::CookieChangeInfo& change) {
        // Logs first, then gives up its own subscription while the list is still going through its
        // callbacks.
        log->push_back("self:" + change.cookie.name);
        *self = {};
      },
      &log_, &self));
  Subscribe("c");
  cookie_manager()->DispatchCookieChangeForTesting(Change("x"));
  // The same list is notified twice. "self" hears x and not y, and "c", which stands after the
  // removed entry, misses neither.
  cookie_manager()->DispatchCookieChangeForTesting(Change("y"));
  task_environment_.RunUntilIdle();
  EXPECT_EQ(log_,
            std::vector<std::string>({"a:x", "self:x", "c:x", "a:y", "c:y"}));
}

TEST_F(CookieChangeRelayTest, ReconnectsWhenThePipeIsCut) {
  Subscribe("a");
  cookie_manager()->DisconnectListenersForTesting();
  // Gives the relay the chance to notice the cut and connect again. A change dispatched before
  // that would have no listener to reach.
  task_environment_.RunUntilIdle();
  // Exactly one: the relay is back, and the cut listener no longer counts.
  EXPECT_EQ(cookie_manager()->GlobalListenerCountForTesting(), 1u);
  cookie_manager()->DispatchCookieChangeForTesting(Change("after"));
  task_environment_.RunUntilIdle();
  EXPECT_EQ(log_, std::vector<std::string>({"a:after"}));
}

TEST_F(CookieChangeRelayTest, InvalidRecordIsReportedAndDropped) {
  Subscribe("a");
  // Throws away errors recorded earlier, so that the single one expected below comes from this
  // test.
  mojo::internal::TakeValidationErrorsForTesting();
  net::CanonicalCookie bad;
  bad.name = "bad";
  // The raw call takes the cause as a number, which lets a value outside the enum onto the pipe.
  // The receiving side rejects the record, so the subscriber is not called.
  cookie_manager()->DispatchRawCookieChangeForTesting(bad, 9);
  task_environment_.RunUntilIdle();
  EXPECT_TRUE(log_.empty());
  std::vector<mojo::internal::ValidationErrorRecord> errors =
      mojo::internal::TakeValidationErrorsForTesting();
  // Asserted, since the next lines read the first entry.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].error, mojo::ValidationError::kUnknownEnumValue);
  EXPECT_EQ(errors[0].interface_name, "network.mojom.CookieChangeListener");
  // The relay listens again and hears the next valid change.
  cookie_manager()->DispatchCookieChangeForTesting(Change("ok"));
  task_environment_.RunUntilIdle();
  EXPECT_EQ(log_, std::vector<std::string>({"a:ok"}));
}

}  // namespace
}  // namespace vireo
