/*
 * Carries mouse, wheel, key, edit and clipboard actions to a page's renderer as six text fields:
 * kind, button, key or command, key code, text, and modifiers. Mouse and wheel events go through
 * RoutePointerEvent, which picks a frame by the point; keys and commands go through Deliver, which
 * picks the main frame or, for keys, a focused frame in another renderer. A cut, copy or image
 * request first raises a count kept on the contents. The page's answer comes back through the
 * matching Take function, which spends one count and ignores answers nothing asked for.
 */
#include "platform/content/public/browser/page_input.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/supports_user_data.h"
#include "platform/content/browser/page_input_routing.h"
#include "platform/content/browser/render_process_host_impl.h"
#include "platform/content/browser/web_contents_impl.h"
#include "platform/skia/sk_bitmap.h"
#include "platform/ui/base/clipboard/clipboard.h"
#include "platform/ui/events/keycodes/dom/us_layout.h"

namespace content {

namespace {

// The names come in a fixed order whatever the order of the flags: control and shift give "control
// shift", and no known flag gives an empty string.
std::string ModifierNames(int32_t modifiers) {
  std::string names;
  const auto add = [&](int32_t flag, const char* name) {
    if (modifiers & flag) {
      names += names.empty() ? name : std::string(" ") + name;
    }
  };
  add(blink::WebInputEvent::kAltKey, "alt");
  add(blink::WebInputEvent::kControlKey, "control");
  add(blink::WebInputEvent::kMetaKey, "meta");
  add(blink::WebInputEvent::kShiftKey, "shift");
  return names;
}

// The cuts and copies a contents' main frame was sent and has not
// answered: a page writes the clipboard only as such an answer.
struct PendingClipboardAnswers : base::SupportsUserData::Data {
  // The main frame both counts were raised for; they mean nothing for a frame with another id.
  int routing_id = 0;
  int count = 0;
  // Requests for the image at a point.
  int images = 0;
};
// Only the address serves as the user data key, so the value is never read.
const char kPendingClipboardAnswersKey = 0;
// The largest side of an image a page hands the clipboard.
constexpr int kMaxClipboardImageSide = 16384;

// The answers `frame`, the main frame of `contents`, owes from now on; a
// new main frame owes nothing of the one before.
PendingClipboardAnswers* PendingAnswersOf(WebContents* contents,
                                          RenderFrameHost* frame) {
  // The cast holds because nothing but a PendingClipboardAnswers is stored under this key, which
  // is visible in this file alone.
  auto* pending = static_cast<PendingClipboardAnswers*>(
      contents->GetUserData(&kPendingClipboardAnswersKey));
  if (!pending) {
    // The contents own the record from here on; the raw pointer is taken first because the move
    // empties `owned`.
    auto owned = std::make_unique<PendingClipboardAnswers>();
    pending = owned.get();
    contents->SetUserData(&kPendingClipboardAnswersKey, std::move(owned));
  }
  // With two copies outstanding for frame 5, the first request to a new main frame 9 starts again
  // from zero, so 9 cannot spend what 5 was asked for.
  if (pending->routing_id != frame->GetRoutingID()) {
    pending->routing_id = frame->GetRoutingID();
    pending->count = 0;
    pending->images = 0;
  }
  return pending;
}

// What `frame` owes, when it is its contents' main frame and owes
// anything; else null.
PendingClipboardAnswers* OwedBy(RenderFrameHost* frame) {
  // Unlike PendingAnswersOf, this neither makes nor resets a record, so an answer cannot create
  // its own permission to write. The record may come back with both counts at zero, so each caller
  // checks the count it needs.
  WebContents* contents = WebContents::FromRenderFrameHost(frame);
  if (!contents || contents->GetPrimaryMainFrame() != frame) {
    return nullptr;
  }
  auto* pending = static_cast<PendingClipboardAnswers*>(
      contents->GetUserData(&kPendingClipboardAnswersKey));
  return pending && pending->routing_id == frame->GetRoutingID() ? pending
                                                                 : nullptr;
}

// Whether the page's renderer got it.
bool Deliver(WebContents* contents,
             int32_t x,
             int32_t y,
             std::vector<std::string> fields) {
  // Delivery fails, with nothing sent, for contents of another class or without a live main frame.
  // True means the message was dispatched, not that the page handled it.
  auto* impl = dynamic_cast<WebContentsImpl*>(contents);
  auto* frame =
      impl ? static_cast<RenderFrameHostImpl*>(impl->GetPrimaryMainFrame())
           : nullptr;
  if (frame && frame->IsRenderFrameLive()) {
    if (!fields.empty() &&
        (fields[0] == "mousedown" || fields[0] == "keydown")) {
      frame->NotifyTransientUserActivation();
    }
    // Keys go to the renderer of the frame that has the focus, which finds
    // the focused document of its own frames.
    auto* focused = static_cast<RenderFrameHostImpl*>(impl->GetFocusedFrame());
    // Only the three key kinds follow the focus; edit commands and the other kinds stay with the
    // main frame even while a child frame is focused.
    const bool to_focus =
        !fields.empty() &&
        (fields[0] == "keydown" || fields[0] == "keyup" || fields[0] == "char");
    if (to_focus && focused && focused != frame &&
        focused->process() != frame->process() &&
        focused->IsRenderFrameLive()) {
      // The main frame was activated above; the focused frame must be activated too, since it is
      // the one whose script sees the key.
      if (fields[0] == "keydown") {
        focused->NotifyTransientUserActivation();
      }
      focused->process()->DispatchPageInput(focused->GetRoutingID(), x, y,
                                            fields);
      return true;
    }
    frame->process()->DispatchPageInput(frame->GetRoutingID(), x, y, fields);
    return true;
  }
  return false;
}

}  // namespace

// An enter is sent as a move, and types outside the switch are dropped. A button that is neither
// middle nor right is named "left", plain moves included. Positions are floored rather than
// truncated: -0.5 becomes -1 and stays outside the view, where truncation would give 0 and put it
// inside.
void DeliverMouseEventToPage(WebContents* contents,
                             const blink::WebMouseEvent& event) {
  const char* kind = nullptr;
  switch (event.GetType()) {
    case blink::WebInputEvent::kMouseDown:
      kind = "mousedown";
      break;
    case blink::WebInputEvent::kMouseUp:
      kind = "mouseup";
      break;
    case blink::WebInputEvent::kMouseMove:
    case blink::WebInputEvent::kMouseEnter:
      kind = "mousemove";
      break;
    case blink::WebInputEvent::kMouseLeave:
      kind = "mouseleave";
      break;
    default:
      return;
  }
  const char* button =
      event.button ==
              static_cast<int32_t>(blink::WebMouseEvent::Button::kMiddle)
          ? "middle"
      : event.button ==
              static_cast<int32_t>(blink::WebMouseEvent::Button::kRight)
          ? "right"
          : "left";
  // Each goes to the frame under the point, or the one a press captured
  // it for.
  if (RoutePointerEvent(
          contents,
          gfx::Point(
              static_cast<int32_t>(std::floor(event.PositionInWidget().x())),
              static_cast<int32_t>(std::floor(event.PositionInWidget().y()))),
          {kind, button, "", "", std::to_string(event.click_count),
           ModifierNames(event.GetModifiers())})) {
    contents->OnInputEventForwarded(event);
  }
}

// Returns whether the key was dispatched, so false covers both event types with no page equivalent
// and a page without a live main frame.
bool DeliverKeyboardEventToPage(WebContents* contents,
                                const blink::WebKeyboardEvent& event) {
  std::u16string text;
  // The text ends at the first zero unit, or at the end of the array when there is none.
  for (char16_t unit : event.text) {
    if (!unit) {
      break;
    }
    text.push_back(unit);
  }
  const std::string typed = base::UTF16ToUTF8(text);
  const char* kind = nullptr;
  switch (event.GetType()) {
    case blink::WebInputEvent::kRawKeyDown:
    case blink::WebInputEvent::kKeyDown:
      kind = "keydown";
      break;
    case blink::WebInputEvent::kKeyUp:
      kind = "keyup";
      break;
    case blink::WebInputEvent::kChar:
      kind = "char";
      break;
    default:
      return false;
  }
  // An event without a DOM key uses its typed text as the key: text "a" alone sends "a" in both
  // fields.
  std::string key =
      event.dom_key
          ? ui::DomKeyToKeyString(static_cast<ui::DomKey>(event.dom_key))
          : typed;
  if (Deliver(
          contents, 0, 0,
          {kind, "", key,
           ui::DomCodeToCodeString(static_cast<ui::DomCode>(event.dom_code)),
           typed, ModifierNames(event.GetModifiers())})) {
    contents->OnInputEventForwarded(event);
    return true;
  }
  return false;
}

void DeliverMouseWheelEventToPage(WebContents* contents,
                                  const blink::WebMouseWheelEvent& event) {
  // A turn with no movement on either axis is not sent, and the contents are not told of it.
  if (event.delta_x == 0 && event.delta_y == 0) {
    return;
  }
  // The engine's deltas point where the content moves; the page's, where
  // its view goes.
  const std::string deltas = std::to_string(-std::lround(event.delta_x)) + " " +
                             std::to_string(-std::lround(event.delta_y));
  // The deltas travel as "x y" in the text field: 0 and -53.4 round to 0 and -53, then change sign
  // to give "0 53".
  if (RoutePointerEvent(
          contents,
          gfx::Point(
              static_cast<int32_t>(std::floor(event.PositionInWidget().x())),
              static_cast<int32_t>(std::floor(event.PositionInWidget().y()))),
          {"wheel", "", "", "", deltas, ModifierNames(event.GetModifiers())})) {
    contents->OnInputEventForwarded(event);
  }
}

void EnablePreferredSizeMode(WebContents* contents) {
  // The mode is recorded only once the renderer has been sent the request, so the flag is not set
  // for a page that never heard of it.
  if (Deliver(contents, 0, 0, {"preferredsize", "", "", "", "", ""})) {
    contents->set_preferred_size_mode(true);
  }
}

void FocusPageThroughTabTraversal(WebContents* contents, bool reverse) {
  Deliver(contents, 0, 0,
          {"focusedge", "", "", "", reverse ? "reverse" : "", ""});
}

void ExecuteEditCommandOnPage(WebContents* contents,
                              const std::string& command,
                              const std::string& text) {
  auto* impl = dynamic_cast<WebContentsImpl*>(contents);
  auto* frame =
      impl ? static_cast<RenderFrameHostImpl*>(impl->GetPrimaryMainFrame())
           : nullptr;
  // Checked before anything is counted: a count raised for a frame that cannot be sent the command
  // would stay open without a request behind it.
  if (!frame || !frame->IsRenderFrameLive()) {
    return;
  }
  std::string argument = text;
  // For both paste commands the browser reads the clipboard itself and the caller's `text` is
  // ignored, so the page receives the content without reading the clipboard.
  if (command == "paste" || command == "pasteAndMatchStyle") {
    std::u16string clipboard;
    ui::Clipboard::GetForCurrentThread()->ReadText(
        ui::ClipboardBuffer::kCopyPaste, &clipboard);
    argument = base::UTF16ToUTF8(clipboard);
  }
  // Raised before the command leaves, so that the answer finds it. Each cut or copy is good for
  // one answer.
  if (command == "cut" || command == "copy") {
    ++PendingAnswersOf(contents, frame)->count;
  }
  Deliver(contents, 0, 0, {"edit", "", command, "", argument, ""});
}

void TakePageClipboardText(RenderFrameHost* frame,
                           bool has_text,
                           const std::string& text) {
  PendingClipboardAnswers* pending = OwedBy(frame);
  if (!pending || pending->count == 0) {
    return;
  }
  // Spent even when the answer has no text; otherwise a copy of an empty selection would leave a
  // count that a later, unasked write could use.
  --pending->count;
  if (has_text) {
    ui::ScopedClipboardWriter(ui::ClipboardBuffer::kCopyPaste)
        .WriteText(base::UTF8ToUTF16(text));
  }
}

void CopyImageAtOnPage(WebContents* contents, int32_t x, int32_t y) {
  auto* impl = dynamic_cast<WebContentsImpl*>(contents);
  auto* frame =
      impl ? static_cast<RenderFrameHostImpl*>(impl->GetPrimaryMainFrame())
           : nullptr;
  if (!frame || !frame->IsRenderFrameLive()) {
    return;
  }
  // Images have their own count, so a text copy cannot be answered with an image, nor the reverse.
  ++PendingAnswersOf(contents, frame)->images;
  frame->process()->DispatchPageInput(frame->GetRoutingID(), x, y,
                                      {"copyimage", "", "", "", "", ""});
}

void TakePageClipboardImage(RenderFrameHost* frame,
                            bool has_image,
                            const std::string& pixels,
                            const std::vector<std::string>& items) {
  PendingClipboardAnswers* pending = OwedBy(frame);
  if (!pending || pending->images == 0) {
    return;
  }
  // Spent before the data is checked, so a malformed answer uses up the request.
  --pending->images;
  int width = 0, height = 0;
  SkBitmap bitmap;
  // The items are the width and height in decimal, and the pixels are four bytes each without row
  // padding: 2 by 3 needs exactly 24 bytes. The sign and size limits come before the
  // multiplication, so a negative side cannot wrap to a huge size_t, and the bitmap is allocated
  // last, only for data that fits it.
  if (!has_image || items.size() != 2 || !base::StringToInt(items[0], &width) ||
      !base::StringToInt(items[1], &height) || width <= 0 || height <= 0 ||
      width > kMaxClipboardImageSide || height > kMaxClipboardImageSide ||
      pixels.size() != size_t{4} * width * height ||
      !bitmap.tryAllocN32Pixels(width, height)) {
    return;
  }
  // Copied by row, since the source is tightly packed while the bitmap decides where its own rows
  // start. At width 2, row 1 is read from byte 8.
  for (int row = 0; row < height; ++row) {
    std::memcpy(bitmap.getAddr32(0, row),
                pixels.data() + size_t{4} * width * row, size_t{4} * width);
  }
  ui::ScopedClipboardWriter(ui::ClipboardBuffer::kCopyPaste).WriteImage(bitmap);
}

void ScrollPageToEdge(WebContents* contents, bool bottom) {
  Deliver(contents, 0, 0,
          {bottom ? "scrollbottom" : "scrolltop", "", "", "", "", ""});
}

}  // namespace content
