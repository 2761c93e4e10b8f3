// What a page's engine asks of its contents beyond loading and windows:
// the cursor it shows, the input it got, the size it would like.

#include <v8-local-handle.h>
#include <v8-primitive.h>
#include <v8-value.h>

#include <algorithm>
#include <string>

#include "platform/content/public/browser/page_input.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/gin/converter.h"
#include "platform/ui/base/cursor/cursor.h"
#include "platform/ui/gfx/geometry/size.h"
#include "platform/ui/gfx/image.h"
#include "src/bridge/converters/geometry_converters.h"
#include "src/bridge/converters/input_event_converters.h"
#include "src/contents/contents_request_names.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/contents/window_relay.h"
#include "src/types/image/native_image_converters.h"

namespace vireo {

namespace requests = contents_request_names;

void WebContentsWrapper::DidChangeCursor(const ui::Cursor& cursor) {
  v8::HandleScope handle_scope(isolate_);
  const std::string type(requests::CursorTypeName(cursor.type));
  v8::Local<v8::Value> name = gin::StringToV8(isolate_, type);
  if (cursor.type != ui::cursor_type::kCustom) {
    const v8::Local<v8::Value> values[] = {name};
    EmitWithArgs(requests::kCursorChangedEvent, values);
    return;
  }
  const SkBitmap& bitmap = cursor.custom_bitmap;
  const gfx::Size size(std::max(bitmap.width(), 0),
                       std::max(bitmap.height(), 0));
  const v8::Local<v8::Value> values[] = {
      name,
      ConvertImageToV8(isolate_, gfx::Image::CreateFrom1xBitmap(bitmap)),
      v8::Number::New(isolate_, cursor.image_scale_factor),
      ConvertSizeToV8(isolate_, size),
      ConvertPointToV8(isolate_, cursor.custom_hotspot),
  };
  EmitWithArgs(requests::kCursorChangedEvent, values);
}

void WebContentsWrapper::DidForwardInputEvent(
    const blink::WebInputEvent& event) {
  v8::HandleScope handle_scope(isolate_);
  const v8::Local<v8::Value> values[] = {
      ConvertInputEventToV8(isolate_, event),
  };
  EmitWithArgs(requests::kInputEvent, values);
}

bool WebContentsWrapper::TakeFocus(content::WebContents* source, bool reverse) {
  // A page shown inside another one leaves the focus to its embedder.
  if (!source || source->GetOuterWebContents()) {
    return false;
  }
  // Nothing of ours takes the focus beside the page: it comes round to
  // the page's other end.
  content::FocusPageThroughTabTraversal(source, reverse);
  return true;
}

void WebContentsWrapper::ActivateContents(content::WebContents* contents) {
  // A page shown inside another one raises nothing of its embedder's.
  if (contents != web_contents_ || contents->GetOuterWebContents()) {
    return;
  }
  if (WindowRelay* window = owner_window()) {
    window->Activate();
  }
}

void WebContentsWrapper::UpdatePreferredSize(content::WebContents* source,
                                             const gfx::Size& size) {
  if (source != web_contents_) {
    return;
  }
  v8::HandleScope handle_scope(isolate_);
  const v8::Local<v8::Value> values[] = {ConvertSizeToV8(isolate_, size)};
  EmitWithArgs(requests::kPreferredSizeChangedEvent, values);
}

void WebContentsWrapper::EmitIfMainFrame(content::RenderFrameHost* frame) {
  if (frame && web_contents_ && frame == web_contents_->GetPrimaryMainFrame()) {
    EmitWithArgs(requests::kPageLaidOutEvent, {});
  }
}

}  // namespace vireo
