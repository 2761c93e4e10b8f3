/*
 * Gives script a constructible view class with children, bounds, background, rounded corners,
 * layout and visibility. A wrapper observes its native view: deletion of the view nulls `view_`,
 * which the methods check before they touch it, and a bounds change recomputes the corner clip and
 * then emits an event. `children_` mirrors the native child order with strong handles, so a
 * child's script object lives while it is listed; adding, reordering, removing and the removal
 * callback must keep both in step. Layout comes from flex options or from a script function that
 * answers a size and child placements.
 */
#include "src/window/view_wrapper.h"

#include <node.h>
#include <v8-context.h>
#include <v8-function.h>
#include <v8-microtask-queue.h>
#include <v8-primitive.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "platform/base/no_destructor.h"
#include "platform/base/strings/string_util.h"
#include "platform/gin/arguments.h"
#include "platform/ui/views/layout.h"
#include "src/bridge/converters/geometry_converters.h"
#include "src/bridge/event_object.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/prototype_template_builder.h"
#include "src/bridge/scoped_browser_locker.h"
#include "src/bridge/shared_js_function.h"
#include "src/window/constructor_factory.h"
#include "src/window/window_names.h"

namespace vireo {
namespace {

namespace names = window_names;

// The share of the shorter side a corner radius may take, and the smallest
// side that is clipped at all.
constexpr float kRadiusFactor = 0.5f;
constexpr int kSmallestClippedSide = 32;

// Addresses of the wrappers now alive, entered by the constructor and erased by the destructor.
// FromV8 relies on it to tell a view from other constructible objects.
std::set<const ConstructibleObjectBase*>& LiveViews() {
  static base::NoDestructor<std::set<const ConstructibleObjectBase*>> views;
  return *views;
}

// Only leaves the exception pending in the isolate; the caller still has to return by itself.
void Throw(v8::Isolate* isolate, const char* message) {
  isolate->ThrowException(
      v8::Exception::Error(gin::StringToV8(isolate, message)));
}

// The input is lowered before the comparison, so case does not matter. An unknown word gives
// nullopt, which lets the caller keep the layout's own default.
std::optional<views::LayoutAlignment> AlignmentOf(const std::string& word) {
  const std::string lower = base::ToLowerASCII(word);
  if (lower == names::kStartWord) {
    return views::LayoutAlignment::kStart;
  }
  if (lower == names::kCenterWord) {
    return views::LayoutAlignment::kCenter;
  }
  if (lower == names::kEndWord) {
    return views::LayoutAlignment::kEnd;
  }
  if (lower == names::kStretchWord) {
    return views::LayoutAlignment::kStretch;
  }
  if (lower == names::kBaselineWord) {
    return views::LayoutAlignment::kBaseline;
  }
  return std::nullopt;
}

// An unbounded side becomes Infinity, so script can still compare it or take a minimum with it; a
// bounded one becomes an integer.
v8::Local<v8::Value> BoundToV8(v8::Isolate* isolate,
                               const views::SizeBound& bound) {
  if (!bound.is_bounded()) {
    return v8::Number::New(isolate, std::numeric_limits<double>::infinity());
  }
  return v8::Integer::New(isolate, bound.value());
}

// Reads one element of a script layout's child list; false when it is not
// an object with a view object.
bool ReadChildLayout(v8::Isolate* isolate,
                     v8::Local<v8::Value> value,
                     views::ChildLayout* out) {
  if (!value->IsObject()) {
    return false;
  }
  ScriptDictionary child(isolate, value.As<v8::Object>());
  v8::Local<v8::Value> view_value;
  if (!child.GetValue(names::kChildViewKey, &view_value)) {
    return false;
  }
  ViewWrapper* view = ViewWrapper::FromV8(isolate, view_value);
  // A wrapper outlives its native view, so both have to be checked before the view is placed.
  if (!view || !view->view()) {
    return false;
  }
  out->child_view = view->view();
  v8::Local<v8::Value> bounds;
  gfx::Rect rect;
  // Bounds are optional: when absent or not convertible, the child layout keeps its default
  // rectangle and the element still counts as read.
  if (child.GetValue(names::kChildBoundsKey, &bounds) &&
      ConvertV8ToRect(isolate, bounds, &rect)) {
    out->bounds = rect;
  }
  // Set before the read, as the default for an element that does not state its visibility.
  out->visible = true;
  child.Get(names::kChildVisibleKey, &out->visible);
  return true;
}

// Runs a script layout function for `host` within `bounds`; the empty
// layout when it throws or answers something else.
views::ProposedLayout RunScriptLayoutFunction(v8::Isolate* isolate,
                                              const SharedJsFunction& function,
                                              const views::View* host,
                                              const views::SizeBounds& bounds) {
  views::ProposedLayout layout;
  // Layout can be started by native code with no script on the stack, so the lock and a handle
  // scope come before the first handle is made.
  ScopedBrowserLocker locker(isolate);
  v8::HandleScope handle_scope(isolate);
  if (!function.HasFunction()) {
    return layout;
  }
  v8::Local<v8::Function> local = function.LocalFunction(isolate);
  // The function's own creation context is entered, since no context need be current here.
  v8::Local<v8::Context> context = local->GetCreationContextChecked();
  // Declared before the context scope and the try-catch, so it ends after them; if it is the
  // outermost such scope, promise callbacks queued by the function run at that point.
  v8::MicrotasksScope microtasks(isolate, context->GetMicrotaskQueue(),
                                 v8::MicrotasksScope::kRunMicrotasks);
  v8::Context::Scope context_scope(context);
  // Keeps an exception from the script function out of the native layout code that asked for the
  // proposal.
  v8::TryCatch try_catch(isolate);
  ScriptDictionary argument = ScriptDictionary::CreateEmpty(isolate);
  argument.SetValue(names::kWidthOption, BoundToV8(isolate, bounds.width));
  argument.SetValue(names::kHeightOption, BoundToV8(isolate, bounds.height));
  v8::Local<v8::Value> argv[] = {argument.GetHandle()};
  v8::Local<v8::Value> result;
  if (!local->Call(context, local, 1, argv).ToLocal(&result) ||
      !result->IsObject()) {
    return layout;
  }
  ScriptDictionary answer(isolate, result.As<v8::Object>());
  v8::Local<v8::Value> size_value;
  gfx::Size size;
  if (!answer.GetValue(names::kLayoutSizeKey, &size_value) ||
      !ConvertV8ToSize(isolate, size_value, &size)) {
    return layout;
  }
  // Stored before the children are read, so from here on an early return still gives the host its
  // size, only without child placements.
  layout.host_size = size;
  v8::Local<v8::Value> list;
  if (!answer.GetValue(names::kChildLayoutsKey, &list) || !list->IsArray()) {
    return layout;
  }
  v8::Local<v8::Array> array = list.As<v8::Array>();
  // Gathered apart from `layout`, so one bad element drops the whole list rather than leaving half
  // of it. With three elements of which the third is not an object, the result has the size and no
  // children. A valid view with another parent is merely skipped.
  std::vector<views::ChildLayout> children;
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> element;
    views::ChildLayout child;
    if (!array->Get(context, i).ToLocal(&element) ||
        !ReadChildLayout(isolate, element, &child)) {
      return layout;
    }
    // Only the host's own children: the function may name any view.
    if (child.child_view->parent() == host) {
      children.push_back(child);
    }
  }
  layout.child_layouts = std::move(children);
  return layout;
}

// A layout whose proposal a script function computes.
class ScriptLayoutManager : public views::LayoutManagerBase {
 public:
  ScriptLayoutManager(v8::Isolate* isolate, SharedJsFunction function)
      : isolate_(isolate), function_(std::move(function)) {}

