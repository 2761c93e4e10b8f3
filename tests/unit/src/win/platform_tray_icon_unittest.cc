/*
 * Tests how a tray icon passes one click on to its observers while those observers change the list
 * or free the icon itself. FakeTrayIcon stubs out the platform side, so only the fan-out in
 * PlatformTrayIcon is exercised. ClickLogger writes each click to a shared log, and every case
 * compares that log after a first and a second click, which shows both the walk in progress and
 * the list it leaves behind.
 */
#include "src/win/tray/platform_tray_icon.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vireo {
namespace {

class FakeTrayIcon : public PlatformTrayIcon {
 public:
  void SetImage(HICON) override {}
  void SetPressedImage(HICON) override {}
  void SetToolTip(const std::string&) override {}
  void ShowBalloon(const BalloonOptions&) override {}
  void HideBalloon() override {}
  void Focus() override {}
  void ShowContextMenu(const gfx::Point&,
                       base::WeakPtr<AppMenuModel>) override {}
  void CancelContextMenu() override {}
  void SetContextMenu(AppMenuModel*) override {}
};

// Logs its clicks and runs an optional action inside the first one.
class ClickLogger : public PlatformTrayIconObserver {
 public:
  ClickLogger(std::string name, std::vector<std::string>* log)
      : name_(std::move(name)), log_(log) {}
  void set_action(std::function<void()> action) { action_ = std::move(action); }
  void OnClicked(const gfx::Rect&, const gfx::Point&, int modifiers) override {
    log_->push_back(name_ + ":" + std::to_string(modifiers));
    if (action_) {
      // The action is moved out and the member cleared before the call, so it runs once and stays
      // alive on the stack whatever it does to this logger. A moved-from std::function has an
      // unspecified state, hence the explicit null.
      auto action = std::move(action_);
      action_ = nullptr;
      action();
    }
  }

 private:
  std::string name_;
  std::vector<std::string>* log_;
  std::function<void()> action_;
};

// Run under the address sanitizer, these also show that no freed observer
// or icon is touched.
TEST(PlatformTrayIconTest, FanOutSurvivesChangesMadeByObservers) {
  struct Case {
    const char* name;
    // Set up on (icon, a, b, c); may free any of them.
    std::function<void(std::unique_ptr<FakeTrayIcon>&,
                       std::unique_ptr<ClickLogger>&,
                       ClickLogger&,
                       ClickLogger&)>
        setup;
    // Expected log after the first click, then after the second; the 2 in a:2 is the modifiers
    // value handed to NotifyClicked.
    std::vector<std::string> first;
    std::vector<std::string> second;
  } cases[] = {
      {"no change",
       [](auto&, auto&, auto&, auto&) {},
       {"a:2", "b:2", "c:2"},
       {"a:2", "b:2", "c:2"}},
      {"an observer destroyed while listed is skipped",
       [](auto&, auto& a, auto&, auto&) { a.reset(); },
       {"b:2", "c:2"},
       {"b:2", "c:2"}},
      {"an observer removing itself mid-walk reaches the rest",
       [](auto& icon, auto&, auto& b, auto&) {
         b.set_action([&icon, &b] { icon->RemoveObserver(&b); });
       },
       {"a:2", "b:2", "c:2"},
       {"a:2", "c:2"}},
      {"the icon destroyed mid-walk ends the walk",
       [](auto& icon, auto& a, auto&, auto&) {
         a->set_action([&icon] { icon.reset(); });
       },
       {"a:2"},
       {}},
      {"a second add is refused and the observer stays listed once",
       [](auto& icon, auto&, auto& b, auto&) { icon->AddObserver(&b); },
       {"a:2", "b:2", "c:2"},
       {"a:2", "b:2", "c:2"}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared ahead of the loggers, which keep a raw pointer to it.
    std::vector<std::string> log;
    auto icon = std::make_unique<FakeTrayIcon>();
    auto a = std::make_unique<ClickLogger>("a", &log);
    ClickLogger b("b", &log);
    ClickLogger c_observer("c", &log);
    icon->AddObserver(a.get());
    icon->AddObserver(&b);
    icon->AddObserver(&c_observer);
    c.setup(icon, a, b, c_observer);
    for (const auto* expected : {&c.first, &c.second}) {
      log.clear();
      // The icon may be gone by the second click, when the log just stays empty.
      if (icon) {
        icon->NotifyClicked(gfx::Rect(1, 2, 16, 16), gfx::Point(3, 4),
                            kTrayShiftDown);
      }
      EXPECT_EQ(*expected, log);
    }
  }
}

}  // namespace
}  // namespace vireo
