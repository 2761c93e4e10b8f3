/*
 * Keeps the tree of views and carries layout, painting, theme changes, focus and accelerators
 * through it. The widget is read from the root, so GetWidget climbs there first. Changes to the
 * tree or to sizes reach InvalidateLayout, which normally posts a later Layout; that runs the
 * layout manager and then lays out the children. Observers and hooks may change the tree in the
 * middle of an operation, so several methods copy the child list or search it again. The widget's
 * FocusManager holds the focus and the accelerators, and a view has to leave it before it is
 * destroyed.
 */
#include "platform/ui/views/view.h"

#include <algorithm>
#include <map>
#include <string>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/no_destructor.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/ui/color/color_provider.h"
#include "platform/ui/gfx/canvas.h"
#include "platform/ui/views/focus/focus_manager.h"
#include "platform/ui/views/layout.h"
#include "platform/ui/views/widget.h"

namespace views {
namespace {

// Built on first use, so classes can register during static initialization in any order. Names are
// looked up by their text, but the parent names are stored as bare pointers and must stay valid,
// as string literals do.
std::map<std::string, const char*>& ClassParents() {
  static base::NoDestructor<std::map<std::string, const char*>> parents;
  return *parents;
}

}  // namespace

const char View::kViewClassName[] = "View";

const char* GetParentClassName(const char* class_name) {
  auto it = ClassParents().find(class_name);
  return it == ClassParents().end() ? nullptr : it->second;
}

bool RegisterClassMetadata(const char* class_name, const char* parent_name) {
  ClassParents()[class_name] = parent_name;
  return true;
}

std::unique_ptr<Background> CreateSolidBackground(SkColor color) {
  return std::make_unique<Background>(color);
}

View::View() = default;

View::~View() {
  RemoveAllAccelerators();
  for (ViewObserver& observer : observers_) {
    observer.OnViewIsDeleting(this);
  }
  // The focus has to leave this subtree before any child is deleted, or the manager would keep a
  // pointer to a deleted view. A view with a parent gets the same through RemoveChildView.
  if (!parent_ && root_widget_) {
    root_widget_->GetFocusManager()->ViewRemoved(this);
  }
  if (parent_) {
    parent_->RemoveChildView(this);
  }
  // Children owned by a client outlive this view; the others go with it.
  const std::vector<View*> children = std::move(children_);
  children_.clear();
  for (View* child : children) {
    // Cut first, so that the child's destructor does not call RemoveChildView on this
    // half-destroyed view.
    child->parent_ = nullptr;
    if (!child->owned_by_client_) {
      delete child;
    }
  }
  layout_manager_.reset();
}

View* View::AddChildViewAt(View* child, size_t index) {
  CHECK(child);
  CHECK(!child->Contains(this)) << "a view cannot be its own descendant";
  if (child->parent_ == this) {
    ReorderChildView(child, index);
    return child;
  }
  Widget* old_widget = child->GetWidget();
  if (child->parent_) {
    child->parent_->RemoveChildView(child);
  }
  // Detaching from the old parent runs observers that may change this list, so the index is
  // clamped only now. An index past the end appends.
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + static_cast<ptrdiff_t>(index), child);
  child->parent_ = this;
  for (ViewObserver& observer : observers_) {
    observer.OnChildViewAdded(this, child);
  }
  if (GetWidget() && GetWidget() != old_widget) {
    child->NotifyWidgetChanged(true);
  }
  InvalidateLayout();
  return child;
}

View* View::AddChildView(View* child) {
  return AddChildViewAt(child, children_.size());
}

// Detaches the child without deleting it; a view that is not a child is ignored.
void View::RemoveChildView(View* child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) {
    return;
  }
  const bool had_widget = GetWidget() != nullptr;
  if (had_widget) {
    GetWidget()->GetFocusManager()->ViewRemoved(child);
    // The focus moving away may have taken the child out already.
    it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) {
      return;
    }
  }
  children_.erase(it);
  // The child's `parent_` is still set here, so observers told of the removal can still reach the
  // widget through GetWidget.
  if (had_widget) {
    child->NotifyWidgetChanged(false);
  }
  child->parent_ = nullptr;
  for (ViewObserver& observer : observers_) {
    observer.OnChildViewRemoved(this, child);
  }
  InvalidateLayout();
}

// `index` counts without the child: moving A to 2 in A, B, C gives B, C, A. Observers are not
// told, and the focus stays where it is.
void View::ReorderChildView(View* child, size_t index) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) {
    return;
  }
  children_.erase(it);
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + static_cast<ptrdiff_t>(index), child);
  InvalidateLayout();
}

