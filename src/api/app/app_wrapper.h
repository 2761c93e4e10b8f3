#ifndef SRC_API_APP_APP_WRAPPER_H_
#define SRC_API_APP_APP_WRAPPER_H_

#include <string>
#include <string_view>

#include "platform/base/values.h"
#include "platform/gin/wrapper_info.h"
#include "src/bridge/wrapped_object_base.h"
#include "src/browser/app_lifecycle_observer.h"

namespace vireo {

// The native object behind the application object of the main script, one
// per browser process, never destroyed before the process exits. It turns
// the lifecycle's notifications into events on its script object. Lives on
// the UI thread.
class AppWrapper : public WrappedObjectBase, public AppLifecycleObserver {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // The instance, made on first use; it observes the lifecycle, which must
  // exist by then.
  static AppWrapper* Get();

  AppWrapper(const AppWrapper&) = delete;
  AppWrapper& operator=(const AppWrapper&) = delete;

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

  // AppLifecycleObserver:
  void BeforeQuitRequested(bool* prevent) override;
  void QuitImminent(bool* prevent) override;
  void LastWindowClosed() override;
  void QuitStarted() override;
  void LaunchStarting() override;
  void LaunchFinished(base::Value::Dict launch_info) override;
  void AccessibilityChanged() override;

 private:
  AppWrapper();
  ~AppWrapper() override;

  // Emits `name` with a fresh event object and `args` on the script object;
  // returns whether a listener prevented it (false without a wrapper).
  template <typename... Args>
  bool Emit(std::string_view name, const Args&... args);

  v8::Local<v8::Promise> WhenReady(v8::Isolate* isolate);
  bool IsReady();
  void Quit();
  std::string GetName();
  std::string GetVersion();
};

}  // namespace vireo

#endif  // SRC_API_APP_APP_WRAPPER_H_
