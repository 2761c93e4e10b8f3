#ifndef PLATFORM_CONTENT_COMMON_FRAME_DOCUMENT_IPC_H_
#define PLATFORM_CONTENT_COMMON_FRAME_DOCUMENT_IPC_H_

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/blink/public/common/loader/url_loader_factory_bundle.h"
#include "platform/content/public/common/page_screen.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/validation.h"
#include "platform/mojo/core/handle.h"

namespace content::mojom {

using content::PageScreen;

// The browser's notices to a frame about the windows it can reach. A
// window is known by the browser's id of its browsing context (the frame
// tree node), stable across its documents.
enum class WindowNotice : uint32_t {
  // Before a document commits: `window` is the frame's own id; `data` the
  // ids of its parent, its top frame and its opener, space-separated (0
  // for none); `origin` the opener's origin, when it has one.
  kFrameIds = 0,
  // A message posted to the frame's window: `window` the sender's id,
  // `origin` its document's origin, `data` the structured clone.
  kMessage = 1,
  // `window`, a window this frame reached, closed.
  kClosed = 2,
  // Before a document commits: `data` the frame's token as text.
  kFrameToken = 3,
  // A child frame of the frame's document, in another renderer, loaded or
  // will not: `window` its place among the document's child frames,
  // `data` "loaded" or "ended" (its renderer ended, or its navigation did
  // without a document).
  kChildLoad = 4,
  // Before a document commits: `data` its referrer (empty for none) and
  // its response's Last-Modified header (empty without one), on two lines.
  kDocumentFacts = 5,
  // A BroadcastChannel message from a document of `origin` (as the
  // browser knows it): `window` the byte length of the channel's name,
  // `data` that name, then the structured clone.
  kBroadcast = 6,
  // The answer to a web-lock request or query of the frame's document:
  // `window` the request's id, `data` "granted", "unavailable", "stolen",
  // "refused", or a query's answer as JSON.
  kWebLock = 7,
};
inline constexpr uint32_t kWindowNoticeCount = 8;

// From the browser to a renderer process, over a pipe of its own: the
// documents its frames commit, each frame known by its routing id and each
// of its documents by a number the browser gives.
//
//   0 CommitDocument(int32 routing_id, uint32 document, string url,
//                    string body)
//   1 DeleteFrame(int32 routing_id)
//   2 CreateFrame(int32 routing_id, int32 parent_routing_id,
//                 uint32 index_in_parent, array<string> enabled_fields)
//   3 RunScript(int32 routing_id, uint32 request, int32 world_id,
//               uint32 flags, string script)
//   4 UpdateSubresourceLoaderFactories(int32 routing_id,
//         handle<URLLoaderFactory>? default_factory, array<string> schemes,
//         array<handle<URLLoaderFactory>> scheme_factories)
//   5 DeliverWindowNotice(int32 routing_id, WindowNotice notice,
//                         int32 window, string origin, string data)
//   6 UpdatePageMedia(int32 routing_id, uint32 width, uint32 height,
//                     uint32 flags, double zoom_level,
//                     double device_scale_factor)
//   7 UpdateDocumentHistory(int32 routing_id, DocumentHistoryStep step,
//                           int32 index, int32 length, string url,
//                           string state)
//   8 UpdatePageState(int32 routing_id, uint32 flags, string user_agent,
//                     array<string> languages, uint32 refresh_millihertz)
//   9 CopyPageSurface(int32 routing_id, uint32 request, int32 x, int32 y,
//                     int32 width, int32 height, uint32 output_width,
//                     uint32 output_height, uint32 zoom_permille,
//                     uint32 background, uint32 damage_key,
//                     uint32 held_frame, uint32 flags)
//  10 DispatchPageInput(int32 routing_id, int32 x, int32 y,
//                       array<string> fields)
//  11 PrintPageToPdf(int32 routing_id, uint32 request,
//                    array<string> params)
//  12 DeliverWindowMessage(int32 routing_id, int32 window, string origin,
//                          string data, array<handle<MessagePort>> ports)
//  13 CallMethod(int32 routing_id, uint32 request, int32 world_id,
//                uint32 text_arguments, string object, string method,
//                array<string> arguments)
//  14 UpdatePageScreen(int32 routing_id, int32 window_x, int32 window_y,
//                      uint32 window_width, uint32 window_height,
//                      int32 screen_x, int32 screen_y, uint32 screen_width,
//                      uint32 screen_height, int32 work_x, int32 work_y,
//                      uint32 work_width, uint32 work_height,
//                      uint32 color_depth, uint32 rotation,
//                      double device_scale_factor, double scale)
//  15 RequestAccessibilityTree(int32 routing_id, uint32 request)
class FrameDocumentCommitter {
 public:
  static constexpr const char* Name_ = "content.mojom.FrameDocumentCommitter";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kCommitDocumentId =
      mojo::HashMethodId("content.mojom.FrameDocumentCommitter.CommitDocument");
  static constexpr uint32_t kDeleteFrameId =
      mojo::HashMethodId("content.mojom.FrameDocumentCommitter.DeleteFrame");
  static constexpr uint32_t kCreateFrameId =
      mojo::HashMethodId("content.mojom.FrameDocumentCommitter.CreateFrame");
  static_assert(kCommitDocumentId != kDeleteFrameId);
  static_assert(kCreateFrameId != kCommitDocumentId &&
                kCreateFrameId != kDeleteFrameId);
  static constexpr uint32_t kRunScriptId =
      mojo::HashMethodId("content.mojom.FrameDocumentCommitter.RunScript");
  static constexpr uint32_t kUpdateSubresourceLoaderFactoriesId =
      mojo::HashMethodId(
          "content.mojom.FrameDocumentCommitter."
          "UpdateSubresourceLoaderFactories");
  static constexpr uint32_t kDeliverWindowNoticeId = mojo::HashMethodId(
      "content.mojom.FrameDocumentCommitter.DeliverWindowNotice");
  static constexpr uint32_t kUpdateDocumentHistoryId = mojo::HashMethodId(
      "content.mojom.FrameDocumentCommitter.UpdateDocumentHistory");
  static constexpr uint32_t kUpdatePageMediaId = mojo::HashMethodId(
      "content.mojom.FrameDocumentCommitter.UpdatePageMedia");

