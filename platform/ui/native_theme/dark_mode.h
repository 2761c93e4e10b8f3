#ifndef PLATFORM_UI_NATIVE_THEME_DARK_MODE_H_
#define PLATFORM_UI_NATIVE_THEME_DARK_MODE_H_

namespace ui {

// Opts the process's native controls in to (or out of) the system's dark
// mode. There are no native controls on this build: the call is recorded in
// the platform journal.
void AllowDarkModeForApp(bool allow);

}  // namespace ui

#endif  // PLATFORM_UI_NATIVE_THEME_DARK_MODE_H_
