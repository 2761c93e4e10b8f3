#ifndef PLATFORM_UI_NATIVE_THEME_NATIVE_THEME_H_
#define PLATFORM_UI_NATIVE_THEME_NATIVE_THEME_H_

namespace ui {

// The system's colour settings as native controls see them. There is no
// system theme on this build: the answers are state that the application's
// theme module and tests set. Lives on the UI thread.
class NativeTheme {
 public:
  NativeTheme(const NativeTheme&) = delete;
  NativeTheme& operator=(const NativeTheme&) = delete;

  // The process's one instance for native controls. Never null.
  static NativeTheme* GetInstanceForNativeUi();

  // True when dark colours are to be used; false at start.
  bool ShouldUseDarkColors() const { return use_dark_colors_; }
  void set_use_dark_colors(bool use_dark_colors) {
    use_dark_colors_ = use_dark_colors;
  }
  // True when the system forces its own (high-contrast) colours; false at
  // start.
  bool InForcedColorsMode() const { return forced_colors_; }
  void set_forced_colors(bool forced_colors) { forced_colors_ = forced_colors; }

 private:
  NativeTheme() = default;

  bool use_dark_colors_ = false;
  bool forced_colors_ = false;
};

}  // namespace ui

#endif  // PLATFORM_UI_NATIVE_THEME_NATIVE_THEME_H_
