/*
 * Gives scripts a constructor for notification-area icons and carries traffic both ways between
 * script and icon. Script methods check that the icon still exists, convert their arguments and
 * forward to icon_; the icon's notifications come back through the observer methods and are
 * emitted as events on the script object. Construction runs in a fixed order: readiness,
 * arguments, icon, image, observer, script object and finally the pin. icon_ is the single sign of
 * life: once Destroy has reset it, the methods guarded by CheckAlive throw.
 */
#include "src/ui/tray/tray_wrapper.h"

#include <node.h>
#include <v8.h>

#include <cctype>
#include <utility>

#include "platform/base/no_destructor.h"
#include "platform/gin/converter.h"
#include "platform/gin/per_isolate_data.h"
#include "src/bridge/converters/geometry_converters.h"
#include "src/bridge/converters/input_event_converters.h"
#include "src/bridge/converters/option_readers.h"
#include "src/bridge/event_object.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/isolate_host.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/prototype_template_builder.h"
#include "src/browser/app_lifecycle.h"
#include "src/types/image/native_image_wrapper.h"
#include "src/types/menu/app_menu_model.h"
#include "src/types/menu/menu_model_lookup.h"
#include "src/ui/tray_names.h"
#include "src/win/tray/tray_icon_host.h"

namespace vireo {
namespace {

namespace names = tray_names;

void FillTrayExports(v8::Isolate* isolate,
                     v8::Local<v8::Context> context,
                     v8::Local<v8::Object> exports) {
  // With no constructor, exports is left without the class. Check ends the process if the property
  // cannot be stored.
  v8::Local<v8::Function> constructor =
      TrayWrapper::GetConstructor(isolate, context);
  if (constructor.IsEmpty()) {
    return;
  }
  exports
      ->Set(context, gin::StringToV8(isolate, names::kClassName), constructor)
      .Check();
}

// Registration takes this record's address, so it has static storage.
node::node_module g_tray_module =
    VIREO_MODULE_BINDING_RECORD(names::kModuleName,
                                InitializeModuleBinding<&FillTrayExports>);

// The cast to unsigned char matters: std::tolower is undefined for negative values other than EOF,
// and a plain char can be negative.
std::string ToLowerAscii(std::string text) {
  for (char& c : text) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

}  // namespace

// The length test comes first, so text in braces (38 characters) or without hyphens (32) fails
// before any character is looked at.
bool IsTrayIdentityText(const std::string& text) {
  if (text.size() != 36) {
    return false;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    // The positions follow from the group lengths: 8, then 8+1+4 = 13, 13+1+4 = 18 and 18+1+4 =
    // 23; the last 12 digits fill 24 to 35.
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen ? text[i] != '-'
               : !std::isxdigit(static_cast<unsigned char>(text[i]))) {
      return false;
    }
  }
  return true;
}

// Its address identifies the type: the constructor, the template lookup and each EnsureWrapper
// call here must all pass this same object.
gin::WrapperInfo TrayWrapper::kWrapperInfo;

// static
v8::Local<v8::Function> TrayWrapper::GetConstructor(
    v8::Isolate* isolate,
    v8::Local<v8::Context> context) {
  // Built on the first call and never destroyed, so no destructor runs at exit. It holds nothing
  // tied to an isolate or context; those are passed in on each call.
  static const base::NoDestructor<ConstructorClass> kClass(ConstructorClass{
      &kWrapperInfo,
      names::kClassName,
      base::BindRepeating(&TrayWrapper::Construct),
      &TrayWrapper::FillPrototypeTemplate,
      gin::kNumberOfInternalFields,
  });
  return GetConstructorFunction(isolate, context, *kClass);
}

// static
void TrayWrapper::Construct(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  AppLifecycle* lifecycle = AppLifecycle::Get();
  // Tested before any argument is read, so a call made too early reports this error even if its
  // arguments are also wrong.
  if (!lifecycle || !lifecycle->IsReady()) {
    JsErrorRaiser(isolate).RaiseError(names::kNotReady);
    return;
  }
  v8::Local<v8::Value> image;
  if (!args->GetNext(&image)) {
    args->ThrowError();
    return;
  }
  std::optional<std::string> guid;
  // Presence is judged by the argument count, so an explicit undefined is not the same as leaving
  // the identity out: it is rejected here.
  if (args->Length() > 1) {
    std::string text;
    if (!args->GetNext(&text) || !IsTrayIdentityText(text)) {
      JsErrorRaiser(isolate).RaiseError(names::kBadGuid);
      return;
    }
    // Either case is accepted but one spelling is kept: "ABCDEF01-..." reaches the icon, and later
    // GetGuid, as "abcdef01-...".
    guid = ToLowerAscii(text);
  }
  // Until the script object exists this function owns the raw pointer, which is why both failure
  // paths below delete it. The destructor then takes the icon down too.
  auto* tray = new TrayWrapper(guid);
  tray->icon_ = CreateTrayIcon(tray->guid_);
  HICON icon = nullptr;
  if (!tray->ReadImage(isolate, image, &icon, GetSystemMetrics(SM_CXSMICON))) {
    // The conversion's own error stands.
    delete tray;
    return;
  }
  // The handle may be null here, when the conversion succeeded without yielding an image.
  tray->icon_->SetImage(icon);
  // No matching removal is needed: the tray owns the icon it observes, and its destructor resets
  // the icon first.
  tray->icon_->AddObserver(tray);
  v8::Local<v8::Object> wrapper = tray->EnsureWrapper(isolate, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    delete tray;
    return;
  }
  // A strong handle to the tray's own script object: from here on garbage collection cannot take
  // the tray until Destroy resets the pin. It is set last, so a failed construction leaves nothing
  // pinned.
  tray->pin_.Reset(isolate, wrapper);
  args->Return(wrapper);
}

TrayWrapper::TrayWrapper(std::optional<std::string> guid)
    : guid_(std::move(guid)) {}

// The icon goes before menu_, because it was given a bare pointer to the model of the menu that
// menu_ keeps alive.
TrayWrapper::~TrayWrapper() {
  icon_.reset();
  pin_.Reset();
  menu_.Reset();
}

gin::ObjectTemplateBuilder TrayWrapper::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  // Called for its effect as well as its result: the template fetched next must already be stored
  // under kWrapperInfo, or the second CHECK ends the process.
  CHECK(!GetConstructor(isolate, isolate->GetCurrentContext()).IsEmpty());
  v8::Local<v8::ObjectTemplate> instance =
      gin::PerIsolateData::From(isolate)->GetObjectTemplate(&kWrapperInfo);
  CHECK(!instance.IsEmpty());
  return gin::ObjectTemplateBuilder(isolate, names::kClassName, instance);
}