 protected:
  // `host_view()` is the view this manager is installed on, and the script's answer is filtered to
  // that view's children.
  views::ProposedLayout CalculateProposedLayout(
      const views::SizeBounds& bounds) const override {
    return RunScriptLayoutFunction(isolate_, function_, host_view(), bounds);
  }

 private:
  v8::Isolate* const isolate_;
  const SharedJsFunction function_;
};

// Starts from a default FlexLayout and overrides a property only when its option can be read; an
// unrecognised orientation, alignment or order word leaves the default in place. `word`, `value`
// and `flag` are reused between options, so each use must stay behind its own successful read.
std::unique_ptr<views::FlexLayout> MakeFlexLayout(
    const ScriptDictionary& options) {
  auto layout = std::make_unique<views::FlexLayout>();
  std::string word;
  if (options.Get(names::kOrientationKey, &word)) {
    const std::string lower = base::ToLowerASCII(word);
    if (lower == names::kHorizontalWord) {
      layout->SetOrientation(views::LayoutOrientation::kHorizontal);
    } else if (lower == names::kVerticalWord) {
      layout->SetOrientation(views::LayoutOrientation::kVertical);
    }
  }
  if (options.Get(names::kMainAxisAlignmentKey, &word)) {
    if (auto alignment = AlignmentOf(word)) {
      layout->SetMainAxisAlignment(*alignment);
    }
  }
  if (options.Get(names::kCrossAxisAlignmentKey, &word)) {
    if (auto alignment = AlignmentOf(word)) {
      layout->SetCrossAxisAlignment(*alignment);
    }
  }
  v8::Local<v8::Value> value;
  gfx::Insets insets;
  if (options.Has(names::kInteriorMarginKey) &&
      options.GetValue(names::kInteriorMarginKey, &value) &&
      ConvertV8ToInsets(options.isolate(), value, &insets)) {
    layout->SetInteriorMargin(insets);
  }
  int32_t minimum = 0;
  if (options.Get(names::kMinimumCrossAxisSizeKey, &minimum)) {
    layout->SetMinimumCrossAxisSize(minimum);
  }
  bool flag = false;
  if (options.Get(names::kCollapseMarginsKey, &flag)) {
    layout->SetCollapseMargins(flag);
  }
  if (options.Get(names::kIncludeHostInsetsKey, &flag)) {
    layout->SetIncludeHostInsetsInLayout(flag);
  }
  if (options.Get(names::kIgnoreDefaultMainAxisMarginsKey, &flag)) {
    layout->SetIgnoreDefaultMainAxisMargins(flag);
  }
  if (options.Get(names::kFlexAllocationOrderKey, &word)) {
    const std::string lower = base::ToLowerASCII(word);
    if (lower == names::kNormalWord) {
      layout->SetFlexAllocationOrder(views::FlexAllocationOrder::kNormal);
    } else if (lower == names::kReverseWord) {
      layout->SetFlexAllocationOrder(views::FlexAllocationOrder::kReverse);
    }
  }
  return layout;
}

void FillViewExports(v8::Isolate* isolate,
                     v8::Local<v8::Context> context,
                     v8::Local<v8::Object> exports) {
  v8::Local<v8::Function> constructor = ViewWrapper::GetConstructor(isolate);
  // Without a constructor the exports object simply stays without the class.
  if (constructor.IsEmpty()) {
    return;
  }
  // Check() ends the process if the property cannot be set.
  exports
      ->Set(context, gin::StringToSymbol(isolate, names::kViewClassName),
            constructor)
      .Check();
}

node::node_module g_view_module =
    VIREO_MODULE_BINDING_RECORD("view",
                                InitializeModuleBinding<&FillViewExports>);

}  // namespace

