/*
 * Exercises loading file icons in the background, caching them and cancelling the loads. A fake
 * shell supplies a solid colour for a registered path, a load answers through a callback once the
 * task environment runs, and a later lookup finds the image in the manager's cache. A task tracker
 * passed with each load can call it off. The fake icons and the journal of shell calls are static,
 * so the fixture resets them around tests.
 */
#include "platform/ui/base/icon_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/base/functional/bind.h"
#include "platform/base/platform_journal.h"
#include "platform/base/task/cancelable_task_tracker.h"
#include "platform/base/test/task_environment.h"

namespace ui {
namespace {

using IconSize = IconManager::IconSize;

class IconManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    // Icons or journal entries left by an earlier test would change what loads find and what
    // ShellReads counts.
    IconManager::ClearShellIconsForTesting();
    base::PlatformJournal::ClearForTesting();
  }
  void TearDown() override { IconManager::ClearShellIconsForTesting(); }

  // Starts a load whose result lands in `*out`.
  void Load(IconManager& manager,
            const std::string& path,
            IconSize size,
            float scale,
            base::CancelableTaskTracker& tracker,
            std::optional<gfx::Image>* out) {
    // The callback keeps the bare `out` pointer, so the optional must outlive the load unless the
    // load is cancelled.
    manager.LoadIcon(
        base::FilePath(path), size, scale,
        base::BindOnce([](std::optional<gfx::Image>* out,
                          gfx::Image image) { *out = std::move(image); },
                       out),
        &tracker);
  }

  size_t ShellReads() {
    size_t reads = 0;
    for (const std::string& entry :
         base::PlatformJournal::EntriesForTesting()) {
      // rfind with position 0 can match at the start alone, which makes it a prefix test; the
      // resulting bool adds 1 or 0.
      reads += entry.rfind("shell.ExtractIcon(", 0) == 0;
    }
    return reads;
  }

  base::test::TaskEnvironment env_;
};

TEST_F(IconManagerTest, LoadsKnownIconsAtTheirSizeAndCachesThem) {
  IconManager::SetShellIconForTesting(base::FilePath("/docs/a.txt"),
                                      0xFF336699);
  IconManager manager;
  base::CancelableTaskTracker tracker;
  // The expected side is the size's base length times the scale, so a normal icon of 32 at scale 2
  // is 64 pixels wide.
  struct Case {
    IconSize size;
    float scale;
    int pixels;
  } cases[] = {{IconSize::kSmall, 1.0f, 16},
               {IconSize::kNormal, 1.0f, 32},
               {IconSize::kLarge, 1.0f, 48},
               {IconSize::kNormal, 2.0f, 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.size));
    // Still a miss in the last round, although the normal size was cached at scale 1: the scale is
    // part of the cache key.
    EXPECT_EQ(manager.LookupIconFromFilepath(base::FilePath("/docs/a.txt"),
                                             c.size, c.scale),
              nullptr);
    std::optional<gfx::Image> result;
    Load(manager, "/docs/a.txt", c.size, c.scale, tracker, &result);
    // The answer comes later, never inside the call.
    EXPECT_FALSE(result);
    env_.RunUntilIdle();
    ASSERT_TRUE(result);
    ASSERT_FALSE(result->IsEmpty());
    SkBitmap bitmap =
        result->AsImageSkia().GetRepresentation(c.scale).GetBitmap();
    EXPECT_EQ(bitmap.width(), c.pixels);
    EXPECT_EQ(bitmap.getColor32(0, 0), 0xFF336699u);
    const gfx::Image* cached = manager.LookupIconFromFilepath(
        base::FilePath("/docs/a.txt"), c.size, c.scale);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->Width(), result->Width());
  }
  // One shell read for each of the four loads; the lookups, hit or miss, added none.
  EXPECT_EQ(ShellReads(), 4u);
  EXPECT_FALSE(tracker.HasTrackedTasks());
}

TEST_F(IconManagerTest, UnknownFileGivesAnEmptyImageAndIsNotCached) {
  IconManager manager;
  base::CancelableTaskTracker tracker;
  std::optional<gfx::Image> result;
  Load(manager, "/nowhere.bin", IconSize::kNormal, 1.0f, tracker, &result);
  env_.RunUntilIdle();
  // Failure is still reported: the callback runs, with an empty image. An unset optional would
  // mean it never ran.
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->IsEmpty());
  EXPECT_EQ(manager.LookupIconFromFilepath(base::FilePath("/nowhere.bin"),
                                           IconSize::kNormal, 1.0f),
            nullptr);
}

// A canceled load, or one whose tracker or manager is gone, never calls
// back; its callback is dropped on this thread.
TEST_F(IconManagerTest, CanceledLoadsNeverCallBack) {
  // The path is registered so that a load left alone would have an icon to deliver.
  IconManager::SetShellIconForTesting(base::FilePath("/a"), 0xFF000000);
  struct Case {
    const char* name;
    // The lambdas capture nothing, which lets them convert to this plain function pointer. Each
    // uses just the arguments it needs.
    void (*cancel)(std::unique_ptr<IconManager>&,
                   std::unique_ptr<base::CancelableTaskTracker>&,
                   base::CancelableTaskTracker::TaskId);
  } cases[] = {
      {"tracker gone", [](auto&, auto& tracker, auto) { tracker.reset(); }},
      {"manager gone", [](auto& manager, auto&, auto) { manager.reset(); }},
      {"canceled one",
       [](auto&, auto& tracker, auto id) { tracker->TryCancel(id); }},
      {"canceled all",
       [](auto&, auto& tracker, auto) { tracker->TryCancelAll(); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto manager = std::make_unique<IconManager>();
    auto tracker = std::make_unique<base::CancelableTaskTracker>();
    bool called = false;
    bool dropped = false;
    // Owned by the bound callback, so its destructor records the moment the callback is destroyed,
    // run or not. Together with `called` this tells a dropped callback from a leaked one.
    struct DropFlag {
      explicit DropFlag(bool* dropped) : dropped(dropped) {}
      ~DropFlag() { *dropped = true; }
      bool* dropped;
    };
    base::CancelableTaskTracker::TaskId id = manager->LoadIcon(
        base::FilePath("/a"), IconSize::kNormal, 1.0f,
        base::BindOnce([](std::unique_ptr<DropFlag>, bool* called,
                          gfx::Image) { *called = true; },
                       std::make_unique<DropFlag>(&dropped), &called),
        tracker.get());
    EXPECT_NE(id, base::CancelableTaskTracker::kBadTaskId);
    // Cancelling comes before the task environment runs, so the reply cannot have been delivered
    // yet.
    c.cancel(manager, tracker, id);
    env_.RunUntilIdle();
    EXPECT_FALSE(called);
    EXPECT_TRUE(dropped);
  }
}

}  // namespace
}  // namespace ui
