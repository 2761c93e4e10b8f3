#include "src/window/window_wrapper.h"

#include <node.h>
#include <v8-array-buffer.h>
#include <v8-context.h>
#include <v8-primitive.h>
#include <v8-typed-array.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <span>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/no_destructor.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/gin/arguments.h"
#include "src/bridge/converters/geometry_converters.h"
#include "src/bridge/event_object.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/node_helpers.h"
#include "src/bridge/prototype_template_builder.h"
#include "src/common/color_util.h"
#include "src/types/image/native_image_wrapper.h"
#include "src/types/menu/menu_model_lookup.h"
#include "src/window/constructor_factory.h"
#include "src/window/view_wrapper.h"
#include "src/window/window_method_names.h"
#include "src/window/window_names.h"
#include "src/window/window_taskbar.h"

namespace vireo {
namespace {

namespace names = window_names;

// Every live window object: other constructible objects (views, say) are
// not windows.
std::set<const ConstructibleObjectBase*>& LiveWindows() {
  // Built on first use and not destroyed at exit, so a wrapper that dies late can still erase
  // itself. The pointers serve as keys: both constructors insert and the destructor erases.
  static base::NoDestructor<std::set<const ConstructibleObjectBase*>> windows;
  return *windows;
}

// A bound method that forwards to one operation of the window's host
// window.
template <auto Method>
struct HostCall;

// The specialisation takes the return and argument types from the member pointer, so Run is a
// plain function with the window first, the form CreateMethodTemplate is given for free functions.
// An overloaded HostWindow method can't be named this way, since its address alone does not pick
// one overload.
template <typename R, typename... Args, R (HostWindow::*Method)(Args...)>
struct HostCall<Method> {
  static R Run(WindowWrapper* window, Args... args) {
    return (window->host_window()->*Method)(args...);
  }
};

// A const member function has a different pointer type, so getters need this second
// specialisation.
template <typename R, typename... Args, R (HostWindow::*Method)(Args...) const>
struct HostCall<Method> {
  static R Run(WindowWrapper* window, Args... args) {
    return (window->host_window()->*Method)(args...);
  }
};

// An entry that converts its arguments and does nothing with them.
template <typename R, typename... Args>
R DoNothing(WindowWrapper* /*window*/, Args... /*args*/) {
  // R() is also valid when R is void. Otherwise it yields the empty value: false for bool, an
  // empty string for std::string.
  return R();
}

// The optional animate flag: taken only when it is a boolean.
bool ReadAnimate(gin::Arguments* args) {
  // PeekNext is empty when the arguments have run out. Truthiness does not count: a 1 in this
  // place gives false and is left unconsumed.
  v8::Local<v8::Value> next = args->PeekNext();
  if (next.IsEmpty() || !next->IsBoolean()) {
    return false;
  }
  args->Skip();
  return next->BooleanValue(args->isolate());
}

// The next argument when it converts to `T`; consumed only then.
template <typename T>
bool ReadOptional(gin::Arguments* args, T* out) {
  // A failed conversion leaves the argument in place for the next read, so callers can chain
  // optional arguments of different types. Callers set the output to its default beforehand and
  // mostly ignore the result.
  v8::Local<v8::Value> next = args->PeekNext();
  if (next.IsEmpty() || !gin::ConvertFromV8(args->isolate(), next, out)) {
    return false;
  }
  args->Skip();
  return true;
}

// The next argument as an options object, when it is one.
bool ReadOptions(gin::Arguments* args, ScriptDictionary* out) {
  return ReadOptional(args, out);
}

WindowWrapper* FindById(v8::Isolate* isolate, int32_t id) {
  return TrackedObjectMap::FindById(isolate, id);
}

v8::Local<v8::Value> FromId(v8::Isolate* isolate, int32_t id) {
  WindowWrapper* window = FindById(isolate, id);
  // An unknown id gives null, while a window that is still in the map but has no script object
  // gives undefined.
  if (!window) {
    return v8::Null(isolate);
  }
  v8::Local<v8::Object> object = window->CurrentWrapper();
  if (object.IsEmpty()) {
    return v8::Undefined(isolate);
  }
  return object;
}

std::vector<v8::Local<v8::Value>> GetAllWindows(v8::Isolate* isolate) {
  return TrackedObjectMap::GetWindows()->GetAll(isolate);
}

int32_t GetId(WindowWrapper* window) {
  return window->id();
}

// Accessor setters: a value that does not convert gets the property error.
void SetAccessibleTitleProperty(WindowWrapper* window,
                                v8::Local<v8::Value> value,
                                gin::Arguments* args) {
  std::string title;
  // The error is thrown into script and the present title stays as it is.
  if (!gin::ConvertFromV8(args->isolate(), value, &title)) {
    args->ThrowTypeError(gin::kPropertyConversionError);
    return;
  }
  window->host_window()->SetAccessibleTitle(title);
}

void SetContentViewProperty(WindowWrapper* window,
                            v8::Local<v8::Value> value,
                            gin::Arguments* args) {
  // Null here means the value is not a view. The window then keeps the content view it has.
  ViewWrapper* view = ViewWrapper::FromV8(args->isolate(), value);
  if (!view) {
    args->ThrowTypeError(gin::kPropertyConversionError);
    return;
  }
  window->SetContentView(view);
}

// Makes a message hook's two Buffers from the 16 bytes of its mailbox and
// calls the hook, in script, where making them costs least; set by the
// start-up bundle.
struct MessageHookCaller {
  v8::Isolate* isolate = nullptr;
  SharedJsFunction function;
  // wParam then lParam of the message being delivered.
  std::shared_ptr<v8::BackingStore> mailbox;
};

MessageHookCaller& GetMessageHookCaller() {
  // One caller for the whole process, shared by all windows; setting it again replaces the earlier
  // one.
  static base::NoDestructor<MessageHookCaller> caller;
  return *caller;
}

void SetMessageHookCaller(v8::Isolate* isolate,
                          v8::Local<v8::Function> function,
                          v8::Local<v8::Value> mailbox) {
  if (!mailbox->IsUint8Array() ||
      mailbox.As<v8::Uint8Array>()->ByteLength() != 16) {
    return;
  }
  v8::Local<v8::Uint8Array> view = mailbox.As<v8::Uint8Array>();
  std::shared_ptr<v8::BackingStore> store = view->Buffer()->GetBackingStore();
  if (view->ByteOffset() != 0 || store->ByteLength() < 16) {
    return;
  }
  GetMessageHookCaller() = {
      isolate, SharedJsFunction::Create(isolate, function), std::move(store)};
}

// Registration takes this record by address, so it has static storage rather than living in
// RegisterModule.
node::node_module g_window_module = VIREO_MODULE_BINDING_RECORD(
    "base_window",
    InitializeModuleBinding<&WindowWrapper::FillExports>);

}  // namespace

// Gin tells wrapped classes apart by the address of this object, so there must be just one for the
// class.
gin::WrapperInfo WindowWrapper::kWrapperInfo;

// static
void WindowWrapper::RegisterModule() {
  RegisterModuleBinding(&g_window_module);
}

// static
v8::Local<v8::Function> WindowWrapper::GetConstructor(v8::Isolate* isolate) {
  // Ties together what the constructor factory needs: the class identity, the name script sees,
  // the native function behind "new" and the function that fills the prototype. The result can be
  // empty, which FillExports checks for.
  ConstructorClass cls{&kWrapperInfo, names::kBaseWindowClassName,
                       MakeConstructorCallback(&WindowWrapper::Create),
                       &WindowWrapper::FillPrototype};
  cls.destroy_methods = true;
  return GetConstructorFunction(isolate, isolate->GetCurrentContext(), cls);
}

// static
void WindowWrapper::FillExports(v8::Isolate* isolate,
                                v8::Local<v8::Context> context,
                                v8::Local<v8::Object> exports) {
  v8::Local<v8::Function> constructor = GetConstructor(isolate);
  if (constructor.IsEmpty()) {
    return;
  }
  v8::Local<v8::Function> from_id;
  v8::Local<v8::Function> get_all;
  // Both functions are made before the first property is set, so a failure here leaves the exports
  // without the class instead of with a class that lacks one of its static functions.
  if (!CreateMethodTemplate(isolate, &FromId)
           ->GetFunction(context)
           .ToLocal(&from_id) ||
      !CreateMethodTemplate(isolate, &GetAllWindows)
           ->GetFunction(context)
           .ToLocal(&get_all)) {
    return;
  }
  constructor
      ->Set(context, gin::StringToSymbol(isolate, names::kFromIdFunction),
            from_id)
      .Check();
  constructor
      ->Set(context,
            gin::StringToSymbol(isolate, names::kGetAllWindowsFunction),
            get_all)
      .Check();
  exports
      ->Set(context, gin::StringToSymbol(isolate, names::kBaseWindowClassName),
            constructor)
      .Check();
  // Exported beside the class and not on it, for the start-up script to hand over its hook caller.
  SetExportMethod(isolate, exports, "setMessageHookCaller",
                  &SetMessageHookCaller);
}

// static
WindowWrapper* WindowWrapper::FromV8(v8::Isolate* isolate,
                                     v8::Local<v8::Value> value) {
  ConstructibleObjectBase* object = UnwrapConstructibleObject(isolate, value);
  // Unwrapping accepts other constructible objects too, such as views. Membership in the live set
  // is what makes the downcast below valid, so a new constructor that forgot to insert itself
  // would make its windows unrecognisable here.
  if (!object || !LiveWindows().contains(object)) {
    return nullptr;
  }
  return static_cast<WindowWrapper*>(object);
}

// static
bool WindowWrapper::Create(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  // Starts out empty so that a call without an options object, or with a first argument that is
  // not one, still creates a window with defaults.
  ScriptDictionary options = ScriptDictionary::CreateEmpty(isolate);
  ReadOptions(args, &options);
  // The order matters. Binding needs the id and host window the constructor sets up, and
  // ApplyCreationOptions comes last because Emit drops events while there is no script object: a
  // show event raised by the options would otherwise be lost. The raw pointer is not deleted here;
  // on a normal close OnWindowDestroyed posts the deletion.
  auto* window = new WindowWrapper(isolate, options);
  window->BindToConstructorReceiver(args);
  window->host_window()->ApplyCreationOptions(options);
  return true;
}

WindowWrapper::WindowWrapper(v8::Isolate* isolate,
                             const ScriptDictionary& options)
    : isolate_(isolate) {
  LiveWindows().insert(this);
  HostWindow* parent = nullptr;
  v8::Local<v8::Value> parent_value;
  // A parent option that is not a live window is ignored without an error, unlike in
  // SetParentWindow. The handle is stored now, but the parent learns of this child in
  // BindToWrapper, since there is no script object to list yet.
  if (options.GetValue(names::kParentOption, &parent_value)) {
    if (WindowWrapper* parent_window = FromV8(isolate, parent_value)) {
      parent_window_.Reset(isolate, parent_value.As<v8::Object>());
      parent = parent_window->host_window();
    }
  }
  // Offscreen pages have no standard frame.
  v8::Local<v8::Value> preferences;
  // Any truthy offscreen value counts, an object of settings as well as true. The frame option is
  // then overwritten even if the script asked for a frame, and this has to happen before
  // HostWindow::Create gets the options.
  if (options.GetValue(names::kWebPreferencesOption, &preferences) &&
      preferences->IsObject()) {
    ScriptDictionary web(isolate, preferences.As<v8::Object>());
    v8::Local<v8::Value> offscreen;
    if (web.GetValue(names::kOffscreenOption, &offscreen) &&
        offscreen->BooleanValue(isolate)) {
      ScriptDictionary(options).Set(names::kFrameOption, false);
    }
  }
  host_window_ = HostWindow::Create(options, parent);
  // Added after Create has returned, so whatever the host window reports while being made does not
  // reach this object.
  host_window_->AddObserver(this);
  // A new window starts with an empty view of its own. If none could be made, content_view_ stays
  // empty and GetContentView answers null.
  auto [view_object, view] = ViewWrapper::CreateNew(isolate);
  if (view) {
    ApplyContentView(view_object, view);
  }
  v8::Local<v8::Value> icon;
  if (options.Has(names::kIconOption) &&
      options.GetValue(names::kIconOption, &icon)) {
    // Warning mode is for construction: an unusable icon gives a window without that icon, and the
    // failed result is not acted upon. The setIcon method uses the throwing mode instead.
    ApplyIcon(icon, /*warn=*/true);
  }
}

// Takes ownership of a host window made elsewhere, which must not be null. It sets no parent,
// content view or icon; binding to a script object is a separate step here too.
WindowWrapper::WindowWrapper(v8::Isolate* isolate,
                             std::unique_ptr<HostWindow> host_window)
    : isolate_(isolate), host_window_(std::move(host_window)) {
  LiveWindows().insert(this);
  host_window_->AddObserver(this);
}

WindowWrapper::~WindowWrapper() {
  // From here on FromV8 no longer recognises this object, so nothing that runs during teardown can
  // get a pointer to it that way.
  LiveWindows().erase(this);
  // Comes before CloseNow, whose notifications would otherwise call back into a half-destroyed
  // object.
  host_window_->RemoveObserver(this);
  if (!host_window_->IsDestroyNotified()) {
    host_window_->CloseNow();
  }
  // Deferred deletion lets a host window method that is still on the stack return before its
  // object goes. Where the thread has no task runner, as can happen late in shutdown, the window
  // is deleted at once. Either way host_window_ is null afterwards and the lines below must not
  // use it.
  if (base::SingleThreadTaskRunner::HasCurrentDefault()) {
    base::SingleThreadTaskRunner::GetCurrentDefault()->DeleteSoon(
        FROM_HERE, std::move(host_window_));
  } else {
    host_window_.reset();
  }
  pin_.Reset();
  weak_factory_.InvalidateWeakPtrs();
  child_windows_.Clear();
  parent_window_.Reset();
  menu_.Reset();
  content_view_.Reset();
  message_hooks_.clear();
  message_buffers_.Reset();
  // OnWindowDestroyed has already done this for a window that closed normally; this one serves a
  // wrapper deleted without that notification.
  TrackedObjectMap::GetWindows()->Erase(id());
}

void WindowWrapper::BindToWrapper(v8::Isolate* isolate,
                                  v8::Local<v8::Object> wrapper) {
  // Sets up each way of finding the window: from the host window by its user data, from script by
  // id, and between this object and its script object by the base class. Code that uses
  // CurrentWrapper depends on that last step.
  AttachIdAsUserData(host_window_.get());
  TrackedObjectMap::GetWindows()->Insert(isolate, id(), wrapper);
  ConstructibleObjectBase::BindToWrapper(isolate, wrapper);
  // Now that a script object exists, the parent given to the constructor can list it. FromV8
  // checks again that the parent is still a live window.
  if (!parent_window_.IsEmpty()) {
    if (WindowWrapper* parent = FromV8(isolate, parent_window_.Get(isolate))) {
      parent->child_windows_.Insert(isolate, id(), wrapper);
    }
  }
  // Keeps the script object from being collected while the window is open, even if the script
  // holds no reference to it. The destructor lets go.
  pin_.Reset(isolate, wrapper);
}

// Events.

template <typename... Args>
bool WindowWrapper::Emit(std::string_view name, const Args&... args) {
  // Notifications come from native code, where no handle scope need be open. The result is true
  // only if a listener prevented the default; without a script object or event object it is false,
  // so the host window goes ahead as if nobody had objected.
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Object> wrapper = CurrentWrapper();
  if (wrapper.IsEmpty()) {
    return false;
  }
  auto [event, event_object] = NewEventObject(isolate_);
  if (!event_object) {
    return false;
  }
  EmitEventWithArgs(isolate_, wrapper, name, event, args...);
  return event_object->IsDefaultPrevented();
}

void WindowWrapper::EmitLater(const char* name) {
  // The weak pointer drops the task once the window is destroyed. Just the pointer to the name is
  // kept, not its text, so the name must outlive the task, as the constants in window_names do.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(&WindowWrapper::EmitNow,
                                weak_factory_.GetWeakPtr(), name));
}

