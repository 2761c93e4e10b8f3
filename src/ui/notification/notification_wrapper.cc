/*
 * Gives script a Notification class whose objects keep their options in plain fields and hand a
 * copy of them to the platform at each show. Construction needs a ready application and reads the
 * options object leniently, leaving a field at its default when its value does not convert.
 * Showing first closes the notification shown before, then creates a new one with this object as
 * its delegate. The platform's reports come back through the delegate methods and are emitted as
 * events on the script wrapper. Setters change only the fields, so a new value reaches the screen
 * at the next show.
 */
#include "src/ui/notification/notification_wrapper.h"

#include <node.h>
#include <v8.h>

#include <utility>

#include "platform/base/no_destructor.h"
#include "platform/gin/converter.h"
#include "platform/gin/per_isolate_data.h"
#include "src/bridge/event_object.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/isolate_host.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/prototype_template_builder.h"
#include "src/browser/app_browser_client.h"
#include "src/browser/app_lifecycle.h"
#include "src/types/image/native_image_wrapper.h"
#include "src/ui/notification_names.h"

namespace vireo {
namespace {

namespace names = notification_names;

// Succeeds with undefined for an absent key, so callers have to test the value's type themselves.
// It fails only when the lookup throws, for example from a getter, and that exception is not
// caught here.
bool PlainGet(v8::Isolate* isolate,
              v8::Local<v8::Object> object,
              std::string_view key,
              v8::Local<v8::Value>* out) {
  return object
      ->Get(isolate->GetCurrentContext(), gin::StringToV8(isolate, key))
      .ToLocal(out);
}

// The type is required and the text optional: {type: "button"} converts with an empty text, while
// {text: "OK"} fails. The action is built in a local and moved out last, so a failure leaves the
// output untouched.
bool ConvertV8ToNotificationAction(v8::Isolate* isolate,
                                   v8::Local<v8::Value> value,
                                   NotificationAction* out) {
  if (!value->IsObject()) {
    return false;
  }
  v8::Local<v8::Object> object = value.As<v8::Object>();
  NotificationAction action;
  if (!PlainDictionaryGetU16String(isolate, object, names::kActionType,
                                   &action.type)) {
    return false;
  }
  // The result is ignored on purpose, since a missing or non-string text just stays empty.
  PlainDictionaryGetU16String(isolate, object, names::kActionText,
                              &action.text);
  *out = std::move(action);
  return true;
}

void FillNotificationExports(v8::Isolate* isolate,
                             v8::Local<v8::Context> context,
                             v8::Local<v8::Object> exports) {
  v8::Local<v8::Function> constructor =
      NotificationWrapper::GetConstructor(isolate, context);
  // With no constructor, neither the class nor the support check is exported.
  if (constructor.IsEmpty()) {
    return;
  }
  exports
      ->Set(context, gin::StringToV8(isolate, names::kClassName), constructor)
      .Check();
  SetExportMethod(isolate, exports, names::kIsSupported,
                  &NotificationWrapper::IsSupported);
}

node::node_module g_notification_module = VIREO_MODULE_BINDING_RECORD(
    names::kModuleName,
    InitializeModuleBinding<&FillNotificationExports>);

// Looks the helper up afresh on each call and gives null while there is no browser client.
// IsSupported asks here every time, whereas a NotificationWrapper keeps the answer it got at
// construction.
NotificationHub* GetPresenter() {
  AppBrowserClient* client = AppBrowserClient::Get();
  return client ? client->GetPlatformNotificationHelper() : nullptr;
}

}  // namespace

// Uses JavaScript truthiness, which cannot fail: the string "false" reads as true, 0 and the empty
// string as false. Only a throwing lookup returns false and keeps the old output.
bool PlainDictionaryGetBool(v8::Isolate* isolate,
                            v8::Local<v8::Object> object,
                            std::string_view key,
                            bool* out) {
  v8::Local<v8::Value> value;
  if (!PlainGet(isolate, object, key, &value)) {
    return false;
  }
  *out = value->BooleanValue(isolate);
  return true;
}

// Accepts strings alone, with no coercion: a number 5 is refused instead of becoming "5".
// ReadOptions relies on this to keep a field's default when the key is absent, since undefined is
// not a string.
bool PlainDictionaryGetU16String(v8::Isolate* isolate,
                                 v8::Local<v8::Object> object,
                                 std::string_view key,
                                 std::u16string* out) {
  v8::Local<v8::Value> value;
  if (!PlainGet(isolate, object, key, &value) || !value->IsString()) {
    return false;
  }
  return gin::ConvertFromV8(isolate, value, out);
}

// Collects into a local list and replaces the output only after the last element has converted.
// For [{type: "button"}, 5] the second element fails, so the first is dropped too. An empty array
// succeeds and clears the list.
bool ConvertV8ToNotificationActions(v8::Isolate* isolate,
                                    v8::Local<v8::Value> value,
                                    std::vector<NotificationAction>* out) {
  if (!value->IsArray()) {
    return false;
  }
  v8::Local<v8::Array> array = value.As<v8::Array>();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  std::vector<NotificationAction> actions;
  // The length is read again on each turn because reading an element can run script getters, which
  // may resize the array.
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> element;
    NotificationAction action;
    if (!array->Get(context, i).ToLocal(&element) ||
        !ConvertV8ToNotificationAction(isolate, element, &action)) {
      return false;
    }
    actions.push_back(std::move(action));
  }
  *out = std::move(actions);
  return true;
}

