/*
 * Joins a script window to the one page it shows. The constructor turns the window's options into
 * page preferences, gets a hosting view from WebPageViewWrapper, then observes the view's page and
 * attaches it to the host window. After that, window changes such as focus, hiding and resizing
 * are passed to the page before the base class handles them, and page events such as a new title
 * act on the window. Closing goes through both: a close request asks the page to close, and the
 * end of the page closes the child windows and then the window itself.
 */
#include "src/window/web_window_wrapper.h"

#include <v8-context.h>
#include <v8-function.h>

#include <set>

#include "platform/base/functional/bind.h"
#include "platform/base/no_destructor.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/gin/arguments.h"
#include "src/bridge/event_object.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/prototype_template_builder.h"
#include "src/browser/app_lifecycle.h"
#include "src/common/color_util.h"
#include "src/contents/contents_names.h"
#include "src/devtools/web_preferences_names.h"
#include "src/window/constructor_factory.h"
#include "src/window/web_page_view_wrapper.h"
#include "src/window/window_names.h"
#include "src/window/window_registry.h"

namespace vireo {
namespace names = window_names;
namespace {

// Stores `text` on `web_preferences` under the private background-colour
// name.
void SetPrivateText(const ScriptDictionary& web_preferences,
                    const std::string& text) {
  v8::Isolate* isolate = web_preferences.isolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // ForApi gives the same key for the same name within an isolate, so a reader elsewhere can find
  // the value by the name alone.
  v8::Local<v8::Private> key = v8::Private::ForApi(
      isolate,
      gin::StringToV8(isolate,
                      web_preferences_names::kBackgroundColorPrivateName));
  web_preferences.GetHandle()
      ->SetPrivate(context, key, gin::StringToV8(isolate, text))
      .Check();
}

// Filled by the constructor and emptied by the destructor; FromV8 casts down only pointers found
// here, so a plain window gives null.
std::set<const WindowWrapper*>& Live() {
  static base::NoDestructor<std::set<const WindowWrapper*>> live;
  return *live;
}

void FillWebWindowExports(v8::Isolate* isolate,
                          v8::Local<v8::Context> context,
                          v8::Local<v8::Object> exports) {
  v8::Local<v8::Function> constructor =
      WebWindowWrapper::GetConstructor(isolate);
  if (constructor.IsEmpty()) {
    return;
  }
  exports
      ->Set(context, gin::StringToSymbol(isolate, names::kWebWindowClassName),
            constructor)
      .Check();
}

node::node_module g_web_window_module =
    VIREO_MODULE_BINDING_RECORD("web_window",
                                InitializeModuleBinding<&FillWebWindowExports>);

}  // namespace

gin::WrapperInfo WebWindowWrapper::kWrapperInfo;

// static
void WebWindowWrapper::RegisterModule() {
  RegisterModuleBinding(&g_web_window_module);
}

// static
WebWindowWrapper* WebWindowWrapper::FromV8(v8::Isolate* isolate,
                                           v8::Local<v8::Value> value) {
  WindowWrapper* object = WindowWrapper::FromV8(isolate, value);
  return Live().contains(object) ? static_cast<WebWindowWrapper*>(object)
                                 : nullptr;
}

// static
v8::Local<v8::Function> WebWindowWrapper::GetConstructor(v8::Isolate* isolate) {
  return GetConstructorFunction(
      isolate, isolate->GetCurrentContext(),
      {&kWrapperInfo, names::kWebWindowClassName,
       MakeConstructorCallback(&WebWindowWrapper::Create),
       &WebWindowWrapper::FillPrototype});
}

// static
bool WebWindowWrapper::Create(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  AppLifecycle* lifecycle = AppLifecycle::Get();
  if (!lifecycle || !lifecycle->IsReady()) {
    JsErrorRaiser(isolate).RaiseError(names::kNotReadyError);
    return false;
  }
  if (args->Length() >= 2) {
    args->ThrowError();
    return false;
  }
  ScriptDictionary options = ScriptDictionary::CreateEmpty(isolate);
  v8::Local<v8::Value> first = args->PeekNext();
  // A single argument that is not an object, such as 5, is ignored, and the window is made from
  // empty options.
  if (!first.IsEmpty() && first->IsObject()) {
    options = ScriptDictionary(isolate, first.As<v8::Object>());
  }
  auto* window = new WebWindowWrapper(isolate, options);
  // Bound before the options are applied, so that anything they set off can already find the
  // script object.
  window->BindToConstructorReceiver(args);
  window->host_window()->ApplyCreationOptions(options);
  return true;
}

// static
void WebWindowWrapper::FillPrototype(v8::Isolate* isolate,
                                     v8::Local<v8::ObjectTemplate> prototype) {
  const MethodBindingOptions options{true, nullptr};
  PrototypeTemplateBuilder(isolate, prototype)
      .SetAccessor(names::kWebContentsOption,
                   CreateMethodTemplate(
                       isolate, &WebWindowWrapper::GetWebContents, options))
      .SetValue(
          names::kFocusPageMethod,
          CreateMethodTemplate(isolate, &WebWindowWrapper::FocusPage, options))
      .SetValue(
          names::kBlurPageMethod,
          CreateMethodTemplate(isolate, &WebWindowWrapper::BlurPage, options))
      .SetValue(names::kIsPageFocusedMethod,
                CreateMethodTemplate(isolate, &WebWindowWrapper::IsPageFocused,
                                     options));
}

WebWindowWrapper::WebWindowWrapper(v8::Isolate* isolate,
                                   const ScriptDictionary& options)
    : WindowWrapper(isolate, options), isolate_(isolate) {
  Live().insert(this);
  v8::Local<v8::Value> adopted;
  if (!options.GetValue(names::kWebContentsOption, &adopted) ||
      adopted->IsUndefined()) {
    adopted = v8::Local<v8::Value>();
  }
  ScriptDictionary web_preferences = ScriptDictionary::CreateEmpty(isolate);
  v8::Local<v8::Value> given;
  if (options.GetValue(names::kWebPreferencesOption, &given) &&
      given->IsObject()) {
    web_preferences = ScriptDictionary(isolate, given.As<v8::Object>());
  }
  // The page's background, hidden from scripts; the holder reads it.
  std::string color;
  // An explicit colour wins over the transparent default, and with neither nothing is stored. This
  // must come before CreateForWindow, where a new page is made from these preferences.
  if (options.Get(names::kBackgroundColorOption, &color)) {
    SetPrivateText(web_preferences, color);
  } else if (host_window()->HasTransparentBackground()) {
    SetPrivateText(web_preferences, FormatColorRgbaHex(0, true));
  }
  bool paint_when_hidden = true;
  options.Get(names::kPaintWhenHiddenOption, &paint_when_hidden);
  // With painting while hidden turned off, the page's show preference is overwritten by the
  // window's own show option, so a window made with show false gets a page with show false. With
  // painting left on, the window's option is not looked at, and the page gets true unless its
  // preferences already hold a value.
  if (!paint_when_hidden) {
    bool show = true;
    options.Get(names::kShowOption, &show);
    web_preferences.Set(names::kShowOption, show);
  }
  // WebPageViewWrapper::Create fills in false when this is missing; setting true here keeps a
  // window's page from starting hidden by that default.
  if (!web_preferences.Has(names::kShowOption)) {
    web_preferences.Set(names::kShowOption, true);
  }
  auto [view_object, view] =
      WebPageViewWrapper::CreateForWindow(isolate, web_preferences, adopted);
  CHECK(view);
  host_window()->AddHitTestProvider(view);
  // The handle keeps the view's script object from being collected while the window holds it.
  // Without it the view's destructor could run and destroy the page under the window.
  page_view_.Reset(isolate, view_object);
  auto [contents_object, contents] = view->GetContentsHandle();
  CHECK(contents);
  contents_object_.Reset(isolate, contents_object);
  contents_ = contents;
  contents_->AddObserver(this);
  Observe(contents_->web_contents());
  // Attached only now, because WebPageViewWrapper::Create refuses a page that already has an owner
  // window.
  contents_->AttachToHostWindow(host_window()->GetWeakPtr());
  contents_->web_contents()->SetViewportSize(host_window()->GetContentSize());
  // Unretained gives no lifetime protection: the callback relies on the reporter being held by
  // this window and going away with it.
  screen_reporter_ = std::make_unique<PageScreenReporter>(base::BindRepeating(
      &WebWindowWrapper::ReportPageScreen, base::Unretained(this)));
  ReportPageScreen();
}

WebWindowWrapper::~WebWindowWrapper() {
  Live().erase(this);
  DestroyPage();
  weak_factory_.InvalidateWeakPtrs();
  page_view_.Reset();
  contents_object_.Reset();
  Observe(nullptr);
}

v8::Local<v8::Value> WebWindowWrapper::GetWebContents() {
  // Neither DestroyPage nor WebContentsDestroyed empties this handle, so scripts can still get the
  // page's object after the page is gone, unlike the view's accessor, which then gives undefined.
  if (contents_object_.IsEmpty()) {
    return v8::Null(isolate_);
  }
  return contents_object_.Get(isolate_);
}

void WebWindowWrapper::OnPageTitleUpdated(const std::u16string& title,
                                          bool explicit_set) {
  // Taken before the event goes out, because a handler may destroy this window while it runs.
  base::WeakPtr<WebWindowWrapper> weak = weak_factory_.GetWeakPtr();
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Object> wrapper = CurrentWrapper();
  if (wrapper.IsEmpty()) {
    return;
  }
  auto [event, event_object] = NewEventObject(isolate_);
  if (!event_object) {
    return;
  }
  EmitEventWithArgs(isolate_, wrapper, contents_names::kPageTitleUpdatedEvent,
                    event, title, explicit_set);
  // The order of the tests matters. The event object is not part of this window, so it can be
  // asked first, and the weak pointer then stops the chain before a member is touched on a
  // destroyed window. A handler that prevents the default keeps the old window title.
  if (event_object->IsDefaultPrevented() || !weak || !host_window() ||
      CurrentWrapper().IsEmpty()) {
    return;
  }
  host_window()->SetTitle(base::UTF16ToUTF8(title));
}

void WebWindowWrapper::OnBoundsRequested(const gfx::Rect& bounds) {
  if (host_window()) {
    host_window()->SetBounds(bounds, false);
  }
}

void WebWindowWrapper::OnPageMouseDown() {
  HostWindow* window = host_window();
  // A click in the page puts away only a menu bar that hides itself and is showing now; a
  // permanent one stays.
  if (window && window->IsMenuBarAutoHidden() && window->IsMenuBarShown()) {
    window->SetMenuBarShown(false);
  }
}

void WebWindowWrapper::FocusPage() {
  if (content::WebContents* contents = page()) {
    contents->SetPageFocus(true);
  }
}

void WebWindowWrapper::BlurPage() {
  if (content::WebContents* contents = page()) {
    contents->SetPageFocus(false);
  }
}

bool WebWindowWrapper::IsPageFocused() {
  content::WebContents* contents = page();
  return contents && contents->HasPageFocus();
}

void WebWindowWrapper::Focus() {
  // For an offscreen page, focus is set on the page alone and the base class's window focus is
  // skipped. Blur() mirrors this.
  if (contents_ && contents_->IsOffscreenType()) {
    FocusPage();
    return;
  }
  WindowWrapper::Focus();
}

void WebWindowWrapper::Blur() {
  if (contents_ && contents_->IsOffscreenType()) {
    BlurPage();
    return;
  }
  WindowWrapper::Blur();
}

void WebWindowWrapper::Show() {
  if (content::WebContents* contents = page()) {
    contents->WasShown();
  }
  WindowWrapper::Show();
}

void WebWindowWrapper::ShowInactive() {
  // Tested before the page is told anything, so that a modal window, which this call does not
  // show, leaves its page's state unchanged.
  if (host_window() && host_window()->is_modal()) {
    return;
  }
  if (content::WebContents* contents = page()) {
    contents->WasShown();
  }
  WindowWrapper::ShowInactive();
}

void WebWindowWrapper::OnBlur() {
  if (content::WebContents* contents = page()) {
    contents->DidChangeWindowActivation(false);
    // A window that is not active has no page with the input focus.
    contents->SetPageFocus(false);
  }
  WindowWrapper::OnBlur();
}

void WebWindowWrapper::OnFocus() {
  if (content::WebContents* contents = page()) {
    contents->DidChangeWindowActivation(true);
    // No front end opens yet, so the page always takes the focus.
    contents->SetPageFocus(true);
  }
  WindowWrapper::OnFocus();
}

void WebWindowWrapper::OnHide() {
  if (content::WebContents* contents = page()) {
    contents->WasHidden();
  }
  WindowWrapper::OnHide();
}

// A minimized window's page is hidden, as a hidden window's is.
void WebWindowWrapper::OnMinimize() {
  if (content::WebContents* contents = page()) {
    contents->WasHidden();
  }
  WindowWrapper::OnMinimize();
}

void WebWindowWrapper::OnRestore() {
  content::WebContents* contents = page();
  // A window can be restored and still be hidden. Its page is then left as it is, not marked as
  // shown.
  if (contents && host_window() && host_window()->IsVisible()) {
    contents->WasShown();
  }
  WindowWrapper::OnRestore();
}

void WebWindowWrapper::OnResize() {
  // The page's media queries see the window's content area.
  content::WebContents* contents = page();
  if (contents && host_window()) {
    contents->SetViewportSize(host_window()->GetContentSize());
  }
  ReportPageScreen();
  WindowWrapper::OnResize();
}

void WebWindowWrapper::OnMove() {
  ReportPageScreen();
  WindowWrapper::OnMove();
}

// Runs at construction, on each move and resize, and when screen_reporter_ calls back, so the
// page's screen data follows both the window and the reporter.
void WebWindowWrapper::ReportPageScreen() {
  PageScreenReporter::Report(host_window(), page());
}

void WebWindowWrapper::OnOverlayRectChanged(
    const std::optional<gfx::Rect>& overlay) {
  if (content::WebContents* contents = page()) {
    // No overlay reaches the page as an empty rectangle, which replaces any earlier one.
    contents->UpdateWindowControlsOverlay(overlay.value_or(gfx::Rect()));
  }
  WindowWrapper::OnOverlayRectChanged(overlay);
}

void WebWindowWrapper::OnClosing(bool* prevent) {
  // The window closes once its page is destroyed, if the page agrees.
  *prevent = true;
  // This only asks for the close. If the page agrees, its destruction leads through
  // WebContentsDestroyed to CloseImmediately(); if the unload dialog is cancelled,
  // BeforeUnloadDialogCancelled tells the registry that the close was called off.
  if (contents_) {
    contents_->ClosePage();
  }
}

void WebWindowWrapper::OnWindowDestroyed() {
  WindowWrapper::OnWindowDestroyed();
  DestroyPage();
}

void WebWindowWrapper::DestroyPage() {
  WebContentsWrapper* contents = contents_;
  if (!contents) {
    return;
  }
  // Cleared first, so that a WebContentsDestroyed call set off by Destroy() skips the detaching
  // and a second DestroyPage returns at once. The observer and the host window are detached while
  // the wrapper is still there to be called.
  contents_ = nullptr;
  contents->RemoveObserver(this);
  contents->AttachToHostWindow({});
  contents->Destroy();
}

void WebWindowWrapper::BeforeUnloadDialogCancelled() {
  if (host_window()) {
    WindowRegistry::GetInstance()->NotifyCloseCancelled(host_window());
  }
}

void WebWindowWrapper::WebContentsDestroyed() {
  // Still set only when the page ended without DestroyPage, which does this detaching itself.
  if (contents_) {
    contents_->RemoveObserver(this);
    contents_->AttachToHostWindow({});
  }
  contents_ = nullptr;
  CloseChildrenAndSelf();
}

void WebWindowWrapper::CloseChildrenAndSelf() {
  v8::HandleScope handle_scope(isolate_);
  for (v8::Local<v8::Value> child : GetChildWindows(isolate_)) {
    // Each child is looked up at its own turn, since closing one window can run code that ends
    // another. A child found alive may still have lost its host window, hence the second test.
    if (WindowWrapper* window = WindowWrapper::FromV8(isolate_, child)) {
      if (window->host_window()) {
        window->host_window()->CloseNow();
      }
    }
  }
  CloseImmediately();
}

}  // namespace vireo
