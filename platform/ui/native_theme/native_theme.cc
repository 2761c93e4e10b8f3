/*
 * Provides two process-wide themes and works out whether dark colours apply. The setters only
 * store values, so observers hear of a change when `NotifyOnNativeThemeUpdated` is called after
 * them.
 */
#include "platform/ui/native_theme/native_theme.h"

#include "platform/base/command_line.h"
#include "platform/base/no_destructor.h"

namespace ui {
namespace {

bool ThemeSourceAppliesInForcedColors() {
  // The first call fixes the answer for the process. If the command line is not initialized by
  // then, it stays false.
  static const bool applies =
      base::CommandLine::InitializedForCurrentProcess() &&
      base::CommandLine::ForCurrentProcess()->HasSwitch(
          kThemeSourceInForcedColorsSwitch);
  return applies;
}

}  // namespace

// static
NativeTheme* NativeTheme::GetInstanceForNativeUi() {
  // `NoDestructor` needs a public constructor, so keep the storage here.
  struct Holder {
    NativeTheme theme;
  };
  // This `Holder` is a different type from the one in `GetInstanceForWeb`, so state set on one
  // theme does not show in the other.
  static base::NoDestructor<Holder> holder;
  return &holder->theme;
}

// static
NativeTheme* NativeTheme::GetInstanceForWeb() {
  struct Holder {
    NativeTheme theme;
  };
  static base::NoDestructor<Holder> holder;
  return &holder->theme;
}

bool NativeTheme::ShouldUseDarkColors() const {
  // Tested before the theme source, so without the switch even `kForcedDark` yields false.
  if (forced_colors_ && !ThemeSourceAppliesInForcedColors()) {
    return false;
  }
  switch (theme_source_) {
    case kForcedDark:
      return true;
    case kForcedLight:
      return false;
    case kSystem:
      break;
  }
  return system_dark_;
}

void NativeTheme::AddObserver(NativeThemeObserver* observer) {
  observers_.AddObserver(observer);
}

void NativeTheme::RemoveObserver(NativeThemeObserver* observer) {
  observers_.RemoveObserver(observer);
}

void NativeTheme::NotifyOnNativeThemeUpdated() {
  for (NativeThemeObserver& observer : observers_) {
    observer.OnNativeThemeUpdated(this);
  }
}

}  // namespace ui