const char* TrayWrapper::GetTypeName() {
  return names::kClassName;
}

// static
void TrayWrapper::FillPrototypeTemplate(
    v8::Isolate* isolate,
    v8::Local<v8::ObjectTemplate> prototype) {
  // The methods go on the prototype, so trays share them. The lambda captures by reference, which
  // is enough because it is used only within this function.
  const MethodBindingOptions options{true, names::kClassName};
  auto method = [&](auto function) {
    return CreateMethodTemplate(isolate, function, options);
  };
  PrototypeTemplateBuilder(isolate, prototype)
      .SetValue(names::kDestroy, method(&TrayWrapper::Destroy))
      .SetValue(names::kIsDestroyed, method(&TrayWrapper::IsDestroyed))
      .SetValue(names::kSetImage, method(&TrayWrapper::SetImage))
      .SetValue(names::kSetPressedImage, method(&TrayWrapper::SetPressedImage))
      .SetValue(names::kSetToolTip, method(&TrayWrapper::SetToolTip))
      .SetValue(names::kSetTitle, method(&TrayWrapper::SetTitle))
      .SetValue(names::kGetTitle, method(&TrayWrapper::GetTitle))
      .SetValue(names::kSetIgnoreDoubleClicks,
                method(&TrayWrapper::SetIgnoreDoubleClicks))
      .SetValue(names::kGetIgnoreDoubleClicks,
                method(&TrayWrapper::GetIgnoreDoubleClicks))
      .SetValue(names::kDisplayBalloon, method(&TrayWrapper::DisplayBalloon))
      .SetValue(names::kRemoveBalloon, method(&TrayWrapper::RemoveBalloon))
      .SetValue(names::kFocus, method(&TrayWrapper::Focus))
      .SetValue(names::kPopUpContextMenu,
                method(&TrayWrapper::PopUpContextMenu))
      .SetValue(names::kCloseContextMenu,
                method(&TrayWrapper::CloseContextMenu))
      .SetValue(names::kSetContextMenu, method(&TrayWrapper::SetContextMenu))
      .SetValue(names::kGetBounds, method(&TrayWrapper::GetBounds))
      .SetValue(names::kGetGuid, method(&TrayWrapper::GetGuid))
      .Build();
}

