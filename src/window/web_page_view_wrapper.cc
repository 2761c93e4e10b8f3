/*
 * Puts a web page into the toolkit's view tree and exposes the pair to scripts as a class. Script
 * construction and CreateForWindow both go through Create, which adopts a given page or makes a
 * new one and binds the wrapper to the script object. From then on the wrapper forwards colour,
 * corner radius and window membership to the page, and answers hit tests from the page's drag
 * region. Either side may go first: destroying the wrapper destroys the page, while a page that
 * goes first clears the pointer to it, so methods check that pointer before using the page.
 */
#include "src/window/web_page_view_wrapper.h"

#include <v8-context.h>
#include <v8-function.h>

#include <algorithm>
#include <set>

#include "platform/base/no_destructor.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/gin/arguments.h"
#include "platform/ui/views/layout.h"
#include "platform/ui/views/view.h"
#include "src/bridge/converters/geometry_converters.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/prototype_template_builder.h"
#include "src/bridge/script_dictionary.h"
#include "src/devtools/devtools_front_end_host.h"
#include "src/devtools/web_preferences_holder.h"
#include "src/window/constructor_factory.h"
#include "src/window/view_page_screen.h"
#include "src/window/window_names.h"

namespace vireo {
namespace names = window_names;
namespace {

// Wrappers now alive, entered by the constructor and removed by the destructor. Membership proves
// that a ViewWrapper pointer really is a WebPageViewWrapper, which makes the downcast in FromV8
// valid. The set itself is never destroyed, so a wrapper that dies late in shutdown can still
// erase itself.
std::set<const ViewWrapper*>& Live() {
  static base::NoDestructor<std::set<const ViewWrapper*>> live;
  return *live;
}

// Draggable areas answer as the window's caption.
constexpr int kHitCaption = 2;

void FillWebPageViewExports(v8::Isolate* isolate,
                            v8::Local<v8::Context> context,
                            v8::Local<v8::Object> exports) {
  v8::Local<v8::Function> constructor =
      WebPageViewWrapper::GetConstructor(isolate);
  // With no constructor the exports object simply lacks the class.
  if (constructor.IsEmpty()) {
    return;
  }
  exports
      ->Set(context, gin::StringToSymbol(isolate, names::kWebPageViewClassName),
            constructor)
      .Check();
}

node::node_module g_web_page_view_module = VIREO_MODULE_BINDING_RECORD(
    "web_page_view",
    InitializeModuleBinding<&FillWebPageViewExports>);

}  // namespace

gin::WrapperInfo WebPageViewWrapper::kWrapperInfo;

// static
void WebPageViewWrapper::RegisterModule() {
  RegisterModuleBinding(&g_web_page_view_module);
}

// static
WebPageViewWrapper* WebPageViewWrapper::FromV8(v8::Isolate* isolate,
                                               v8::Local<v8::Value> value) {
  ViewWrapper* object = ViewWrapper::FromV8(isolate, value);
  // Null is never entered in the set, so a value that is no view at all and a plain view both give
  // null here.
  return Live().contains(object) ? static_cast<WebPageViewWrapper*>(object)
                                 : nullptr;
}

// static
v8::Local<v8::Function> WebPageViewWrapper::GetConstructor(
    v8::Isolate* isolate) {
  return GetConstructorFunction(
      isolate, isolate->GetCurrentContext(),
      {&kWrapperInfo, names::kWebPageViewClassName,
       MakeConstructorCallback(&WebPageViewWrapper::Create),
       &WebPageViewWrapper::FillPrototype});
}

// static
std::pair<v8::Local<v8::Object>, WebPageViewWrapper*>
WebPageViewWrapper::CreateForWindow(v8::Isolate* isolate,
                                    const ScriptDictionary& web_preferences,
                                    v8::Local<v8::Value> contents) {
  v8::Local<v8::Function> constructor = GetConstructor(isolate);
  if (constructor.IsEmpty()) {
    return {};
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  ScriptDictionary options = ScriptDictionary::CreateEmpty(isolate);
  // The options travel through the script constructor, so Create reads them under the same names a
  // script would use.
  options.SetValue(names::kWebPreferencesOption, web_preferences.GetHandle());
  if (!contents.IsEmpty()) {
    options.SetValue(names::kWebContentsOption, contents);
  }
  v8::Local<v8::Value> argv[] = {options.GetHandle()};
  // Catches whatever the constructor throws; the caller learns of a failure from the empty pair,
  // not from a pending exception.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Object> object;
  if (!constructor->NewInstance(context, 1, argv).ToLocal(&object)) {
    return {};
  }
  auto* view = FromV8(isolate, object);
  // A window's own view: the window sizes its page from the start.
  if (view && view->contents_) {
    // Undoes what Create has just set up: with the flag off, entering or leaving a widget no
    // longer changes the page's offscreen state.
    view->sizes_offscreen_page_ = false;
    view->contents_->SetOffscreenViewInWindow(true);
  }
  return {object, view};
}

// static
bool WebPageViewWrapper::Create(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  Contents contents;
  ScriptDictionary web_preferences = ScriptDictionary::CreateEmpty(isolate);
  // An argument that is missing or not an object counts as no options, so a bare construction
  // still gets a new page.
  v8::Local<v8::Value> first = args->PeekNext();
  if (!first.IsEmpty() && first->IsObject()) {
    ScriptDictionary options(isolate, first.As<v8::Object>());
    v8::Local<v8::Value> given_preferences;
    if (options.GetValue(names::kWebPreferencesOption, &given_preferences) &&
        given_preferences->IsObject()) {
      web_preferences =
          ScriptDictionary(isolate, given_preferences.As<v8::Object>());
    }
    v8::Local<v8::Value> given;
    // Undefined counts as not given and leads to a new page, whereas null goes on to the check
    // below and raises the error.
    if (options.GetValue(names::kWebContentsOption, &given) &&
        !given->IsUndefined()) {
      auto* wrapper = static_cast<WebContentsWrapper*>(UnwrapWrappedObject(
          isolate, given, &WebContentsWrapper::kWrapperInfo));
      if (!wrapper || !given->IsObject()) {
        JsErrorRaiser(isolate).RaiseError(names::kNotWebContentsError);
        return false;
      }
      // A page that already has an owner window is refused, since this view would destroy it along
      // with itself.
      if (wrapper->owner_window()) {
        JsErrorRaiser(isolate).RaiseError(names::kContentsOwnedError);
        return false;
      }
      contents = {given.As<v8::Object>(), wrapper};
    }
  }
  // A page made for a view starts hidden unless its preferences say.
  if (!web_preferences.Has(names::kShowOption)) {
    web_preferences.Set(names::kShowOption, false);
  }
  if (!contents.second) {
    contents =
        WebContentsWrapper::CreateWithNewContents(isolate, web_preferences);
    // Fails without raising an error here, unlike the two checks above.
    if (!contents.second) {
      return false;
    }
  }
  // A script's view sizes its offscreen page only while in a window.
  contents.second->SetOffscreenViewInWindow(false);
  auto* view = new WebPageViewWrapper(isolate, contents);
  view->sizes_offscreen_page_ = true;
  view->BindToConstructorReceiver(args);
  return true;
}

// static
void WebPageViewWrapper::FillPrototype(
    v8::Isolate* isolate,
    v8::Local<v8::ObjectTemplate> prototype) {
  const MethodBindingOptions options{true, nullptr};
  PrototypeTemplateBuilder(isolate, prototype)
      .SetValue(names::kSetBackgroundColorMethod,
                CreateMethodTemplate(
                    isolate, &WebPageViewWrapper::SetBackgroundColorFromScript,
                    options))
      .SetValue(names::kSetBorderRadiusMethod,
                CreateMethodTemplate(
                    isolate, &WebPageViewWrapper::SetBorderRadius, options))
      .SetAccessor(
          names::kWebContentsOption,
          CreateMethodTemplate(isolate, &WebPageViewWrapper::GetContentsObject,
                               options));
}

// `contents.second` must not be null: it is dereferenced for the observer base and again in the
// body.
WebPageViewWrapper::WebPageViewWrapper(v8::Isolate* isolate, Contents contents)
    : ViewWrapper(isolate, new views::View()),
      content::WebContentsObserver(contents.second->web_contents()),
      isolate_(isolate),
      contents_(contents.second) {
  Live().insert(this);
  contents_object_.Reset(isolate, contents.first);
  // Inside a flex layout the page stretches to fill what it is given.
  view()->SetFlexBehavior(
      views::FlexBehavior(views::MinimumFlexSizeRule::kScaleToMinimum,
                          views::MaximumFlexSizeRule::kUnbounded,
                          /*adjust_height_for_width=*/false, /*order=*/1,
                          /*weight=*/1, views::LayoutAlignment::kStretch));
  // The page shows in the view its front-end host keeps.
  if (DevToolsFrontEndHost* host = contents_->front_end_host()) {
    if (views::View* hosting = host->GetView()) {
      view()->AddChildView(hosting);
    }
  }
}

WebPageViewWrapper::~WebPageViewWrapper() {
  Live().erase(this);
  // The page's life ends with its view.
  if (WebContentsWrapper* contents = contents_) {
    // Cleared before Destroy, so anything that call triggers on this object finds no page. If the
    // page went first the pointer is already null and Destroy is skipped.
    contents_ = nullptr;
    contents->Destroy();
  }
  contents_object_.Reset();
  Observe(nullptr);
}

// Gives the script object and the native pointer together or neither, so callers need to test just
// one of them.
WebPageViewWrapper::Contents WebPageViewWrapper::GetContentsHandle() {
  if (!contents_ || contents_object_.IsEmpty()) {
    return {};
  }
  return {contents_object_.Get(isolate_), contents_};
}

// Scripts read undefined once the page is gone.
v8::Local<v8::Value> WebPageViewWrapper::GetContentsObject() {
  Contents contents = GetContentsHandle();
  if (contents.first.IsEmpty()) {
    return v8::Undefined(isolate_);
  }
  return contents.first;
}

// Gives 2 for a point in the page's drag region and 0 otherwise. For a view at (10, 20) in a root
// at (0, 30), the point (50, 60) becomes (40, 40), then (40, 10), and that is looked up in the
// region.
int WebPageViewWrapper::NonClientHitTest(const gfx::Point& point) {
  if (!contents_ || !view()) {
    return 0;
  }
  // Into the view's own coordinates, through its ancestors' origins.
  int x = point.x();
  int y = point.y();
  for (views::View* v = view(); v; v = v->parent()) {
    x -= v->x();
    y -= v->y();
  }
  const SkRegion* region = contents_->GetDragRegion();
  if (!region || !region->contains(x, y)) {
    return 0;
  }
  return kHitCaption;
}

void WebPageViewWrapper::SetBackgroundColorFromScript(gin::Arguments* args) {
  v8::Local<v8::Value> next = args->PeekNext();
  uint32_t color = 0;
  // A missing or unconvertible argument clears the colour instead of raising an error.
  if (!next.IsEmpty() && ConvertV8ToColor(isolate_, next, &color)) {
    args->Skip();
    SetBackgroundColor(color);
    return;
  }
  SetBackgroundColor(std::nullopt);
}

// The view takes the colour even when the page is gone; no colour is passed on as such, which
// resets all three places.
void WebPageViewWrapper::SetBackgroundColor(std::optional<SkColor> color) {
  ViewWrapper::SetBackgroundColor(color);
  if (!contents_) {
    return;
  }
  contents_->SetBackgroundColor(color);
  // Renderers made later for the page start with it.
  if (WebPreferencesHolder* holder =
          WebPreferencesHolder::FromWebContents(contents_->web_contents())) {
    holder->set_background_color(color);
  }
}

void WebPageViewWrapper::SetBorderRadius(int32_t radius) {
  ViewWrapper::SetBorderRadius(radius);
  // Kept because the page's corners can't be set before the view is in a widget;
  // OnViewAddedToWidget applies it then.
  radius_ = radius;
  ApplyPageCornerRadii();
}

// Does nothing until a radius has been set and the view is in a widget with a live page. A radius
// of 12 rounds all four corners by 12; 0 and negative values such as -5 make them square.
void WebPageViewWrapper::ApplyPageCornerRadii() {
  if (!radius_ || !contents_ || !view() || !view()->GetWidget()) {
    return;
  }
  DevToolsFrontEndHost* host = contents_->front_end_host();
  DevToolsFrontEndView* hosting = host ? host->GetView() : nullptr;
  if (!hosting) {
    return;
  }
  // Neither halved nor bounded by the view's size, unlike the clip.
  const float r = static_cast<float>(std::max(0, *radius_));
  hosting->SetCornerRadii({r, r, r, r});
}

void WebPageViewWrapper::OnViewAddedToWidget(views::View* observed) {
  ViewWrapper::OnViewAddedToWidget(observed);
  // Notices about other views go to the base class alone.
  if (observed == view()) {
    if (contents_ && sizes_offscreen_page_) {
      contents_->SetOffscreenViewInWindow(true);
    }
    ApplyPageCornerRadii();
    HostWindow* window = HostWindow::FromWidget(view()->GetWidget());
    content::WebContents* page =
        contents_ ? contents_->web_contents() : nullptr;
    // The old reporter goes before a new one is made, and none remains when the widget has no host
    // window or the page is gone.
    page_screen_.reset();
    if (window && page) {
      page_screen_ =
          std::make_unique<ViewPageScreen>(window, page->GetWeakPtr());
    }
  }
}

void WebPageViewWrapper::OnViewRemovedFromWidget(views::View* observed) {
  ViewWrapper::OnViewRemovedFromWidget(observed);
  if (observed == view()) {
    // Mirrors the entry step: a view made by a script marks its page as outside a window again,
    // while a window's own view leaves that state alone.
    if (contents_ && sizes_offscreen_page_) {
      contents_->SetOffscreenViewInWindow(false);
    }
    page_screen_.reset();
  }
}

// The page went before the view. Dropping the pointer here keeps the destructor from destroying
// the page again and turns the later page calls into no-ops.
void WebPageViewWrapper::WebContentsDestroyed() {
  page_screen_.reset();
  contents_ = nullptr;
  contents_object_.Reset();
}

}  // namespace vireo
