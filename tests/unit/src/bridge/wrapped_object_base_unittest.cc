/*
 * Checks how long a native object and its script wrapper live together, using objects that count
 * their own deletions through a pointer. The wrapper from EnsureWrapper is handed to script as a
 * global, the script reference is dropped, and a forced collection shows whether the object went
 * with it. The same steps then cover two special cases: collection after teardown has begun, and
 * native deletion while script still holds the wrapper. Unwrapping is checked separately against
 * values of the wrong kind.
 */
#include "src/bridge/wrapped_object_base.h"

#include <gtest/gtest.h>

#include "platform/gin/teardown_state.h"
#include "src/bridge/binding_names.h"
#include "tests/support/node/node_test_environment.h"
#include "tests/unit/src/bridge/bridge_test_objects.h"

namespace vireo {
namespace {

using test::CountedObject;
using test::OtherObject;

class WrappedObjectBaseTest : public testing::Test {
 protected:
  // The teardown flags are set through free functions rather than env_, so without this reset they
  // could still hold in the next test and keep its collections from deleting anything.
  void TearDown() override { gin::ResetTeardownFlagsForTesting(); }

  // Hands `object`'s wrapper to script as `globalThis.wrapped`, keeping no
  // local handle on it.
  void ExposeToScript(CountedObject* object) {
    // This scope closes on return and takes the local handle with it. A local still open in the
    // caller would root the wrapper and hide what collection does.
    v8::HandleScope scope(env_.isolate());
    v8::Local<v8::Object> wrapper =
        object->EnsureWrapper(env_.isolate(), &CountedObject::kWrapperInfo);
    ASSERT_FALSE(wrapper.IsEmpty());
    ASSERT_TRUE(env_.context()
                    ->Global()
                    ->Set(env_.context(),
                          gin::StringToV8(env_.isolate(), "wrapped"), wrapper)
                    .FromMaybe(false));
  }

  test::NodeTestEnvironment env_;
};

TEST_F(WrappedObjectBaseTest, OneWrapperPerObjectDeletedOnceAfterCollection) {
  int deletions = 0;
  auto* object = new CountedObject(&deletions);
  {
    v8::HandleScope scope(env_.isolate());
    v8::Local<v8::Object> first =
        object->EnsureWrapper(env_.isolate(), &CountedObject::kWrapperInfo);
    v8::Local<v8::Object> second =
        object->EnsureWrapper(env_.isolate(), &CountedObject::kWrapperInfo);
    EXPECT_TRUE(first->StrictEquals(second));
    EXPECT_EQ(object, UnwrapWrappedObject(env_.isolate(), first,
                                          &CountedObject::kWrapperInfo));
  }
  ExposeToScript(object);
  env_.CollectGarbage();
  EXPECT_EQ(0, deletions) << "a reachable wrapper keeps its object";

  env_.RunScript("delete globalThis.wrapped;");
  env_.CollectGarbage();
  EXPECT_EQ(1, deletions);
  env_.CollectGarbage();
  EXPECT_EQ(1, deletions);
}

TEST_F(WrappedObjectBaseTest, CollectionDeletesNothingOnceTeardownBegan) {
  int deletions = 0;
  auto* object = new CountedObject(&deletions);
  ExposeToScript(object);
  env_.RunScript("delete globalThis.wrapped;");
  // Both flags are set after the script reference is gone and before the collection. The wrapper
  // is already unreachable by then, so a count of 0 comes from the teardown state and not from a
  // surviving reference.
  gin::SetCheckpointInstalledFlag();
  gin::SetExitCleanupBegunFlag();
  env_.CollectGarbage();
  EXPECT_EQ(0, deletions);
  // Exit clean-up owns it now.
  delete object;
}

TEST_F(WrappedObjectBaseTest, UnwrapRefusesOtherTagsPlainObjectsAndPrimitives) {
  int deletions = 0;
  auto* object = new CountedObject(&deletions);
  auto* other = new OtherObject();
  v8::Isolate* isolate = env_.isolate();
  v8::Local<v8::Object> other_wrapper =
      other->EnsureWrapper(isolate, &OtherObject::kWrapperInfo);
  ASSERT_FALSE(other_wrapper.IsEmpty());
  const v8::Local<v8::Value> kRefused[] = {
      other_wrapper,          env_.RunScript("({})"), env_.RunScript("[1]"),
      env_.RunScript("7"),    env_.RunScript("null"), env_.RunScript("'text'"),
      v8::Undefined(isolate),
  };
  for (size_t i = 0; i < std::size(kRefused); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(nullptr, UnwrapWrappedObject(isolate, kRefused[i],
                                           &CountedObject::kWrapperInfo));
    EXPECT_FALSE(
        IsWrappedObjectOfType(kRefused[i], &CountedObject::kWrapperInfo));
  }
  EXPECT_TRUE(IsWrappedObjectOfType(other_wrapper, &OtherObject::kWrapperInfo));
  delete other;
  delete object;
}

TEST_F(WrappedObjectBaseTest, NativeDeletionLeavesAWrapperThatReadsDestroyed) {
  int deletions = 0;
  auto* object = new CountedObject(&deletions);
  ExposeToScript(object);
  EXPECT_EQ("abab", env_.RunScriptToString("wrapped.repeat('ab', 2)"));

  // Script still holds the wrapper at this point, so it outlives the object and has to be cut
  // loose from the freed memory.
  delete object;
  v8::Local<v8::Value> wrapper = env_.RunScript("wrapped");
  EXPECT_EQ(nullptr, UnwrapWrappedObject(env_.isolate(), wrapper,
                                         &CountedObject::kWrapperInfo));
  EXPECT_TRUE(IsWrappedObjectDestroyed(wrapper.As<v8::Object>()));
  // The destroyed error wins over the argument errors.
  for (const char* call : {"wrapped.repeat('ab', 2)", "wrapped.repeat()",
                           "wrapped.repeat(1, 'x')"}) {
    SCOPED_TRACE(call);
    // The script returns 'ran' if the call gets through and the error's text if it throws, so one
    // string comparison checks both that it threw and what it threw.
    EXPECT_EQ(std::string("TypeError: ") + kDestroyedObjectError,
              env_.RunScriptToString(std::string("try { ") + call +
                                     "; 'ran' } catch (e) { String(e) }"));
  }
  env_.RunScript("delete globalThis.wrapped;");
  env_.CollectGarbage();
  // Collecting the leftover wrapper must not delete the object again: the count is still the 1
  // from the native delete.
  EXPECT_EQ(1, deletions);
}

}  // namespace
}  // namespace vireo