  static constexpr uint32_t kUpdatePageStateId = mojo::HashMethodId(
      "content.mojom.FrameDocumentCommitter.UpdatePageState");
  static constexpr uint32_t kCopyPageSurfaceId = mojo::HashMethodId(
      "content.mojom.FrameDocumentCommitter.CopyPageSurface");
  static constexpr uint32_t kDispatchPageInputId = mojo::HashMethodId(
      "content.mojom.FrameDocumentCommitter.DispatchPageInput");
  static constexpr uint32_t kPrintPageToPdfId =
      mojo::HashMethodId("content.mojom.FrameDocumentCommitter.PrintPageToPdf");
  static constexpr uint32_t kDeliverWindowMessageId = mojo::HashMethodId(
      "content.mojom.FrameDocumentCommitter.DeliverWindowMessage");
  static constexpr uint32_t kCallMethodId =
      mojo::HashMethodId("content.mojom.FrameDocumentCommitter.CallMethod");
  static constexpr uint32_t kUpdatePageScreenId = mojo::HashMethodId(
      "content.mojom.FrameDocumentCommitter.UpdatePageScreen");
  static constexpr uint32_t kRequestAccessibilityTreeId = mojo::HashMethodId(
      "content.mojom.FrameDocumentCommitter.RequestAccessibilityTree");

  virtual ~FrameDocumentCommitter() = default;

