/*
 * Exposes the native theme to scripts as an event emitter with properties. Getters ask the UI
 * theme at the time of the call and cache nothing, while setting the source writes both the UI and
 * the web theme. The wrapper observes only the UI theme; its notice posts a task, and that task
 * emits the update event. A change thus travels from setter to theme to observer to task to
 * script, and the script hears of it after the setter has returned.
 */
#include "src/ui/native_theme/native_theme_wrapper.h"

#include <node.h>
#include <v8.h>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "src/bridge/emitter_template_builder.h"
#include "src/bridge/event_object.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/isolate_host.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/ui/native_theme/native_theme_names.h"

namespace vireo {
namespace {

namespace names = native_theme_names;

void FillNativeThemeExports(v8::Isolate* isolate,
                            v8::Local<v8::Context> context,
                            v8::Local<v8::Object> exports) {
  // Each call makes a new wrapper with its own observer entry; there is no singleton here. An
  // empty result stops the process, unlike the methodless emitter, which exports undefined.
  v8::Local<v8::Object> theme = NativeThemeWrapper::Create(isolate);
  CHECK(!theme.IsEmpty());
  CHECK(
      exports
          ->Set(context, gin::StringToSymbol(isolate, names::kExportKey), theme)
          .FromMaybe(false));
}

node::node_module g_native_theme_module = VIREO_MODULE_BINDING_RECORD(
    names::kModuleName,
    InitializeModuleBinding<&FillNativeThemeExports>);

// Stores `source` and notifies the theme's observers when that changes its
// dark answer.
void StoreThemeSource(ui::NativeTheme* theme,
                      ui::NativeTheme::ThemeSource source) {
  // Must be taken before the source is stored, or the comparison would see the new answer twice.
  // If the theme already answers dark and the new source is forced dark, both reads are true and
  // no notice is sent from here; going from light to dark gives false, then true, and notifies.
  const bool was_dark = theme->ShouldUseDarkColors();
  theme->set_theme_source(source);
  if (theme->ShouldUseDarkColors() != was_dark) {
    theme->NotifyOnNativeThemeUpdated();
  }
}

}  // namespace

gin::WrapperInfo NativeThemeWrapper::kWrapperInfo;

// static
v8::Local<v8::Object> NativeThemeWrapper::Create(v8::Isolate* isolate) {
  auto* wrapper =
      new NativeThemeWrapper(ui::NativeTheme::GetInstanceForNativeUi(),
                             ui::NativeTheme::GetInstanceForWeb());
  return wrapper->EnsureWrapper(isolate, &kWrapperInfo);
}

NativeThemeWrapper::NativeThemeWrapper(ui::NativeTheme* ui_theme,
                                       ui::NativeTheme* web_theme)
    : ui_theme_(ui_theme), web_theme_(web_theme) {
  // Paired with RemoveObserver in the destructor; the theme must not keep a pointer to a destroyed
  // wrapper.
  ui_theme_->AddObserver(this);
}

NativeThemeWrapper::~NativeThemeWrapper() {
  // Has to run before the pointer is cleared on the next line.
  ui_theme_->RemoveObserver(this);
  ui_theme_ = nullptr;
  web_theme_ = nullptr;
}

gin::ObjectTemplateBuilder NativeThemeWrapper::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  const MethodBindingOptions options = {true, names::kTypeName};
  using W = NativeThemeWrapper;
  auto m = [&](auto function) {
    return CreateMethodTemplate(isolate, function, options);
  };
  // Only the theme source gets a setter; the other six properties have just a getter. Several
  // method names differ from the property they serve, so follow this table and not the names when
  // changing one.
  return MakeEmitterTemplateBuilder(isolate, &kWrapperInfo, names::kTypeName)
      .SetProperty(names::kShouldUseDarkColors, m(&W::UsesDarkColors))
      .SetProperty(names::kThemeSource, m(&W::GetThemeSource),
                   m(&W::SetThemeSource))
      .SetProperty(names::kShouldUseHighContrastColors,
                   m(&W::HasContrastPreference))
      .SetProperty(names::kPrefersReducedTransparency,
                   m(&W::QueryPlatformThemeFlag))
      .SetProperty(names::kShouldUseInvertedColorScheme,
                   m(&W::UsesHighContrastDarkScheme))
      .SetProperty(names::kInForcedColorsMode, m(&W::UsesForcedColors))
      .SetProperty(names::kShouldUseDarkColorsForSystemIntegratedUi,
                   m(&W::ReadRegistryThemeFlag));
}

