/*
 * Checks the lifetime of native objects that are destroyed at exit and of objects known by number.
 * Test classes record their hooks and destructors in a journal or a flag owned by the test, so
 * order and count can be compared after the objects are gone.
 */
#include "src/bridge/exit_cleanup_registrant.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/bridge/numbered_object_base.h"

namespace vireo {
namespace {

// Journals its exit hook and destruction.
class Registrant : public ExitCleanupRegistrant {
 public:
  // Only the pointer to the journal is kept, so the journal must outlive the object, whose
  // destructor still writes to it.
  Registrant(std::string name, std::vector<std::string>* journal)
      : name_(std::move(name)), journal_(journal) {}
  ~Registrant() override { journal_->push_back("~" + name_); }

  // Registers another object from its hook, as shutdown code may.
  void set_spawn_on_exit(bool spawn) { spawn_on_exit_ = spawn; }

 protected:
  void OnExitCleanup() override {
    journal_->push_back("hook " + name_);
    if (spawn_on_exit_) {
      // Nobody keeps the pointer: the new object registers itself and is destroyed by the
      // DestroyAll run in progress.
      new Registrant(name_ + "+", journal_);
    }
  }

 private:
  const std::string name_;
  std::vector<std::string>* const journal_;
  bool spawn_on_exit_ = false;
};

// With `b` deleted, the order is d, c, a. The hook of `c` creates `c+`, which is now the newest
// and so goes before `a`.
TEST(ExitCleanupRegistrantTest, DestroysNewestFirstAndSkipsDestroyedOnes) {
  std::vector<std::string> journal;
  new Registrant("a", &journal);
  auto* b = new Registrant("b", &journal);
  auto* c = new Registrant("c", &journal);
  new Registrant("d", &journal);
  c->set_spawn_on_exit(true);
  delete b;
  // Removes the `~b` entry, leaving only what DestroyAll causes.
  journal.clear();

  ExitCleanupRegistrant::DestroyAll();
  EXPECT_EQ((std::vector<std::string>{"hook d", "~d", "hook c", "~c", "hook c+",
                                      "~c+", "hook a", "~a"}),
            journal);
}

// Reports its destruction through a flag, which must outlive it.
class Numbered : public NumberedObjectBase {
 public:
  explicit Numbered(bool* deleted) : deleted_(deleted) {}
  ~Numbered() override { *deleted_ = true; }

 private:
  bool* const deleted_;
};

TEST(NumberedObjectBaseTest, IdsIncreaseAndDestroyClosureRunsOnce) {
  bool first_deleted = false;
  bool second_deleted = false;
  auto* first = new Numbered(&first_deleted);
  auto* second = new Numbered(&second_deleted);
  EXPECT_GE(first->id(), 1);
  // Holds because nothing else takes a number between the two constructions.
  EXPECT_EQ(first->id() + 1, second->id());

  base::OnceClosure destroy = first->GetDestroyClosure();
  base::OnceClosure late = second->GetDestroyClosure();
  std::move(destroy).Run();
  EXPECT_TRUE(first_deleted);
  // Deletes the object while its closure is still pending.
  delete second;
  // The object is gone: the closure does nothing.
  std::move(late).Run();
  EXPECT_TRUE(second_deleted);
}

TEST(NumberedObjectBaseTest, IdTravelsAsUserDataOfEngineObjects) {
  bool deleted = false;
  auto first = std::make_unique<Numbered>(&deleted);
  auto second = std::make_unique<Numbered>(&deleted);
  base::SupportsUserData engine_object;
  // 0 means that no id is attached, and a null object gives the same answer. Real ids start at 1
  // or above, so the two cannot be confused.
  EXPECT_EQ(NumberedObjectBase::GetIdFromUserData(&engine_object), 0);
  EXPECT_EQ(NumberedObjectBase::GetIdFromUserData(nullptr), 0);
  first->AttachIdAsUserData(&engine_object);
  EXPECT_EQ(NumberedObjectBase::GetIdFromUserData(&engine_object), first->id());
  // Attaching a second id replaces the first.
  second->AttachIdAsUserData(&engine_object);
  EXPECT_EQ(NumberedObjectBase::GetIdFromUserData(&engine_object),
            second->id());
}

}  // namespace
}  // namespace vireo