gin::WrapperInfo ViewWrapper::kWrapperInfo;

// static
void ViewWrapper::RegisterModule() {
  RegisterModuleBinding(&g_view_module);
}

// static
v8::Local<v8::Function> ViewWrapper::GetConstructor(v8::Isolate* isolate) {
  // Uses the isolate's current context, so a caller must have entered one.
  return GetConstructorFunction(isolate, isolate->GetCurrentContext(),
                                {&kWrapperInfo, names::kViewClassName,
                                 MakeConstructorCallback(&ViewWrapper::Create),
                                 &ViewWrapper::FillPrototype});
}

// static
std::pair<v8::Local<v8::Object>, ViewWrapper*> ViewWrapper::CreateNew(
    v8::Isolate* isolate) {
  // Native callers go through the script constructor as well, so their object is bound by Create
  // exactly like one made with `new` in script. On failure both halves of the pair are empty, and
  // a failed NewInstance leaves its exception pending.
  v8::Local<v8::Function> constructor = GetConstructor(isolate);
  v8::Local<v8::Object> object;
  if (constructor.IsEmpty() ||
      !constructor->NewInstance(isolate->GetCurrentContext())
           .ToLocal(&object)) {
    return {};
  }
  return {object, FromV8(isolate, object)};
}

// static
ViewWrapper* ViewWrapper::FromV8(v8::Isolate* isolate,
                                 v8::Local<v8::Value> value) {
  // Unwrapping yields only the common base, which says nothing about the concrete class.
  // Membership in the live set is what makes the static_cast below valid; a new way to construct
  // views must therefore enter them there too.
  ConstructibleObjectBase* object = UnwrapConstructibleObject(isolate, value);
  if (!object || !LiveViews().contains(object)) {
    return nullptr;
  }
  return static_cast<ViewWrapper*>(object);
}