void WindowWrapper::EmitNow(const char* name) {
  // A separate method because a task bound to a weak pointer has to return void, while Emit is a
  // template that returns bool.
  Emit(name);
}

void WindowWrapper::OnCloseRequested(bool* prevent) {
  // The flag is set but not cleared, here and in the other preventable events, so a refusal
  // already recorded by someone else stands.
  if (Emit(names::kCloseEvent)) {
    *prevent = true;
  }
}

void WindowWrapper::OnWindowDestroyed() {
  // Queued activation events must not follow the closed event.
  weak_factory_.InvalidateWeakPtrs();
  // Done before the closed event, so a listener that asks for all windows or looks up this id no
  // longer finds it.
  TrackedObjectMap::GetWindows()->Erase(id());
  host_window_->RemoveObserver(this);
  // Emit still has to find the script object after this, so just the object's own field is cleared
  // and the link from here to the object stays.
  DetachFromWrapper();
  Emit(names::kClosedEvent);
  // Follows the event, so during closed the window is still listed among its parent's children.
  RemoveFromParent();
  // The host window is calling this method, so deleting the wrapper right here would pull the
  // object out from under the running call. The posted task runs after the call has returned.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, GetDestroyClosure());
}

void WindowWrapper::DetachFromWrapper() {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Object> wrapper = CurrentWrapper();
  if (wrapper.IsEmpty()) {
    return;
  }
  // Clears the first internal field, one of those gin uses to get from a script object to its
  // native one.
  wrapper->SetAlignedPointerInInternalField(0, nullptr);
}