// Throwing only leaves an exception pending in V8; the C++ code runs on. A caller that would touch
// icon_ must therefore return when this gives false.
bool TrayWrapper::CheckAlive(v8::Isolate* isolate) {
  if (icon_) {
    return true;
  }
  JsErrorRaiser(isolate).RaiseError(names::kDestroyed);
  return false;
}

// True does not promise an icon: a conversion without an image sets *out to null. On false *out is
// untouched and an exception is pending, so callers must return without raising another.
bool TrayWrapper::ReadImage(v8::Isolate* isolate,
                            v8::Local<v8::Value> value,
                            HICON* out,
                            int width) {
  NativeImageWrapper* image = nullptr;
  if (!ConvertToNativeImage(isolate, value, &image,
                            ImageArgumentFailureMode::kThrow)) {
    return false;
  }
  *out = image ? image->IconHandleForSize(width) : nullptr;
  return true;
}

// Has no CheckAlive, so a second call just resets empty members. Dropping the pin lets the script
// object be collected later. Resetting menu_ before the icon is harmless to the icon's bare model
// pointer, since a handle reset only gives up the reference and does not collect the menu on the
// spot.
void TrayWrapper::Destroy() {
  pin_.Reset();
  menu_.Reset();
  icon_.reset();
}

// Does not throw, so a script can ask before using the guarded methods.
bool TrayWrapper::IsDestroyed() {
  return !icon_;
}

void TrayWrapper::SetImage(v8::Isolate* isolate, v8::Local<v8::Value> image) {
  HICON icon = nullptr;
  // The order matters: a destroyed tray throws its own error and the image is never converted. The
  // width is asked for on each call; it is 16 at 96 DPI.
  if (!CheckAlive(isolate) ||
      !ReadImage(isolate, image, &icon, GetSystemMetrics(SM_CXSMICON))) {
    return;
  }
  icon_->SetImage(icon);
}

void TrayWrapper::SetPressedImage(v8::Isolate* isolate,
                                  v8::Local<v8::Value> image) {
  HICON icon = nullptr;
  if (!CheckAlive(isolate) ||
      !ReadImage(isolate, image, &icon, GetSystemMetrics(SM_CXSMICON))) {
    return;
  }
  icon_->SetPressedImage(icon);
}

void TrayWrapper::SetToolTip(v8::Isolate* isolate,
                             const std::string& tool_tip) {
  if (CheckAlive(isolate)) {
    icon_->SetToolTip(tool_tip);
  }
}

// A title beside the icon does not exist on this platform.
void TrayWrapper::SetTitle(v8::Isolate* isolate,
                           const std::string& /*title*/,
                           std::optional<ScriptDictionary> /*options*/) {
  // The result is ignored because the throw is all that is wanted; there is nothing left to skip.
  CheckAlive(isolate);
}

std::string TrayWrapper::GetTitle(v8::Isolate* isolate) {
  // After a throw the empty string is only a placeholder, as the script sees the exception
  // instead.
  CheckAlive(isolate);
  return std::string();
}

// The flag is not stored, so GetIgnoreDoubleClicks answers false whatever was set.
void TrayWrapper::SetIgnoreDoubleClicks(v8::Isolate* isolate, bool /*ignore*/) {
  CheckAlive(isolate);
}

bool TrayWrapper::GetIgnoreDoubleClicks(v8::Isolate* isolate) {
  CheckAlive(isolate);
  return false;
}

