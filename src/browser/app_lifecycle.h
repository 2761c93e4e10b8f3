#ifndef SRC_BROWSER_APP_LIFECYCLE_H_
#define SRC_BROWSER_APP_LIFECYCLE_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-promise.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"
#include "platform/base/observer_list.h"
#include "platform/base/threading/thread_checker.h"
#include "platform/base/values.h"
#include "platform/ui/gfx/image_skia.h"
#include "platform/win/windows_types.h"
#include "src/bridge/pending_promise.h"
#include "src/browser/app_lifecycle_observer.h"

namespace vireo {

class AppWindowList;
class HostWindow;

// The browser process's record of where the application stands: starting,
// ready, quitting, shutting down. It decides how a quit request proceeds
// (events that may prevent it, closing the windows, then shutdown), keeps
// the main loop's quit closure and the ready promise, and relays the
// start-up stages to its observers. One per browser process, owned by the
// browser main parts and published while it lives. Lives on the UI thread.
class AppLifecycle {
 public:
  AppLifecycle();
  AppLifecycle(const AppLifecycle&) = delete;
  AppLifecycle& operator=(const AppLifecycle&) = delete;
  ~AppLifecycle();

  // The process's instance; null while none exists.
  static AppLifecycle* Get() { return instance_; }

  // `observer` must stay alive until removed; removing an absent one does
  // nothing.
  void AddObserver(AppLifecycleObserver* observer);
  void RemoveObserver(AppLifecycleObserver* observer);

  // Asks the application to quit: observers may prevent it, then every
  // window is asked to close, then shutdown begins. Does nothing while a
  // quit is under way.
  void RequestQuit();
  // Starts shutdown, once, and posts the quit closure when one is stored.
  void BeginShutdown();
  // Stores the main loop's quit closure; once shutdown has begun it is
  // posted to the current thread at once instead, so the loop ends as soon
  // as it runs.
  void SetQuitClosure(base::OnceClosure quit_closure);

  void NotifyThreadsAboutToStart();
  void NotifyLaunchStarting();
  void NotifyMainLoopAboutToRun();
  void NotifyAccessibilityChange();
  // Makes sure the user-data directory exists, becomes ready, resolves the
  // ready promise and tells the observers, each with its own copy of
  // `launch_info`. Called once.
  void MarkReady(base::Value::Dict launch_info);
  // The promise of the ready state, in `isolate`'s current context on the
  // first call; the same promise on every call. Already resolved when the
  // application is ready.
  v8::Local<v8::Promise> GetReadyPromise(v8::Isolate* isolate);

  // The name and version the application set, else the executable's.
  static std::string GetAppName();
  // Whether the operating system's version value is above 11 (build 17134
  // and later).
  static bool IsOsVersionAbove11();
  static std::string GetAppVersion();
  // An empty text brings the executable's value back.
  static void SetAppName(const std::string& name);
  static void SetAppVersion(const std::string& version);

  // Gives the focus to the first visible window, if any.
  void FocusApp();

  // Stores the badge count (0 without one) and has the badge shower show it
  // on the taskbar button of every live window. Always true.
  bool UpdateTaskbarBadge(std::optional<int32_t> count);
  int32_t badge_count() const { return badge_count_; }
  // Shows a badge on windows' taskbar buttons; set by the layer that draws
  // it. A null callback removes it.
  using BadgeShower = base::RepeatingCallback<void(std::optional<int32_t>,
                                                   const std::vector<HWND>&)>;
  void SetBadgeShower(BadgeShower shower) { badge_shower_ = std::move(shower); }
  // The about panel: the application's name, version, copyright and
  // credits, one line each, shown by the panel shower (nothing without one);
  // returns at once.
  void ShowAboutPanel();
  std::string GetAboutPanelText() const;
  // Shows the panel's text and icon (empty for none); set by the layer that
  // owns the message boxes. A null callback removes it.
  using AboutPanelShower =
      base::RepeatingCallback<void(const std::string&, const gfx::ImageSkia&)>;
  void SetAboutPanelShower(AboutPanelShower shower) {
    about_panel_shower_ = std::move(shower);
  }
  // Replaces the panel's options (string values of "applicationName",
  // "applicationVersion", "copyright", "credits" and "iconPath").
  void SetAboutPanelOptions(base::Value::Dict options);
  // The panel's icon: the image file under "iconPath" with its scale
  // variants, through the image loader; empty without either, or when the
  // file cannot be read.
  gfx::ImageSkia GetAboutPanelIcon() const;
  // Reads an image file with its scale variants (an empty image when it
  // cannot); handed over at start-up by the layer that decodes images.
  using ImageLoader =
      base::RepeatingCallback<gfx::ImageSkia(const base::FilePath&)>;
  void SetImageLoader(ImageLoader loader) { image_loader_ = std::move(loader); }
  // Opens the system's emoji panel with its key sequence.
  void ShowEmojiPanel();

  bool IsReady() const { return ready_; }
  bool is_quitting() const { return quitting_; }
  bool shutdown_begun() const { return shutdown_begun_; }

  // The application's windows, handed over by the window layer; none means
  // no window. `windows` must stay alive until replaced.
  void SetWindowList(AppWindowList* windows) { windows_ = windows; }
  // Told by the window list.
  void OnWindowCloseCancelled(HostWindow* window);
  void OnAllWindowsClosed();

 private:
  // The last stage of a quit once no window is left: observers may still
  // prevent it, else shutdown begins.
  void ContinueQuitWithoutWindows();

  static inline AppLifecycle* instance_ = nullptr;

  THREAD_CHECKER(thread_checker_);
  bool quitting_ = false;
  base::ObserverList<AppLifecycleObserver> observers_;
  bool ready_ = false;
  bool shutdown_begun_ = false;
  base::OnceClosure quit_closure_;
  std::optional<PendingPromise> ready_promise_;
  AppWindowList* windows_ = nullptr;
  int32_t badge_count_ = 0;
  BadgeShower badge_shower_;
  base::Value::Dict about_panel_options_;
  AboutPanelShower about_panel_shower_;
  ImageLoader image_loader_;
};

}  // namespace vireo

#endif  // SRC_BROWSER_APP_LIFECYCLE_H_