  // Replaces the frame's document (making the frame when it is new).
  virtual void CommitDocument(int32_t routing_id,
                              uint32_t document,
                              const std::string& url,
                              const std::string& body) = 0;
  virtual void DeleteFrame(int32_t routing_id) = 0;
  // Makes the frame before its first document: a child of the frame with
  // `parent_routing_id` (0 for a main frame, or a parent in another
  // process), the `index_in_parent`th iframe of the parent's document,
  // whose page preferences turn on the embedder fields named.
  virtual void CreateFrame(int32_t routing_id,
                           int32_t parent_routing_id,
                           uint32_t index_in_parent,
                           const std::vector<std::string>& enabled_fields) = 0;
  // Runs `script` in the frame's world `world_id` (`kScriptRun...` flags);
  // the answer comes back as a `kScriptResult` report with the request.
  virtual void RunScript(int32_t routing_id,
                         uint32_t request,
                         int32_t world_id,
                         uint32_t flags,
                         const std::string& script) = 0;
  // Calls `object.method(...arguments)` on the global of the frame's world
  // `world_id`, no script compiled. Argument i is a string given as its
  // bytes when bit i of `text_arguments` is set, else JSON text; the answer
  // comes back as `RunScript`'s does.
  virtual void CallMethod(int32_t routing_id,
                          uint32_t request,
                          int32_t world_id,
                          uint32_t text_arguments,
                          const std::string& object,
                          const std::string& method,
                          const std::vector<std::string_view>& arguments) = 0;
  // The factories the frame's next documents load their subresources
  // through; sent before the commit they are for.
  virtual void UpdateSubresourceLoaderFactories(
      int32_t routing_id,
      blink::PendingURLLoaderFactoryBundle factories) = 0;
  // What the browser tells a frame of the windows it can reach; see
  // `WindowNotice`.
  virtual void DeliverWindowNotice(int32_t routing_id,
                                   WindowNotice notice,
                                   int32_t window,
                                   const std::string& origin,
                                   const std::string& data) = 0;
  // What the frame's media queries see: its viewport's size in view
  // pixels, the `kPageMedia...` flags and the page's zoom level (its CSS
  // pixels are that many view pixels); sent before the commit of each of
  // its documents and whenever one changes. Ignored by default.
  virtual void UpdatePageMedia(int32_t /*routing_id*/,
                               uint32_t /*width*/,
                               uint32_t /*height*/,
                               uint32_t /*flags*/,
                               double /*zoom_level*/,
                               double /*device_scale_factor*/) {}
  // The window that shows the frame's page and the display it is on (see
  // `PageScreen`; the rotation in degrees); sent before each commit and
  // again on a change. Ignored by default.
  virtual void UpdatePageScreen(int32_t /*routing_id*/,
                                const PageScreen& /*screen*/) {}
  // The frame's place in the session history moved (see
  // `DocumentHistoryStep`); `index` and `length` are the history's.
  // Ignored by default.
  virtual void UpdateDocumentHistory(int32_t /*routing_id*/,
                                     uint32_t /*step*/,
                                     int32_t /*index*/,
                                     int32_t /*length*/,
                                     const std::string& /*url*/,
                                     const std::string& /*state*/) {}
  // What the frame's page is told of its contents and of the machine:
  // whether it is hidden and the machine offline (`kPageState...` flags),
  // the contents' user agent, the accepted languages, most preferred
  // first, and the display's refresh rate (0 when the display does not
  // say). Sent before each commit and again on a change. Ignored by
  // default.
  virtual void UpdatePageState(int32_t /*routing_id*/,
                               uint32_t /*flags*/,
                               const std::string& /*user_agent*/,
                               const std::vector<std::string>& /*languages*/,
                               uint32_t /*refresh_millihertz*/) {}
  // Lays the frame's document out and paints the region (x, y, width,
  // height) of its view, in view pixels (an empty region: the whole view),
  // into `output_width` x `output_height` pixels at the page's zoom; the
  // answer comes back as a `kPageSurface` report with the request. The
  // view shows `background` (ARGB) behind the page's own. A `damage_key`
  // other than 0 names a stream of frames: the report then also carries
  // the part that differs from the stream's last frame. `held_frame` is
  // the stream's frame the browser holds (0: none): when it is the
  // stream's last, only the changed part's pixels cross. With
  // `kSurfaceShared` in `flags` a changed frame comes whole in shared
  // memory, with `FrameDocumentHost::DidPaintFrame`, in the region of the
  // slot the flags name.
  // Ignored by default.
  virtual void CopyPageSurface(int32_t /*routing_id*/,
                               uint32_t /*request*/,
                               int32_t /*x*/,
                               int32_t /*y*/,
                               int32_t /*width*/,
                               int32_t /*height*/,
                               uint32_t /*output_width*/,
                               uint32_t /*output_height*/,
                               uint32_t /*zoom_permille*/,
                               uint32_t /*background*/,
                               uint32_t /*damage_key*/,
                               uint32_t /*held_frame*/,
                               uint32_t /*flags*/) {}
  // An input event for the page at (x, y) of its view, in CSS pixels;
  // `fields` are the DOM event's kind ("mousedown", "mouseup",
  // "mousemove", "keydown", "keyup" or "char"), button name, key, code,
  // text and space-separated modifier names. The kind "preferredsize"
  // (other fields empty) is no event: it turns preferred-size mode on for
  // the frame; "focusedge" focuses the page's first focusable element (its
  // last with the text "reverse"); "focusdocument" gives the frame's
  // document the focus of its local tree (no element of it); "focuschild"
  // puts the document's focus on its iframe at the place the button field
  // holds, whose frame is in another renderer and took the focus;
  // "focusafter" moves it on from that iframe as Tab (Shift+Tab with the
  // text "reverse") would. Ignored by default.
  virtual void DispatchPageInput(int32_t /*routing_id*/,
                                 int32_t /*x*/,
                                 int32_t /*y*/,
                                 const std::vector<std::string>& /*fields*/) {}
  // Prints the frame's document to a PDF with the encoded print
  // parameters (`print_to_pdf::EncodeParams`, then the title and URL the
  // header and footer show); the answer comes back through
  // `FrameDocumentHost::DidPrintPdf` with the request. Ignored by default.
  virtual void PrintPageToPdf(int32_t /*routing_id*/,
                              uint32_t /*request*/,
                              const std::vector<std::string>& /*params*/) {}
  // The accessibility tree of the frame's document; the answer comes back
  // as a `kAccessibilityTree` report with the request. Ignored by default.
  virtual void RequestAccessibilityTree(int32_t /*routing_id*/,
                                        uint32_t /*request*/) {}
  // A message posted to the frame's window with the message ports it
  // transfers (as `kMessage`: `window` the sender's id, `origin` its
  // document's origin). Ignored by default, which closes the ports.
  virtual void DeliverWindowMessage(
      int32_t /*routing_id*/,
      int32_t /*window*/,
      const std::string& /*origin*/,
      const std::string& /*data*/,
      std::vector<mojo::ScopedMessagePipeHandle> /*ports*/) {}
};

// What `UpdateDocumentHistory` tells the frame's document.
enum class DocumentHistoryStep : uint32_t {
  // Where the document stands in the history, and its entry's serialised
  // `state` (the one it had when the history comes back to it).
  kEntries = 0,
  // The main script loaded a fragment of the document: `url`.
  kFragment = 1,
  // Back, forward or go to an entry of the document: `url` and its
  // serialised `state`.
  kTraversal = 2,
  // Fire beforeunload; the answer comes as `kBeforeUnloadAnswer`.
  kBeforeUnload = 3,
};
inline constexpr uint32_t kDocumentHistoryStepCount = 4;

inline constexpr uint32_t kPageMediaDark = 1;
// `CopyPageSurface` flags.
inline constexpr uint32_t kSurfaceShared = 1;
// A shared stream's frame goes into the region of the slot above this
// shift, one the browser holds no frame of; below `kSurfaceSlots`.
inline constexpr uint32_t kSurfaceSlotShift = 8;
inline constexpr uint32_t kSurfaceSlots = 16;
// The screen emulated is a phone's.
inline constexpr uint32_t kPageMediaMobile = 2;

inline constexpr uint32_t kPageStateHidden = 1;
inline constexpr uint32_t kPageStateOffline = 2;
// The page has the input focus and its focused frame is this one: the
// frame's window is the focused window.
inline constexpr uint32_t kPageStateFocused = 4;
// The page has the input focus and it is in this frame or one below it.
inline constexpr uint32_t kPageStateFocusWithin = 8;
// The page's animated images play once and keep their last frame; show
// their first frame only.
inline constexpr uint32_t kPageStateAnimateOnce = 16;
inline constexpr uint32_t kPageStateNoAnimation = 32;

inline constexpr uint32_t kScriptRunUserGesture = 1;
inline constexpr uint32_t kScriptRunWaitForPromise = 2;
inline constexpr uint32_t kScriptRunHonorSettings = 4;

class FrameDocumentCommitter::Proxy_ : public FrameDocumentCommitter {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}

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
                           WindowNotice notice,
                           int32_t window,
                           const std::string& origin,
                           const std::string& data) override;
  void UpdateDocumentHistory(int32_t routing_id,
                             uint32_t step,
                             int32_t index,
                             int32_t length,
                             const std::string& url,
                             const std::string& state) override;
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
  void UpdatePageScreen(int32_t routing_id, const PageScreen& screen) override;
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
  void RequestAccessibilityTree(int32_t routing_id, uint32_t request) override;
  void DeliverWindowMessage(
      int32_t routing_id,
      int32_t window,
      const std::string& origin,
      const std::string& data,
      std::vector<mojo::ScopedMessagePipeHandle> ports) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class FrameDocumentCommitter::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(FrameDocumentCommitter* impl) : impl_(impl) {}
  FrameDocumentCommitter* impl() const { return impl_; }

  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  FrameDocumentCommitter* const impl_;  // Outlives the stub's bindings.
};