void WindowWrapper::RemoveFromParent() {
  if (parent_window_.IsEmpty()) {
    return;
  }
  v8::HandleScope handle_scope(isolate_);
  // The parent may have closed before its child, in which case there is no list to edit.
  // parent_window_ itself is left as it was; SetParentWindow resets it when needed.
  if (WindowWrapper* parent = FromV8(isolate_, parent_window_.Get(isolate_))) {
    parent->child_windows_.Erase(id());
  }
}

void WindowWrapper::OnBlur() {
  // Blur and focus are posted instead of sent at once, so listeners run after the activation
  // change has finished. Both use the same task runner, which keeps them in the order they
  // happened.
  EmitLater(names::kBlurEvent);
}

void WindowWrapper::OnFocus() {
  EmitLater(names::kFocusEvent);
}

void WindowWrapper::OnShow() {
  Emit(names::kShowEvent);
}

void WindowWrapper::OnHide() {
  Emit(names::kHideEvent);
}

void WindowWrapper::OnMaximize() {
  Emit(names::kMaximizeEvent);
}

void WindowWrapper::OnUnmaximize() {
  Emit(names::kUnmaximizeEvent);
}

void WindowWrapper::OnMinimize() {
  Emit(names::kMinimizeEvent);
}

void WindowWrapper::OnRestore() {
  Emit(names::kRestoreEvent);
}

void WindowWrapper::OnWillResize(const gfx::Rect& bounds,
                                 WindowEdge edge,
                                 bool* prevent) {
  // Opened here because the details object is made before Emit opens its own scope.
  v8::HandleScope handle_scope(isolate_);
  ScriptDictionary details = ScriptDictionary::CreateEmpty(isolate_);
  details.SetValue(names::kEdgeKey,
                   ConvertWindowEdgeToV8(isolate_, static_cast<int32_t>(edge)));
  // Listeners get the proposed bounds and, in the details, the edge being dragged. Preventing the
  // event tells the host window to refuse the resize.
  if (Emit(names::kWillResizeEvent, WindowRect{bounds}, details)) {
    *prevent = true;
  }
}

void WindowWrapper::OnResize() {
  Emit(names::kResizeEvent);
}

void WindowWrapper::OnResized() {
  Emit(names::kResizedEvent);
}

