#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_WEB_CONTENTS_DELEGATE_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_WEB_CONTENTS_DELEGATE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/blink/public/common/input/web_input_event.h"
#include "platform/content/public/browser/bluetooth_chooser.h"
#include "platform/content/public/browser/context_menu_params.h"
#include "platform/content/public/browser/file_select_listener.h"
#include "platform/content/public/browser/media_stream_request.h"
#include "platform/content/public/common/draggable_region.h"
#include "platform/content/public/common/input/native_web_keyboard_event.h"
#include "platform/content/public/common/referrer.h"
#include "platform/network/public/cpp/resource_request_body.h"
#include "platform/network/url/gurl.h"
#include "platform/ui/gfx/geometry/rect.h"
#include "platform/ui/gfx/geometry/size.h"

namespace content {

class JavaScriptDialogManager;
class RenderFrameHost;
class WebContents;

// How a page asks a URL or a window to open; the engine's values.
enum WindowOpenDisposition : int32_t {
  kUnknownDisposition = 0,
  kCurrentTab = 1,
  kSingletonTab = 2,
  kNewForegroundTab = 3,
  kNewBackgroundTab = 4,
  kNewPopup = 5,
  kNewWindow = 6,
  kSaveToDisk = 7,
};

// What a page asked for when it opened a window.
struct CreateNewWindowParams {
  GURL target_url;
  std::string frame_name;
  int32_t disposition = kNewForegroundTab;
  Referrer referrer;
  std::string raw_features;
  scoped_refptr<network::ResourceRequestBody> body;
  bool user_gesture = false;
  // The window's bounds the features asked for; 0 where they name none.
  gfx::Rect bounds;
};

// A URL a page asked to open with some disposition.
struct OpenURLParams {
  GURL url;
  Referrer referrer;
  int32_t disposition = kCurrentTab;
  uint32_t transition = 0;
  std::string extra_headers;
  scoped_refptr<network::ResourceRequestBody> post_data;
  bool is_renderer_initiated = true;
  RenderFrameHost* initiator = nullptr;
};

// What the embedder did with a keyboard event before the page saw it; the
// engine's values.
enum class KeyboardEventProcessingResult : int32_t {
  kHandled = 0,
  kNotHandled = 2,
};

// What a contents asks of its embedder. Do-nothing defaults, under which
// windows pages open are dropped. UI thread.
class WebContentsDelegate {
 public:
  // The page declared its draggable areas anew.
  virtual void DraggableRegionsChanged(
      const std::vector<DraggableRegion>& /*regions*/,
      WebContents* /*contents*/) {}
  // The page agreed to close: the embedder closes `contents`.
  virtual void CloseContents(WebContents* /*contents*/) {}
  // A page asks that its window be raised and take the focus.
  virtual void ActivateContents(WebContents* /*contents*/) {}
  // The page's before-unload handler answered; `proceed_to_unload` starts
  // as `proceed`.
  virtual void BeforeUnloadFired(WebContents* /*source*/,
                                 bool /*proceed*/,
                                 bool* /*proceed_to_unload*/) {}

  // A window a page opens, in the engine's order: the override question
  // before anything is made (true: no window), the notice once the new
  // contents exists, then its adoption, which takes ownership.
  virtual bool IsWebContentsCreationOverridden(
      RenderFrameHost* /*opener*/,
      const CreateNewWindowParams& /*params*/) {
    return false;
  }
  virtual void WebContentsCreated(WebContents* /*source*/,
                                  int /*opener_process_id*/,
                                  int /*opener_frame_id*/,
                                  const CreateNewWindowParams& /*params*/,
                                  WebContents* /*new_contents*/) {}
  virtual WebContents* AddNewContents(
      WebContents* /*source*/,
      std::unique_ptr<WebContents> /*new_contents*/,
      const GURL& /*target_url*/,
      int32_t /*disposition*/,
      const gfx::Rect& /*bounds*/,
      bool /*user_gesture*/,
      bool* /*was_blocked*/) {
    return nullptr;
  }
  // The contents that loads `params`, or null.
  virtual WebContents* OpenURLFromTab(WebContents* /*source*/,
                                      const OpenURLParams& /*params*/) {
    return nullptr;
  }

