/*
 * Checks both reset policies of an event, and that a signal from one thread releases a wait in
 * another.
 */
#include "platform/base/synchronization/waitable_event.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/base/test/test_timeouts.h"
#include "platform/base/time/time.h"

namespace base {
namespace {

TEST(WaitableEventTest, ResetPolicies) {
  WaitableEvent manual(WaitableEvent::ResetPolicy::MANUAL,
                       WaitableEvent::InitialState::SIGNALED);
  EXPECT_TRUE(manual.IsSignaled());
  // A zero timeout makes the wait a poll, so the test never blocks here.
  EXPECT_TRUE(manual.TimedWait(TimeDelta()));
  manual.Reset();
  EXPECT_FALSE(manual.TimedWait(TimeDelta()));

  WaitableEvent automatic(WaitableEvent::ResetPolicy::AUTOMATIC);
  automatic.Signal();
  EXPECT_TRUE(automatic.TimedWait(TimeDelta()));
  // The wait consumed the signal.
  EXPECT_FALSE(automatic.IsSignaled());
}

TEST(WaitableEventTest, SignalFromAnotherThreadReleasesTheWaiter) {
  WaitableEvent event;
  std::thread signaler([&event] { event.Signal(); });
  // The signal may come before or during the wait, and either must succeed; the timeout turns a
  // lost signal into a failure.
  EXPECT_TRUE(event.TimedWait(TestTimeouts::action_timeout()));
  signaler.join();
}

}  // namespace
}  // namespace base