bool View::Contains(const View* view) const {
  for (const View* v = view; v; v = v->parent_) {
    if (v == this) {
      return true;
    }
  }
  return false;
}

void View::SetBoundsRect(const gfx::Rect& bounds) {
  if (bounds == bounds_) {
    return;
  }
  const gfx::Rect previous = bounds_;
  bounds_ = bounds;
  OnBoundsChanged(previous);
  // A move alone needs no layout, since child bounds are relative to this view. A resize that
  // happens during this view's own layout does not start a second one.
  if (previous.size() != bounds_.size() && layout_manager_ && !in_layout_) {
    Layout();
  }
  for (ViewObserver& observer : observers_) {
    observer.OnViewBoundsChanged(this);
  }
}

// Adds up the origins from this view to the root, then the window's. A view at (5, 5) in a root at
// (10, 20), in a window at (100, 100), is at (115, 125).
gfx::Rect View::GetBoundsInScreen() const {
  int x = 0;
  int y = 0;
  const View* root = this;
  for (const View* v = this; v; v = v->parent_) {
    x += v->bounds_.x();
    y += v->bounds_.y();
    root = v;
  }
  if (root->root_widget_) {
    const gfx::Rect window = root->root_widget_->GetWindowBoundsInScreen();
    x += window.x();
    y += window.y();
  }
  return gfx::Rect(x, y, bounds_.width(), bounds_.height());
}

void View::SetVisible(bool visible) {
  if (visible == visible_) {
    return;
  }
  visible_ = visible;
  for (ViewObserver& observer : observers_) {
    observer.OnViewVisibilityChanged(this);
  }
  // FlexLayout gives a hidden child no space, so its siblings may have to move. When the parent's
  // own layout made the change, InvalidateLayout ignores this call.
  if (parent_) {
    parent_->InvalidateLayout();
  }
}

void View::SetEnabled(bool enabled) {
  if (enabled == enabled_) {
    return;
  }
  enabled_ = enabled;
  OnEnabledChanged();
  SchedulePaint();
}

bool View::IsFocusable() const {
  return focus_behavior_ == FocusBehavior::kAlways && visible_ && enabled_;
}

// Without a widget, or when the view is not focusable, the request is dropped silently.
void View::RequestFocus() {
  FocusManager* focus_manager = GetFocusManager();
  if (focus_manager && IsFocusable()) {
    focus_manager->SetFocusedView(this);
  }
}

bool View::HasFocus() const {
  FocusManager* focus_manager = GetFocusManager();
  return focus_manager && focus_manager->GetFocusedView() == this;
}

FocusManager* View::GetFocusManager() const {
  Widget* widget = GetWidget();
  return widget ? widget->GetFocusManager() : nullptr;
}

void View::AddAccelerator(const ui::Accelerator& accelerator) {
  FocusManager* focus_manager = GetFocusManager();
  if (!focus_manager) {
    return;
  }
  // A view that has moved to another widget first drops what it registered with the old manager.
  if (accelerator_focus_manager_ &&
      accelerator_focus_manager_ != focus_manager) {
    RemoveAllAccelerators();
  }
  accelerator_focus_manager_ = focus_manager;
  // Lets the manager's destructor find this view and clear its pointer.
  focus_manager->accelerator_views_.insert(this);
  focus_manager->RegisterAccelerator(
      accelerator, FocusManager::AcceleratorPriority::kNormal, this);
}

void View::RemoveAllAccelerators() {
  // The stored manager is used instead of GetFocusManager, so this also works after the view has
  // left its widget.
  if (!accelerator_focus_manager_) {
    return;
  }
  accelerator_focus_manager_->UnregisterAccelerators(this);
  accelerator_focus_manager_->accelerator_views_.erase(this);
  accelerator_focus_manager_ = nullptr;
}

bool View::AcceleratorPressed(const ui::Accelerator& /*accelerator*/) {
  return false;
}

// ProcessAccelerator asks this before each press, so a view that is hidden, disabled or without a
// widget keeps its registration but is passed over.
bool View::CanHandleAccelerators() const {
  return visible_ && enabled_ && GetWidget();
}

void View::SetBackground(std::unique_ptr<Background> background) {
  background_ = std::move(background);
  SchedulePaint();
}

void View::SetLayoutManagerImpl(std::unique_ptr<LayoutManager> manager) {
  layout_manager_ = std::move(manager);
  // The manager must know its host before the first layout. With a null manager no layout is
  // scheduled, and the children keep their bounds.
  if (layout_manager_) {
    layout_manager_->Installed(this);
  }
  InvalidateLayout();
}

