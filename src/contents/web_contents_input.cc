// The web-contents object's synthetic input: mouse and key events the
// embedder lets through reach the page, which finds their element in its
// last layout.
#include <v8-local-handle.h>
#include <v8-value.h>

#include "platform/base/time/time.h"
#include "platform/blink/public/common/input/web_input_event.h"
#include "platform/content/public/browser/page_input.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_widget_host_view.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/common/input/native_web_keyboard_event.h"
#include "src/bridge/converters/input_event_converters.h"
#include "src/bridge/js_error_raiser.h"
#include "src/contents/web_contents_surface_names.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/contents/window_relay.h"

namespace vireo {

namespace surface = web_contents_surface_names;

void WebContentsWrapper::SendInputEvent(v8::Isolate* isolate,
                                        v8::Local<v8::Value> input) {
  if (!web_contents_ || !web_contents_->GetPrimaryMainFrame()) {
    return;
  }
  content::RenderFrameHost* main_frame = web_contents_->GetPrimaryMainFrame();
  content::RenderWidgetHostView* view = main_frame->GetView();
  content::RenderWidgetHost* host =
      view ? view->GetRenderWidgetHost() : nullptr;
  const auto record = [host](content::ForwardedInputEvent forwarded) {
    if (host) {
      host->RecordForwardedInput(forwarded);
    }
  };
  const int32_t type = ReadInputEventType(isolate, input);
  if (type >= blink::WebInputEvent::kMouseDown &&
      type <= blink::WebInputEvent::kContextMenu) {
    blink::WebMouseEvent event;
    if (!ConvertV8ToMouseEvent(isolate, input, &event)) {
      JsErrorRaiser(isolate).RaiseError(surface::kSendInputError);
      return;
    }
    record({.type = event.GetType()});
    if (web_contents_->ForwardMouseEvent(event)) {
      content::DeliverMouseEventToPage(web_contents_, event);
    }
    return;
  }
  if (type >= blink::WebInputEvent::kRawKeyDown &&
      type <= blink::WebInputEvent::kChar) {
    input::NativeWebKeyboardEvent event;
    event.SetType(blink::WebInputEvent::kRawKeyDown);
    if (!ConvertV8ToKeyboardEvent(isolate, input, &event)) {
      JsErrorRaiser(isolate).RaiseError(surface::kSendInputError);
      return;
    }
    // A key-down goes as the raw key-down it begins with.
    if (event.GetType() == blink::WebInputEvent::kKeyDown) {
      event.SetType(blink::WebInputEvent::kRawKeyDown);
    }
    record({.type = event.GetType()});
    // A popup of the page (its suggestions) may take the key first.
    if (event.GetType() == blink::WebInputEvent::kRawKeyDown && host &&
        host->HandleKeyPressEvent(event)) {
      return;
    }
    const bool page_answers =
        content::DeliverKeyboardEventToPage(web_contents_, event);
    web_contents_->ForwardKeyboardEvent(event, page_answers);
    return;
  }
  if (type == blink::WebInputEvent::kMouseWheel) {
    blink::WebMouseWheelEvent event;
    if (!ConvertV8ToMouseWheelEvent(isolate, input, &event)) {
      JsErrorRaiser(isolate).RaiseError(surface::kSendInputError);
      return;
    }
    // The turn, awaited, then its end with no deltas, not awaited: the
    // page scrolls once.
    blink::WebMouseWheelEvent ended = event;
    ended.delta_x = 0;
    ended.delta_y = 0;
    record({.type = event.GetType(),
            .phase = content::ForwardedInputEvent::kPhaseBegan,
            .delta_x = event.delta_x,
            .delta_y = event.delta_y});
    record({.type = ended.GetType(),
            .phase = content::ForwardedInputEvent::kPhaseEnded,
            .blocking = false,
            .synthetic_phase = true});
    content::DeliverMouseWheelEventToPage(web_contents_, event);
    content::DeliverMouseWheelEventToPage(web_contents_, ended);
    return;
  }
  JsErrorRaiser(isolate).RaiseError(surface::kSendInputError);
}

// Like ScrollToBottom, does nothing once the contents is gone.
void WebContentsWrapper::ScrollToTop() {
  if (web_contents_) {
    content::ScrollPageToEdge(web_contents_, /*bottom=*/false);
  }
}

void WebContentsWrapper::ScrollToBottom() {
  if (web_contents_) {
    content::ScrollPageToEdge(web_contents_, /*bottom=*/true);
  }
}

void WebContentsWrapper::CopyImageAt(int32_t x, int32_t y) {
  if (web_contents_ && web_contents_->GetPrimaryMainFrame()) {
    content::CopyImageAtOnPage(web_contents_, x, y);
  }
}

void WebContentsWrapper::Focus() {
  if (web_contents_ && kind_ != Kind::kGuest) {
    web_contents_->SetPageFocus(true);
  }
}

bool WebContentsWrapper::IsFocused() {
  content::RenderFrameHost* main_frame =
      web_contents_ ? web_contents_->GetPrimaryMainFrame() : nullptr;
  if (!main_frame || !main_frame->GetView()) {
    return false;
  }
  if (kind_ != Kind::kBackgroundPage) {
    WindowRelay* window = owner_window();
    if (window && !window->IsActive()) {
      return false;
    }
  }
  return web_contents_->HasPageFocus();
}

}  // namespace vireo
