#ifndef PLATFORM_UI_EVENTS_EVENT_HANDLER_H_
#define PLATFORM_UI_EVENTS_EVENT_HANDLER_H_

namespace ui {

class KeyEvent;
class MouseEvent;

// Sees events of a window; a pre-target handler sees them before the
// window's views do. Every operation does nothing by default.
class EventHandler {
 public:
  virtual void OnKeyEvent(KeyEvent* /*event*/) {}
  virtual void OnMouseEvent(MouseEvent* /*event*/) {}

 protected:
  virtual ~EventHandler() = default;
};

}  // namespace ui

#endif  // PLATFORM_UI_EVENTS_EVENT_HANDLER_H_
