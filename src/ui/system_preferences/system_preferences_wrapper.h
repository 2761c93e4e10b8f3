#ifndef SRC_UI_SYSTEM_PREFERENCES_SYSTEM_PREFERENCES_WRAPPER_H_
#define SRC_UI_SYSTEM_PREFERENCES_SYSTEM_PREFERENCES_WRAPPER_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gin/wrapper_info.h"
#include "platform/ui/gfx/sys_color_change_listener.h"
#include "platform/win/window_world.h"
#include "src/bridge/wrapped_object_base.h"
#include "src/browser/app_lifecycle_observer.h"

namespace vireo {

// The main script's system settings: named system colours, the accent
// colour, media access and animation settings; emits the accent colour's
// changes (heard by a hidden window) and the system colours' changes
// (after ready). In a utility process it has neither window nor listener.
// UI thread only.
class SystemPreferencesWrapper : public WrappedObjectBase,
                                 public AppLifecycleObserver,
                                 public gfx::SysColorChangeListener {
 public:
  static gin::WrapperInfo kWrapperInfo;

  static v8::Local<v8::Object> Create(v8::Isolate* isolate);

  SystemPreferencesWrapper(const SystemPreferencesWrapper&) = delete;
  SystemPreferencesWrapper& operator=(const SystemPreferencesWrapper&) = delete;

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

  // AppLifecycleObserver:
  void LaunchFinished(base::Value::Dict launch_info) override;

  // gfx::SysColorChangeListener:
  void OnSysColorChange() override;

  HWND window_for_testing() const { return window_; }

 private:
  SystemPreferencesWrapper();
  ~SystemPreferencesWrapper() override;

  std::string ReadSystemColor(const std::string& name);
  std::string ReadAccentColor();
  std::string QueryMediaAccess(const std::string& media_type);
  v8::Local<v8::Value> GetAnimationSettings(v8::Isolate* isolate);

  void SetupColorWindow();
  void StartColorListener();
  static LRESULT WindowProc(HWND window,
                            UINT message,
                            WPARAM wparam,
                            LPARAM lparam);
  void OnColorizationChanged(WPARAM wparam);
  void Emit(const char* name, const std::string* argument);

  ATOM atom_ = 0;
  HINSTANCE instance_ = nullptr;
  HWND window_ = nullptr;
  bool observing_lifecycle_ = false;
  std::string last_accent_color_;
  std::unique_ptr<gfx::ScopedSysColorChangeListener> color_listener_;
};

// Eight lower-case hexadecimal digits of `value` rotated left by 8 bits:
// alpha, red, green, blue from the top read as red, green, blue, alpha.
std::string FormatAccentColorHex(uint32_t value);

// Makes a new object (and, outside a utility process, its hidden window)
// and sets it on `exports`, in the isolate of `context`.
void InitSystemPreferencesModule(v8::Local<v8::Object> exports,
                                 v8::Local<v8::Context> context);

// Links the module into Node.js's bindings (browser and utility processes).
void RegisterSystemPreferencesModule();
// Links its test controls (colours, broadcasts, registry, device access).
void RegisterSystemPreferencesTestingModule();

}  // namespace vireo

#endif  // SRC_UI_SYSTEM_PREFERENCES_SYSTEM_PREFERENCES_WRAPPER_H_