const char* NativeThemeWrapper::GetTypeName() {
  return names::kTypeName;
}

bool NativeThemeWrapper::UsesDarkColors() {
  return ui_theme_->ShouldUseDarkColors();
}

std::string NativeThemeWrapper::GetThemeSource() {
  // Has no default case, so compilers that check enum switches can point out a newly added source.
  // The system case leaves the switch and shares the final return, which also covers a value
  // outside the enum.
  switch (ui_theme_->theme_source()) {
    case ui::NativeTheme::kForcedLight:
      return names::kLight;
    case ui::NativeTheme::kForcedDark:
      return names::kDark;
    case ui::NativeTheme::kSystem:
      break;
  }
  return names::kSystem;
}

void NativeThemeWrapper::SetThemeSource(ui::NativeTheme::ThemeSource source) {
  // The two themes are compared and notified separately, so one may send a notice while the other
  // stays quiet. The getter reads only the UI theme, hence both must be given the same source
  // here.
  StoreThemeSource(ui_theme_, source);
  StoreThemeSource(web_theme_, source);
}

// True for any stated contrast preference, not for one particular kind.
bool NativeThemeWrapper::HasContrastPreference() {
  return ui_theme_->GetPreferredContrast() !=
         ui::NativeTheme::PreferredContrast::kNoPreference;
}

bool NativeThemeWrapper::QueryPlatformThemeFlag() {
  return ui_theme_->GetPrefersReducedTransparency();
}

// Needs both conditions: a high contrast scheme that prefers light gives false, and so does a dark
// preference without high contrast.
bool NativeThemeWrapper::UsesHighContrastDarkScheme() {
  return ui_theme_->GetSystemColorScheme() ==
             ui::NativeTheme::SystemColorScheme::kPlatformHighContrast &&
         ui_theme_->GetPreferredColorScheme() ==
             ui::NativeTheme::PreferredColorScheme::kDark;
}

bool NativeThemeWrapper::UsesForcedColors() {
  return ui_theme_->InForcedColorsMode();
}

// Returns the flag held by the theme object. It does not go through ShouldUseDarkColors, which is
// what the plain dark colors property reports.
bool NativeThemeWrapper::ReadRegistryThemeFlag() {
  return ui_theme_->system_dark_mode_enabled();
}

// Binds a weak pointer, so a task still queued when the wrapper is destroyed does nothing. Notices
// are not merged: two of them before the task runs post two tasks.
void NativeThemeWrapper::OnNativeThemeUpdated(
    ui::NativeTheme* /*observed_theme*/) {
  // Never inside the engine's notice (or the setter that caused it).
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(&NativeThemeWrapper::EmitUpdated,
                                weak_factory_.GetWeakPtr()));
}

void NativeThemeWrapper::EmitUpdated() {
  v8::Isolate* isolate = GetMainIsolate();
  // Runs as a posted task with no script call around it, so it opens its own scope for the handles
  // made below.
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate, &kWrapperInfo);
  // Without a script object there is nothing to emit on, so this notice is dropped.
  if (wrapper.IsEmpty()) {
    return;
  }
  auto [event, event_object] = NewEventObject(isolate);
  if (event_object) {
    EmitEventWithArgs(isolate, wrapper, names::kUpdatedEvent, event);
  }
}

void RegisterNativeThemeModule() {
  RegisterModuleBinding(&g_native_theme_module);
}

}  // namespace vireo

namespace gin {

// Accepts exactly the three strings that the getter can return. The comparison is case-sensitive,
// so "Dark" fails, and on failure the output is not written.
bool Converter<ui::NativeTheme::ThemeSource>::FromV8(
    v8::Isolate* isolate,
    v8::Local<v8::Value> val,
    ui::NativeTheme::ThemeSource* out) {
  namespace names = vireo::native_theme_names;
  std::string text;
  // The type test comes first so that a number or an object is refused instead of being considered
  // for conversion to text.
  if (!val->IsString() || !ConvertFromV8(isolate, val, &text)) {
    return false;
  }
  if (text == names::kSystem) {
    *out = ui::NativeTheme::kSystem;
  } else if (text == names::kDark) {
    *out = ui::NativeTheme::kForcedDark;
  } else if (text == names::kLight) {
    *out = ui::NativeTheme::kForcedLight;
  } else {
    return false;
  }
  return true;
}

}  // namespace gin