// static
bool ViewWrapper::Create(gin::Arguments* args) {
  (new ViewWrapper(args->isolate(), new views::View()))
      ->BindToConstructorReceiver(args);
  return true;
}

// static
void ViewWrapper::FillPrototype(v8::Isolate* isolate,
                                v8::Local<v8::ObjectTemplate> prototype) {
  const MethodBindingOptions options{true, nullptr};
  PrototypeTemplateBuilder(isolate, prototype)
      .SetValue(
          names::kAddChildViewMethod,
          CreateMethodTemplate(isolate, &ViewWrapper::AddChildView, options))
      .SetValue(
          names::kRemoveChildViewMethod,
          CreateMethodTemplate(isolate, &ViewWrapper::RemoveChildView, options))
      .SetAccessor(
          names::kChildrenAccessor,
          CreateMethodTemplate(isolate, &ViewWrapper::GetChildren, options))
      .SetValue(names::kSetBoundsMethod,
                CreateMethodTemplate(isolate, &ViewWrapper::SetBounds, options))
      .SetValue(names::kGetBoundsMethod,
                CreateMethodTemplate(isolate, &ViewWrapper::GetBounds, options))
      .SetValue(
          names::kSetBackgroundColorMethod,
          CreateMethodTemplate(
              isolate, &ViewWrapper::SetBackgroundColorFromScript, options))
      .SetValue(
          names::kSetBorderRadiusMethod,
          CreateMethodTemplate(isolate, &ViewWrapper::SetBorderRadius, options))
      .SetValue(names::kSetLayoutMethod,
                CreateMethodTemplate(isolate, &ViewWrapper::SetLayout, options))
      .SetValue(
          names::kSetVisibleMethod,
          CreateMethodTemplate(isolate, &ViewWrapper::SetVisible, options))
      .SetValue(
          names::kGetVisibleMethod,
          CreateMethodTemplate(isolate, &ViewWrapper::GetVisible, options));
}

ViewWrapper::ViewWrapper(v8::Isolate* isolate, views::View* view)
    : isolate_(isolate), view_(view) {
  LiveViews().insert(this);
  // Keeps a parent view from deleting this one along with itself; deletion is left to the
  // wrapper's destructor.
  view_->set_owned_by_client();
  view_->AddObserver(this);
}

// Leaves the live set first, then stops observing before the delete, so the dying view cannot call
// back into a half-destroyed wrapper. `view_` is already null here if the view was deleted
// elsewhere, which prevents a second delete.
ViewWrapper::~ViewWrapper() {
  LiveViews().erase(this);
  if (view_) {
    view_->RemoveObserver(this);
    if (owns_view_) {
      delete view_;
    }
  }
  view_ = nullptr;
  // Drops the strong handles, after which the children's script objects may be collected. Their
  // native views are not deleted here, as they belong to their own wrappers.
  while (!children_.empty()) {
    children_.back().object.Reset();
    children_.pop_back();
  }
}

