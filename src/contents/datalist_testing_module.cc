// The suggestion popup of a frame as a test sees it: whether it shows,
// where, its rows, the selected one and, offscreen, what it painted. Test
// builds only.

#if defined(VIREO_TESTING)

#include <node.h>
#include <v8.h>

#include <string>

#include "platform/base/json/json_writer.h"
#include "platform/base/values.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/contents/suggestion_handlers.h"

namespace vireo {
namespace {

// popupState(processId, routingId): JSON; {} when the frame has no
// handler.
std::string PopupState(int32_t process_id, int32_t routing_id) {
  // Each lookup runs only if the one before it succeeded, so ids that match no frame leave `state`
  // empty and the result is {}.
  content::RenderFrameHost* frame =
      content::RenderFrameHost::FromID(process_id, routing_id);
  SuggestionHandlerRegistry* registry =
      frame ? SuggestionHandlerRegistry::FromWebContents(
                  content::WebContents::FromRenderFrameHost(frame))
            : nullptr;
  SuggestionDriverHandler* handler =
      registry ? registry->GetOrCreateHandler(frame) : nullptr;
  base::Value::Dict state;
  if (handler) {
    DatalistPopup* popup = handler->popup();
    DatalistPopupView* view = popup->view();
    // A view alone doesn't count as shown: DatalistPopupView::Show returns without making a window
    // when, for example, the parent widget is hidden and there is no proxy.
    state.Set("shown", view != nullptr && view->popup_widget() != nullptr);
    // In the parent view's coordinates, as x, y, width, height. The popup keeps its bounds and
    // lists after hiding, so they can be filled in while "shown" is false.
    const gfx::Rect bounds = popup->GetPopupBounds();
    base::Value::List rect;
    rect.Append(bounds.x());
    rect.Append(bounds.y());
    rect.Append(bounds.width());
    rect.Append(bounds.height());
    state.Set("bounds", base::Value(std::move(rect)));
    base::Value::List values;
    base::Value::List labels;
    // One index serves both lists because SetItems insists on equal lengths.
    for (size_t i = 0; i < popup->values().size(); ++i) {
      values.Append(popup->values()[i]);
      labels.Append(popup->labels()[i]);
    }
    state.Set("values", base::Value(std::move(values)));
    state.Set("labels", base::Value(std::move(labels)));
    // -1 stands for no selection, which can't clash with a row since rows count from 0.
    state.Set("selected", view && view->selected_row()
                              ? static_cast<int>(*view->selected_row())
                              : -1);
    if (view && view->popup_widget()) {
      state.Set("popupWidget", view->popup_widget()->init_params().type ==
                                   views::WidgetType::kPopup);
    }
    // The bitmap keys are present only for an offscreen popup, so a test can tell the two modes
    // apart by them.
    if (OffscreenPopupProxy* proxy = view ? view->offscreen_proxy() : nullptr) {
      state.Set("bitmapWidth", proxy->bitmap().width());
      state.Set("bitmapHeight", proxy->bitmap().height());
    }
  }
  std::string json;
  base::JSONWriter::Write(base::Value(std::move(state)), &json);
  return json;
}

void FillDatalistTestingExports(v8::Isolate* isolate,
                                v8::Local<v8::Context> /*context*/,
                                v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "popupState", &PopupState);
}

// Registration takes this record's address, so it has static lifetime rather than being built
// inside the register function.
node::node_module g_datalist_testing_module = VIREO_MODULE_BINDING_RECORD(
    "datalist_test",
    InitializeModuleBinding<&FillDatalistTestingExports>);

}  // namespace

void RegisterDatalistTestingModule() {
  RegisterModuleBinding(&g_datalist_testing_module);
}

}  // namespace vireo

#endif  // defined(VIREO_TESTING)
