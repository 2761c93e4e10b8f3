#ifndef PLATFORM_UI_GFX_SYS_COLOR_CHANGE_LISTENER_H_
#define PLATFORM_UI_GFX_SYS_COLOR_CHANGE_LISTENER_H_

namespace gfx {

// Told when the system's colours change. UI thread only.
class SysColorChangeListener {
 public:
  virtual void OnSysColorChange() = 0;

 protected:
  virtual ~SysColorChangeListener() = default;
};

// Keeps `listener` registered while it lives.
class ScopedSysColorChangeListener {
 public:
  explicit ScopedSysColorChangeListener(SysColorChangeListener* listener);
  ScopedSysColorChangeListener(const ScopedSysColorChangeListener&) = delete;
  ScopedSysColorChangeListener& operator=(const ScopedSysColorChangeListener&) =
      delete;
  ~ScopedSysColorChangeListener();

 private:
  SysColorChangeListener* const listener_;
};

#if defined(VIREO_TESTING)
// The system's notice of changed colours, to every listener, inside the
// call.
void NotifySysColorChangeForTesting();
int SysColorChangeListenerCountForTesting();
#endif

}  // namespace gfx

#endif  // PLATFORM_UI_GFX_SYS_COLOR_CHANGE_LISTENER_H_
