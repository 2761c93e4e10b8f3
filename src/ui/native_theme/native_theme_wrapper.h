#ifndef SRC_UI_NATIVE_THEME_NATIVE_THEME_WRAPPER_H_
#define SRC_UI_NATIVE_THEME_NATIVE_THEME_WRAPPER_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include <string>

#include "platform/base/memory/weak_ptr.h"
#include "platform/gin/converter.h"
#include "platform/gin/wrapper_info.h"
#include "platform/ui/native_theme/native_theme.h"
#include "src/bridge/wrapped_object_base.h"

namespace vireo {

// The main script's view of the system's colour settings, and its override
// of the light or dark choice for the whole application; emits the update
// event in a task after each notice of the native-UI theme. UI thread only.
class NativeThemeWrapper : public WrappedObjectBase,
                           public ui::NativeThemeObserver {
 public:
  static gin::WrapperInfo kWrapperInfo;

  static v8::Local<v8::Object> Create(v8::Isolate* isolate);

  NativeThemeWrapper(const NativeThemeWrapper&) = delete;
  NativeThemeWrapper& operator=(const NativeThemeWrapper&) = delete;

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

  // ui::NativeThemeObserver:
  void OnNativeThemeUpdated(ui::NativeTheme* observed_theme) override;

 private:
  NativeThemeWrapper(ui::NativeTheme* ui_theme, ui::NativeTheme* web_theme);
  ~NativeThemeWrapper() override;

  bool UsesDarkColors();
  std::string GetThemeSource();
  void SetThemeSource(ui::NativeTheme::ThemeSource source);
  bool HasContrastPreference();
  bool QueryPlatformThemeFlag();
  bool UsesHighContrastDarkScheme();
  bool UsesForcedColors();
  bool ReadRegistryThemeFlag();

  void EmitUpdated();

  ui::NativeTheme* ui_theme_;   // Process-wide; observed.
  ui::NativeTheme* web_theme_;  // Process-wide; only written.
  base::WeakPtrFactory<NativeThemeWrapper> weak_factory_{this};
};

// Links the module into Node.js's bindings; browser process.
void RegisterNativeThemeModule();
// Links its test controls (the system's theme inputs).
void RegisterNativeThemeTestingModule();

}  // namespace vireo

namespace gin {

// Exactly "system", "dark" or "light".
template <>
struct Converter<ui::NativeTheme::ThemeSource> {
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> val,
                     ui::NativeTheme::ThemeSource* out);
};

}  // namespace gin

#endif  // SRC_UI_NATIVE_THEME_NATIVE_THEME_WRAPPER_H_
