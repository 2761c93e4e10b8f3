/*
 * Checks how a NavigationController keeps its list of entries while pages are loaded, revisited,
 * removed and restored. The pages are data: URLs ending in one letter, so a whole history can be
 * compared as a short text such as "ab[c]". A navigation starts in one call and commits while the
 * task loop runs; the tests run the loop until idle, or look at the pending state before doing so.
 * An observer on the same contents records the commits, which tells a real navigation from a call
 * that did nothing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/test/task_environment.h"
#include "platform/content/public/browser/content_browser_client.h"
#include "platform/content/public/browser/navigation_controller.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/browser/web_contents_observer.h"
#include "platform/content/public/common/content_client.h"

namespace content {
namespace {

// The letter must stay the last character of the URL, because Entries() labels an entry by it:
// Page('a') is "data:text/html,a".
std::string Page(char name) {
  return std::string("data:text/html,") + name;
}

class CommitCounter : public WebContentsObserver {
 public:
  explicit CommitCounter(WebContents* contents)
      : WebContentsObserver(contents) {}
  void NavigationEntryCommitted(const LoadCommittedDetails& details) override {
    committed.push_back(details.entry->GetURL().spec());
  }
  std::vector<std::string> committed;
};

class NavigationHistoryTest : public testing::Test {
 protected:
  void SetUp() override {
    SetContentClient(&content_client_);
    content_client_.set_browser_for_testing(&browser_client_);
    contents_ = WebContents::Create(WebContents::CreateParams(nullptr));
    controller_ = contents_->GetController();
    counter_ = std::make_unique<CommitCounter>(contents_.get());
  }
  void TearDown() override {
    // The counter observes the contents, so it goes before them, and the contents go before the
    // client is uninstalled.
    counter_.reset();
    contents_.reset();
    content_client_.set_browser_for_testing(nullptr);
    SetContentClient(nullptr);
  }

  void Load(char name) {
    controller_->LoadURLWithParams(
        NavigationController::LoadURLParams(GURL(Page(name))));
    task_environment_.RunUntilIdle();
  }

  // The entries' last URL characters, the current one in brackets.
  std::string Entries() {
    // Entries a, b and c with current index 1 give "a[b]c". The initial entry is shown as "*"
    // without reaching the substr call, which would throw on an empty URL.
    std::string text;
    for (int i = 0; i < controller_->GetEntryCount(); ++i) {
      NavigationEntry* entry = controller_->GetEntryAtIndex(i);
      const std::string spec = entry->GetURL().spec();
      const std::string name =
          entry->IsInitialEntry() ? "*" : spec.substr(spec.size() - 1);
      text +=
          i == controller_->GetCurrentEntryIndex() ? "[" + name + "]" : name;
    }
    return text;
  }

  base::test::TaskEnvironment task_environment_;
  ContentClient content_client_;
  ContentBrowserClient browser_client_;
  std::unique_ptr<WebContents> contents_;
  NavigationController* controller_ = nullptr;
  std::unique_ptr<CommitCounter> counter_;
};

TEST_F(NavigationHistoryTest, AFreshContentsHoldsItsInitialEntry) {
  EXPECT_EQ(Entries(), "[*]");
  EXPECT_FALSE(controller_->CanGoBack());
  EXPECT_FALSE(controller_->CanGoForward());
  // Nothing to reload yet.
  controller_->Reload(NavigationController::ReloadType::NORMAL, true);
  task_environment_.RunUntilIdle();
  EXPECT_TRUE(counter_->committed.empty());
  // The first navigation replaces it.
  Load('a');
  EXPECT_EQ(Entries(), "[a]");
}

TEST_F(NavigationHistoryTest, MovingThroughTheHistoryKeepsItsEntries) {
  Load('a');
  Load('b');
  Load('c');
  EXPECT_EQ(Entries(), "ab[c]");
  controller_->GoBack();
  // The pending entry is the current one until it commits.
  EXPECT_EQ(controller_->GetCurrentEntryIndex(), 1);
  EXPECT_EQ(controller_->GetLastCommittedEntryIndex(), 2);
  task_environment_.RunUntilIdle();
  EXPECT_EQ(Entries(), "a[b]c");
  EXPECT_EQ(contents_->GetLastCommittedURL().spec(), Page('b'));
  // The current index is 1, so -1 leads to entry 0 while -2 would fall before the start. An offset
  // of 0 is refused as well, although entry 1 exists.
  EXPECT_TRUE(controller_->CanGoToOffset(-1));
  EXPECT_FALSE(controller_->CanGoToOffset(-2));
  EXPECT_FALSE(controller_->CanGoToOffset(0));
  controller_->GoToOffset(-2);  // Out of range: nothing happens.
  controller_->GoForward();
  task_environment_.RunUntilIdle();
  EXPECT_EQ(Entries(), "ab[c]");
  controller_->GoToIndex(0);
  task_environment_.RunUntilIdle();
  EXPECT_EQ(Entries(), "[a]bc");
  controller_->Reload(NavigationController::ReloadType::BYPASSING_CACHE, true);
  task_environment_.RunUntilIdle();
  EXPECT_EQ(Entries(), "[a]bc");
  // A new page after going back drops the entries ahead.
  Load('d');
  EXPECT_EQ(Entries(), "a[d]");
  // Three loads, back, forward, the move to index 0, the reload and the load of d make eight. The
  // refused GoToOffset(-2) adds none.
  EXPECT_EQ(counter_->committed.size(), 8u);
}

TEST_F(NavigationHistoryTest, RemovingAndPruning) {
  Load('a');
  Load('b');
  Load('c');
  controller_->GoBack();
  // The loop has not run since GoBack, so index 1 is pending while index 2 is still the last
  // committed one. Neither can be removed, and pruning is refused in this state.
  EXPECT_FALSE(controller_->RemoveEntryAtIndex(1));  // Pending.
  EXPECT_FALSE(controller_->RemoveEntryAtIndex(2));  // Last committed.
  EXPECT_FALSE(controller_->CanPruneAllButLastCommitted());
  task_environment_.RunUntilIdle();
  // Three entries make 0 to 2 the valid indices; 3 and -1 lie just outside.
  EXPECT_FALSE(controller_->RemoveEntryAtIndex(3));
  EXPECT_FALSE(controller_->RemoveEntryAtIndex(-1));
  EXPECT_TRUE(controller_->RemoveEntryAtIndex(0));
  // Removing an entry ahead of the current one moves b from index 1 to 0, and b stays current.
  EXPECT_EQ(Entries(), "[b]c");
  ASSERT_TRUE(controller_->CanPruneAllButLastCommitted());
  controller_->PruneAllButLastCommitted();
  EXPECT_EQ(Entries(), "[b]");
}

TEST_F(NavigationHistoryTest, ARestoredHistoryLoadsWhenAsked) {
  std::vector<std::unique_ptr<NavigationEntry>> entries;
  for (char name : {'a', 'b', 'c'}) {
    entries.push_back(std::make_unique<NavigationEntry>(GURL(Page(name)), 0));
  }
  // The length is passed because the text starts with a null byte, where a plain C string would
  // end. The later comparison shows that the bytes survive both the restore and the load.
  entries[1]->SetPageState(std::string("\0state", 6));
  // Takes the entries out of the vector and makes index 1 current, but loads nothing: no commit is
  // expected even after the loop has run.
  controller_->Restore(1, NavigationController::RestoreType::kRestored,
                       &entries);
  EXPECT_TRUE(entries.empty());
  task_environment_.RunUntilIdle();
  EXPECT_TRUE(counter_->committed.empty());
  controller_->LoadIfNecessary();
  // Called again before the first load could commit; the pair must still give a single commit of
  // b.
  controller_->LoadIfNecessary();
  task_environment_.RunUntilIdle();
  EXPECT_EQ(counter_->committed, std::vector<std::string>{Page('b')});
  EXPECT_EQ(Entries(), "a[b]c");
  EXPECT_EQ(controller_->GetEntryAtIndex(1)->GetPageState(),
            std::string("\0state", 6));
  controller_->GoBack();
  task_environment_.RunUntilIdle();
  EXPECT_EQ(Entries(), "[a]bc");
}

}  // namespace
}  // namespace content
