/*
 * Checks that thread and sequence checkers belong to the first thread that checks them and reject
 * others until detached. The death tests need DCHECKs to be enabled.
 */
#include "platform/base/threading/thread_checker.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/base/threading/sequence_checker.h"

namespace base {
namespace {

TEST(ThreadCheckerTest, BindsToTheFirstThreadThatChecks) {
  ThreadChecker checker;
  bool on_other = false;
  // Made here, first checked there: the other thread owns it.
  std::thread([&] { on_other = checker.CalledOnValidThread(); }).join();
  EXPECT_TRUE(on_other);
  EXPECT_FALSE(checker.CalledOnValidThread());
  // Forgets the owner, so the next check binds the checker to the main thread.
  checker.DetachFromThread();
  EXPECT_TRUE(checker.CalledOnValidThread());
}

TEST(ThreadCheckerDeathTest, UseFromASecondThreadFails) {
  THREAD_CHECKER(checker);
  DCHECK_CALLED_ON_VALID_THREAD(checker);
  EXPECT_DEATH(
      std::thread([&] { DCHECK_CALLED_ON_VALID_THREAD(checker); }).join(),
      "wrong thread");
}

TEST(SequenceCheckerDeathTest, UseFromASecondThreadFails) {
  SEQUENCE_CHECKER(checker);
  DCHECK_CALLED_ON_VALID_SEQUENCE(checker);
  EXPECT_DEATH(
      std::thread([&] { DCHECK_CALLED_ON_VALID_SEQUENCE(checker); }).join(),
      "wrong sequence");
  // EXPECT_DEATH ran its statement in a child process, so here the checker is still bound to the
  // main thread and must be detached first.
  DETACH_FROM_SEQUENCE(checker);
  std::thread([&] { DCHECK_CALLED_ON_VALID_SEQUENCE(checker); }).join();
}

}  // namespace
}  // namespace base