void ViewWrapper::AddChildView(ViewWrapper* child, gin::Arguments* args) {
  std::optional<uint64_t> index;
  v8::Local<v8::Value> next = args->PeekNext();
  uint64_t value = 0;
  // The index is optional and is consumed only if it converts; otherwise the child is appended.
  if (!next.IsEmpty() && gin::ConvertFromV8(isolate_, next, &value)) {
    args->Skip();
    index = value;
  }
  if (!view_) {
    return;
  }
  if (!child->view_) {
    Throw(isolate_, names::kChildViewGoneError);
    return;
  }
  // Neither this view nor one of its ancestors may become its child.
  if (child->view_->Contains(view_)) {
    Throw(isolate_, names::kViewCycleError);
    return;
  }
  // Clamped to the list's length: with three children, index 10 or no index gives position 3,
  // which is the end.
  const size_t position =
      std::min<uint64_t>(index.value_or(children_.size()), children_.size());
  // A view that is already a child is moved instead, or it would be listed twice.
  if (child->view_->parent() == view_) {
    ReorderChildView(child, position);
    return;
  }
  v8::Local<v8::Object> object = child->CurrentWrapper();
  // Recorded before the native call, so the list already names the child when observers of the
  // addition run. If the child had another parent, the toolkit removes it there first, and that
  // parent's wrapper drops its entry in OnChildViewRemoved.
  children_.insert(
      children_.begin() + static_cast<ptrdiff_t>(position),
      ChildEntry{child->view_, v8::Global<v8::Object>(isolate_, object)});
  view_->AddChildViewAt(child->view_, position);
}

// Moves the native child, then repeats the move in `children_` so that GetChildren reports the
// same order.
void ViewWrapper::ReorderChildView(ViewWrapper* child, size_t position) {
  view_->ReorderChildView(child->view_, position);
  auto it = std::find_if(
      children_.begin(), children_.end(),
      [&](const ChildEntry& entry) { return entry.view == child->view_; });
  if (it == children_.end()) {
    return;
  }
  const size_t from = static_cast<size_t>(it - children_.begin());
  // The caller may pass the list's length to mean the end, but a move adds no slot: with four
  // children, position 4 becomes 3.
  const size_t to = std::min(position, children_.size() - 1);
  // Rotating shifts only the entries between the two places. From A B C D, moving A to 2 gives B C
  // A D, and moving D to 1 gives A D B C. Equal positions need no work.
  if (from < to) {
    std::rotate(it, it + 1, children_.begin() + static_cast<ptrdiff_t>(to) + 1);
  } else if (to < from) {
    std::rotate(children_.begin() + static_cast<ptrdiff_t>(to), it, it + 1);
  }
}

void ViewWrapper::RemoveChildView(ViewWrapper* child) {
  if (!view_) {
    return;
  }
  auto it = std::find_if(children_.begin(), children_.end(),
                         [&](const ChildEntry& entry) {
                           // The null test keeps a child whose native view is gone from matching
                           // anything; such a call does nothing, as does one for a view that is
                           // not a child.
                           return child->view_ && entry.view == child->view_;
                         });
  if (it == children_.end()) {
    return;
  }
  // Must precede the native removal: that triggers OnChildViewRemoved, which would erase the same
  // entry and leave `it` dangling. Erasing also releases the strong handle on the child's script
  // object.
  children_.erase(it);
  if (child->view_) {
    view_->RemoveChildView(child->view_);
  }
}

// Answers from the stored handles, so script gets back the very objects it added; a native child
// added without this wrapper does not appear.
std::vector<v8::Local<v8::Value>> ViewWrapper::GetChildren(
    v8::Isolate* isolate) {
  std::vector<v8::Local<v8::Value>> children;
  for (const ChildEntry& entry : children_) {
    children.push_back(entry.object.Get(isolate));
  }
  return children;
}

void ViewWrapper::SetBounds(const WindowRect& bounds) {
  if (view_) {
    view_->SetBoundsRect(bounds.rect);
  }
}

// An empty rectangle once the native view is gone.
WindowRect ViewWrapper::GetBounds() const {
  return {view_ ? view_->bounds() : gfx::Rect()};
}

void ViewWrapper::SetBackgroundColorFromScript(gin::Arguments* args) {
  v8::Local<v8::Value> next = args->PeekNext();
  uint32_t color = 0;
  // A missing or unconvertible argument is not an error: it clears the background, because
  // SetBackgroundColor turns nullopt into a null background.
  if (!next.IsEmpty() && ConvertV8ToColor(isolate_, next, &color)) {
    args->Skip();
    SetBackgroundColor(color);
    return;
  }
  SetBackgroundColor(std::nullopt);
}

