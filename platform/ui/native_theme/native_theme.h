#ifndef PLATFORM_UI_NATIVE_THEME_NATIVE_THEME_H_
#define PLATFORM_UI_NATIVE_THEME_NATIVE_THEME_H_

#include "platform/base/observer_list.h"

namespace ui {

class NativeTheme;

// Told synchronously, inside `NotifyOnNativeThemeUpdated`.
class NativeThemeObserver {
 public:
  virtual void OnNativeThemeUpdated(NativeTheme* observed_theme) = 0;

 protected:
  virtual ~NativeThemeObserver() = default;
};

// The system's colour settings as native controls (or web content) see
// them. There is no system theme on this build: the system's inputs are
// state that tests set. Lives on the UI thread.
class NativeTheme {
 public:
  enum ThemeSource {
    kSystem = 0,
    kForcedDark = 1,
    kForcedLight = 2,
  };
  enum class PreferredColorScheme { kDark = 0, kLight = 1 };
  enum class PreferredContrast {
    kNoPreference = 0,
    kMore = 1,
    kLess = 2,
    kCustom = 3,
  };
  // The system's colour scheme; 3 is the platform's high-contrast one.
  enum class SystemColorScheme {
    kDefault = 0,
    kLight = 1,
    kDark = 2,
    kPlatformHighContrast = 3,
  };

  NativeTheme(const NativeTheme&) = delete;
  NativeTheme& operator=(const NativeTheme&) = delete;

  // The process's instance for native controls, and the one web content
  // observes. Never null.
  static NativeTheme* GetInstanceForNativeUi();
  static NativeTheme* GetInstanceForWeb();

  // Whether dark colours are to be used: false in forced-colours mode
  // (unless the forced-colours switch is on), else the theme source's
  // answer, for `kSystem` the system's.
  bool ShouldUseDarkColors() const;
  // The system's own dark answer; false at start.
  void set_use_dark_colors(bool use_dark_colors) {
    system_dark_ = use_dark_colors;
  }

  ThemeSource theme_source() const { return theme_source_; }
  void set_theme_source(ThemeSource source) { theme_source_ = source; }

  // True when the system forces its own (high-contrast) colours; false at
  // start.
  bool InForcedColorsMode() const { return forced_colors_; }
  void set_forced_colors(bool forced_colors) { forced_colors_ = forced_colors; }

  PreferredContrast GetPreferredContrast() const { return contrast_; }
  void set_preferred_contrast(PreferredContrast contrast) {
    contrast_ = contrast;
  }
  PreferredColorScheme GetPreferredColorScheme() const {
    return preferred_scheme_;
  }
  void set_preferred_color_scheme(PreferredColorScheme scheme) {
    preferred_scheme_ = scheme;
  }
  SystemColorScheme GetSystemColorScheme() const { return system_scheme_; }
  void set_system_color_scheme(SystemColorScheme scheme) {
    system_scheme_ = scheme;
  }
  // Whether the system asks for less transparency.
  bool GetPrefersReducedTransparency() const { return reduced_transparency_; }
  void set_prefers_reduced_transparency(bool reduced) {
    reduced_transparency_ = reduced;
  }
  // Set when the user's registry value for the system's own UI theme is 0
  // (it reads as 1 when absent).
  bool system_dark_mode_enabled() const { return system_dark_mode_; }
  void set_system_dark_mode_enabled(bool enabled) {
    system_dark_mode_ = enabled;
  }

  void AddObserver(NativeThemeObserver* observer);
  void RemoveObserver(NativeThemeObserver* observer);
  void NotifyOnNativeThemeUpdated();

 private:
  NativeTheme() = default;

  bool system_dark_ = false;
  ThemeSource theme_source_ = kSystem;
  bool forced_colors_ = false;
  PreferredContrast contrast_ = PreferredContrast::kNoPreference;
  PreferredColorScheme preferred_scheme_ = PreferredColorScheme::kLight;
  SystemColorScheme system_scheme_ = SystemColorScheme::kDefault;
  bool reduced_transparency_ = false;
  bool system_dark_mode_ = false;
  base::ObserverList<NativeThemeObserver> observers_;
};

// The switch that lets the theme source apply in forced-colours mode; read
// once per process.
inline constexpr char kThemeSourceInForcedColorsSwitch[] =
    "theme-source-in-forced-colors";

}  // namespace ui

#endif  // PLATFORM_UI_NATIVE_THEME_NATIVE_THEME_H_
