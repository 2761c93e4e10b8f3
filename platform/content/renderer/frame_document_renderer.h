#ifndef PLATFORM_CONTENT_RENDERER_FRAME_DOCUMENT_RENDERER_H_
#define PLATFORM_CONTENT_RENDERER_FRAME_DOCUMENT_RENDERER_H_

#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/page_frame_history.h"
#include "platform/content/common/frame_document_ipc.h"
#include "platform/mojo/bindings/associated.h"
#include "platform/mojo/bindings/receiver.h"

namespace content {

// The renderer's half of the frame tree: the frames the browser commits
// documents in, each a render frame whose web frame holds the page document
// and runs its scripts, with the renderer client's frame hooks; the
// document's events go back to the browser under the frame's routing id.
// Lives on the renderer's main thread while its channel to the browser does.
class EmbeddedWorkerDispatcher;
class RenderFrameImpl;
// A shared stream's region, mapped for writing in this process only
// (frame_document_frames.cc).
struct RendererFrameRegion;

class FrameDocumentRenderer : public mojom::FrameDocumentCommitter {
 public:
  // `isolate` (entered, outlives this) is the renderer's one isolate: it
  // parses the documents and runs their scripts, published as the main
  // thread's isolate when nobody has yet. `channel` (outlives this) joins
  // the browser.
  FrameDocumentRenderer(v8::Isolate* isolate,
                        mojo::AssociatedInterfaceChannel* channel);
  FrameDocumentRenderer(const FrameDocumentRenderer&) = delete;
  FrameDocumentRenderer& operator=(const FrameDocumentRenderer&) = delete;
  ~FrameDocumentRenderer() override;

  // mojom::FrameDocumentCommitter:
  void CommitDocument(int32_t routing_id,
                      uint32_t document,
                      const std::string& url,
                      const std::string& body) override;
  void DeleteFrame(int32_t routing_id) override;
  void CreateFrame(int32_t routing_id,
                   int32_t parent_routing_id,
                   uint32_t index_in_parent,
                   const std::vector<std::string>& enabled_fields) override;
  void RunScript(int32_t routing_id,
                 uint32_t request,
                 int32_t world_id,
                 uint32_t flags,
                 const std::string& script) override;
  void CallMethod(int32_t routing_id,
                  uint32_t request,
                  int32_t world_id,
                  uint32_t text_arguments,
                  const std::string& object,
                  const std::string& method,
                  const std::vector<std::string_view>& arguments) override;
  void UpdateSubresourceLoaderFactories(
      int32_t routing_id,
      blink::PendingURLLoaderFactoryBundle factories) override;
  void DeliverWindowNotice(int32_t routing_id,
                           mojom::WindowNotice notice,
                           int32_t window,
                           const std::string& origin,
                           const std::string& data) override;
  void UpdateDocumentHistory(int32_t routing_id,
                             uint32_t step,
                             int32_t index,
                             int32_t length,
                             const std::string& url,
                             const std::string& state) override;
  void UpdatePageScreen(int32_t routing_id,
                        const mojom::PageScreen& screen) override;
  void UpdatePageMedia(int32_t routing_id,
                       uint32_t width,
                       uint32_t height,
                       uint32_t flags,
                       double zoom_level,
                       double device_scale_factor) override;
  void UpdatePageState(int32_t routing_id,
                       uint32_t flags,
                       const std::string& user_agent,
                       const std::vector<std::string>& languages,
                       uint32_t refresh_millihertz) override;
  void CopyPageSurface(int32_t routing_id,
                       uint32_t request,
                       int32_t x,
                       int32_t y,
                       int32_t width,
                       int32_t height,
                       uint32_t output_width,
                       uint32_t output_height,
                       uint32_t zoom_permille,
                       uint32_t background,
                       uint32_t damage_key,
                       uint32_t held_frame,
                       uint32_t flags) override;
  void DispatchPageInput(int32_t routing_id,
                         int32_t x,
                         int32_t y,
                         const std::vector<std::string>& fields) override;
  void PrintPageToPdf(int32_t routing_id,
                      uint32_t request,
                      const std::vector<std::string>& params) override;
  // frame_document_accessibility.cc
  void RequestAccessibilityTree(int32_t routing_id, uint32_t request) override;
  void DeliverWindowMessage(
      int32_t routing_id,
      int32_t window,
      const std::string& origin,
      const std::string& data,
      std::vector<mojo::ScopedMessagePipeHandle> ports) override;

  // The document of the frame with `routing_id`; null without one.
  blink::PageDocument* GetDocument(int32_t routing_id) const;
  // The render frame with `routing_id`; null without one.
  RenderFrameImpl* GetRenderFrame(int32_t routing_id) const;

  // Answers the script run `request` with `value` converted in `context`.
  void ReportScriptResult(int32_t routing_id,
                          uint32_t request,
                          bool success,
                          v8::Local<v8::Context> context,
                          v8::Local<v8::Value> value);