// What a frame's document reports; the engine's order is the document's.
enum class FrameDocumentEvent : uint32_t {
  // text: the iframe's URL; items: its name, its srcdoc and its sandbox
  // attribute; value: bit 0 when it has a srcdoc, bit 1 when it has a
  // sandbox attribute.
  kChildFrame = 0,
  // text: the title.
  kTitle = 1,
  // value: the colour as ARGB when has_value.
  kThemeColor = 2,
  kContentLoaded = 3,
  // items: URL, icon type number, sizes; three per icon.
  kFavicons = 4,
  kLoaded = 5,
  // text: the link's URL; value: the navigation policy; items: the
  // method, the body, its content type, "replace" or empty, the
  // beforeunload answer ("proceed", "refuse" or empty when not asked) and
  // the referrer policy's token (empty: the document's).
  kNavigate = 6,
  // value: the script run's request; has_value: it succeeded; text: its
  // result (or thrown value) as JSON, empty when that does not convert;
  // items: for a thrown error object, its name, message and stack.
  // Answers any document of the frame.
  kScriptResult = 7,
  // value: the level (verbose 0 to error 3); text: the message; items: the
  // line number and the source's URL.
  kConsoleMessage = 8,
  // text: the document's new URL; value: the `blink::SameDocumentKind`;
  // items: the entry's serialised state.
  kSameDocumentNavigation = 9,
  // value: the history offset as a signed number; 0 reloads.
  kHistoryTraversal = 10,
  // value: 1 when the window has beforeunload listeners, else 0.
  kBeforeUnloadListeners = 11,
  // value: 1 when the page lets itself be unloaded.
  kBeforeUnloadAnswer = 12,
  // value: the window to close, 0 for the frame's own.
  kCloseWindow = 13,
  // value: the target window (0: the frame's own; -1 - i as uint32: its
  // i-th iframe); text: the structured clone; items: the target origin
  // ("*", "/" or an origin).
  kPostMessage = 14,
  // value: the surface copy's request; has_value: it was painted; text:
  // the pixels, 32-bit premultiplied, rows without padding; items: the
  // width and the height. Answers any document of the frame.
  kPageSurface = 15,
  // items: the page's drag regions, each "1 x y width height" (draggable)
  // or "0 x y width height" (excluded from dragging).
  kDraggableRegions = 16,
  // No longer sent: PDF prints answer through
  // `FrameDocumentHost::DidPrintPdf`. Dropped.
  kPrintedPdf = 17,
  // text: what the page's cut or copy put on the clipboard; taken only as
  // the answer of an editing command the browser sent.
  kClipboardText = 18,
  // value: the window a script navigates, in another renderer (as
  // `kPostMessage` names windows); text: the URL; items: none, or a form's
  // "POST", its body and its type. The browser decides whether the frame
  // may navigate it, and asks that window's beforeunload.
  kNavigateWindow = 19,
  // value: the engine's cursor type the pointer is over now (as int32);
  // for a custom one (45), text: its pixels, 32-bit premultiplied, rows
  // without padding; items: the width, height and hotspot x and y.
  // From whichever document the frame has.
  kCursor = 20,
  // items: the width and height of the whole document as laid out, in
  // preferred-size mode, each time it changes. From the main frame's
  // current document.
  kPreferredSize = 21,
  // value: 1 when Shift+Tab (else Tab) moved the focus out of the first
  // (else last) of the page's focusable elements. From the main frame's
  // current document.
  kTakeFocus = 22,
  // value: 1 when the page prevented the key-down the browser sent it (0
  // when it left it). One per key-down, in the order they were sent. From
  // the main frame.
  kKeyDownResult = 23,
  // The user asked for the context menu and the page let it open. items:
  // x and y; "editable" or ""; "spellcheck" or "" (whether the field's
  // spelling is checked); the selected text; the misspelled word under
  // the pointer or "", then its suggestions. From the frame's current document.
  kContextMenu = 24,
  // The frame's document took the focus of its local frame tree (a click,
  // a script's focus() or Tab put it there).
  kFocusedFrame = 25,
  // value: 1 when the frame's document has a selection now, else 0; sent
  // when that changed.
  kSelectionChanged = 26,
  // value: the place of the child frame whose iframe a script took out of
  // the document; the later ones move up a place.
  kChildFrameRemoved = 27,
  // value: the place of the child frame whose iframe a script gave a new
  // srcdoc; text: that srcdoc.
  kChildFrameSrcdoc = 28,
  // text: a BroadcastChannel message (a structured clone); items: the
  // channel's name. The browser hands it to the documents of the frame's
  // origin in the same session in other renderers.
  kBroadcast = 29,
  // A dedicated worker of the frame's document: value its id in the frame;
  // has_value: it started (its first script not yet run), else it ended;
  // text: its script's URL; items: its name, then "waiting" when its first
  // script waits for a debugger. From any document of the frame.
  kDedicatedWorker = 30,
  // A script focused a window (as `kPostMessage` names windows): its own
  // frame's, or another it reached. The browser focuses a frame at once;
  // it raises a top window only while the sender has the user's
  // activation.
  kFocusWindow = 31,
  // The frame's document put its focus on an iframe whose frame is in
  // another renderer. value: that iframe's place; text: "forward" (else
  // "reverse") when Tab (else Shift+Tab) entered it, so the focus goes on
  // to its first (else last) element; "" when the frame only takes the
  // focus (a click, a script).
  kFocusChildFrame = 32,
  // text: the referrer policy the document's page set (a meta element's
  // token); the browser takes it for the frames and windows it opens.
  // With has_value, the `referrerpolicy` of the iframe whose child frame
  // (at place `value`) is reported next, for that frame's first
  // navigation.
  kReferrerPolicy = 33,
  // value: the tree request; has_value: the frame has a document; text:
  // its nodes in tree order as JSON, each [depth, [properties]].
  kAccessibilityTree = 34,
  // value: the place of the child frame whose iframe a script gave a new
  // sandbox attribute (has_value), or took it from; text: its value. The
  // browser applies it from the frame's next navigation.
  kChildFrameSandbox = 35,
  // items: per iframe of the document, in tree order, "x y width height"
  // of its content area in the frame's client coordinates as laid out, or
  // "" for one that shows nowhere or takes no pointer events. Each time
  // they changed, once the browser asked.
  kChildFrameBoxes = 36,
  // value: the id of a web-lock request or query; items: what it asks
  // (see `content::OnWebLockEvent`).
  kWebLock = 37,
  // The answer to a request for the image at a point. has_value: there
  // was one; text: its pixels, 32-bit premultiplied, rows without
  // padding; items: the width and the height. From any document of the
  // frame; taken only as an answer the browser waits for.
  kClipboardImage = 38,
};
inline constexpr uint32_t kFrameDocumentEventCount = 39;