void TrayWrapper::DisplayBalloon(v8::Isolate* isolate,
                                 v8::Local<v8::Object> object) {
  if (!CheckAlive(isolate)) {
    return;
  }
  const ScriptDictionary options(isolate, object);
  BalloonOptions balloon;
  // Title and content are both required; if either cannot be read, the call ends before the icon
  // is touched.
  if (!DictionaryGetString16(options, names::kTitleKey, &balloon.title) ||
      !DictionaryGetString16(options, names::kContentKey, &balloon.content)) {
    JsErrorRaiser(isolate).RaiseError(names::kBalloonTexts);
    return;
  }
  NativeImageWrapper* image = nullptr;
  v8::Local<v8::Value> icon;
  // The image is optional: without the key, image stays null. A value that is present but does not
  // convert ends the call with the conversion's error pending.
  if (DictionaryGetValue(options, names::kIconKey, &icon) &&
      !ConvertToNativeImage(isolate, icon, &image,
                            ImageArgumentFailureMode::kThrow)) {
    return;
  }
  // The results of these reads are ignored, so leaving an option out is not an error.
  DictionaryGetEnum(options, names::kIconTypeKey, names::kBalloonIconTypes,
                    &balloon.icon_type);
  DictionaryGetBool(options, names::kLargeIconKey, &balloon.large_icon);
  DictionaryGetBool(options, names::kNoSoundKey, &balloon.no_sound);
  DictionaryGetBool(options, names::kRespectQuietTimeKey,
                    &balloon.respect_quiet_time);
  // Has to follow the read of large_icon, which picks the width: at 96 DPI, 32 pixels for a large
  // icon and 16 for a small one.
  if (image) {
    balloon.icon = image->IconHandleForSize(
        GetSystemMetrics(balloon.large_icon ? SM_CXICON : SM_CXSMICON));
  }
  icon_->ShowBalloon(balloon);
}

void TrayWrapper::RemoveBalloon(v8::Isolate* isolate) {
  if (CheckAlive(isolate)) {
    icon_->HideBalloon();
  }
}

void TrayWrapper::Focus(v8::Isolate* isolate) {
  if (CheckAlive(isolate)) {
    icon_->Focus();
  }
}

// Accepts no arguments, a menu, a menu and a position, or a position alone. The first argument is
// tried as a menu and, failing that, as a point. After a leading position further arguments are
// not read, so a menu in second place has no effect.
void TrayWrapper::PopUpContextMenu(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  if (!CheckAlive(isolate)) {
    return;
  }
  // next() is the index of the first unread argument, so this holds when the script passed none.
  if (args->next() >= args->Length()) {
    icon_->ShowContextMenu(gfx::Point(), nullptr);
    return;
  }
  v8::Local<v8::Value> first;
  args->GetNext(&first);
  gfx::Point position;
  if (AppMenuModel* menu = LookupMenuModel(isolate, first)) {
    if (args->next() < args->Length()) {
      v8::Local<v8::Value> second;
      args->GetNext(&second);
      if (!ConvertV8ToPoint(isolate, second, &position)) {
        args->ThrowError();
        return;
      }
    }
    // The menu is not held by a handle here, unlike in SetContextMenu, so the icon gets a weak
    // pointer, which turns null if the model is destroyed first.
    icon_->ShowContextMenu(position, menu->GetWeakPtr());
    return;
  }
  if (!ConvertV8ToPoint(isolate, first, &position)) {
    args->ThrowError();
    return;
  }
  icon_->ShowContextMenu(position, nullptr);
}

void TrayWrapper::CloseContextMenu(v8::Isolate* isolate) {
  if (CheckAlive(isolate)) {
    icon_->CancelContextMenu();
  }
}

void TrayWrapper::SetContextMenu(v8::Isolate* isolate,
                                 v8::Local<v8::Value> menu) {
  if (!CheckAlive(isolate)) {
    return;
  }
  // Null clears the menu. The handle is dropped first, but no script runs before the icon forgets
  // its pointer in the next call.
  if (menu->IsNull()) {
    menu_.Reset();
    icon_->SetContextMenu(nullptr);
    return;
  }
  AppMenuModel* model = LookupMenuModel(isolate, menu);
  // A value that is not a menu leaves the previous menu in place, both in menu_ and in the icon.
  if (!model) {
    JsErrorRaiser(isolate).RaiseTypeError(names::kNotAMenu);
    return;
  }
  // The icon receives a bare pointer, so this handle must keep the menu's script object alive for
  // as long as the icon may use the model. The cast needs no check of its own, because the lookup
  // has already found a model behind the value.
  menu_.Reset(isolate, menu.As<v8::Object>());
  icon_->SetContextMenu(model);
}