 private:
  class Frame;
  class InitialDocumentDelegate;
  // The document number of a frame the browser has committed nothing in.
  static constexpr uint32_t kNoDocument = 0;

  // The browser's number of the frame's current document; 0 without one.
  uint32_t GetDocumentNumber(int32_t routing_id) const;
  // In preferred-size mode: the document's size when it changed.
  void ReportPreferredSize(int32_t routing_id);
  // From now on the browser hears where the frame's document shows its
  // iframes (each one's content area in the frame's client coordinates),
  // now and whenever that changed after a change, an input or a resize.
  void WatchFrameBoxes(int32_t routing_id);
  // When watched: the iframes' boxes, if they changed since the last
  // report or `always`.
  void ReportFrameBoxes(int32_t routing_id, bool always = false);
  // Has the frame's realm tell of its documents' changes, after which the
  // size is checked again in a task of its own.
  void WatchDocumentChanges(int32_t routing_id, blink::PageDocument* document);
  static void OnDocumentChanged(
      const v8::FunctionCallbackInfo<v8::Value>& info);
  // Has the frame's document tell of its focus and selection changes.
  void WatchFrameFocus(int32_t routing_id);
  static void OnFocusNotice(const v8::FunctionCallbackInfo<v8::Value>& info);
  // The frame of the local tree of `routing_id` whose document has the
  // focus: down from its root along the iframes that have it.
  int32_t FocusedFrameBelow(int32_t routing_id) const;
  // The local frame of the iframe the frame's document has focused; 0
  // for none.
  int32_t FocusedChildOf(int32_t routing_id) const;
  int32_t LocalRootOf(int32_t routing_id) const;
  // Tab from the frame's focused element (or, `from_edge`, into the frame
  // from its first or last one), into and out of the local iframes in
  // document order; false when the focus left the tree's root document.
  bool MoveFocus(int32_t routing_id, bool reverse, bool from_edge);
  // The frame's ancestors put their focus on the iframes leading to it.
  void FocusFrameElements(int32_t routing_id);
  // The place of the iframe the frame's document has focused when its
  // frame is in another renderer; -1 otherwise.
  int RemoteFocusedChild(int32_t routing_id) const;
  // The browser's word: the frame's document (its top one: off its iframe)
  // has the focus of its local tree; or its iframe at `index`, whose frame
  // in another renderer took it. The browser knows: nothing is reported.
  void FocusDocument(int32_t routing_id);
  void FocusRemoteChild(int32_t routing_id, int index);
  // A script's focus() of a window (0: the frame's own).
  void FocusWindowFromScript(int32_t routing_id,
                             uint32_t document,
                             int32_t target);
  // Reports, in a task of their own, the focused frame of a local tree and
  // a frame's having a selection, each when it changed.
  void ScheduleFocusReport(int32_t routing_id);
  void ScheduleSelectionReport(int32_t routing_id);
  // The library's `name(document, reverse)` for focus; whether it
  // answered true.
  bool CallFocus(int32_t routing_id, const char* name, bool reverse);
  // After a pointer move: the cursor under (x, y) when it changed.
  void ReportCursor(int32_t routing_id, int32_t x, int32_t y);
  // The browser asked for the image at (x, y): its decoded pixels, or
  // nothing when the point is on no loaded image of the frame's document.
  void ReportImageAt(int32_t routing_id, int32_t x, int32_t y);
  // After a right press at (x, y): the page's contextmenu event, then,
  // unless the page prevented it, the menu's details for the browser.
  void OpenContextMenu(int32_t routing_id, int32_t x, int32_t y);

  // A changed frame of a shared stream, whole, in the stream's region
  // `slot`, reused once the browser gave it back (frame_document_frames.cc).
  void SendSharedFrame(int32_t routing_id,
                       uint32_t request,
                       uint32_t damage_key,
                       uint32_t slot,
                       const SkBitmap& frame,
                       const gfx::Rect& damage);

  void Report(int32_t routing_id,
              uint32_t document,
              mojom::FrameDocumentEvent event,
              uint32_t value = 0,
              bool has_value = false,
              const std::string& text = std::string(),
              const std::vector<std::string>& items = {});

  // Sends a page's window message with the ports it transfers.
  void PostWindowMessage(int32_t routing_id,
                         uint32_t document,
                         int32_t target,
                         const std::string& target_origin,
                         const std::string& data,
                         std::vector<blink::MessagePortChannel> ports);