void View::Layout() {
  // Cleared first, so that a posted task still waiting finds nothing left to do.
  layout_pending_ = false;
  // The manager's changes to children come back through InvalidateLayout; this flag keeps them
  // from scheduling another layout.
  in_layout_ = true;
  if (layout_manager_) {
    layout_manager_->Layout(this);
  }
  in_layout_ = false;
  // A copy: a child's layout may run script that changes the tree.
  const std::vector<View*> children = children_;
  for (View* child : children) {
    if (std::find(children_.begin(), children_.end(), child) !=
        children_.end()) {
      child->Layout();
    }
  }
}

void View::PreferredSizeChanged() {
  InvalidateLayout();
  if (parent_) {
    parent_->ChildPreferredSizeChanged(this);
  }
}

void View::ChildPreferredSizeChanged(View* /*child*/) {
  ++child_size_changes_;
  InvalidateLayout();
}

void View::InvalidateLayout() {
  // Changes made while a layout is pending share it, as only the first one posts a task.
  if (in_layout_ || !layout_manager_ || layout_pending_) {
    return;
  }
  if (!base::SingleThreadTaskRunner::HasCurrentDefault()) {
    Layout();
    return;
  }
  // Later, so that a layout that runs script never runs inside the caller
  // (a tree change made while an object is being collected, say).
  layout_pending_ = true;
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(
                     [](base::WeakPtr<View> view) {
                       // The weak pointer is null when the view was destroyed before the task ran.
                       if (view && view->layout_pending_) {
                         view->Layout();
                       }
                     },
                     weak_factory_.GetWeakPtr()));
}

void View::SetPreferredSize(std::optional<gfx::Size> size) {
  // A set size wins over the layout manager's; nullopt gives the decision back to the manager.
  preferred_size_ = size;
  if (parent_) {
    parent_->InvalidateLayout();
  }
}

// Equal to the preferred size, so under kScaleToMinimum a view that keeps this default gives up no
// space.
gfx::Size View::GetMinimumSize() const {
  return GetPreferredSize();
}

gfx::Size View::GetMaximumSize() const {
  return gfx::Size();
}

gfx::Size View::GetPreferredSize() const {
  if (preferred_size_) {
    return *preferred_size_;
  }
  if (layout_manager_) {
    return layout_manager_->GetPreferredSize(this);
  }
  return gfx::Size();
}

Widget* View::GetWidget() const {
  const View* root = this;
  while (root->parent_) {
    root = root->parent_;
  }
  return root->root_widget_;
}

// Searches depth first, each view before its children, so with duplicate ids the first in that
// order wins.
View* View::GetViewByID(int id) {
  if (id_ == id) {
    return this;
  }
  for (View* child : children_) {
    if (View* found = child->GetViewByID(id)) {
      return found;
    }
  }
  return nullptr;
}

// Children paint over this view, and later ones over earlier ones. Each child draws in its own
// coordinates; Save and Restore keep its translation from reaching the next sibling.
void View::Paint(gfx::Canvas* canvas) {
  OnPaint(canvas);
  const std::vector<View*> children = children_;
  for (View* child : children) {
    if (!child->GetVisible()) {
      continue;
    }
    canvas->Save();
    canvas->Translate(gfx::Vector2d(child->x(), child->y()));
    child->Paint(canvas);
    canvas->Restore();
  }
}

void View::OnPaint(gfx::Canvas* canvas) {
  OnPaintBackground(canvas);
}

void View::OnPaintBackground(gfx::Canvas* canvas) {
  if (background_) {
    canvas->FillRect(GetLocalBounds(), background_->color());
  }
}

const ui::ColorProvider* View::GetColorProvider() const {
  return GetWidget() ? GetWidget()->GetColorProvider() : nullptr;
}

void View::PropagateThemeChanged() {
  // A parent handles the change before its children do.
  OnThemeChanged();
  const std::vector<View*> children = children_;
  for (View* child : children) {
    child->PropagateThemeChanged();
  }
}

void View::SetRootWidget(Widget* widget) {
  const bool was = GetWidget() != nullptr;
  root_widget_ = widget;
  // Observers hear only of gaining or losing a widget. Unlike in RemoveChildView, GetWidget
  // already gives null when the loss is reported.
  if (was != (widget != nullptr)) {
    NotifyWidgetChanged(widget != nullptr);
  }
}

void View::NotifyWidgetChanged(bool added) {
  for (ViewObserver& observer : observers_) {
    if (added) {
      observer.OnViewAddedToWidget(this);
    } else {
      observer.OnViewRemovedFromWidget(this);
    }
  }
  const std::vector<View*> children = children_;
  for (View* child : children) {
    child->NotifyWidgetChanged(added);
  }
}

}  // namespace views
