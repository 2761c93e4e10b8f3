/*
 * Keeps a map from each key to the one observer holding it and sends injected presses to that
 * observer. Register and Unregister edit the map so that only the holder can release a key. A
 * press goes out either at once, from the map, or through a queue that remembers who held the key
 * when it was queued. Observers are kept as raw pointers, so each must be taken out with
 * UnregisterAll before it is destroyed.
 */
#include "platform/ui/base/accelerators/global_hotkey_listener.h"

#include <utility>

#include "platform/base/check.h"
#include "platform/base/platform_journal.h"
#include "platform/base/strings/utf_string_conversions.h"

namespace ui {
namespace {

// Tested by Get before anything else, so setting it hides a listener that already exists without
// dropping its registrations.
bool g_absent = false;

void Journal(const char* call, const Accelerator& accelerator) {
  base::PlatformJournal::Record(
      std::string("hotkeys.") + call + "(" +
      base::UTF16ToUTF8(accelerator.GetShortcutText()) + ")");
}

}  // namespace

// static
GlobalHotkeyListener* GlobalHotkeyListener::Get() {
  if (g_absent) {
    return nullptr;
  }
  // Process-wide, like the system's hotkey table; never destroyed.
  static GlobalHotkeyListener* listener = new GlobalHotkeyListener;
  DCHECK_CALLED_ON_VALID_THREAD(listener->thread_checker_);
  return listener;
}

GlobalHotkeyListener::GlobalHotkeyListener() = default;

GlobalHotkeyListener::~GlobalHotkeyListener() = default;

bool GlobalHotkeyListener::Register(const Accelerator& accelerator,
                                    Observer* observer) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  CHECK(observer);
  Journal("register", accelerator);
  // Comes before the map, so while the mark stands even the key's present holder gets false,
  // though its entry stays.
  if (held_elsewhere_.contains(accelerator)) {
    return false;
  }
  // An existing entry is left alone by emplace: the holder asking again gets true, a second
  // observer gets false and the first keeps the key.
  auto [it, inserted] = hotkeys_.emplace(accelerator, observer);
  return inserted || it->second == observer;
}

void GlobalHotkeyListener::Unregister(const Accelerator& accelerator,
                                      Observer* observer) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  Journal("unregister", accelerator);
  auto it = hotkeys_.find(accelerator);
  // The holder is compared too, so an observer that was refused a key cannot release it for the
  // one that has it.
  if (it != hotkeys_.end() && it->second == observer) {
    hotkeys_.erase(it);
  }
}

void GlobalHotkeyListener::UnregisterAll(Observer* observer) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  base::PlatformJournal::Record("hotkeys.unregisterAll()");
  std::erase_if(hotkeys_, [observer](const auto& entry) {
    return entry.second == observer;
  });
  // A gone observer hears nothing more.
  std::erase_if(queued_presses_, [observer](const QueuedPress& press) {
    return press.observer == observer;
  });
}

#if defined(VIREO_TESTING)
// static
void GlobalHotkeyListener::SetAbsentForTesting(bool absent) {
  g_absent = absent;
}

void GlobalHotkeyListener::SetHeldElsewhereForTesting(
    const Accelerator& accelerator,
    bool held) {
  if (held) {
    held_elsewhere_[accelerator] = true;
  } else {
    held_elsewhere_.erase(accelerator);
  }
}

bool GlobalHotkeyListener::PressForTesting(const Accelerator& accelerator) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  auto it = hotkeys_.find(accelerator);
  if (it == hotkeys_.end()) {
    return false;
  }
  it->second->OnKeyPressed(it->first);
  return true;
}

bool GlobalHotkeyListener::QueuePressForTesting(
    const Accelerator& accelerator) {
  auto it = hotkeys_.find(accelerator);
  if (it == hotkeys_.end()) {
    return false;
  }
  queued_presses_.push_back({it->first, it->second});
  return true;
}

void GlobalHotkeyListener::DeliverQueuedPressesForTesting() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Takes the whole queue before the first call, so a press queued from inside OnKeyPressed waits
  // for the next delivery and cannot disturb this loop.
  std::vector<QueuedPress> presses = std::move(queued_presses_);
  queued_presses_.clear();
  for (const QueuedPress& press : presses) {
    press.observer->OnKeyPressed(press.accelerator);
  }
}

bool GlobalHotkeyListener::IsRegisteredForTesting(
    const Accelerator& accelerator) const {
  return hotkeys_.contains(accelerator);
}
#endif

}  // namespace ui