  // Input: the embedder sees keys and mouse events before the page, and
  // gets the keys the page left unhandled (true: it took them).
  virtual KeyboardEventProcessingResult PreHandleKeyboardEvent(
      WebContents* /*source*/,
      const input::NativeWebKeyboardEvent& /*event*/) {
    return KeyboardEventProcessingResult::kNotHandled;
  }
  virtual bool HandleKeyboardEvent(
      WebContents* /*source*/,
      const input::NativeWebKeyboardEvent& /*event*/) {
    return false;
  }
  // True: the page does not get the event.
  virtual bool PreHandleMouseEvent(WebContents* /*source*/,
                                   const blink::WebMouseEvent& /*event*/) {
    return false;
  }

  // The page asks to zoom in or out.
  virtual void ContentsZoomChange(bool /*zoom_in*/) {}
  // A find in the page reports matches; only the last report is final.
  virtual void FindReply(WebContents* /*source*/,
                         int /*request_id*/,
                         int /*number_of_matches*/,
                         const gfx::Rect& /*selection_rect*/,
                         int /*active_match_ordinal*/,
                         bool /*final_update*/) {}
  // True: the embedder shows the menu, the engine none.
  virtual bool HandleContextMenu(RenderFrameHost* /*frame*/,
                                 const ContextMenuParams& /*params*/) {
    return false;
  }
  // The page asks to lock the pointer or the keyboard; the embedder answers
  // through the contents.
  virtual void RequestPointerLock(WebContents* /*contents*/,
                                  bool /*user_gesture*/,
                                  bool /*last_unlocked_by_target*/) {}
  virtual void RequestKeyboardLock(WebContents* /*contents*/,
                                   bool /*escape_key_locked*/) {}

  // Page requests.
  virtual void SetContentsBounds(WebContents* /*source*/,
                                 const gfx::Rect& /*bounds*/) {}
  virtual void UpdateTargetURL(WebContents* /*source*/, const GURL& /*url*/) {}
  // The focus left `source`'s page by Tab (Shift+Tab: `reverse`); true
  // when the embedder took it.
  virtual bool TakeFocus(WebContents* /*source*/, bool /*reverse*/) {
    return false;
  }
  // In preferred-size mode: the page's document is `size` now.
  virtual void UpdatePreferredSize(WebContents* /*source*/,
                                   const gfx::Size& /*size*/) {}
  // The user pressed a mouse button in the page.
  virtual void ContentsMouseDown(WebContents* /*source*/) {}
  // The page's renderer answers again after it had stopped answering.
  virtual void RendererResponsive(WebContents* /*source*/) {}
  virtual void EnterFullscreenModeForTab(RenderFrameHost* /*requesting*/) {}
  virtual void ExitFullscreenModeForTab(WebContents* /*contents*/) {}
  virtual bool IsFullscreenForTabOrPending(const WebContents* /*contents*/) {
    return false;
  }
  virtual void RequestMediaAccessPermission(WebContents* /*contents*/,
                                            const MediaStreamRequest& /*req*/,
                                            MediaResponseCallback callback) {
    std::move(callback).Run({}, kMediaNotSupported);
  }
  virtual bool CheckMediaAccessPermission(RenderFrameHost* /*frame*/,
                                          const GURL& /*origin*/,
                                          int32_t /*type*/) {
    return false;
  }
  // Runs the simple dialogs of `source`'s pages; without one they answer
  // at once as dismissed.
  virtual JavaScriptDialogManager* GetJavaScriptDialogManager(
      WebContents* /*source*/) {
    return nullptr;
  }
  // The chooser of a page's Bluetooth request; none ends the request.
  virtual std::unique_ptr<BluetoothChooser> RunBluetoothChooser(
      RenderFrameHost* /*frame*/,
      BluetoothChooser::EventHandler /*event_handler*/) {
    return nullptr;
  }
  // A page's file input opens a chooser; `listener` is answered once.
  // Without a delegate that runs one, the chooser is cancelled.
  virtual void RunFileChooser(RenderFrameHost* /*frame*/,
                              scoped_refptr<FileSelectListener> listener,
                              const FileChooserParams& /*params*/) {
    listener->FileSelectionCanceled();
  }
  // Lists `path` for a page (a dropped folder): every file below it.
  virtual void EnumerateDirectory(WebContents* /*contents*/,
                                  scoped_refptr<FileSelectListener> listener,
                                  const base::FilePath& /*path*/) {
    listener->FileSelectionCanceled();
  }

 protected:
  virtual ~WebContentsDelegate() = default;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_WEB_CONTENTS_DELEGATE_H_