// From a renderer process to the browser; channel-associated. `document`
// is the number the document was committed with.
//
//   0 DidReport(int32 routing_id, FrameDocumentEvent event, uint32 value,
//               uint32 document, bool has_value, string text,
//               array<string> items)
//   1 OpenWindow(int32 routing_id, uint32 document, string url,
//                string name, string features)
//         => (int32 window, int32 local_routing_id)
//   2 GetDocumentCookie(int32 routing_id, uint32 document)
//         => (string cookie)
//   3 SetDocumentCookie(int32 routing_id, uint32 document, string line)
//         => ()
//   4 PostWindowMessage(int32 routing_id, uint32 document, int32 target,
//                       string target_origin, string data,
//                       array<handle<MessagePort>> ports)
//   5 DidPrintPdf(int32 routing_id, uint32 request, int32 result,
//                 handle<shared_buffer>? region, uint64 data_size)
//   6 DidPaintFrame(int32 routing_id, uint32 request,
//                   handle<shared_buffer> region, uint32 width,
//                   uint32 height, int32 damage_x, int32 damage_y,
//                   int32 damage_width, int32 damage_height)
//
// `OpenWindow` blocks the page, as the script's call does: `window` is the
// new window's id when the browser opened one the page may reach, else 0;
// `local_routing_id` the routing id its top frame will have in the caller's
// own renderer when the browser put it there (the caller makes that frame
// at once, on its initial empty document), else 0.
// The cookie calls block too, so that a cookie the page set goes with its
// next request: the browser decides the document's URL and answers "" (and
// stores nothing) for a document that has no cookies. `PostWindowMessage`
// is `kPostMessage` with the message ports the message transfers.
// `DidPrintPdf` answers a PDF print of any document of the frame: the result
// (a `print_to_pdf::PdfPrintResult`) and, on success, the document's first
// `data_size` bytes in `region`.
class FrameDocumentHost {
 public:
  static constexpr const char* Name_ = "content.mojom.FrameDocumentHost";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kDidReportId =
      mojo::HashMethodId("content.mojom.FrameDocumentHost.DidReport");
  static constexpr uint32_t kOpenWindowId =
      mojo::HashMethodId("content.mojom.FrameDocumentHost.OpenWindow");

