#ifndef SRC_CONTENTS_DATALIST_POPUP_H_
#define SRC_CONTENTS_DATALIST_POPUP_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/base/time/time.h"
#include "platform/skia/sk_bitmap.h"
#include "platform/ui/color/color_provider.h"
#include "platform/ui/gfx/font_list.h"
#include "platform/ui/gfx/geometry/rect.h"
#include "platform/ui/views/focus/focus_manager.h"
#include "platform/ui/views/view.h"
#include "platform/ui/views/widget.h"
#include "src/common/mojom/suggestion_ipc.h"
#include "src/contents/offscreen_popup_proxy.h"

namespace blink {
class WebKeyboardEvent;
}  // namespace blink
namespace content {
class RenderFrameHost;
class RenderWidgetHost;
}  // namespace content
namespace ui {
class GestureEvent;
class MouseEvent;
}  // namespace ui

namespace vireo {

class DatalistPopupView;

// The suggestions of one frame's datalist input in a native popup under
// (or above) the input; a chosen row's value goes back to the frame's
// suggestion agent. One per frame's suggestion handler. UI thread.
class DatalistPopup : public views::ViewObserver {
 public:
  static constexpr int kRowHeight = 24;
  static constexpr int kBorder = 1;
  static constexpr int kLabelGap = 33;
  static constexpr int kUnlabelledExtraWidth = 10;
  static constexpr int kRowInset = 4;
  static constexpr int64_t kMouseMoveDelayMs = 50;
  static constexpr ui::ColorId kBackgroundColor = 388;
  static constexpr ui::ColorId kSelectedColor = 389;
  static constexpr ui::ColorId kValueColor = 390;
  static constexpr ui::ColorId kLabelColor = 391;
  static constexpr ui::ColorId kBorderColor = 500;

  DatalistPopup();
  DatalistPopup(const DatalistPopup&) = delete;
  DatalistPopup& operator=(const DatalistPopup&) = delete;
  ~DatalistPopup() override;

  // `element` is in `parent_view`'s coordinates; an `offscreen` popup
  // paints into its view's proxy.
  void Show(content::RenderFrameHost* frame_host,
            bool offscreen,
            views::View* parent_view,
            const mojom::SuggestionBounds& element);
  // Equal lengths; empty lists hide the popup.
  void SetItems(const std::vector<std::u16string>& values,
                const std::vector<std::u16string>& labels);
  void Hide();
  // `index` is below the number of values: every caller checks.
  void AcceptSuggestion(uint32_t index);

  void CalculatePopupBounds();
  int32_t GetDesiredPopupWidth() const;
  // The popup in the parent view's coordinates.
  gfx::Rect GetPopupBounds() const;
  gfx::Rect GetRowBounds(size_t index) const;
  ui::ColorId GetRowColorId(size_t index) const;
  size_t GetRowAtY(int y) const;
  const gfx::FontList& GetValueFontList() const { return value_font_list_; }
  const gfx::FontList& GetLabelFontList() const { return label_font_list_; }

  // views::ViewObserver:
  void OnViewBoundsChanged(views::View* observed) override;
  void OnViewIsDeleting(views::View* observed) override;

  const std::vector<std::u16string>& values() const { return values_; }
  const std::vector<std::u16string>& labels() const { return labels_; }
  content::RenderFrameHost* frame_host() const { return frame_host_; }
  DatalistPopupView* view() const { return view_; }
  const gfx::Rect& popup_bounds_in_screen() const { return popup_bounds_; }
  const gfx::Rect& element_bounds() const { return element_bounds_; }

 private:
  friend class DatalistPopupView;

  void StopObservingParent();

  gfx::Rect popup_bounds_;
  gfx::Rect element_bounds_;
  std::vector<std::u16string> values_;
  std::vector<std::u16string> labels_;
  gfx::FontList label_font_list_;
  gfx::FontList value_font_list_;
  content::RenderFrameHost* frame_host_ = nullptr;
  DatalistPopupView* view_ = nullptr;  // Owned by its widget.
  views::View* parent_view_ = nullptr;
};

// One row of the popup, for accessibility: an item per suggestion.
class DatalistRowView : public views::View {
 public:
  explicit DatalistRowView(std::u16string value);
  const std::u16string& value() const { return value_; }

 private:
  const std::u16string value_;
};

// One showing of the popup: the widget's delegate and its only view. Its
// widget owns it.
class DatalistPopupView : public views::WidgetDelegate,
                          public views::View,
                          public views::FocusChangeListener,
                          public views::WidgetObserver {
 public:
  VIEWS_DECLARE_METADATA();

  DatalistPopupView(DatalistPopup* popup, views::Widget* parent_widget);
  DatalistPopupView(const DatalistPopupView&) = delete;
  DatalistPopupView& operator=(const DatalistPopupView&) = delete;
  ~DatalistPopupView() override;

  void Show();
  void Hide();
  void UpdateBounds();
  void OnItemsChanged();
  void SetSelectedRow(std::optional<uint32_t> row);
  void ClearSelection();

  void SetOffscreenProxy(std::unique_ptr<OffscreenPopupProxy> proxy);
  OffscreenPopupProxy* offscreen_proxy() const { return proxy_.get(); }
  std::optional<uint32_t> selected_row() const { return selected_; }
  views::Widget* popup_widget() const { return widget_.get(); }
  // Accessibility events raised: "menu-start", "menu-end", "selection N".
  const std::vector<std::string>& accessibility_events() const {
    return accessibility_events_;
  }

  // The frame's key presses while shown; true when consumed.
  bool HandleKeyPressEvent(const blink::WebKeyboardEvent& event);
  bool OnMouseDragged(const ui::MouseEvent& event);
  void OnMouseMoved(const ui::MouseEvent& event);
  // Touch: a tap or the end of a scroll picks the row under it.
  void OnGestureEvent(ui::GestureEvent* event);

  // views::WidgetDelegate:
  views::View* GetContentsView() override { return this; }
  // views::View:
  void OnPaint(gfx::Canvas* canvas) override;
  bool OnMousePressed(const ui::MouseEvent& event) override;
  void OnMouseReleased(const ui::MouseEvent& event) override;
  void OnMouseExited(const ui::MouseEvent& event) override;
  bool AcceleratorPressed(const ui::Accelerator& accelerator) override;
  // views::FocusChangeListener:
  void OnDidChangeFocus(views::View* focused_before,
                        views::View* focused_now) override;
  // views::WidgetObserver:
  void OnWidgetBoundsChanged(views::Widget* widget,
                             const gfx::Rect& bounds) override;
  void OnWidgetVisibilityChanged(views::Widget* widget, bool visible) override;
  void OnWidgetClosing(views::Widget* widget) override;

 private:
  content::RenderWidgetHost* FrameWidgetHost() const;
  void RegisterKeyPress();
  void UnregisterKeyPress();
  // Accepts the selected row, when valid, and hides; whether it did.
  bool AcceptSelected();
  void SelectAtY(int y);
  void PaintRows(gfx::Canvas* canvas);
  void Repaint();

  DatalistPopup* popup_;
  views::Widget* parent_widget_;
  std::unique_ptr<views::Widget> widget_;
  base::TimeTicks creation_time_;
  std::optional<uint32_t> selected_;
  std::unique_ptr<OffscreenPopupProxy> proxy_;
  content::RenderWidgetHost* key_host_ = nullptr;
  int key_callback_id_ = 0;
  bool observing_parent_ = false;
  bool focus_registered_ = false;
  std::vector<std::string> accessibility_events_;
  base::WeakPtrFactory<DatalistPopupView> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_CONTENTS_DATALIST_POPUP_H_
