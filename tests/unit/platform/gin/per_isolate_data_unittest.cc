/*
 * Checks the dispose notifications that PerIsolateData sends to its observers, and the object
 * templates that ObjectTemplateBuilder makes. The first test sends the notifications by hand while
 * the environment is still alive, then reads the journal that the observers share.
 */
#include "platform/gin/per_isolate_data.h"

#include <gtest/gtest.h>
#include <v8-function.h>

#include <string>
#include <vector>

#include "platform/gin/converter.h"
#include "platform/gin/object_template_builder.h"
#include "platform/gin/wrapper_info.h"
#include "tests/support/node/node_test_environment.h"

namespace gin {
namespace {

// Journals its notifications; may remove another observer when told.
class JournalingObserver : public IsolateDisposeObserver {
 public:
  JournalingObserver(std::string name, std::vector<std::string>* journal)
      : name_(std::move(name)), journal_(journal) {}
  ~JournalingObserver() override = default;

  void set_removes(PerIsolateData* data, IsolateDisposeObserver* other) {
    data_ = data;
    removes_ = other;
  }

  void OnIsolateWillDispose() override {
    journal_->push_back("will " + name_);
    // The removal happens from inside a notification, so PerIsolateData must bear a change to its
    // observers while it is telling them. set_removes() sets both pointers, so data_ is set
    // whenever this one is.
    if (removes_) {
      data_->RemoveDisposeObserver(removes_);
    }
  }
  void OnIsolateDisposed() override { journal_->push_back("did " + name_); }

 private:
  const std::string name_;
  std::vector<std::string>* const journal_;
  PerIsolateData* data_ = nullptr;
  IsolateDisposeObserver* removes_ = nullptr;
};

TEST(PerIsolateDataTest, TellsEachObserverOnceAndSkipsRemovedOnes) {
  vireo::test::NodeTestEnvironment env;
  std::vector<std::string> journal;
  {
    PerIsolateData* data = PerIsolateData::From(env.isolate());
    ASSERT_TRUE(data);
    EXPECT_EQ(env.isolate(), data->isolate());
    JournalingObserver a("a", &journal);
    JournalingObserver b("b", &journal);
    JournalingObserver c("c", &journal);
    data->AddDisposeObserver(&a);
    data->AddDisposeObserver(&b);
    data->AddDisposeObserver(&c);
    // b is dropped during a's own notification, before its turn, while c is removed ahead of time.
    // Neither may appear in the journal.
    a.set_removes(data, &b);
    data->RemoveDisposeObserver(&c);
    data->NotifyIsolateWillDispose();
    // The repeat must reach nobody, or the journal would hold "will a" twice; the same goes for
    // the second stage.
    data->NotifyIsolateWillDispose();
    data->NotifyIsolateDisposed();
    data->NotifyIsolateDisposed();
  }
  EXPECT_EQ((std::vector<std::string>{"will a", "did a"}), journal);
}

TEST(ObjectTemplateBuilderTest, TemplatesHaveTwoFieldsAndRefuseConstruction) {
  vireo::test::NodeTestEnvironment env;
  v8::Isolate* isolate = env.isolate();
  v8::Local<v8::ObjectTemplate> templ =
      ObjectTemplateBuilder(isolate, "Thing")
          .SetValue("answer", v8::Integer::New(isolate, 42))
          .Build();
  EXPECT_EQ(kNumberOfInternalFields, templ->InternalFieldCount());
  v8::Local<v8::Object> thing =
      templ->NewInstance(env.context()).ToLocalChecked();
  EXPECT_EQ(kNumberOfInternalFields, thing->InternalFieldCount());
  // Puts the object on the global so that scripts can name it. FromMaybe(false) turns an exception
  // during the set into a failed assertion.
  ASSERT_TRUE(env.context()
                  ->Global()
                  ->Set(env.context(), StringToV8(isolate, "thing"), thing)
                  .FromMaybe(false));
  EXPECT_EQ("42", env.RunScriptToString("thing.answer"));
  // The constructor is reached through an instance, and the name given to the builder appears in
  // the error. The value of the catch block is the script's result, so String(e) is what comes
  // back.
  EXPECT_EQ("TypeError: Thing objects cannot be constructed from script",
            env.RunScriptToString("try { new thing.constructor() } catch (e) "
                                  "{ String(e) }"));
}

}  // namespace
}  // namespace gin