  static constexpr uint32_t kGetDocumentCookieId =
      mojo::HashMethodId("content.mojom.FrameDocumentHost.GetDocumentCookie");
  static constexpr uint32_t kSetDocumentCookieId =
      mojo::HashMethodId("content.mojom.FrameDocumentHost.SetDocumentCookie");
  static constexpr uint32_t kPostWindowMessageId =
      mojo::HashMethodId("content.mojom.FrameDocumentHost.PostWindowMessage");
  static constexpr uint32_t kDidPrintPdfId =
      mojo::HashMethodId("content.mojom.FrameDocumentHost.DidPrintPdf");
  static constexpr uint32_t kDidPaintFrameId =
      mojo::HashMethodId("content.mojom.FrameDocumentHost.DidPaintFrame");

  using OpenWindowCallback =
      base::OnceCallback<void(int32_t window, int32_t local_routing_id)>;
  using GetDocumentCookieCallback =
      base::OnceCallback<void(const std::string& cookie)>;
  using SetDocumentCookieCallback = base::OnceClosure;

  virtual ~FrameDocumentHost() = default;

  virtual void DidReport(int32_t routing_id,
                         FrameDocumentEvent event,
                         uint32_t value,
                         uint32_t document,
                         bool has_value,
                         const std::string& text,
                         const std::vector<std::string>& items) = 0;
  virtual void OpenWindow(int32_t routing_id,
                          uint32_t document,
                          const std::string& url,
                          const std::string& name,
                          const std::string& features,
                          OpenWindowCallback callback) = 0;
  // The blocking form, which only a proxy offers: false (`window`
  // untouched) when the browser side went.
  virtual bool OpenWindow(int32_t routing_id,
                          uint32_t document,
                          const std::string& url,
                          const std::string& name,
                          const std::string& features,
                          int32_t* window,
                          int32_t* local_routing_id);
  // Answer "" and store nothing by default.
  virtual void GetDocumentCookie(int32_t /*routing_id*/,
                                 uint32_t /*document*/,
                                 GetDocumentCookieCallback callback) {
    std::move(callback).Run(std::string());
  }
  virtual void SetDocumentCookie(int32_t /*routing_id*/,
                                 uint32_t /*document*/,
                                 const std::string& /*line*/,
                                 SetDocumentCookieCallback callback) {
    std::move(callback).Run();
  }
  // The blocking forms, which only a proxy offers: false when the browser
  // side went.
  virtual bool GetDocumentCookie(int32_t routing_id,
                                 uint32_t document,
                                 std::string* cookie);
  virtual bool SetDocumentCookie(int32_t routing_id,
                                 uint32_t document,
                                 const std::string& line);
  // Dropped by default, which closes the ports.
  virtual void PostWindowMessage(
      int32_t /*routing_id*/,
      uint32_t /*document*/,
      int32_t /*target*/,
      const std::string& /*target_origin*/,
      const std::string& /*data*/,
      std::vector<mojo::ScopedMessagePipeHandle> /*ports*/) {}
  // Dropped by default.
  virtual void DidPrintPdf(int32_t /*routing_id*/,
                           uint32_t /*request*/,
                           int32_t /*result*/,
                           mojo::SharedMemoryRegion /*region*/,
                           uint64_t /*data_size*/) {}
  // A shared frame of a `CopyPageSurface` stream: `region` holds its
  // `width` x `height` 32-bit pixels, `damage_*` what changed. Dropped by
  // default.
  virtual void DidPaintFrame(int32_t /*routing_id*/,
                             uint32_t /*request*/,
                             mojo::SharedMemoryRegion /*region*/,
                             uint32_t /*width*/,
                             uint32_t /*height*/,
                             int32_t /*damage_x*/,
                             int32_t /*damage_y*/,
                             int32_t /*damage_width*/,
                             int32_t /*damage_height*/) {}
};

