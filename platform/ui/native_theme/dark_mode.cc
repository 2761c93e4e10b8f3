/*
 * Records each opt-in or opt-out as one of two fixed strings.
 */
#include "platform/ui/native_theme/dark_mode.h"

#include "platform/base/platform_journal.h"

namespace ui {

void AllowDarkModeForApp(bool allow) {
  base::PlatformJournal::Record(allow ? "ui.AllowDarkModeForApp(true)"
                                      : "ui.AllowDarkModeForApp(false)");
}

}  // namespace ui