void ViewWrapper::SetBackgroundColor(std::optional<SkColor> color) {
  if (!view_) {
    return;
  }
  view_->SetBackground(color ? views::CreateSolidBackground(*color) : nullptr);
}

void ViewWrapper::SetBorderRadius(int32_t radius) {
  // Kept because the clip depends on the view's size and has to be rebuilt by OnViewBoundsChanged;
  // it is stored even when the native view is gone.
  border_radius_ = radius;
  ApplyBorderRadius();
}

// Does nothing until a radius has been set, so a clip path from elsewhere is left alone until
// then.
void ViewWrapper::ApplyBorderRadius() {
  if (!border_radius_ || !view_) {
    return;
  }
  const int w = view_->width();
  const int h = view_->height();
  // Half of either side is the most a corner can take. A 100 by 40 view with radius 30 gets
  // min(30, 50, 20) = 20; with a height of 33 the limit is 16.5, floored to 16. A negative radius
  // is raised to 0.
  const float limit = std::min({static_cast<float>(*border_radius_),
                                static_cast<float>(w) * kRadiusFactor,
                                static_cast<float>(h) * kRadiusFactor});
  const int r = static_cast<int>(std::floor(std::max(0.0f, limit)));
  if (r <= 0 || w < kSmallestClippedSide || h < kSmallestClippedSide) {
    // The empty path removes an earlier clip, which would otherwise keep its old shape after the
    // view shrinks. A 20 by 20 view ends up here whatever its radius.
    view_->SetClipPath(SkPath());
    return;
  }
  SkPath path;
  path.addRoundRect(0, 0, static_cast<float>(w), static_cast<float>(h),
                    static_cast<float>(r), static_cast<float>(r));
  view_->SetClipPath(path);
}

void ViewWrapper::SetLayout(v8::Local<v8::Object> options_object) {
  if (!view_) {
    return;
  }
  const ScriptDictionary options(isolate_, options_object);
  v8::Local<v8::Value> function;
  // A function takes precedence and the flex options beside it are ignored; a value under this key
  // that is not a function falls through to the flex layout. Either way the new manager replaces
  // the view's previous one.
  if (options.Has(names::kLayoutFunctionKey) &&
      options.GetValue(names::kLayoutFunctionKey, &function) &&
      function->IsFunction()) {
    view_->SetLayoutManager(std::make_unique<ScriptLayoutManager>(
        isolate_,
        SharedJsFunction::Create(isolate_, function.As<v8::Function>())));
    return;
  }
  view_->SetLayoutManager(MakeFlexLayout(options));
}

void ViewWrapper::SetVisible(bool visible) {
  if (view_) {
    view_->SetVisible(visible);
  }
}

// Reports the view's own flag, not whether its ancestors are shown; false once the native view is
// gone.
bool ViewWrapper::GetVisible() const {
  return view_ && view_->GetVisible();
}

// Catches removals that did not start in RemoveChildView, such as a child being added to another
// parent. After RemoveChildView the entry is already gone and this finds nothing.
void ViewWrapper::OnChildViewRemoved(views::View* /*observed*/,
                                     views::View* child) {
  std::erase_if(children_,
                [&](const ChildEntry& entry) { return entry.view == child; });
}

// The clip is rebuilt before the event, so a script handler runs with corners that fit the new
// size.
void ViewWrapper::OnViewBoundsChanged(views::View* /*observed*/) {
  ApplyBorderRadius();
  Emit(names::kBoundsChangedEvent);
}

// The native view is being deleted by someone else. Nulling the pointer turns later calls into
// no-ops and stops the destructor from touching the view; the script object itself stays usable.
void ViewWrapper::OnViewIsDeleting(views::View* observed) {
  observed->RemoveObserver(this);
  view_ = nullptr;
}

void ViewWrapper::Emit(const char* name) {
  // View callbacks can arrive from native code that has no handle scope open.
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Object> wrapper = CurrentWrapper();
  // With no script object left there is nothing to emit on, and without an event object the
  // emission is dropped silently.
  if (wrapper.IsEmpty()) {
    return;
  }
  auto [event, event_object] = NewEventObject(isolate_);
  if (!event_object) {
    return;
  }
  EmitEventWithArgs(isolate_, wrapper, name, event);
}

}  // namespace vireo
