#ifndef SRC_BROWSER_BROWSER_MAIN_STATE_H_
#define SRC_BROWSER_BROWSER_MAIN_STATE_H_

namespace ui {
class IconManager;
}

namespace vireo {

// What modules ask of the browser main parts, which sit above them: the
// code a quit ends the process with and the shell-icon manager. The main
// parts publish themselves through it. Lives on the UI thread.
class BrowserMainState {
 public:
  BrowserMainState(const BrowserMainState&) = delete;
  BrowserMainState& operator=(const BrowserMainState&) = delete;

  // The process's instance; null outside the browser process's life.
  static BrowserMainState* Get() { return instance_; }

  // The code a quit ends the process with; see the main parts.
  virtual int QuitExitCode() = 0;
  // The shell-icon manager, made on first use; see the main parts.
  virtual ui::IconManager* EnsureIconManager() = 0;

 protected:
  BrowserMainState() = default;
  virtual ~BrowserMainState() = default;
  // The main parts publish themselves while they live, null at their end.
  static void Publish(BrowserMainState* state) { instance_ = state; }

 private:
  static inline BrowserMainState* instance_ = nullptr;
};

}  // namespace vireo

#endif  // SRC_BROWSER_BROWSER_MAIN_STATE_H_