// On a destroyed tray the empty rectangle merely fills the return value; the script sees the
// exception.
v8::Local<v8::Value> TrayWrapper::GetBounds(v8::Isolate* isolate) {
  if (!CheckAlive(isolate)) {
    return ConvertRectToV8(isolate, gfx::Rect());
  }
  return ConvertRectToV8(isolate, icon_->GetBounds());
}

v8::Local<v8::Value> TrayWrapper::GetGuid(v8::Isolate* isolate) {
  // Undefined covers two cases: a destroyed tray, with an exception pending, and a live one made
  // without an identity, with none.
  if (!CheckAlive(isolate) || !guid_) {
    return v8::Undefined(isolate);
  }
  return gin::StringToV8(isolate, *guid_);
}

// Notifications start in native code, so each emitter opens its own handle scope instead of
// relying on a caller's. Without a script object or an event object the notification is dropped
// silently. Emitting comes last because a listener may call destroy, so no member is read
// afterwards.
void TrayWrapper::EmitPlain(std::string_view name) {
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return;
  }
  auto [event, event_object] = NewEventObject(isolate);
  if (event_object) {
    EmitEventWithArgs(isolate, wrapper, name, event);
  }
}

// Listeners get the modifier flags object first and the rectangle second; no separate event object
// is made, unlike in EmitPlain.
void TrayWrapper::EmitWithBounds(std::string_view name,
                                 const gfx::Rect& bounds,
                                 int modifiers) {
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return;
  }
  EmitEventWithArgs(isolate, wrapper, name,
                    ConvertEventFlagsToV8(isolate, modifiers),
                    ConvertRectToV8(isolate, bounds));
}

// Same shape as EmitWithBounds, with a point as the second argument.
void TrayWrapper::EmitWithPosition(std::string_view name,
                                   const gfx::Point& position,
                                   int modifiers) {
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return;
  }
  EmitEventWithArgs(isolate, wrapper, name,
                    ConvertEventFlagsToV8(isolate, modifiers),
                    ConvertPointToV8(isolate, position));
}

// Emits directly because a click carries three arguments, flags, bounds and position, which none
// of the helpers passes.
void TrayWrapper::OnClicked(const gfx::Rect& bounds,
                            const gfx::Point& position,
                            int modifiers) {
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return;
  }
  EmitEventWithArgs(isolate, wrapper, names::kClick,
                    ConvertEventFlagsToV8(isolate, modifiers),
                    ConvertRectToV8(isolate, bounds),
                    ConvertPointToV8(isolate, position));
}

void TrayWrapper::OnDoubleClicked(const gfx::Rect& bounds, int modifiers) {
  EmitWithBounds(names::kDoubleClick, bounds, modifiers);
}

void TrayWrapper::OnMiddleClicked(const gfx::Rect& bounds, int modifiers) {
  EmitWithBounds(names::kMiddleClick, bounds, modifiers);
}

void TrayWrapper::OnRightClicked(const gfx::Rect& bounds, int modifiers) {
  EmitWithBounds(names::kRightClick, bounds, modifiers);
}

// The balloon notifications bring no bounds, position or modifiers, so listeners receive just the
// event object.
void TrayWrapper::OnBalloonShown() {
  EmitPlain(names::kBalloonShow);
}

void TrayWrapper::OnBalloonClicked() {
  EmitPlain(names::kBalloonClick);
}

void TrayWrapper::OnBalloonClosed() {
  EmitPlain(names::kBalloonClosed);
}

// The pointer notifications report where the pointer is instead of the icon's bounds.
void TrayWrapper::OnPointerEntered(const gfx::Point& position, int modifiers) {
  EmitWithPosition(names::kMouseEnter, position, modifiers);
}

void TrayWrapper::OnPointerLeft(const gfx::Point& position, int modifiers) {
  EmitWithPosition(names::kMouseLeave, position, modifiers);
}

void TrayWrapper::OnMouseMoved(const gfx::Point& position, int modifiers) {
  EmitWithPosition(names::kMouseMove, position, modifiers);
}

// Must run before a script asks for the module by name.
void RegisterTrayModule() {
  RegisterModuleBinding(&g_tray_module);
}

}  // namespace vireo
