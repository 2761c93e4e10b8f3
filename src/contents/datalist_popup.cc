#include "src/contents/datalist_popup.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/i18n/rtl.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/blink/public/common/input/web_input_event.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_widget_host_view.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/mojo/bindings/associated.h"
#include "platform/ui/base/accelerators/accelerator.h"
#include "platform/ui/events/event.h"
#include "platform/ui/events/event_constants.h"
#include "platform/ui/events/keycodes/keyboard_codes.h"
#include "platform/ui/gfx/canvas.h"
#include "src/net/suggestion_agent_endpoint.h"

namespace vireo {
namespace {

constexpr char16_t kAccessibleName[] = u"Input choices";
static_assert(std::size(kAccessibleName) - 1 == 13);

// The one narrowing step for coordinates: callers do their sums in 64 bits and clamp here, so
// extreme values stick at the int limits where plain int arithmetic would overflow.
int Saturate(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(
      value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
int Add(int a, int b) {
  return Saturate(int64_t{a} + b);
}
// The distance between two edges, or 0 when `to` lies before `from`, so it can serve directly as a
// width or height.
int Room(int from, int to) {
  return std::max(0, Saturate(int64_t{to} - from));
}

// The smallest integer rectangle holding `bounds`, saturated into int.
gfx::Rect EnclosingRect(const mojom::SuggestionBounds& bounds) {
  // The clamp to 4e18 comes before the cast because converting a double outside the int64_t range
  // is undefined. NaN and infinities become 0, since a clamp would let NaN through.
  auto floor_of = [](double v) {
    return std::isfinite(v) ? Saturate(static_cast<int64_t>(
                                  std::clamp(std::floor(v), -4e18, 4e18)))
                            : 0;
  };
  auto ceil_of = [](double v) {
    return std::isfinite(v) ? Saturate(static_cast<int64_t>(
                                  std::clamp(std::ceil(v), -4e18, 4e18)))
                            : 0;
  };
  const int left = floor_of(bounds.x);
  const int top = floor_of(bounds.y);
  // The far edges are rounded up from the unrounded sum, not from `left`. With x 10.4 and width
  // 20.3, left is 10 and right is ceil(30.7) = 31, so the width is 21 and the element is fully
  // covered.
  const int right = ceil_of(double{bounds.x} + bounds.width);
  const int bottom = ceil_of(double{bounds.y} + bounds.height);
  return gfx::Rect(left, top, Room(left, right), Room(top, bottom));
}

gfx::Point ScreenOrigin(const views::View* view) {
  return view ? view->GetBoundsInScreen().origin() : gfx::Point();
}

// `rect` moved and shrunk into `area`, as the toolkit's fit does.
gfx::Rect FitInto(const gfx::Rect& rect, const gfx::Rect& area) {
  // Size is cut before position, so the final min can't push the rectangle past the area's near
  // edge. A rectangle at y -50 with height 148 in an area from 0 to 98 becomes height 98 at y 0.
  const int width = std::min(rect.width(), area.width());
  const int height = std::min(rect.height(), area.height());
  int x = std::max(rect.x(), area.x());
  int y = std::max(rect.y(), area.y());
  x = std::min(x, Saturate(int64_t{area.right()} - width));
  y = std::min(y, Saturate(int64_t{area.bottom()} - height));
  return gfx::Rect(x, y, width, height);
}

}  // namespace

// These two fonts both measure rows for the popup's width and size the boxes in PaintRows, so a
// change here moves the two together.
DatalistPopup::DatalistPopup()
    : label_font_list_(
          gfx::FontList().Derive(-1, gfx::FontList::Weight::kNormal)),
      value_font_list_(
          gfx::FontList().Derive(0, gfx::FontList::Weight::kBold)) {}

// The view outlives this call until its deletion task runs; hiding first clears its pointer back
// to this popup.
DatalistPopup::~DatalistPopup() {
  Hide();
}

void DatalistPopup::StopObservingParent() {
  if (parent_view_) {
    parent_view_->RemoveObserver(this);
    parent_view_ = nullptr;
  }
}

void DatalistPopup::Show(content::RenderFrameHost* frame_host,
                         bool offscreen,
                         views::View* parent_view,
                         const mojom::SuggestionBounds& element) {
  // Each showing gets a new view, so an earlier one is ended first, along with its observation of
  // the old parent view.
  Hide();
  frame_host_ = frame_host;
  element_bounds_ = EnclosingRect(element);
  const gfx::Point origin = ScreenOrigin(parent_view);
  // A provisional place directly under the element, at the element's own size. It holds until
  // SetItems or a parent move runs CalculatePopupBounds.
  popup_bounds_ = gfx::Rect(Add(origin.x(), element_bounds_.x()),
                            Add(origin.y(), element_bounds_.bottom()),
                            element_bounds_.width(), element_bounds_.height());
  if (!parent_view) {
    return;
  }
  parent_view_ = parent_view;
  parent_view_->AddObserver(this);
  view_ = new DatalistPopupView(this, parent_view->GetWidget());
  // The proxy has to be in place before the view's Show, which accepts a parent widget that isn't
  // visible only when a proxy exists.
  if (offscreen) {
    view_->SetOffscreenProxy(std::make_unique<OffscreenPopupProxy>(view_));
  }
  view_->Show();
}

void DatalistPopup::SetItems(const std::vector<std::u16string>& values,
                             const std::vector<std::u16string>& labels) {
  // Labels are looked up by the index of their value in measuring and painting, so unequal lengths
  // would read past the end of one list.
  CHECK_EQ(values.size(), labels.size());
  if (values != values_ || labels != labels_) {
    values_ = values;
    labels_ = labels;
  }
  // Bounds come first because the view's OnItemsChanged copies them to its window and repaints.
  CalculatePopupBounds();
  if (view_) {
    view_->OnItemsChanged();
  }
  // Checked again because OnItemsChanged hides the popup when the lists are empty, which clears
  // `view_`.
  if (view_) {
    view_->UpdateBounds();
  }
}

void DatalistPopup::Hide() {
  StopObservingParent();
  // The member is cleared before the view is told, so anything calling back into the popup
  // meanwhile finds no view, and a second Hide does nothing more. The lists and bounds are kept.
  if (DatalistPopupView* view = std::exchange(view_, nullptr)) {
    view->Hide();
  }
}

void DatalistPopup::AcceptSuggestion(uint32_t index) {
  CHECK_LT(index, values_.size());
  if (!frame_host_) {
    return;
  }
  // A fresh end per pick: it reaches the agent whenever the frame binds it.
  mojo::AssociatedRemote<mojom::SuggestionAgentIpc> agent;
  blink::AssociatedInterfaceProvider* provider =
      frame_host_->GetRemoteAssociatedInterfaces();
  if (!provider) {
    return;
  }
  // The agent's end goes first: what is sent before it is dropped.
  GetSuggestionAgent(provider, BindSuggestionAgentEndpoint(provider, &agent));
  if (agent.is_bound()) {
    agent->ChooseSuggestion(values_[index]);
  }
}

// The widest of the element and all rows, measured in the fonts used for painting. With an element
// of 100, a value of 80 and a label of 40, the row asks for 80 + 40 + 33 = 153, and that wins.
int32_t DatalistPopup::GetDesiredPopupWidth() const {
  int width = element_bounds_.width();
  for (size_t i = 0; i < values_.size(); ++i) {
    int row = Add(value_font_list_.GetStringWidth(values_[i]),
                  label_font_list_.GetStringWidth(labels_[i]));
    // In both cases 10 pixels go to the two borders and two row insets (2 * 1 + 2 * 4). A labelled
    // row thus keeps 23 between value and label.
    row = Add(row, labels_[i].empty() ? kUnlabelledExtraWidth : kLabelGap);
    width = std::max(width, row);
  }
  return width;
}

// Works in screen coordinates from the stored element bounds and the parent view's current place,
// so it can be rerun whenever either the rows or the parent change. The element's edges are
// clamped into the view first, so an element scrolled partly out still yields room that isn't
// negative.
void DatalistPopup::CalculatePopupBounds() {
  const gfx::Rect view_bounds =
      parent_view_ ? parent_view_->GetBoundsInScreen() : gfx::Rect();
  const gfx::Point origin = view_bounds.origin();
  const gfx::Rect element(Add(origin.x(), element_bounds_.x()),
                          Add(origin.y(), element_bounds_.y()),
                          element_bounds_.width(), element_bounds_.height());
  auto clamp_x = [&](int x) {
    return std::clamp(x, view_bounds.x(), view_bounds.right());
  };
  auto clamp_y = [&](int y) {
    return std::clamp(y, view_bounds.y(), view_bounds.bottom());
  };
  const int left = clamp_x(element.x());
  const int right = clamp_x(element.right());
  const int room_right = Room(left, view_bounds.right());
  const int room_left = Room(view_bounds.x(), right);
  // The popup may be wider than the element but not wider than the larger of the two sides' room.
  const int width = std::min(std::max(0, GetDesiredPopupWidth()),
                             std::max(room_right, room_left));
  // Left to right, the popup starts at the element's left edge unless it doesn't fit there and the
  // other side has more room. In a view from 0 to 800 with an element from 700 to 780 and a width
  // of 153, the room is 100 to the right and 780 to the left, so it ends at 780 and starts at 627.
  // Right to left, ending at the element's right edge is preferred whenever it fits.
  const bool leftwards = base::i18n::IsRTL()
                             ? (room_left >= room_right || room_left >= width)
                             : (room_right < room_left && room_right < width);
  const int x = leftwards ? Saturate(int64_t{right} - width) : left;

  const int height = Saturate(
      int64_t{kRowHeight} * static_cast<int64_t>(values_.size()) + 2 * kBorder);
  const int top = clamp_y(element.y());
  const int space_above = Room(view_bounds.y(), top);
  const int element_bottom = clamp_y(element.bottom());
  const int space_below = Room(element_bottom, view_bounds.bottom());
  gfx::Rect area;
  gfx::Rect wanted;
  // Below is the default; above is taken only when below is too short and above is larger. Ten
  // rows need 242. In a view 600 high with an element from 500 to 520, 80 remain below and 500
  // above, so the popup starts at 500 - 242 = 258. When neither side suffices, FitInto cuts the
  // height to the chosen side.
  if (space_below < height && space_below < space_above) {
    area = gfx::Rect(x, view_bounds.y(), width, space_above);
    // Above: the popup ends at the element's top.
    wanted = gfx::Rect(x, Saturate(int64_t{top} - height), width, height);
  } else {
    area = gfx::Rect(x, element_bottom, width, space_below);
    wanted = gfx::Rect(x, element_bottom, width, height);
  }
  popup_bounds_ = FitInto(wanted, area);
}

gfx::Rect DatalistPopup::GetPopupBounds() const {
  const gfx::Point origin = ScreenOrigin(parent_view_);
  return gfx::Rect(Saturate(int64_t{popup_bounds_.x()} - origin.x()),
                   Saturate(int64_t{popup_bounds_.y()} - origin.y()),
                   popup_bounds_.width(), popup_bounds_.height());
}

// In the popup's own coordinates, inside the border: row 2 starts at 24 * 2 + 1 = 49, and a popup
// 153 wide has rows 151 wide.
gfx::Rect DatalistPopup::GetRowBounds(size_t index) const {
  return gfx::Rect(
      kBorder, Saturate(int64_t{kRowHeight} * static_cast<int64_t>(index) + 1),
      std::max(0, popup_bounds_.width() - 2 * kBorder), kRowHeight);
}

ui::ColorId DatalistPopup::GetRowColorId(size_t index) const {
  return view_ && view_->selected_row() && *view_->selected_row() == index
             ? kSelectedColor
             : kBackgroundColor;
}

// Finds the first row whose lower limit reaches `y`: for y 30, row 0 ends at 25 and row 1 at 49,
// so the answer is 1. Points above the rows give row 0 and points below give the last. Empty lists
// give 0, which SetSelectedRow rejects as out of range.
size_t DatalistPopup::GetRowAtY(int y) const {
  for (size_t i = 0; i < values_.size(); ++i) {
    if (int64_t{kRowHeight} * static_cast<int64_t>(i) + 25 >= y) {
      return i;
    }
  }
  return values_.empty() ? 0 : values_.size() - 1;
}

void DatalistPopup::OnViewBoundsChanged(views::View* /*observed*/) {
  CalculatePopupBounds();
  if (view_) {
    view_->UpdateBounds();
  }
}

// Hiding here drops the parent pointer and the observation while the parent view still exists.
void DatalistPopup::OnViewIsDeleting(views::View* /*observed*/) {
  Hide();
}

// Rows carry a name and focus for accessibility and draw nothing themselves; DatalistPopupView
// paints the visible rows.
DatalistRowView::DatalistRowView(std::u16string value)
    : value_(std::move(value)) {
  SetFocusBehavior(FocusBehavior::kAlways);
  SetAccessibleName(value_);
}

VIEWS_DEFINE_METADATA(DatalistPopupView, views::View);

DatalistPopupView::DatalistPopupView(DatalistPopup* popup,
                                     views::Widget* parent_widget)
    : popup_(popup), parent_widget_(parent_widget) {
  // Keeps the view hierarchy from deleting this object, whose deletion is posted by its own Hide.
  set_owned_by_client();
  SetAccessibleName(kAccessibleName);
}

// Every outside pointer to this view is withdrawn before the window closes. The popup's pointer is
// cleared only if it still names this view, since the popup may have moved on to a newer one.
DatalistPopupView::~DatalistPopupView() {
  UnregisterKeyPress();
  if (popup_ && popup_->view_ == this) {
    popup_->view_ = nullptr;
  }
  popup_ = nullptr;
  if (observing_parent_ && parent_widget_) {
    parent_widget_->RemoveObserver(this);
  }
  if (focus_registered_ && widget_) {
    widget_->GetFocusManager()->RemoveFocusChangeListener(this);
  }
  if (proxy_) {
    proxy_->DetachView();
  }
  // Moved to a local first, so that `widget_` is already null for anything that runs during
  // CloseNow.
  if (std::unique_ptr<views::Widget> widget = std::move(widget_)) {
    widget->CloseNow();
  }
}

void DatalistPopupView::SetOffscreenProxy(
    std::unique_ptr<OffscreenPopupProxy> proxy) {
  proxy_ = std::move(proxy);
}

void DatalistPopupView::Show() {
  if (!popup_ || !parent_widget_ || parent_widget_->IsClosed() ||
      !(parent_widget_->IsVisible() || proxy_)) {
    return;
  }
  // A repeated Show reuses the window, and the observers are added only with a new one, so they
  // are never registered twice.
  const bool created = !widget_;
  if (created) {
    parent_widget_->AddObserver(this);
    observing_parent_ = true;
    widget_ = std::make_unique<views::Widget>();
    views::Widget::InitParams params;
    params.type = views::WidgetType::kPopup;
    params.ownership = views::WidgetInitParams::Ownership::kClientOwnsWidget;
    params.delegate = this;
    params.parent = parent_widget_->GetNativeView();
    params.z_order = views::ZOrderLevel::kFloatingUIElement;
    // The popup doesn't take activation, so the keyboard stays with the page. That is why key
    // presses are read through a callback on the page's widget host.
    params.activatable = views::WidgetInitParams::Activatable::kNo;
    // A window of its own: the popup may reach past the page's window.
    params.native_widget = new views::DesktopNativeWidget(widget_.get());
    widget_->Init(std::move(params));
    creation_time_ = base::TimeTicks::Now();
  }
  UpdateBounds();
  widget_->ShowInactive();
  if (created) {
    widget_->GetFocusManager()->AddFocusChangeListener(this);
    focus_registered_ = true;
  }
  RegisterKeyPress();
  accessibility_events_.push_back("menu-start");
}

// Once `popup_` is null the input and observer callbacks do nothing, which matters because the
// view still exists until the posted deletion. The flags are cleared so the destructor doesn't
// remove the same observers again.
void DatalistPopupView::Hide() {
  UnregisterKeyPress();
  popup_ = nullptr;
  if (observing_parent_ && parent_widget_) {
    parent_widget_->RemoveObserver(this);
    observing_parent_ = false;
  }
  if (focus_registered_ && widget_) {
    widget_->GetFocusManager()->RemoveFocusChangeListener(this);
    focus_registered_ = false;
  }
  accessibility_events_.push_back("menu-end");
  // The view goes with its showing, after the caller's frame.
  base::SingleThreadTaskRunner::GetCurrentDefault()->DeleteSoon(FROM_HERE,
                                                                this);
  if (widget_) {
    widget_->Hide();
  }
}

// Goes to the primary main frame's host even when the suggestions belong to a subframe. Null when
// any link on the way is missing, and then no key callback is registered.
content::RenderWidgetHost* DatalistPopupView::FrameWidgetHost() const {
  content::WebContents* contents =
      popup_ && popup_->frame_host_
          ? content::WebContents::FromRenderFrameHost(popup_->frame_host_)
          : nullptr;
  content::RenderFrameHost* main_frame =
      contents ? contents->GetPrimaryMainFrame() : nullptr;
  content::RenderWidgetHostView* view =
      main_frame ? main_frame->GetView() : nullptr;
  return view ? view->GetRenderWidgetHost() : nullptr;
}

// Dropping the earlier callback first keeps at most one registered across repeated Shows. The
// callback holds a weak pointer and reports a key as not consumed once the view is gone.
void DatalistPopupView::RegisterKeyPress() {
  UnregisterKeyPress();
  key_host_ = FrameWidgetHost();
  if (key_host_) {
    key_callback_id_ = key_host_->AddKeyPressEventCallback(base::BindRepeating(
        [](base::WeakPtr<DatalistPopupView> view,
           const blink::WebKeyboardEvent& event) {
          return view && view->HandleKeyPressEvent(event);
        },
        weak_factory_.GetWeakPtr()));
  }
}

void DatalistPopupView::UnregisterKeyPress() {
  if (key_host_) {
    key_host_->RemoveKeyPressEventCallback(key_callback_id_);
    key_host_ = nullptr;
  }
}

void DatalistPopupView::UpdateBounds() {
  if (!popup_) {
    return;
  }
  gfx::Rect bounds = popup_->popup_bounds_;
  // An empty rectangle becomes 1 by 1 and is written back to the popup, so the window, the proxy
  // and the painted bitmap agree on a size.
  if (bounds.IsEmpty()) {
    bounds = gfx::Rect(bounds.origin(), gfx::Size(1, 1));
    popup_->popup_bounds_ = bounds;
  }
  if (widget_) {
    widget_->SetBounds(bounds);
  }
  // Three coordinate systems meet here: the window takes screen coordinates, this view sits at the
  // window's origin, and the proxy takes the parent view's coordinates.
  SetBoundsRect(gfx::Rect(bounds.size()));
  if (proxy_) {
    proxy_->SetBounds(popup_->GetPopupBounds());
  }
  Repaint();
}

void DatalistPopupView::Repaint() {
  SchedulePaint();
  // Nothing paints a popup without a window: it paints into its proxy now.
  if (proxy_) {
    // This canvas only satisfies the signature: with a proxy, OnPaint records into a canvas of its
    // own.
    gfx::Canvas canvas;
    OnPaint(&canvas);
  }
}

void DatalistPopupView::OnItemsChanged() {
  if (!popup_) {
    return;
  }
  // Row views are rebuilt one per value, in order. OnPaint skips painting while the counts differ,
  // so this has to precede the repaint.
  while (!children().empty()) {
    View* child = children().back();
    RemoveChildView(child);
    delete child;
  }
  for (const std::u16string& value : popup_->values_) {
    AddChildView(std::make_unique<DatalistRowView>(value));
  }
  // The selection is kept by index, not by text: row 1 stays selected over new values, while row 4
  // is dropped when only three remain.
  if (selected_ && *selected_ >= popup_->values_.size()) {
    selected_.reset();
  }
  if (popup_->values_.empty()) {
    popup_->Hide();
    return;
  }
  UpdateBounds();
}

void DatalistPopupView::SetSelectedRow(std::optional<uint32_t> row) {
  // Ignoring the row already selected keeps pointer moves within one row from repainting and
  // raising an accessibility event each time.
  if (!popup_ || row == selected_ || (row && *row >= popup_->values_.size())) {
    return;
  }
  selected_ = row;
  Repaint();
  if (selected_ && *selected_ < children().size()) {
    accessibility_events_.push_back("selection " + std::to_string(*selected_));
  }
}

void DatalistPopupView::ClearSelection() {
  if (popup_ && selected_) {
    selected_.reset();
    Repaint();
  }
}

bool DatalistPopupView::AcceptSelected() {
  if (!popup_ || !selected_ || *selected_ >= popup_->values_.size()) {
    return false;
  }
  // The local copy stays usable even if `popup_` is cleared during the accept. The value is sent
  // before hiding, and without a valid selection the popup stays open.
  DatalistPopup* popup = popup_;
  popup->AcceptSuggestion(*selected_);
  popup->Hide();
  return true;
}

bool DatalistPopupView::HandleKeyPressEvent(
    const blink::WebKeyboardEvent& event) {
  if (!popup_) {
    return false;
  }
  const uint32_t count = static_cast<uint32_t>(popup_->values_.size());
  switch (event.windows_key_code) {
    case ui::VKEY_TAB:
      // Tab accepts the selection but is reported as not consumed, so the page still gets the key.
      AcceptSelected();
      return false;
    case ui::VKEY_RETURN:
      // With no row selected this is false, and Return goes on to the page.
      return AcceptSelected();
    case ui::VKEY_ESCAPE:
      popup_->Hide();
      return true;
    case ui::VKEY_UP:
      if (count) {
        // Wraps at the top: with three rows, Up from row 0 or from no selection goes to row 2.
        // Down mirrors it, from row 2 or none to row 0.
        SetSelectedRow(!selected_ || *selected_ == 0 ? count - 1
                                                     : *selected_ - 1);
      }
      return true;
    case ui::VKEY_DOWN:
      if (count) {
        SetSelectedRow(!selected_ || *selected_ + 1 >= count ? 0
                                                             : *selected_ + 1);
      }
      return true;
    case ui::VKEY_PRIOR:
    // Page Up acts as Home, and Page Down as End; there is no paging by a screenful.
    case ui::VKEY_HOME:
      if (count) {
        SetSelectedRow(0);
      }
      return count > 0;
    case ui::VKEY_NEXT:
    case ui::VKEY_END:
      if (count) {
        SetSelectedRow(count - 1);
      }
      return count > 0;
    default:
      return false;
  }
}

void DatalistPopupView::SelectAtY(int y) {
  if (popup_) {
    SetSelectedRow(static_cast<uint32_t>(popup_->GetRowAtY(y)));
  }
}

bool DatalistPopupView::OnMouseDragged(const ui::MouseEvent& event) {
  const bool inside = GetLocalBounds().Contains(event.location());
  if (inside) {
    SelectAtY(event.location().y());
  } else {
    ClearSelection();
  }
  return inside;
}

void DatalistPopupView::OnMouseMoved(const ui::MouseEvent& event) {
  // The pointer may rest where the popup opens: only a later move selects.
  if (base::TimeTicks::Now() - creation_time_ <=
      base::Milliseconds(DatalistPopup::kMouseMoveDelayMs)) {
    return;
  }
  OnMouseDragged(event);
}

void DatalistPopupView::OnGestureEvent(ui::GestureEvent* event) {
  const bool inside = GetLocalBounds().Contains(event->location());
  switch (event->type()) {
    case ui::EventType::kGestureTapDown:
    case ui::EventType::kGestureScrollBegin:
    case ui::EventType::kGestureScrollUpdate:
    case ui::EventType::kGestureTap:
    case ui::EventType::kGestureScrollEnd:
      if (inside) {
        SelectAtY(event->location().y());
      } else {
        ClearSelection();
      }
      if (event->type() == ui::EventType::kGestureTap ||
          event->type() == ui::EventType::kGestureScrollEnd) {
        AcceptSelected();
      }
      break;
    case ui::EventType::kGestureTapCancel:
    case ui::EventType::kGestureFlingStart:
      ClearSelection();
      break;
    default:
      return;
  }
  event->SetHandled();
}

bool DatalistPopupView::OnMousePressed(const ui::MouseEvent& /*event*/) {
  return true;
}

void DatalistPopupView::OnMouseReleased(const ui::MouseEvent& event) {
  if (!event.IsOnlyLeftMouseButton()) {
    return;
  }
  if (GetLocalBounds().Contains(event.location())) {
    // Selects from the release point before accepting, so the row under the pointer is taken even
    // if earlier moves were ignored or chose another row.
    SelectAtY(event.location().y());
    AcceptSelected();
  }
}

void DatalistPopupView::OnMouseExited(const ui::MouseEvent& /*event*/) {
  // Posted, so the selection is cleared after the current event is done; the weak pointer cancels
  // it if the view is deleted first.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(&DatalistPopupView::ClearSelection,
                                weak_factory_.GetWeakPtr()));
}

bool DatalistPopupView::AcceleratorPressed(const ui::Accelerator& accelerator) {
  if (accelerator.modifiers() & ui::Accelerator::kInterestingModifiers) {
    return false;
  }
  if (accelerator.key_code() == ui::VKEY_RETURN) {
    return AcceptSelected();
  }
  if (accelerator.key_code() == ui::VKEY_ESCAPE && popup_) {
    popup_->Hide();
    return true;
  }
  return false;
}

void DatalistPopupView::OnDidChangeFocus(views::View* /*focused_before*/,
                                         views::View* focused_now) {
  // Focus moving to no view at all leaves the popup open; only a view outside the popup closes it.
  if (popup_ && focused_now && !Contains(focused_now)) {
    popup_->Hide();
  }
}

void DatalistPopupView::OnWidgetBoundsChanged(views::Widget* widget,
                                              const gfx::Rect& /*bounds*/) {
  // A moved or resized parent window closes the popup, whereas a change of the parent view's
  // bounds makes it follow, through DatalistPopup::OnViewBoundsChanged.
  if (popup_ && widget == parent_widget_) {
    popup_->Hide();
  }
}

void DatalistPopupView::OnWidgetVisibilityChanged(views::Widget* widget,
                                                  bool /*visible*/) {
  if (popup_ && widget == parent_widget_) {
    popup_->Hide();
  }
}

void DatalistPopupView::OnWidgetClosing(views::Widget* widget) {
  if (widget == parent_widget_) {
    // Forgotten before hiding, so neither Hide nor the destructor reaches for a widget that is
    // going away.
    parent_widget_ = nullptr;
    observing_parent_ = false;
    if (popup_) {
      popup_->Hide();
    }
  }
}

// Needs a live popup and matching rows, which OnPaint checks. Order matters, as later fills cover
// earlier ones: background, border, then each row with its value and label on top.
void DatalistPopupView::PaintRows(gfx::Canvas* canvas) {
  const ui::ColorProvider* colors = ui::ColorProvider::GetDefault();
  const gfx::Rect whole = GetLocalBounds();
  canvas->FillRect(whole, colors->GetColor(DatalistPopup::kBackgroundColor));
  const SkColor border = colors->GetColor(DatalistPopup::kBorderColor);
  canvas->FillRect(gfx::Rect(0, 0, whole.width(), 1), border);
  canvas->FillRect(gfx::Rect(0, whole.height() - 1, whole.width(), 1), border);
  canvas->FillRect(gfx::Rect(0, 0, 1, whole.height()), border);
  canvas->FillRect(gfx::Rect(whole.width() - 1, 0, 1, whole.height()), border);
  const bool rtl = base::i18n::IsRTL();
  for (size_t i = 0; i < popup_->values_.size(); ++i) {
    const gfx::Rect row = popup_->GetRowBounds(i);
    canvas->FillRect(row, colors->GetColor(popup_->GetRowColorId(i)));
    const gfx::Rect inner(
        Add(row.x(), DatalistPopup::kRowInset), row.y(),
        std::max(0, row.width() - 2 * DatalistPopup::kRowInset), row.height());
    // Text is recorded as the box it fills, in its colour.
    const int value_width =
        std::min(inner.width(),
                 popup_->value_font_list_.GetStringWidth(popup_->values_[i]));
    // Values sit at the reading start and labels at the opposite end, swapped for right to left.
    // In a popup 153 wide, the inner box runs from 5 to 148, so a value of 80 fills 5 to 85 and a
    // label of 40 fills 108 to 148.
    canvas->FillRect(
        gfx::Rect(rtl ? inner.right() - value_width : inner.x(), inner.y() + 6,
                  value_width, std::max(0, inner.height() - 12)),
        colors->GetColor(DatalistPopup::kValueColor));
    if (!popup_->labels_[i].empty()) {
      const int label_width =
          std::min(inner.width(),
                   popup_->label_font_list_.GetStringWidth(popup_->labels_[i]));
      canvas->FillRect(
          gfx::Rect(rtl ? inner.x() : inner.right() - label_width, row.y() + 7,
                    label_width, std::max(0, row.height() - 14)),
          colors->GetColor(DatalistPopup::kLabelColor));
    }
  }
}

void DatalistPopupView::OnPaint(gfx::Canvas* canvas) {
  if (!popup_ || children().size() != popup_->values_.size()) {
    return;
  }
  if (!proxy_) {
    PaintRows(canvas);
    return;
  }
  gfx::Canvas recording;
  PaintRows(&recording);
  const gfx::Rect bounds = popup_->GetPopupBounds();
  SkBitmap bitmap;
  // If the pixels can't be allocated, the proxy isn't touched and keeps what it had.
  if (!bitmap.tryAllocN32Pixels(bounds.width(), bounds.height(),
                                /*is_opaque=*/true)) {
    return;
  }
  // Replays the recorded fills in order into the bitmap, so later ones win. Each is clipped to the
  // bitmap first, and one lying wholly outside leaves the loops with nothing to do.
  for (const gfx::Canvas::Operation& op : recording.operations()) {
    if (op.kind != gfx::Canvas::Operation::Kind::kFillRect) {
      continue;
    }
    const int x0 = std::max(0, op.rect.x());
    const int y0 = std::max(0, op.rect.y());
    const int x1 = std::min(bitmap.width(), op.rect.right());
    const int y1 = std::min(bitmap.height(), op.rect.bottom());
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        *bitmap.getAddr32(x, y) = op.color;
      }
    }
  }
  proxy_->SetBounds(bounds);
  proxy_->StoreBitmap(bitmap);
}

}  // namespace vireo