void WindowWrapper::OnWillMove(const gfx::Rect& bounds, bool* prevent) {
  if (Emit(names::kWillMoveEvent, WindowRect{bounds})) {
    *prevent = true;
  }
}

void WindowWrapper::OnMove() {
  Emit(names::kMoveEvent);
}

void WindowWrapper::OnMoved() {
  Emit(names::kMovedEvent);
}

void WindowWrapper::OnEnterFullScreen() {
  Emit(names::kEnterFullScreenEvent);
}

void WindowWrapper::OnLeaveFullScreen() {
  Emit(names::kLeaveFullScreenEvent);
}

void WindowWrapper::OnEnterHtmlFullScreen() {
  Emit(names::kEnterHtmlFullScreenEvent);
}

void WindowWrapper::OnLeaveHtmlFullScreen() {
  Emit(names::kLeaveHtmlFullScreenEvent);
}

void WindowWrapper::OnStackingLevelChanged() {
  // Listeners are told on or off, not the level: a level of 1 is sent as true and 0 as false.
  Emit(names::kAlwaysOnTopChangedEvent, host_window_->GetStackingLevel() != 0);
}

void WindowWrapper::OnSystemContextMenu(int32_t x, int32_t y, bool* prevent) {
  // As in OnWillResize, the argument is converted before Emit has a scope of its own.
  v8::HandleScope handle_scope(isolate_);
  if (Emit(names::kSystemContextMenuEvent,
           ConvertPointToV8(isolate_, gfx::Point(x, y)))) {
    *prevent = true;
  }
}

void WindowWrapper::OnWindowMessage(uint32_t message,
                                    uint64_t wparam,
                                    int64_t lparam) {
  auto it = message_hooks_.find(message);
  if (it == message_hooks_.end()) {
    return;
  }
  v8::HandleScope handle_scope(isolate_);
  const MessageHookCaller& caller = GetMessageHookCaller();
  if (caller.isolate == isolate_ && caller.mailbox &&
      it->second.HasFunction()) {
    // Held by the handle scope: the hook may remove itself or close the
    // window. The caller copies the mailbox out before the hook runs, so a
    // message the hook causes may fill it again.
    const v8::Local<v8::Value> hook = it->second.LocalFunction(isolate_);
    auto* bytes = static_cast<uint8_t*>(caller.mailbox->Data());
    std::memcpy(bytes, &wparam, 8);
    std::memcpy(bytes + 8, &lparam, 8);
    RunSharedJsFunction<void>(isolate_, caller.function, hook);
    return;
  }
  // A copy: the hook may remove itself or close the window.
  const SharedJsFunction hook = it->second;
  auto to_buffer = [&](const void* bytes) -> v8::Local<v8::Value> {
    v8::Local<v8::Object> buffer;
    if (!message_buffers_
             .Copy(isolate_, std::span(static_cast<const uint8_t*>(bytes), 8))
             .ToLocal(&buffer)) {
      return v8::Null(isolate_);
    }
    return buffer;
  };
  v8::Local<v8::Value> first = to_buffer(&wparam);
  v8::Local<v8::Value> second = to_buffer(&lparam);
  RunSharedJsFunction<void>(isolate_, hook, first, second);
}

void WindowWrapper::OnAppCommand(std::string_view command) {
  Emit(names::kAppCommandEvent, std::string(command));
}

// Entries with work of their own.

void WindowWrapper::ApplyContentView(v8::Local<v8::Object> object,
                                     ViewWrapper* view) {
  // The handle keeps the script's view object, and with it the native view the host window is
  // showing. Replacing it releases the earlier view object.
  content_view_.Reset(isolate_, object);
  host_window_->SetRootView(view->view());
}

void WindowWrapper::SetContentView(ViewWrapper* view) {
  ApplyContentView(view->CurrentWrapper(), view);
}

v8::Local<v8::Value> WindowWrapper::GetContentView(v8::Isolate* isolate) {
  // Empty when the default view could not be made, or for a window built around an existing host
  // window that was not given a view.
  if (content_view_.IsEmpty()) {
    return v8::Null(isolate);
  }
  return content_view_.Get(isolate);
}

void WindowWrapper::Focus() {
  host_window_->Focus(true);
}

void WindowWrapper::Blur() {
  host_window_->Focus(false);
}

void WindowWrapper::Show() {
  host_window_->Show();
}

void WindowWrapper::ShowInactive() {
  // For a modal window the call does nothing and reports no error.
  if (!host_window_->is_modal()) {
    host_window_->ShowInactive();
  }
}

void WindowWrapper::SetBounds(const WindowRect& bounds, gin::Arguments* args) {
  // The binding has already consumed the bounds, so the animate flag is the next argument; this
  // holds for the other setters that take one.
  host_window_->SetBounds(bounds.rect, ReadAnimate(args));
}

void WindowWrapper::SetSize(int32_t width,
                            int32_t height,
                            gin::Arguments* args) {
  const gfx::Size minimum = host_window_->GetMinimumSize();
  // Raises the size to the minimum and keeps it from being negative. With a minimum of 300 by 200,
  // a request for 100 by -5 becomes 300 by 200. The maximum size is not looked at here.
  const gfx::Size size(std::max({width, 0, minimum.width()}),
                       std::max({height, 0, minimum.height()}));
  host_window_->SetSize(size, ReadAnimate(args));
}

void WindowWrapper::SetContentBounds(const WindowRect& bounds,
                                     gin::Arguments* args) {
  host_window_->SetContentBounds(bounds.rect, ReadAnimate(args));
}

void WindowWrapper::SetContentSize(int32_t width,
                                   int32_t height,
                                   gin::Arguments* args) {
  // Only negative values are corrected here; unlike SetSize, the minimum size is not applied, so
  // 100 by -5 is passed on as 100 by 0.
  host_window_->SetContentSize(
      gfx::Size(std::max(width, 0), std::max(height, 0)), ReadAnimate(args));
}

void WindowWrapper::SetMinimumSize(int32_t width, int32_t height) {
  host_window_->SetMinimumSize(
      gfx::Size(std::max(width, 0), std::max(height, 0)));
}

void WindowWrapper::SetMaximumSize(int32_t width, int32_t height) {
  host_window_->SetMaximumSize(
      gfx::Size(std::max(width, 0), std::max(height, 0)));
}

void WindowWrapper::SetOffsetPair(double first, gin::Arguments* args) {
  // The second offset may be left out and is then 0.
  double second = 0;
  ReadOptional(args, &second);
  host_window_->SetOffsetPair(first, second);
}

