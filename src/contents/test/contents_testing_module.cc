// What a page's widget reports, played for script-level tests on a frame
// found by its ids: the cursor it asks for, how its view was shown, and
// whether it plays sound.
// Test builds only.

#if defined(VIREO_TESTING)

#include "src/contents/test/contents_testing_module.h"

#include <node.h>
#include <v8.h>

#include <vector>

#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_widget_host_view.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/skia/sk_bitmap.h"
#include "platform/ui/base/cursor/cursor.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"

namespace vireo {
namespace {

content::WebContents* ContentsOf(int32_t process_id, int32_t routing_id) {
  content::RenderFrameHost* frame =
      content::RenderFrameHost::FromID(process_id, routing_id);
  return frame ? content::WebContents::FromRenderFrameHost(frame) : nullptr;
}

// changeCursor(processId, routingId, type, width, height, scale, x, y):
// the widget asks for cursor `type`, a custom one drawn from a width x
// height bitmap with its hotspot at (x, y). False when no such frame lives.
bool ChangeCursor(int32_t process_id,
                  int32_t routing_id,
                  int32_t type,
                  int32_t width,
                  int32_t height,
                  double scale,
                  int32_t x,
                  int32_t y) {
  content::WebContents* contents = ContentsOf(process_id, routing_id);
  if (!contents) {
    return false;
  }
  ui::Cursor cursor;
  cursor.type = type;
  if (width > 0 && height > 0) {
    cursor.custom_bitmap.tryAllocN32Pixels(width, height);
  }
  cursor.image_scale_factor = static_cast<float>(scale);
  cursor.custom_hotspot = gfx::Point(x, y);
  contents->OnCursorChanged(cursor);
  return true;
}

// viewVisibility(processId, routingId): each show (true) and hide (false)
// of the frame's view, in order.
std::vector<bool> ViewVisibility(int32_t process_id, int32_t routing_id) {
  content::RenderFrameHost* frame =
      content::RenderFrameHost::FromID(process_id, routing_id);
  content::RenderWidgetHostView* view = frame ? frame->GetView() : nullptr;
  return view ? view->visibility_changes() : std::vector<bool>();
}

// setAudible(processId, routingId, audible): the frame's contents plays
// sound or stops. False when no such frame lives.
bool SetAudible(int32_t process_id, int32_t routing_id, bool audible) {
  content::WebContents* contents = ContentsOf(process_id, routing_id);
  if (!contents) {
    return false;
  }
  contents->SetCurrentlyAudibleForTesting(audible);
  return true;
}

void FillContentsTestingExports(v8::Isolate* isolate,
                                v8::Local<v8::Context> /*context*/,
                                v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "changeCursor", &ChangeCursor);
  SetExportMethod(isolate, exports, "viewVisibility", &ViewVisibility);
  SetExportMethod(isolate, exports, "setAudible", &SetAudible);
}

node::node_module g_contents_testing_module = VIREO_MODULE_BINDING_RECORD(
    "contents_test",
    InitializeModuleBinding<&FillContentsTestingExports>);

}  // namespace

void RegisterContentsTestingModule() {
  RegisterModuleBinding(&g_contents_testing_module);
}

}  // namespace vireo

#endif  // defined(VIREO_TESTING)
