/*
 * Connects the window classes to script: it first gives the web-contents wrapper a way to find the
 * host window behind a script value, then registers the window and view modules.
 */
#include "src/window/window_module.h"

#include "platform/base/functional/bind.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/window/host_window.h"
#include "src/window/image_view_wrapper.h"
#include "src/window/view_wrapper.h"
#include "src/window/web_page_view_wrapper.h"
#include "src/window/web_window_wrapper.h"
#include "src/window/window_wrapper.h"

#if defined(VIREO_TESTING)
#include "src/window/test/window_test_controls.h"
#endif

namespace vireo {

void RegisterWindowModules() {
  WebContentsWrapper::SetWindowLookup(base::BindRepeating(
      [](v8::Isolate* isolate,
         v8::Local<v8::Value> value) -> base::WeakPtr<WindowRelay> {
        WindowWrapper* window = WindowWrapper::FromV8(isolate, value);
        HostWindow* host = window ? window->host_window() : nullptr;
        // A null wrapper or a null host gives an empty pointer. The result is weak, so it does not
        // keep the window alive and must be checked before use.
        return host ? base::WeakPtr<WindowRelay>(host->GetWeakPtr())
                    : base::WeakPtr<WindowRelay>();
      }));
  WindowWrapper::RegisterModule();
  ViewWrapper::RegisterModule();
  ImageViewWrapper::RegisterModule();
  WebPageViewWrapper::RegisterModule();
  WebWindowWrapper::RegisterModule();
#if defined(VIREO_TESTING)
  RegisterWindowTestControls();
#endif
}

}  // namespace vireo