// Builds new objects on each call, sharing nothing with the native list. Both keys are written for
// each entry, so an action given without a text comes back with an empty one.
v8::Local<v8::Value> ConvertNotificationActionsToV8(
    v8::Isolate* isolate,
    const std::vector<NotificationAction>& actions) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array =
      v8::Array::New(isolate, static_cast<int>(actions.size()));
  for (size_t i = 0; i < actions.size(); ++i) {
    v8::Local<v8::Object> entry = v8::Object::New(isolate);
    entry
        ->Set(context, gin::StringToV8(isolate, names::kActionText),
              gin::ConvertToV8(isolate, actions[i].text))
        .Check();
    entry
        ->Set(context, gin::StringToV8(isolate, names::kActionType),
              gin::ConvertToV8(isolate, actions[i].type))
        .Check();
    array->Set(context, static_cast<uint32_t>(i), entry).Check();
  }
  return array;
}

gin::WrapperInfo NotificationWrapper::kWrapperInfo;

// static
v8::Local<v8::Function> NotificationWrapper::GetConstructor(
    v8::Isolate* isolate,
    v8::Local<v8::Context> context) {
  // Built at the first call and never destroyed, so no destructor runs for it at process exit.
  static const base::NoDestructor<ConstructorClass> kClass(ConstructorClass{
      &kWrapperInfo,
      names::kClassName,
      base::BindRepeating(&NotificationWrapper::New),
      &NotificationWrapper::FillPrototypeTemplate,
      gin::kNumberOfInternalFields,
  });
  return GetConstructorFunction(isolate, context, *kClass);
}

// static
bool NotificationWrapper::IsSupported() {
  return GetPresenter() != nullptr;
}

// static
void NotificationWrapper::New(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  AppLifecycle* lifecycle = AppLifecycle::Get();
  // Before the application is ready the constructor throws, and no native object is made.
  if (!lifecycle || !lifecycle->IsReady()) {
    JsErrorRaiser(isolate).RaiseError(names::kNotReady);
    return;
  }
  // The native object lives as long as its script wrapper, so nothing here deletes it.
  auto* notification = new NotificationWrapper;
  v8::Local<v8::Value> options;
  // A first argument that is not an object is ignored: new Notification("x") gives the same
  // defaults as new Notification().
  if (args->GetNext(&options) && options->IsObject()) {
    notification->ReadOptions(isolate, options.As<v8::Object>());
  }
  v8::Local<v8::Object> wrapper =
      notification->EnsureWrapper(isolate, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return;
  }
  args->Return(wrapper);
}

// The presenter is fetched once and kept for the object's life; when it is null, Show does nothing
// beyond closing.
NotificationWrapper::NotificationWrapper() : presenter_(GetPresenter()) {}

NotificationWrapper::~NotificationWrapper() {
  // What is on the screen stays there, and reports nothing more.
  if (notification_) {
    // The platform notification can outlive this object, and without this its next report would go
    // through a dangling delegate pointer.
    notification_->set_delegate(nullptr);
  }
}

