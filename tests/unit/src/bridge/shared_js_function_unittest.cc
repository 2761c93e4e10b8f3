#include "src/bridge/shared_js_function.h"

#include <gtest/gtest.h>
#include <v8-persistent-handle.h>

#include "platform/base/functional/bind.h"
#include "platform/base/synchronization/waitable_event.h"
#include "platform/base/task/thread_pool.h"
#include "platform/base/test/test_timeouts.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

class SharedJsFunctionTest : public testing::Test {
 protected:
  test::NodeTestEnvironment env_;
};

TEST_F(SharedJsFunctionTest, LastReleaseOffThreadDisposesOnTheIsolateThread) {
  SharedJsFunction handle;
  v8::Global<v8::Function> watcher;
  {
    v8::HandleScope scope(env_.isolate());
    v8::Local<v8::Function> function =
        env_.RunScript("(() => () => 1)()").As<v8::Function>();
    handle = SharedJsFunction::Create(env_.isolate(), function);
    watcher.Reset(env_.isolate(), function);
    watcher.SetWeak();
  }
  ASSERT_TRUE(handle.HasFunction());

  // The main thread blocks, running no task, while the pool drops the copy.
  base::WaitableEvent released;
  base::ThreadPool::PostTask(
      FROM_HERE, base::BindOnce(
                     [](SharedJsFunction last, base::WaitableEvent* done) {
                       last = SharedJsFunction();
                       done->Signal();
                     },
                     std::move(handle), &released));
  ASSERT_TRUE(released.TimedWait(base::TestTimeouts::action_timeout()));
  // The disposal was posted to this thread and has not run yet.
  env_.CollectGarbage();
  EXPECT_FALSE(watcher.IsEmpty());

  env_.RunUntilIdle();
  env_.CollectGarbage();
  EXPECT_TRUE(watcher.IsEmpty());
}

TEST_F(SharedJsFunctionTest, HoldsAFunctionOnlyWhenGivenOne) {
  EXPECT_FALSE(SharedJsFunction().HasFunction());
  SharedJsFunction empty =
      SharedJsFunction::Create(env_.isolate(), v8::Local<v8::Function>());
  EXPECT_FALSE(empty.HasFunction());
  EXPECT_TRUE(empty.LocalFunction(env_.isolate()).IsEmpty());
  SharedJsFunction held = SharedJsFunction::Create(
      env_.isolate(), env_.RunScript("(() => 1)").As<v8::Function>());
  SharedJsFunction copy = held;
  held = SharedJsFunction();
  EXPECT_TRUE(copy.HasFunction());
}

TEST_F(SharedJsFunctionTest, IsolateBoundHandleCopyOutlivesTheOriginal) {
  auto original = std::make_unique<IsolateBoundHandle>(
      env_.isolate(), env_.RunScript("({ answer: 42 })"));
  IsolateBoundHandle copy(*original);
  IsolateBoundHandle assigned;
  assigned = *original;
  original.reset();
  env_.CollectGarbage();
  for (const IsolateBoundHandle* handle : {&copy, &assigned}) {
    ASSERT_FALSE(handle->IsEmpty());
    EXPECT_EQ(env_.isolate(), handle->isolate());
    EXPECT_TRUE(handle->Get()->IsObject());
  }
}

}  // namespace
}  // namespace vireo