void WindowWrapper::PlaceAbove(const std::string& source_id,
                               gin::Arguments* args) {
  // The host window reports an unusable source id by returning false, which becomes a script
  // error.
  if (!host_window_->PlaceAbove(source_id)) {
    ThrowErrorForArguments(args, names::kPlaceAboveError);
  }
}

void WindowWrapper::SetStackingLevel(bool above, gin::Arguments* args) {
  // The two optional arguments are read in turn, each with a default. Given true and then the
  // number 2, the string read leaves the 2 unconsumed, the integer read takes it, and the result
  // is level 1 with the floating name and a relative level of 2.
  std::string level_name = names::kFloatingLevel;
  int32_t relative_level = 0;
  ReadOptional(args, &level_name);
  ReadOptional(args, &relative_level);
  host_window_->SetStackingLevel(above ? 1 : 0, level_name, relative_level);
}

void WindowWrapper::SetPosition(int32_t x, int32_t y, gin::Arguments* args) {
  host_window_->SetPosition(gfx::Point(x, y), ReadAnimate(args));
}

void WindowWrapper::SetBackgroundColor(const std::string& color) {
  // Text that does not parse as a colour gives white, without an error.
  host_window_->SetBackgroundColor(
      ParseColorString(color).value_or(SK_ColorWHITE));
}

std::string WindowWrapper::GetBackgroundColor() {
  return FormatColorRgbHex(host_window_->GetBackgroundColor());
}

void WindowWrapper::SetWindowShape(const std::vector<WindowRect>& rects) {
  std::vector<gfx::Rect> shape;
  for (const WindowRect& rect : rects) {
    shape.push_back(rect.rect);
  }
  host_window_->SetShape(shape);
}

void WindowWrapper::SetMouseTransparent(bool ignore, gin::Arguments* args) {
  ScriptDictionary options(args->isolate());
  // Stays false unless an options object is given and sets it.
  bool forward = false;
  if (ReadOptions(args, &options)) {
    options.Get(names::kForwardOption, &forward);
  }
  host_window_->SetMouseTransparent(ignore, forward);
}

void WindowWrapper::SetMenu(v8::Local<v8::Value> menu, gin::Arguments* args) {
  // Only null removes the menu. Undefined is not null, so it goes on to the look-up like other
  // values.
  if (menu->IsNull()) {
    ClearMenu();
    return;
  }
  // Looked up before anything changes, so after the type error the window still has its previous
  // menu.
  AppMenuModel* model = LookupMenuModel(isolate_, menu);
  if (!model) {
    args->ThrowTypeError(names::kMenuTypeError);
    return;
  }
  // The window holds the menu object, so its model lives while it is set.
  // An empty menu still gives the window its (empty) menu.
  menu_.Reset(isolate_, menu);
  host_window_->SetMenu(model);
}

void WindowWrapper::ClearMenu() {
  menu_.Reset();
  host_window_->SetMenu(nullptr);
}

void WindowWrapper::SetParentWindow(v8::Local<v8::Value> parent,
                                    gin::Arguments* args) {
  if (host_window_->is_modal()) {
    ThrowErrorForArguments(args, names::kModalParentError);
    return;
  }
  // The order is needed: RemoveFromParent finds the old parent through parent_window_, so
  // resetting the handle first would leave this window in the old parent's child list.
  if (parent->IsNullOrUndefined()) {
    RemoveFromParent();
    parent_window_.Reset();
    host_window_->SetParent(nullptr);
    return;
  }
  WindowWrapper* new_parent = FromV8(isolate_, parent);
  // A window may not become its own ancestor.
  for (HostWindow* ancestor = new_parent ? new_parent->host_window() : nullptr;
       ancestor; ancestor = ancestor->parent()) {
    if (ancestor == host_window_.get()) {
      new_parent = nullptr;
      break;
    }
  }
  if (!new_parent) {
    ThrowErrorForArguments(args, names::kInvalidParentError);
    return;
  }
  // Reached only with a valid parent, so a failed call leaves the old relation whole. As above,
  // the old parent must be told before the handle is replaced.
  RemoveFromParent();
  parent_window_.Reset(isolate_, parent.As<v8::Object>());
  host_window_->SetParent(new_parent->host_window());
  v8::Local<v8::Object> own = CurrentWrapper();
  if (!own.IsEmpty()) {
    new_parent->child_windows_.Insert(isolate_, id(), own);
  }
}

v8::Local<v8::Value> WindowWrapper::GetParentWindow(v8::Isolate* isolate) {
  if (parent_window_.IsEmpty()) {
    return v8::Null(isolate);
  }
  return parent_window_.Get(isolate);
}

std::vector<v8::Local<v8::Value>> WindowWrapper::GetChildWindows(
    v8::Isolate* isolate) {
  return child_windows_.GetAll(isolate);
}

v8::Local<v8::Value> WindowWrapper::GetPlatformHandle(v8::Isolate* isolate) {
  // The Buffer holds the handle value itself, not what it refers to: 8 bytes in a 64-bit process.
  // Taking the address of the local copy is fine because the bytes are copied before it goes out
  // of scope.
  HWND hwnd = host_window_->GetPlatformHandle();
  v8::Local<v8::Object> buffer;
  if (!CopyToNodeBuffer(
           isolate,
           std::span(reinterpret_cast<const uint8_t*>(&hwnd), sizeof(hwnd)))
           .ToLocal(&buffer)) {
    return v8::Null(isolate);
  }
  return buffer;
}

void WindowWrapper::SetOnAllDesktops(bool visible, gin::Arguments* args) {
  ScriptDictionary options(args->isolate());
  // Both options are off unless the options object turns them on.
  bool on_full_screen = false;
  bool keep_process_type = false;
  if (ReadOptions(args, &options)) {
    options.Get(names::kVisibleOnFullScreenOption, &on_full_screen);
    options.Get(names::kKeepProcessTypeOption, &keep_process_type);
  }
  host_window_->SetOnAllDesktops(visible, on_full_screen, keep_process_type);
}

void WindowWrapper::SetStyleText(v8::Local<v8::Value> value,
                                 gin::Arguments* args) {
  std::string text;
  gin::ConvertFromV8(isolate_, value, &text);
  ScriptDictionary options(args->isolate());
  int32_t duration = 0;
  if (ReadOptions(args, &options)) {
    options.Get(names::kAnimationDurationOption, &duration);
  }
  host_window_->SetStyleText(text);
}

void WindowWrapper::SetBackdropMaterial(const std::string& material) {
  host_window_->SetBackdropMaterial(material);
}

void WindowWrapper::AcceptObjectList(
    const std::vector<v8::Local<v8::Object>>& objects) {
  // Each handle carries its isolate, and the list is moved, so the host window becomes the owner
  // of the references.
  std::vector<IsolateBoundHandle> handles;
  for (v8::Local<v8::Object> object : objects) {
    handles.emplace_back(isolate_, object);
  }
  host_window_->AcceptObjectList(std::move(handles));
}