// The results of the reads are ignored, so a missing or mistyped option is skipped without an
// error and its field keeps the default.
void NotificationWrapper::ReadOptions(v8::Isolate* isolate,
                                      v8::Local<v8::Object> options) {
  PlainDictionaryGetU16String(isolate, options, names::kTitle, &title_);
  PlainDictionaryGetU16String(isolate, options, names::kSubtitle, &subtitle_);
  PlainDictionaryGetU16String(isolate, options, names::kBody, &body_);
  v8::Local<v8::Value> icon;
  // Three cases: undefined or absent leaves the icon alone, null sets an empty image, and anything
  // else has to convert to a native image. A failed conversion is silent and also leaves the icon
  // alone.
  if (PlainGet(isolate, options, names::kIcon, &icon) && !icon->IsUndefined()) {
    NativeImageWrapper* image = nullptr;
    if (icon->IsNull()) {
      icon_ = gfx::Image();
    } else if (ConvertToNativeImage(isolate, icon, &image,
                                    ImageArgumentFailureMode::kSilent) &&
               image) {
      icon_ = image->image();
    }
  }
  PlainDictionaryGetBool(isolate, options, names::kSilent, &silent_);
  PlainDictionaryGetU16String(isolate, options, names::kReplyPlaceholder,
                              &reply_placeholder_);
  PlainDictionaryGetU16String(isolate, options, names::kUrgency, &urgency_);
  PlainDictionaryGetBool(isolate, options, names::kHasReply, &has_reply_);
  PlainDictionaryGetU16String(isolate, options, names::kTimeoutType,
                              &timeout_type_);
  v8::Local<v8::Value> actions;
  // A malformed list is dropped quietly here and leaves no actions, while assigning the same value
  // to the property later throws.
  if (PlainGet(isolate, options, names::kActions, &actions)) {
    ConvertV8ToNotificationActions(isolate, actions, &actions_);
  }
  PlainDictionaryGetU16String(isolate, options, names::kSound, &sound_);
  PlainDictionaryGetU16String(isolate, options, names::kCloseButtonText,
                              &close_button_text_);
  PlainDictionaryGetU16String(isolate, options, names::kToastXml, &toast_xml_);
}

gin::ObjectTemplateBuilder NotificationWrapper::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  // GetConstructor is called for its effect: it has to have run before the lookup below, which
  // expects an instance template stored under kWrapperInfo. Building on that template ties
  // wrappers to the class that script sees.
  CHECK(!GetConstructor(isolate, isolate->GetCurrentContext()).IsEmpty());
  v8::Local<v8::ObjectTemplate> instance =
      gin::PerIsolateData::From(isolate)->GetObjectTemplate(&kWrapperInfo);
  CHECK(!instance.IsEmpty());
  return gin::ObjectTemplateBuilder(isolate, names::kClassName, instance);
}

const char* NotificationWrapper::GetTypeName() {
  return names::kClassName;
}

// static
void NotificationWrapper::FillPrototypeTemplate(
    v8::Isolate* isolate,
    v8::Local<v8::ObjectTemplate> prototype) {
  const MethodBindingOptions options{true, names::kClassName};
  auto method = [&](auto function) {
    return CreateMethodTemplate(isolate, function, options);
  };
  using W = NotificationWrapper;
  // Methods and accessors sit on the prototype, so instances share them and the options are not
  // own properties of an instance. The icon has no accessor and can be given only at construction.
  PrototypeTemplateBuilder(isolate, prototype)
      .SetValue(names::kShow, method(&W::Show))
      .SetValue(names::kClose, method(&W::Close))
      .SetAccessor(names::kTitle, method(&W::GetTitle), method(&W::SetTitle))
      .SetAccessor(names::kSubtitle, method(&W::GetSubtitle),
                   method(&W::SetSubtitle))
      .SetAccessor(names::kBody, method(&W::GetBody), method(&W::SetBody))
      .SetAccessor(names::kSilent, method(&W::GetSilent), method(&W::SetSilent))
      .SetAccessor(names::kHasReply, method(&W::GetHasReply),
                   method(&W::SetHasReply))
      .SetAccessor(names::kTimeoutType, method(&W::GetTimeoutType),
                   method(&W::SetTimeoutType))
      .SetAccessor(names::kReplyPlaceholder, method(&W::GetReplyPlaceholder),
                   method(&W::SetReplyPlaceholder))
      .SetAccessor(names::kUrgency, method(&W::GetUrgency),
                   method(&W::SetUrgency))
      .SetAccessor(names::kSound, method(&W::GetSound), method(&W::SetSound))
      .SetAccessor(names::kActions, method(&W::GetActions),
                   method(&W::SetActions))
      .SetAccessor(names::kCloseButtonText, method(&W::GetCloseButtonText),
                   method(&W::SetCloseButtonText))
      .SetAccessor(names::kToastXml, method(&W::GetToastXml),
                   method(&W::SetToastXml))
      .Build();
}