  // Asks the browser for a new window and waits; 0 when none the page
  // may reach was opened.
  int32_t OpenWindow(int32_t routing_id,
                     uint32_t document,
                     const GURL& url,
                     const std::string& name,
                     const std::string& features,
                     int32_t* local_routing_id);
  // A window `opener` opened that the browser put in this renderer: its
  // top frame made at once on its initial empty document, until the
  // browser's `CreateFrame` of `routing_id` adopts it.
  void MakeOpenedWindow(RenderFrameImpl* opener,
                        int32_t routing_id,
                        int32_t window,
                        const std::string& name);
  std::unique_ptr<RenderFrameImpl> TakeOpenedWindow(int32_t routing_id);
  // The browser said the window `window` closed before adopting it.
  void DropOpenedWindow(int32_t window);

  // `document.cookie` through the browser, waiting for its answer.
  std::string GetDocumentCookie(int32_t routing_id, uint32_t document);
  void SetDocumentCookie(int32_t routing_id,
                         uint32_t document,
                         const std::string& line);

  // Children before their parents.
  void DeleteFrameAndChildren(int32_t routing_id);
  // A pipe of the browser for the frame's binders, held until the frame
  // exists.
  void BindFrameInterface(const std::string& name,
                          int32_t routing_id,
                          mojo::ScopedMessagePipeHandle pipe);
  // An associated endpoint of the browser for the frame's registry.
  void BindFrameAssociatedInterface(const std::string& name,
                                    int32_t routing_id,
                                    mojo::PendingAssociatedEndpoint endpoint);

  // An empty iframe's child frame, made at once on its initial empty
  // document (of `frame`'s origin) until the browser's `CreateFrame`
  // adopts it; a frame that is no longer empty loses it.
  void DescribeChildFrameNow(RenderFrameImpl* parent,
                             int index,
                             const blink::ChildFrame& frame);
  std::unique_ptr<RenderFrameImpl> TakeProvisionalChild(RenderFrameImpl* parent,
                                                        int index);
  // Those of `parent`, whose document goes.
  void DropProvisionalChildren(RenderFrameImpl* parent);

  v8::Isolate* const isolate_;
  bool publishes_isolate_ = false;
  std::map<int32_t, std::unique_ptr<Frame>> frames_;
  // Child frames the browser has not named yet (after `frames_`: they go
  // before their parents).
  std::vector<std::unique_ptr<RenderFrameImpl>> provisional_frames_;
  // What an opened window's initial empty document asks of the browser
  // before the browser names its frame (window.open), by routing id;
  // before `opened_windows_`, whose frames point to them.
  std::map<int32_t, std::unique_ptr<blink::PageDocumentDelegate>>
      opened_window_delegates_;
  // Top frames of opened windows the browser has not named yet, by the
  // routing id it will give them.
  std::map<int32_t, std::unique_ptr<RenderFrameImpl>> opened_windows_;
  // The frames in preferred-size mode, with the size they reported last.
  std::map<int32_t, std::pair<int32_t, int32_t>> preferred_sizes_;
  // The last frames painted for each frame's streams of frames.
  std::map<int32_t, blink::PageFrameHistory> frame_histories_;
  // Each frame's shared streams' regions, by stream and slot.
  std::map<int32_t,
           std::map<std::pair<uint32_t, uint32_t>,
                    std::shared_ptr<RendererFrameRegion>>>
      shared_regions_;
  // The frames whose iframes' boxes the browser hears of, with the
  // document and the boxes reported last.
  std::map<int32_t, std::pair<uint32_t, std::vector<std::string>>> frame_boxes_;
  // Frames whose size check after a change is posted.
  std::set<int32_t> size_checks_posted_;
  // Local root -> the focused frame last reported.
  std::map<int32_t, int32_t> focused_frames_;
  // The frames last reported to have a selection.
  std::set<int32_t> selected_frames_;
  std::set<int32_t> focus_reports_posted_;
  // Local root -> whether Tab (false) or Shift+Tab (true) put the focus on
  // an iframe of another renderer, until that is reported.
  std::map<int32_t, bool> tab_entries_;
  std::set<int32_t> selection_reports_posted_;
  // While the focus moves across frames, their documents' notices are not
  // taken as the user's.
  bool moving_focus_ = false;
  // Routing id -> the parent's, for frames with a parent here.
  std::map<int32_t, int32_t> parents_;
  std::map<int32_t,
           std::vector<std::pair<std::string, mojo::ScopedMessagePipeHandle>>>
      waiting_interfaces_;
  // Factories that came before their frame, by routing id.
  std::map<int32_t, blink::PendingURLLoaderFactoryBundle> waiting_factories_;
  std::unique_ptr<EmbeddedWorkerDispatcher> service_workers_;
  mojo::Receiver<mojom::FrameDocumentCommitter> receiver_{this};
  mojo::AssociatedRemote<mojom::FrameDocumentHost> host_;
  base::WeakPtrFactory<FrameDocumentRenderer> weak_factory_{this};
};

}  // namespace content

#endif  // PLATFORM_CONTENT_RENDERER_FRAME_DOCUMENT_RENDERER_H_
