#ifndef PLATFORM_UI_VIEWS_VIEW_H_
#define PLATFORM_UI_VIEWS_VIEW_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/base/observer_list.h"
#include "platform/base/observer_list_types.h"
#include "platform/skia/sk_color.h"
#include "platform/skia/sk_path.h"
#include "platform/ui/base/accelerators/accelerator.h"
#include "platform/ui/gfx/geometry/point.h"
#include "platform/ui/gfx/geometry/rect.h"
#include "platform/ui/gfx/geometry/size.h"
#include "platform/ui/views/flex_behavior.h"

namespace gfx {
class Canvas;
}  // namespace gfx

namespace ui {
class ColorProvider;
class KeyEvent;
class MouseEvent;
}  // namespace ui

namespace views {

class FocusManager;
class LayoutManager;
class View;
class Widget;

// Class metadata: every view class names itself and its parent class.
// `VIEWS_DECLARE_METADATA` in the class body, `VIEWS_DEFINE_METADATA` in
// its .cc register the pair once.
const char* GetParentClassName(const char* class_name);
bool RegisterClassMetadata(const char* class_name, const char* parent_name);

#define VIEWS_DECLARE_METADATA()              \
  static const char kViewClassName[];         \
  const char* GetClassName() const override { \
    return kViewClassName;                    \
  }

#define VIEWS_DEFINE_METADATA(Class, Parent)                           \
  const char Class::kViewClassName[] = #Class;                         \
  [[maybe_unused]] static const bool g_##Class##_metadata_registered = \
      views::RegisterClassMetadata(#Class, Parent::kViewClassName)

// Learns what happens to a view. Every operation does nothing by default.
class ViewObserver : public base::CheckedObserver {
 public:
  virtual void OnChildViewAdded(View* /*observed*/, View* /*child*/) {}
  // `child` has left `observed`; it is not deleted by that.
  virtual void OnChildViewRemoved(View* /*observed*/, View* /*child*/) {}
  virtual void OnViewBoundsChanged(View* /*observed*/) {}
  virtual void OnViewVisibilityChanged(View* /*observed*/) {}
  // The view's subtree joined or left a widget.
  virtual void OnViewAddedToWidget(View* /*observed*/) {}
  virtual void OnViewRemovedFromWidget(View* /*observed*/) {}
  // The view is being deleted: the last notice it gives.
  virtual void OnViewIsDeleting(View* /*observed*/) {}
};

// What a view paints behind its children.
class Background {
 public:
  explicit Background(SkColor color) : color_(color) {}
  SkColor color() const { return color_; }

 private:
  const SkColor color_;
};

std::unique_ptr<Background> CreateSolidBackground(SkColor color);

// Roles a view reports to accessibility clients.
enum class AccessibilityRole {
  kNone,
  kButton,
  kMenuBar,
  kPane,
  kPopUpButton,
};

// A rectangle of the toolkit's view tree. A view owns its children, except
// those marked owned by client, which it only lets go when it is deleted.
// Bounds are in the parent's coordinates. UI thread only.
class View : public ui::AcceleratorTarget {
 public:
  static const char kViewClassName[];

  enum class FocusBehavior { kNever, kAlways, kAccessibleOnly };

  View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;
  ~View() override;

  virtual const char* GetClassName() const { return kViewClassName; }

  // Tree. Adding takes the child out of its old parent first (that parent's
  // observers hear the removal); adding a child already here moves it. An
  // index past the end appends. Adding this view or one of its ancestors is
  // a fatal error: the tree has no cycles.
  View* AddChildViewAt(View* child, size_t index);
  View* AddChildView(View* child);
  template <typename T>
  T* AddChildView(std::unique_ptr<T> child) {
    T* raw = child.release();
    AddChildView(raw);
    return raw;
  }
  // Nothing when `child` is not a child of this view. Never deletes it.
  void RemoveChildView(View* child);
  void ReorderChildView(View* child, size_t index);
  const std::vector<View*>& children() const { return children_; }
  View* parent() const { return parent_; }
  // Whether `view` is this view or lies below it.
  bool Contains(const View* view) const;

  void set_owned_by_client() { owned_by_client_ = true; }
  bool owned_by_client() const { return owned_by_client_; }

  // Geometry. Observers hear a change only.
  void SetBoundsRect(const gfx::Rect& bounds);
  void SetBounds(int x, int y, int width, int height) {
    SetBoundsRect(gfx::Rect(x, y, width, height));
  }
  void SetSize(const gfx::Size& size) {
    SetBoundsRect(gfx::Rect(bounds_.origin(), size));
  }
  const gfx::Rect& bounds() const { return bounds_; }
  int x() const { return bounds_.x(); }
  int y() const { return bounds_.y(); }
  int width() const { return bounds_.width(); }
  int height() const { return bounds_.height(); }
  const gfx::Size& size() const { return bounds_.size(); }
  gfx::Rect GetLocalBounds() const { return gfx::Rect(bounds_.size()); }
  // In screen DIP: the offsets of the ancestors and of the widget's client
  // area added.
  gfx::Rect GetBoundsInScreen() const;

  void SetVisible(bool visible);
  bool GetVisible() const { return visible_; }
  void SetEnabled(bool enabled);
  bool GetEnabled() const { return enabled_; }

  // Focus. A view takes the focus when it is focusable (behaviour always,
  // visible, enabled) and inside a widget; the widget's focus manager
  // keeps which view holds it.
  void SetFocusBehavior(FocusBehavior behavior) { focus_behavior_ = behavior; }
  FocusBehavior GetFocusBehavior() const { return focus_behavior_; }
  bool IsFocusable() const;
  void RequestFocus();
  bool HasFocus() const;
  // The widget's focus manager; null outside a widget.
  FocusManager* GetFocusManager() const;
  virtual void OnFocus() {}
  virtual void OnBlur() {}

  // Keys and the mouse, as the widget routes them; true when handled.
  virtual bool OnKeyPressed(const ui::KeyEvent& /*event*/) { return false; }
  virtual bool OnMousePressed(const ui::MouseEvent& /*event*/) { return false; }
  virtual void OnMouseReleased(const ui::MouseEvent& /*event*/) {}
  virtual void OnMouseEntered(const ui::MouseEvent& /*event*/) {}
  virtual void OnMouseExited(const ui::MouseEvent& /*event*/) {}

  // Registers `accelerator` with this view's focus manager, normal
  // priority, this view as target; unregistered when the view goes. Does
  // nothing outside a widget.
  void AddAccelerator(const ui::Accelerator& accelerator);
  void RemoveAllAccelerators();
  // ui::AcceleratorTarget: unhandled, and taken while visible and enabled.
  bool AcceleratorPressed(const ui::Accelerator& accelerator) override;
  bool CanHandleAccelerators() const override;

  void SetAccessibleRole(AccessibilityRole role) { accessible_role_ = role; }
  AccessibilityRole GetAccessibleRole() const { return accessible_role_; }
  void SetAccessibleName(const std::u16string& name) {
    accessible_name_ = name;
  }
  const std::u16string& GetAccessibleName() const { return accessible_name_; }

  void SetBackground(std::unique_ptr<Background> background);
  const Background* background() const { return background_.get(); }

  void SetClipPath(const SkPath& path) { clip_path_ = path; }
  const SkPath& clip_path() const { return clip_path_; }

  // Layout. Replacing the manager deletes the old one.
  template <typename T>
  T* SetLayoutManager(std::unique_ptr<T> manager) {
    T* raw = manager.get();
    SetLayoutManagerImpl(std::move(manager));
    return raw;
  }
  void SetLayoutManagerImpl(std::unique_ptr<LayoutManager> manager);
  LayoutManager* GetLayoutManager() const { return layout_manager_.get(); }
  // Lays the children out with the manager, then lays out each child.
  virtual void Layout();
  // Lays out again in a later task of the current thread (now when the
  // thread has no task runner), once however often it is asked.
  void InvalidateLayout();
  void SetPreferredSize(std::optional<gfx::Size> size);
  // This view's preferred size changed: its parent hears of it.
  void PreferredSizeChanged();
  // A child's preferred size changed: lays out again.
  virtual void ChildPreferredSizeChanged(View* child);
  // How often children said their preferred size changed.
  int child_size_changes() const { return child_size_changes_; }
  // The flex-behaviour property: how the view flexes in a flex layout;
  // none leaves it at its preferred size. Replaces an earlier value.
  void SetFlexBehavior(std::optional<FlexBehavior> flex) {
    flex_behavior_ = flex;
    InvalidateLayout();
  }
  const std::optional<FlexBehavior>& GetFlexBehavior() const {
    return flex_behavior_;
  }
  // The set size, else the manager's, else 0 x 0.
  virtual gfx::Size GetPreferredSize() const;
  // The smallest size the view can take: its preferred size by default.
  virtual gfx::Size GetMinimumSize() const;
  // The largest; 0 in a dimension leaves it unbounded, as by default.
  virtual gfx::Size GetMaximumSize() const;

  // The widget of the tree's root; null while outside a widget.
  Widget* GetWidget() const;

  void SetID(int id) { id_ = id; }
  int GetID() const { return id_; }
  View* GetViewByID(int id);

  void SchedulePaint() { ++paint_requests_; }
  int paint_requests() const { return paint_requests_; }

  // Paints this view (`OnPaint`), then each visible child moved to its
  // origin. Tests call it with a recording canvas.
  void Paint(gfx::Canvas* canvas);
  // The background, by default.
  virtual void OnPaint(gfx::Canvas* canvas);
  virtual void OnPaintBackground(gfx::Canvas* canvas);

  // The colours of this view's widget; null outside a widget.
  const ui::ColorProvider* GetColorProvider() const;
  // The theme changed: `OnThemeChanged` on this view, then below it.
  void PropagateThemeChanged();

  void AddObserver(ViewObserver* observer) { observers_.AddObserver(observer); }
  void RemoveObserver(ViewObserver* observer) {
    observers_.RemoveObserver(observer);
  }

 protected:
  virtual void OnBoundsChanged(const gfx::Rect& /*previous*/) {}
  virtual void OnThemeChanged() {}
  virtual void OnEnabledChanged() {}

 private:
  friend class FocusManager;
  friend class Widget;

  void SetRootWidget(Widget* widget);
  void NotifyWidgetChanged(bool added);

  View* parent_ = nullptr;
  int child_size_changes_ = 0;
  std::vector<View*> children_;
  bool owned_by_client_ = false;
  gfx::Rect bounds_;
  bool visible_ = true;
  bool enabled_ = true;
  FocusBehavior focus_behavior_ = FocusBehavior::kNever;
  AccessibilityRole accessible_role_ = AccessibilityRole::kNone;
  std::u16string accessible_name_;
  // Where `AddAccelerator` registered; owned by the widget, which clears
  // it through `ClearAcceleratorFocusManager` before it goes.
  FocusManager* accelerator_focus_manager_ = nullptr;
  std::unique_ptr<Background> background_;
  SkPath clip_path_;
  std::unique_ptr<LayoutManager> layout_manager_;
  bool in_layout_ = false;
  std::optional<gfx::Size> preferred_size_;
  std::optional<FlexBehavior> flex_behavior_;
  Widget* root_widget_ = nullptr;  // Set on a widget's root view only.
  int id_ = 0;
  int paint_requests_ = 0;
  bool layout_pending_ = false;
  base::ObserverList<ViewObserver> observers_;
  base::WeakPtrFactory<View> weak_factory_{this};
};

}  // namespace views

#endif  // PLATFORM_UI_VIEWS_VIEW_H_