// Script gets a copy, so pushing onto the returned array changes nothing here; the whole array has
// to be assigned back.
v8::Local<v8::Value> NotificationWrapper::GetActions(v8::Isolate* isolate) {
  return ConvertNotificationActionsToV8(isolate, actions_);
}

// A bad list throws to the caller, and the previous actions stay in force.
void NotificationWrapper::SetActions(gin::Arguments* args,
                                     v8::Local<v8::Value> value) {
  if (!ConvertV8ToNotificationActions(args->isolate(), value, &actions_)) {
    args->ThrowError();
  }
}

void NotificationWrapper::Show() {
  // Closing first keeps at most one platform notification per object and detaches the old one, so
  // its late reports are not taken for those of the new one.
  Close();
  if (!presenter_) {
    return;
  }
  // One counter serves all the objects in the process, and being on the UI thread alone it needs
  // no lock. The first show uses "notification-1" and the next "notification-2", even when the
  // same object is shown twice.
  static uint64_t next_id = 0;
  const std::string id = "notification-" + std::to_string(++next_id);
  notification_ = presenter_->CreateNotification(this, id);
  if (!notification_) {
    return;
  }
  NotificationContent content;
  content.title = title_;
  content.subtitle = subtitle_;
  content.message = body_;
  content.silent = silent_;
  content.icon = icon_.AsBitmap();
  content.has_reply = has_reply_;
  content.timeout_type = timeout_type_;
  content.reply_placeholder = reply_placeholder_;
  content.sound = sound_;
  content.urgency = urgency_;
  content.actions = actions_;
  content.close_button_text = close_button_text_;
  content.toast_xml = toast_xml_;
  // This call may delete the platform notification, so nothing after it touches the pointer.
  notification_->Show(content);
}

// A notification already dismissed is removed, any other is dismissed. The delegate is cleared
// only afterwards, so a report made during either call can still reach this object. Clearing the
// pointer at the end makes a second close do nothing.
void NotificationWrapper::Close() {
  if (!notification_) {
    return;
  }
  PlatformNotification* notification = notification_.get();
  if (notification->is_dismissed()) {
    notification->Remove();
  } else {
    notification->Dismiss();
  }
  // A show may already have deleted it; the weak pointer says.
  if (notification_) {
    notification_->set_delegate(nullptr);
  }
  notification_ = nullptr;
}

// The platform calls in from outside any script call, so a handle scope has to be opened before
// any V8 handle is made. If the wrapper or the event object cannot be had, the event is dropped.
void NotificationWrapper::Emit(std::string_view name) {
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

// Works as Emit does, with the value as one more argument after the event: OnAction(1) calls
// listeners with (event, 1). The template can be defined here because its uses, with a string and
// an int, are all in this file.
template <typename Value>
void NotificationWrapper::EmitWith(std::string_view name, const Value& value) {
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return;
  }
  auto [event, event_object] = NewEventObject(isolate);
  if (event_object) {
    EmitEventWithArgs(isolate, wrapper, name, event, value);
  }
}

void NotificationWrapper::OnShown() {
  Emit(names::kShownEvent);
}

void NotificationWrapper::OnClicked() {
  Emit(names::kClickEvent);
}

void NotificationWrapper::OnClosed() {
  Emit(names::kCloseEvent);
}

void NotificationWrapper::OnFailed(const std::string& error) {
  EmitWith(names::kFailedEvent, error);
}

void NotificationWrapper::OnAction(int index) {
  EmitWith(names::kActionEvent, index);
}

void NotificationWrapper::OnReplied(const std::string& reply) {
  EmitWith(names::kReplyEvent, reply);
}

// Hands over the record whose initializer runs FillNotificationExports; until this is called,
// nothing in this file links that record to Node.js.
void RegisterNotificationModule() {
  RegisterModuleBinding(&g_notification_module);
}

}  // namespace vireo