class FrameDocumentHost::Proxy_ : public FrameDocumentHost {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}

  void DidReport(int32_t routing_id,
                 FrameDocumentEvent event,
                 uint32_t value,
                 uint32_t document,
                 bool has_value,
                 const std::string& text,
                 const std::vector<std::string>& items) override;
  void OpenWindow(int32_t routing_id,
                  uint32_t document,
                  const std::string& url,
                  const std::string& name,
                  const std::string& features,
                  OpenWindowCallback callback) override;
  bool OpenWindow(int32_t routing_id,
                  uint32_t document,
                  const std::string& url,
                  const std::string& name,
                  const std::string& features,
                  int32_t* window,
                  int32_t* local_routing_id) override;
  bool GetDocumentCookie(int32_t routing_id,
                         uint32_t document,
                         std::string* cookie) override;
  bool SetDocumentCookie(int32_t routing_id,
                         uint32_t document,
                         const std::string& line) override;
  void PostWindowMessage(
      int32_t routing_id,
      uint32_t document,
      int32_t target,
      const std::string& target_origin,
      const std::string& data,
      std::vector<mojo::ScopedMessagePipeHandle> ports) override;

  void DidPrintPdf(int32_t routing_id,
                   uint32_t request,
                   int32_t result,
                   mojo::SharedMemoryRegion region,
                   uint64_t data_size) override;
  void DidPaintFrame(int32_t routing_id,
                     uint32_t request,
                     mojo::SharedMemoryRegion region,
                     uint32_t width,
                     uint32_t height,
                     int32_t damage_x,
                     int32_t damage_y,
                     int32_t damage_width,
                     int32_t damage_height) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class FrameDocumentHost::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(FrameDocumentHost* impl) : impl_(impl) {}
  FrameDocumentHost* impl() const { return impl_; }

  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  FrameDocumentHost* const impl_;  // Outlives the stub's bindings.
};

}  // namespace content::mojom

#endif  // PLATFORM_CONTENT_COMMON_FRAME_DOCUMENT_IPC_H_