void WindowWrapper::AcceptObject(v8::Local<v8::Object> object) {
  host_window_->AcceptObject(IsolateBoundHandle(isolate_, object));
}

void WindowWrapper::SetAspectRatioLock(double ratio, gin::Arguments* args) {
  // Optional; without it the default-constructed extra size is passed on.
  WindowSize extra;
  ReadOptional(args, &extra);
  host_window_->SetAspectRatioLock(ratio, extra.size);
}

bool WindowWrapper::ApplyIcon(v8::Local<v8::Value> value, bool warn) {
  NativeImageWrapper* image = nullptr;
  // A failed conversion returns before anything is changed, so the earlier icon stays. The mode
  // decides whether script sees a warning or an exception.
  if (!ConvertToNativeImage(isolate_, value, &image,
                            warn ? ImageArgumentFailureMode::kWarn
                                 : ImageArgumentFailureMode::kThrow)) {
    return false;
  }
  // The image owns the handles: keeping it keeps them alive.
  icon_.Reset(isolate_, image->EnsureWrapper(
                            isolate_, &NativeImageWrapper::kWrapperInfo));
  // Windows uses two icons, a small one for the title bar and a large one for places such as the
  // task switcher. The system widths pick the size, for example 16 and 32 pixels at normal
  // scaling.
  host_window_->SetIcon(image->IconHandleForSize(GetSystemMetrics(SM_CXSMICON)),
                        image->IconHandleForSize(GetSystemMetrics(SM_CXICON)));
  return true;
}

void WindowWrapper::SetIcon(v8::Local<v8::Value> icon,
                            gin::Arguments* /*args*/) {
  // The result needs no check: in this mode a failure has already raised the script error.
  ApplyIcon(icon, /*warn=*/false);
}

void WindowWrapper::SetFrameAccentColor(gin::Arguments* args) {
  // Accepts a colour string, a boolean or null. The argument is only peeked at first, because its
  // type decides how it is read.
  v8::Local<v8::Value> value = args->PeekNext();
  if (!value.IsEmpty() && value->IsString()) {
    std::string text;
    gin::ConvertFromV8(isolate_, value, &text);
    args->Skip();
    if (!text.empty()) {
      std::optional<SkColor> color = ParseColorString(text);
      // Text that is not a colour ends the call with the present accent kept and no error, whereas
      // a value of a wrong type throws further down.
      if (!color) {
        return;
      }
      host_window_->SetFrameAccentColor(*color);
      host_window_->ApplyFrameAccentColor(host_window_->IsActive());
      return;
    }
    // An empty string is skipped and the argument after it takes its place. With nothing after it,
    // value is empty and the call ends in the error below.
    value = args->PeekNext();
  }
  FrameAccentColor choice;
  // What is left must be null or a boolean; a missing argument is an error too. Null leaves the
  // choice default-constructed, while true or false is stored as a boolean.
  if (value.IsEmpty() || (!value->IsNull() && !value->IsBoolean())) {
    ThrowErrorForArguments(args, names::kAccentColorError);
    return;
  }
  args->Skip();
  if (value->IsBoolean()) {
    choice = value->BooleanValue(isolate_);
  }
  host_window_->SetFrameAccentColor(choice);
  // Applied at once for the present activation state, so the change does not have to wait for the
  // window to gain or lose focus.
  host_window_->ApplyFrameAccentColor(host_window_->IsActive());
}

v8::Local<v8::Value> WindowWrapper::GetFrameAccentColor(v8::Isolate* isolate) {
  const FrameAccentColor color = host_window_->GetFrameAccentColor();
  // Mirrors the setter: a colour comes back as hex text and a boolean as itself. When neither is
  // stored, the answer is false, so script can't tell that state from an explicit false.
  if (std::holds_alternative<SkColor>(color)) {
    return gin::StringToV8(isolate,
                           FormatColorRgbHex(std::get<SkColor>(color)));
  }
  return v8::Boolean::New(
      isolate, std::holds_alternative<bool>(color) && std::get<bool>(color));
}

bool WindowWrapper::AddMessageHook(uint32_t message,
                                   v8::Local<v8::Function> hook) {
  // There is one hook for each message number, so hooking the same message again replaces the
  // earlier function. The result is true in either case.
  message_hooks_[message] = SharedJsFunction::Create(isolate_, hook);
  return true;
}

bool WindowWrapper::HasMessageHook(uint32_t message) const {
  return message_hooks_.contains(message);
}

void WindowWrapper::RemoveMessageHook(uint32_t message) {
  // Does nothing for a message without a hook. A hook may call this on itself while running, since
  // OnWindowMessage holds the function separately from the map.
  message_hooks_.erase(message);
}

void WindowWrapper::ClearMessageHooks() {
  message_hooks_.clear();
}

void WindowWrapper::SetTitleBarOverlay(v8::Local<v8::Object> options,
                                       gin::Arguments* args) {
  host_window_->SetTitleBarOverlay(ScriptDictionary(isolate_, options), args);
}

void WindowWrapper::CloseImmediately() {
  // The same test as in the destructor: a host window that has already announced its destruction
  // is not closed a second time.
  if (!host_window_->IsDestroyNotified()) {
    host_window_->CloseNow();
  }
}

// The prototype.

