// The store's gate for picked and dropped paths, over a rule table of the
// test's own.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/test/task_environment.h"
#include "platform/network/url/gurl.h"
#include "src/browser/file_access_path_rules.h"
#include "src/browser/file_access_permission_store.h"

namespace vireo {
namespace {

using Store = FileAccessPermissionStore;
using Kind = Store::HandleKind;

// With the key -1 a path is taken as written and not placed below a known folder. One rule of each
// kind is enough to tell the kinds apart.
const std::vector<PathRuleEntry> kTable = {
    {-1, "/nowhere-g/all", BlockKind::kBlockAll},
    {-1, "/nowhere-g/dirs", BlockKind::kBlockNestedDirectories},
    {-1, "/nowhere-g/only", BlockKind::kBlockOnlyThis},
};

// One call of the prompt, kept as plain values; the defaulted comparison lets a test match whole
// lists, order included.
struct Prompted {
  std::string origin;
  std::string path;
  bool is_directory;
  bool operator==(const Prompted&) const = default;
};

class SensitiveGateTest : public testing::Test {
 protected:
  void SetUp() override {
    // The prompt notes what it was asked and answers at once. It reads prompt_answer_ when it
    // runs, so a test can change the answer after SetUp.
    store_.SetRestrictedPrompt(base::BindRepeating(
        [](SensitiveGateTest* self, const url::Origin& origin,
           const base::FilePath& path, bool is_directory,
           Store::SensitiveCallback answer) {
          self->prompted_.push_back(
              {origin.Serialize(), path.value(), is_directory});
          std::move(answer).Run(self->prompt_answer_);
        },
        this));
  }

  // Starts a check; its answer lands in `answers_` under `name`.
  void Confirm(const std::string& name,
               const char* path,
               Kind kind,
               int32_t user_action = Store::kOpenPickerAction,
               Store::PathKind path_kind = Store::PathKind::kLocal) {
    store_.ConfirmSensitiveAccess(
        origin_, {path_kind, base::FilePath(path), "name"}, kind, user_action,
        base::BindOnce(
            [](std::vector<std::string>* answers, std::string name,
               int32_t answer) {
              // The codes are 0 for allowed, 1 for try again and 2 for aborted, so a blocked file
              // sent back by the prompt is noted as "all-file=1".
              answers->push_back(name + "=" + std::to_string(answer));
            },
            &answers_, name));
  }

  // Comes before the store, so that the task runner exists for as long as the store does.
  base::test::TaskEnvironment environment_;
  Store store_;
  const url::Origin origin_ =
      url::Origin::Create(GURL("https://pages.example"));
  // Try again differs from the gate's own answers in these tests, allowed and aborted, so a 1
  // shows that the answer came from the prompt.
  int32_t prompt_answer_ = Store::kSensitiveTryAgain;
  std::vector<Prompted> prompted_;
  std::vector<std::string> answers_;
};

// Checks that arrive before the rules are built wait for them, and start
// in the order they came; only blocked paths reach the prompt, whose
// answer each check gets.
TEST_F(SensitiveGateTest, EarlyChecksRunAfterTheBuildInOrder) {
  // Only starts the build; the rules are ready once the loop has run, so the checks below have to
  // wait.
  store_.RebuildPathRules(kTable);
  Confirm("all-file", "/nowhere-g/all/a.txt", Kind::kFile);
  Confirm("dirs-file", "/nowhere-g/dirs/a.txt", Kind::kFile);
  Confirm("dirs-dir", "/nowhere-g/dirs/sub", Kind::kDirectory);
  Confirm("only-dir", "/nowhere-g/only/sub", Kind::kDirectory);
  Confirm("only-itself", "/nowhere-g/only", Kind::kDirectory);
  // This folder has no rule of its own, but it contains the folders that do, and access to it
  // would reach them.
  Confirm("holds-rules", "/nowhere-g", Kind::kDirectory);
  Confirm("elsewhere", "/nowhere-h/a.txt", Kind::kFile);
  // An external path is allowed at once, under a rule or not.
  Confirm("external", "/nowhere-g/all/b.txt", Kind::kFile,
          Store::kOpenPickerAction, Store::PathKind::kExternal);
  // Nothing has run the loop yet, so an answer here can only have been given inside the call
  // itself.
  EXPECT_EQ(answers_, std::vector<std::string>{"external=0"});
  EXPECT_TRUE(prompted_.empty());

  environment_.RunUntilIdle();
  EXPECT_EQ(answers_, (std::vector<std::string>{
                          "external=0", "all-file=1", "dirs-file=0",
                          "dirs-dir=1", "only-dir=0", "only-itself=1",
                          "holds-rules=1", "elsewhere=0"}));
  const std::string origin = "https://pages.example";
  // These are the four checks answered with 1 above; the allowed ones never reached the prompt.
  EXPECT_EQ(prompted_,
            (std::vector<Prompted>{{origin, "/nowhere-g/all/a.txt", false},
                                   {origin, "/nowhere-g/dirs/sub", true},
                                   {origin, "/nowhere-g/only", true},
                                   {origin, "/nowhere-g", true}}));
}

// Without a user action a blocked path is aborted unasked; the other
// actions ask; no prompt aborts.
TEST_F(SensitiveGateTest, UserActionsAndAMissingPrompt) {
  store_.RebuildPathRules(kTable);
  // With a prompt that would allow everything, the 2 of "none-blocked" proves that it was not
  // asked.
  prompt_answer_ = Store::kSensitiveAllow;
  Confirm("none-blocked", "/nowhere-g/all/a", Kind::kFile,
          Store::kNoUserAction);
  Confirm("none-allowed", "/nowhere-h/a", Kind::kFile, Store::kNoUserAction);
  Confirm("save", "/nowhere-g/all/b", Kind::kFile, Store::kSavePickerAction);
  Confirm("drop", "/nowhere-g/all/c", Kind::kDirectory,
          Store::kDragAndDropAction);
  environment_.RunUntilIdle();
  EXPECT_EQ(answers_,
            (std::vector<std::string>{"none-blocked=2", "none-allowed=0",
                                      "save=0", "drop=0"}));
  // Only "save" and "drop" count: one check had no user action, the other no blocked path.
  EXPECT_EQ(prompted_.size(), 2u);

  answers_.clear();
  // An empty callback removes the prompt. The rules built above still apply, so the path is
  // blocked with nobody to ask, and the check ends as aborted.
  store_.SetRestrictedPrompt({});
  Confirm("unheard", "/nowhere-g/all/d", Kind::kFile);
  environment_.RunUntilIdle();
  EXPECT_EQ(answers_, std::vector<std::string>{"unheard=2"});
}

}  // namespace
}  // namespace vireo