// static
void WindowWrapper::FillPrototype(v8::Isolate* isolate,
                                  v8::Local<v8::ObjectTemplate> prototype) {
  const MethodBindingOptions o{true, nullptr};
  using W = WindowWrapper;
  using H = HostWindow;
  // Wraps a callback with the shared options, whatever its signature, so the table below can mix
  // member functions, HostCall forwards, free functions and lambdas.
  auto m = [&](auto callback) {
    return CreateMethodTemplate(isolate, callback, o);
  };
  // Pairs each script name with its callback. An operation that needs no conversion goes through
  // HostCall; one that reads optional arguments, clamps values or keeps script handles has a
  // method of its own. Entries bound to DoNothing still convert their arguments, so a wrong type
  // is reported even though the call has no effect.
  PrototypeTemplateBuilder(isolate, prototype)
      .SetValue(names::kSetContentViewMethod, m(&W::SetContentView))
      .SetValue(names::kCloseMethod, m(&HostCall<&H::Close>::Run))
      .SetValue(names::kFocusMethod, m(&W::Focus))
      .SetValue(names::kBlurMethod, m(&W::Blur))
      .SetValue(names::kIsFocusedMethod, m(&HostCall<&H::IsFocused>::Run))
      .SetValue(names::kShowMethod, m(&W::Show))
      .SetValue(names::kShowInactiveMethod, m(&W::ShowInactive))
      .SetValue(names::kHideMethod, m(&HostCall<&H::Hide>::Run))
      .SetValue(names::kIsVisibleMethod, m(&HostCall<&H::IsVisible>::Run))
      .SetValue(names::kIsEnabledMethod, m(&HostCall<&H::IsEnabled>::Run))
      .SetValue(names::kSetEnabledMethod, m(&HostCall<&H::SetEnabled>::Run))
      .SetValue(names::kMaximizeMethod, m(&HostCall<&H::Maximize>::Run))
      .SetValue(names::kUnmaximizeMethod, m(&HostCall<&H::Unmaximize>::Run))
      .SetValue(names::kIsMaximizedMethod, m(&HostCall<&H::IsMaximized>::Run))
      .SetValue(names::kMinimizeMethod, m(&HostCall<&H::Minimize>::Run))
      .SetValue(names::kRestoreMethod, m(&HostCall<&H::Restore>::Run))
      .SetValue(names::kIsMinimizedMethod, m(&HostCall<&H::IsMinimized>::Run))
      .SetValue(names::kSetFullScreenMethod,
                m(&HostCall<&H::SetFullScreen>::Run))
      .SetValue(names::kIsFullScreenMethod, m(&HostCall<&H::IsFullscreen>::Run))
      .SetValue(names::kSetBoundsMethod, m(&W::SetBounds))
      .SetValue(names::kGetBoundsMethod, m(+[](W* w) {
                  // The plus sign before these lambdas turns them into plain function pointers,
                  // whose argument and return types the binding code can read. It works only while
                  // they capture nothing.
                  return WindowRect{w->host_window()->GetBounds()};
                }))
      .SetValue(names::kIsNormalMethod, m(&HostCall<&H::IsNormalState>::Run))
      .SetValue(names::kGetNormalBoundsMethod, m(+[](W* w) {
                  return WindowRect{w->host_window()->GetRestoredBounds()};
                }))
      .SetValue(names::kSetSizeMethod, m(&W::SetSize))
      .SetValue(names::kGetSizeMethod, m(+[](W* w) {
                  const gfx::Size s = w->host_window()->GetSize();
                  // Sizes and positions are returned as two integers in a fixed order, width
                  // before height and x before y.
                  return IntegerPair{s.width(), s.height()};
                }))
      .SetValue(names::kSetContentBoundsMethod, m(&W::SetContentBounds))
      .SetValue(names::kGetContentBoundsMethod, m(+[](W* w) {
                  return WindowRect{w->host_window()->GetContentBounds()};
                }))
      .SetValue(names::kSetContentSizeMethod, m(&W::SetContentSize))
      .SetValue(names::kGetContentSizeMethod, m(+[](W* w) {
                  const gfx::Size s = w->host_window()->GetContentSize();
                  return IntegerPair{s.width(), s.height()};
                }))
      .SetValue(names::kSetMinimumSizeMethod, m(&W::SetMinimumSize))
      .SetValue(names::kGetMinimumSizeMethod, m(+[](W* w) {
                  const gfx::Size s = w->host_window()->GetMinimumSize();
                  return IntegerPair{s.width(), s.height()};
                }))
      .SetValue(names::kSetMaximumSizeMethod, m(&W::SetMaximumSize))
      .SetValue(names::kGetMaximumSizeMethod, m(+[](W* w) {
                  const gfx::Size s = w->host_window()->GetMaximumSize();
                  return IntegerPair{s.width(), s.height()};
                }))
      .SetValue(names::kSetFrameOffsetMethod, m(&W::SetOffsetPair))
      .SetValue(names::kMoveAboveMethod, m(&W::PlaceAbove))
      .SetValue(names::kMoveTopMethod, m(&HostCall<&H::BringToTop>::Run))
      .SetValue(names::kSetResizableMethod,
                m(&HostCall<&H::SetResizeAllowed>::Run))
      .SetValue(names::kIsResizableMethod,
                m(&HostCall<&H::IsResizeAllowed>::Run))
      .SetValue(names::kSetMovableMethod, m(&HostCall<&H::SetMoveAllowed>::Run))
      .SetValue(names::kIsMovableMethod, m(&HostCall<&H::IsMoveAllowed>::Run))
      .SetValue(names::kSetMinimizableMethod,
                m(&HostCall<&H::SetMinimizeAllowed>::Run))
      .SetValue(names::kIsMinimizableMethod,
                m(&HostCall<&H::IsMinimizeAllowed>::Run))
      .SetValue(names::kSetMaximizableMethod,
                m(&HostCall<&H::SetMaximizeAllowed>::Run))
      .SetValue(names::kIsMaximizableMethod,
                m(&HostCall<&H::IsMaximizeAllowed>::Run))
      .SetValue(names::kSetFullScreenableMethod,
                m(&HostCall<&H::SetFullScreenAllowed>::Run))
      .SetValue(names::kIsFullScreenableMethod,
                m(&HostCall<&H::IsFullScreenAllowed>::Run))
      .SetValue(names::kSetClosableMethod,
                m(&HostCall<&H::SetCloseAllowed>::Run))
      .SetValue(names::kIsClosableMethod, m(&HostCall<&H::IsCloseAllowed>::Run))
      .SetValue(names::kSetAlwaysOnTopMethod, m(&W::SetStackingLevel))
      .SetValue(names::kIsAlwaysOnTopMethod, m(+[](W* w) {
                  // The same test as in OnStackingLevelChanged, so the method and the event agree.
                  return w->host_window()->GetStackingLevel() != 0;
                }))
      .SetValue(names::kCenterMethod, m(&HostCall<&H::CenterOnScreen>::Run))
      .SetValue(names::kSetPositionMethod, m(&W::SetPosition))
      .SetValue(names::kGetPositionMethod, m(+[](W* w) {
                  const gfx::Point p = w->host_window()->GetPosition();
                  return IntegerPair{p.x(), p.y()};
                }))
      .SetValue(names::kSetTitleMethod, m(&HostCall<&H::SetTitle>::Run))
      .SetValue(names::kGetTitleMethod, m(&HostCall<&H::GetTitle>::Run))
      .SetAccessor(names::kAccessibleTitleAccessor,
                   m(&HostCall<&H::GetAccessibleTitle>::Run),
                   m(&SetAccessibleTitleProperty))
      .SetValue(names::kFlashFrameMethod,
                m(&HostCall<&H::FlashTaskbarButton>::Run))
      .SetValue(names::kSetSkipTaskbarMethod,
                m(&HostCall<&H::SetTaskbarHidden>::Run))
      .SetValue(names::kSetSimpleFullScreenMethod,
                m(&HostCall<&H::SetPlainFullScreen>::Run))
      .SetValue(names::kIsSimpleFullScreenMethod,
                m(&HostCall<&H::IsPlainFullScreen>::Run))
      .SetValue(names::kSetKioskMethod, m(&HostCall<&H::SetKioskMode>::Run))
      .SetValue(names::kIsKioskMethod, m(&HostCall<&H::IsKioskMode>::Run))
      .SetValue(names::kIsTabletModeMethod,
                m(&HostCall<&H::IsInTabletMode>::Run))
      .SetValue(names::kSetBackgroundColorMethod, m(&W::SetBackgroundColor))
      .SetValue(names::kGetBackgroundColorMethod, m(&W::GetBackgroundColor))
      .SetValue(names::kSetHasShadowMethod,
                m(&HostCall<&H::SetShadowEnabled>::Run))
      .SetValue(names::kHasShadowMethod, m(&HostCall<&H::IsShadowEnabled>::Run))
      .SetValue(names::kSetOpacityMethod, m(&HostCall<&H::SetOpacity>::Run))
      .SetValue(names::kGetOpacityMethod, m(&HostCall<&H::GetOpacity>::Run))
      .SetValue(names::kSetShapeMethod, m(&W::SetWindowShape))
      .SetValue(names::kSetRepresentedDocumentMethod,
                m(&DoNothing<void, std::string>))
      .SetValue(names::kGetRepresentedDocumentMethod,
                m(&DoNothing<std::string>))
      .SetValue(names::kSetDocumentEditedMethod, m(&DoNothing<void, bool>))
      .SetValue(names::kIsDocumentEditedMethod, m(&DoNothing<bool>))
      .SetValue(names::kSetIgnoreMouseEventsMethod, m(&W::SetMouseTransparent))
      .SetValue(names::kSetContentProtectionMethod,
                m(&HostCall<&H::SetCaptureExcluded>::Run))
      .SetValue(names::kIsContentProtectedMethod,
                m(&HostCall<&H::IsCaptureExcluded>::Run))
      .SetValue(names::kSetFocusableMethod,
                m(&HostCall<&H::SetActivatable>::Run))
      .SetValue(names::kIsFocusableMethod, m(&HostCall<&H::IsActivatable>::Run))
      .SetValue(names::kSetMenuMethod, m(&W::SetMenu))
      .SetValue(names::kRemoveMenuMethod, m(&W::ClearMenu))
      .SetValue(names::kSetParentWindowMethod, m(&W::SetParentWindow))
      .SetValue(names::kGetMediaSourceIdMethod,
                m(&HostCall<&H::GetCaptureSourceId>::Run))
      .SetValue(names::kGetNativeWindowHandleMethod, m(&W::GetPlatformHandle))
      .SetValue(names::kSetVisibleOnAllWorkspacesMethod,
                m(&W::SetOnAllDesktops))
      .SetValue(names::kIsVisibleOnAllWorkspacesMethod,
                m(&HostCall<&H::IsOnAllDesktops>::Run))
      .SetValue(names::kSetStyleTagMethod, m(&W::SetStyleText))
      .SetValue(names::kSetBackgroundMaterialMethod, m(&W::SetBackdropMaterial))
      .SetValue(names::kSetAccessoryItemsMethod, m(&W::AcceptObjectList))
      .SetValue(names::kSetWindowGroupingKeyMethod,
                m(&DoNothing<void, std::string>))
      .SetValue(names::kSetAccessoryControllerMethod, m(&W::AcceptObject))
      .SetValue(names::kSetAutoHideMenuBarMethod,
                m(&HostCall<&H::SetMenuBarAutoHide>::Run))
      .SetValue(names::kIsMenuBarAutoHideMethod,
                m(&HostCall<&H::IsMenuBarAutoHidden>::Run))
      .SetValue(names::kSetMenuBarVisibilityMethod,
                m(&HostCall<&H::SetMenuBarShown>::Run))
      .SetValue(names::kIsMenuBarVisibleMethod,
                m(&HostCall<&H::IsMenuBarShown>::Run))
      .SetValue(names::kSetAspectRatioMethod, m(&W::SetAspectRatioLock))
      .SetValue(names::kShowPreviewMethod,
                m(+[](W*, std::string, gin::Arguments* args) {
                  // The first string is required by the signature and the second is optional. Both
                  // are converted and then dropped, as with DoNothing, which can't take an
                  // optional argument.
                  std::string second;
                  ReadOptional(args, &second);
                }))
      .SetValue(names::kClosePreviewPaneMethod, m(&DoNothing<void>))
      .SetValue(names::kGetContentViewMethod, m(&W::GetContentView))
      .SetAccessor(names::kContentViewAccessor, m(&W::GetContentView),
                   m(&SetContentViewProperty))
      .SetValue(names::kGetParentWindowMethod, m(&W::GetParentWindow))
      .SetValue(names::kGetChildWindowsMethod, m(&W::GetChildWindows))
      .SetValue(names::kIsModalMethod,
                m(+[](W* w) { return w->host_window()->is_modal(); }))
      .SetValue(names::kSetIconMethod, m(&W::SetIcon))
      .SetValue(names::kIsSnappedMethod, m(&HostCall<&H::IsArranged>::Run))
      .SetAccessor(names::kSnappedAccessor, m(&HostCall<&H::IsArranged>::Run))
      .SetValue(names::kSetAccentColorMethod, m(&W::SetFrameAccentColor))
      .SetValue(names::kGetAccentColorMethod, m(&W::GetFrameAccentColor))
      .SetValue(names::kHookWindowMessageMethod, m(&W::AddMessageHook))
      .SetValue(names::kIsWindowMessageHookedMethod, m(&W::HasMessageHook))
      .SetValue(names::kUnhookWindowMessageMethod, m(&W::RemoveMessageHook))
      .SetValue(names::kUnhookAllWindowMessagesMethod, m(&W::ClearMessageHooks))
      .SetValue(names::kSetTitleBarOverlayMethod, m(&W::SetTitleBarOverlay))
      .SetValue(names::kSetProgressBarMethod, m(&SetWindowProgressBar))
      .SetValue(names::kSetOverlayIconMethod, m(&SetWindowTaskbarOverlay))
      .SetValue(names::kSetTaskbarButtonsMethod, m(&SetWindowThumbnailButtons))
      .SetValue(names::kSetThumbnailClipMethod, m(&SetWindowThumbnailClip))
      .SetValue(names::kSetThumbnailToolTipMethod,
                m(&SetWindowThumbnailToolTip))
      .SetValue(names::kSetAppDetailsMethod, m(&SetWindowShellProperties))
      .SetAccessor(names::kIdAccessor, m(&GetId));
}

}  // namespace vireo
