#ifndef PLATFORM_BLINK_RENDERER_PAGE_WINDOWS_H_
#define PLATFORM_BLINK_RENDERER_PAGE_WINDOWS_H_

#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-local-handle.h>
#include <v8-persistent-handle.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/blink/public/common/messaging/cloneable_message.h"
#include "platform/blink/renderer/page_navigation_request.h"
#include "platform/network/url/gurl.h"

namespace blink {

class WebLocalFrame;

// The windows a frame's scripts reach beyond their own: `open`, `close`,
// `closed`, `opener`, `postMessage`, `parent`, `top`, `frames`, `length`,
// and the iframe elements' `contentWindow` and `contentDocument`. A
// same-origin frame of this renderer is reached as its own window in the
// caller's world; any other window only through a proxy of the caller's
// world that holds nothing but the cross-origin members (`postMessage`,
// `close`, `closed`, `focus`, `blur`, `window`, `self`, `frames`,
// `length`). Messages travel through the browser, which checks where they
// may go. Lives on its frame's thread; owned by its frame.
class PageWindows {
 public:
  explicit PageWindows(WebLocalFrame* frame);
  PageWindows(const PageWindows&) = delete;
  PageWindows& operator=(const PageWindows&) = delete;
  ~PageWindows();

  // Whether this frame's sandbox lets it navigate the window `local` of
  // this renderer, or else `remote` (named as `kPostMessage` names
  // windows): its own frame and those inside it; its top frame with
  // allow-top-navigation (or -by-user-activation while the user acts).
  // A refusal is told in the frame's console.
  bool SandboxAllowsNavigating(WebLocalFrame* local, int32_t remote) const;

  // Puts the members on the window of `context`, a world of the frame.
  void Install(v8::Local<v8::Context> context, int world_id);
  // The document's contexts go: its proxies stop working.
  void Reset();
  // A browser notice (`content::mojom::WindowNotice`).
  void OnNotice(uint32_t notice,
                int32_t window,
                const std::string& origin,
                const std::string& data);
  // A message posted to this window with the ports it transfers.
  void OnMessage(int32_t window,
                 const std::string& origin,
                 const std::string& data,
                 std::vector<MessagePortChannel> ports) {
    DispatchMessage(window, origin, data, std::move(ports));
  }

  // The frame's document loaded: its iframe element in a parent of this
  // renderer hears `load`.
  void FireLoadAtFrameElement();
  // Child frame `index`, in another renderer, loaded (`loaded`) or will
  // not: its iframe hears `load`, and the document's load waits no more.
  void ChildLoadEnded(size_t index, bool loaded);

  int32_t self_id() const { return self_id_; }
  // The ids of a window an opener of this renderer just opened, before the
  // browser tells them.
  void BecomeOpenedWindow(int32_t self_id,
                          int32_t opener_id,
                          const std::string& name) {
    self_id_ = self_id;
    top_id_ = self_id;
    opener_id_ = opener_id;
    if (!name.empty()) {
      name_ = name;
    }
  }
  // The live frames of this renderer, oldest first.
  static std::vector<WebLocalFrame*> LiveFrames();

  // The global a window forwarder (see `WindowForwarder`) stands for now;
  // empty for any other object or when it stands for none.
  static v8::Local<v8::Object> ForwardedGlobal(v8::Local<v8::Object> object);
  // Listeners and properties an opener gave this window's initial empty
  // document, given to its new document when that is of their origin.
  void AdoptCarriedListeners();

  // The origin a frame's scripts run with: its document's, for an about:
  // document its parent's, and in a window still on its initial empty
  // document (or that document's about:blank) its opener's; "null" when
  // opaque.
  static std::string EffectiveOriginOf(WebLocalFrame* frame);

  // The frame's browsing-context name (`window.name`): the one a script
  // set, else its iframe element's `name`; kept across its documents.
  std::string Name() const;
  // The frame of this renderer that `target` names for this frame's
  // navigations: "_self" (or empty) this frame, "_parent" and "_top" its
  // parent and top, or a frame of the same page with that name. Null when
  // there is none here ("_blank" included), or when this frame may not
  // navigate it (`*refused` then true).
  WebLocalFrame* FindTarget(const std::string& target, bool* refused) const;
  // Navigates `target`, a frame found by `FindTarget`, to `url` as a
  // script of this frame asks: through that frame's own navigation road.
  void NavigateTarget(WebLocalFrame* target, const GURL& url) const;
  // The browser's id of the window "_parent" or "_top" names when it is in
  // another renderer (this frame's parent is), else 0.
  int32_t RemoteTarget(const std::string& target) const;
  // Asks the browser to navigate `window` (a browser id, or -1 - i for this
  // frame's i-th iframe), a window of another renderer, as `request` says;
  // script URLs never go to another renderer.
  void NavigateRemoteWindow(int32_t window,
                            const PageNavigationRequest& request) const;
  void NavigateRemoteWindow(int32_t window, const GURL& url) const;

  // Frames of this renderer near this one, for embedder scripts: the
  // opener, the iframe children in document order, the frame of the same
  // page with `name` (this frame's tree), and the child of the first
  // element matching `selector`. Null (empty) for none here.
  WebLocalFrame* OpenerFrame() const;
  // Whether the frame has an opener, here or in another renderer.
  bool has_opener() const { return opener_id_ != 0; }
  // Names the frame as a script setting `window.name` does.
  void set_name(const std::string& name) { name_ = name; }
  std::vector<WebLocalFrame*> ChildFrames() const;
  WebLocalFrame* FindByName(const std::string& name) const;
  WebLocalFrame* ChildForSelector(const std::string& selector) const;
  // The browser's token of the frame, as text; empty until it says.
  const std::string& frame_token() const { return frame_token_; }
  // The frame of this renderer with that token text.
  static WebLocalFrame* FindByToken(const std::string& token);

  // `frames[index]` of a window: the window of its document's iframe of
  // that index, nothing past the last.
  static void IndexedFrame(uint32_t index,
                           const v8::PropertyCallbackInfo<v8::Value>& info);
  // `window[name]` for a name the window lacks: its child frame of that
  // name, else its document's element of that id (or name).
  static void NamedProperty(v8::Local<v8::Name> name,
                            const v8::PropertyCallbackInfo<v8::Value>& info);

 private:
  // Fires `load` at `element`, an iframe of `frame`'s main world.
  static void FireLoadAt(WebLocalFrame* frame, v8::Local<v8::Value> element);
  static PageWindows* FromData(const v8::FunctionCallbackInfo<v8::Value>& info,
                               int32_t* target);
  // A proxy, in `context`, of the window `target` (as the browser knows
  // windows relative to this frame).
  v8::Local<v8::Object> MakeProxy(v8::Local<v8::Context> context,
                                  int32_t target);
  // The window of `target` for a script of `context`: a same-origin
  // frame's own window in the same world, else a proxy; null when none.
  v8::Local<v8::Value> WindowFor(v8::Local<v8::Context> context,
                                 WebLocalFrame* local,
                                 int32_t target);
  // The frame of this renderer whose id the browser gave as `id`.
  static WebLocalFrame* LocalFrameWithId(int32_t id);
  bool SameOriginWith(WebLocalFrame* other) const;
  void DispatchMessage(int32_t source,
                       const std::string& origin,
                       const std::string& data,
                       std::vector<MessagePortChannel> ports = {});

  // The one object, in `context`, of `window`, a window this frame opened
  // or its opener: it forwards to that window's global in the context's
  // world while its document is here and of this frame's origin, and
  // otherwise answers as a proxy of another origin.
  v8::Local<v8::Object> WindowForwarder(v8::Local<v8::Context> context,
                                        int32_t window);
  v8::Local<v8::Object> LiveGlobalOf(int32_t window, int world_id);
  static PageWindows* FromSerial(double serial);
  static bool ForwarderData(v8::Isolate* isolate,
                            v8::Local<v8::Value> data,
                            PageWindows** self,
                            int32_t* window,
                            int* world_id);
  static bool ForwardTarget(const v8::FunctionCallbackInfo<v8::Value>& info,
                            v8::Local<v8::Object>* live,
                            v8::Local<v8::Object>* other);
  static void ForwardGet(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void ForwardSet(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void ForwardHas(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void ForwardDelete(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void ForwardOwnKeys(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void ForwardDescriptor(
      const v8::FunctionCallbackInfo<v8::Value>& info);
  static void ForwardDefine(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void ForwardPrototype(const v8::FunctionCallbackInfo<v8::Value>& info);
  // A document's `defaultView` read by another window's script is the
  // object that window reached this one by (see `WindowForwarder`).
  void InstallDefaultView(v8::Local<v8::Context> context, int world_id);
  static void DefaultView(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void CarryListener(const v8::FunctionCallbackInfo<v8::Value>& info);

  static void Open(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Close(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Focus(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Closed(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void PostMessage(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Nothing(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Opener(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void SetOpener(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Parent(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Top(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Length(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void ContentWindow(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void ContentDocument(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void GetName(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void SetName(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void SetProxyLocation(const v8::FunctionCallbackInfo<v8::Value>& info);
  // The number of iframes in the frame's document.
  int FrameCount() const;
  // Whether this frame may navigate `target`: one of its origin, one of
  // its ancestors, or one inside it; and its sandbox allows it.
  bool MayNavigate(WebLocalFrame* target) const;

  // The iframe child of this frame in this renderer for the element
  // `element` of `context`'s world, with its index; null when it has none
  // here (the index is still set when the element is an iframe).
  WebLocalFrame* ChildForElement(v8::Local<v8::Context> context,
                                 v8::Local<v8::Value> element,
                                 int* index);

  WebLocalFrame* const frame_;
  // Tells this object apart from any made later at the same address.
  const double serial_;
  int32_t self_id_ = 0;
  int32_t parent_id_ = 0;
  int32_t top_id_ = 0;
  int32_t opener_id_ = 0;
  // A listener an opener added to this window on its initial empty
  // document, from a frame of `origin`.
  struct CarriedListener {
    int world_id = 0;
    std::string origin;
    v8::Global<v8::Value> type;
    v8::Global<v8::Value> callback;
    v8::Global<v8::Value> options;
    // Its place among what was carried.
    size_t order = 0;
  };
  std::vector<CarriedListener> carried_;
  // A property an opener set on this window on its initial empty document
  // (an expando or an event handler), from a frame of `origin`.
  struct CarriedProperty {
    int world_id = 0;
    std::string origin;
    v8::Global<v8::Value> key;
    v8::Global<v8::Value> value;
    size_t order = 0;
  };
  std::vector<CarriedProperty> carried_properties_;
  size_t carried_count_ = 0;
  // Keeps `key` = `value`, set by the frame `setter` on this window's
  // initial empty document, for its next document.
  void CarryProperty(PageWindows* setter,
                     int world_id,
                     v8::Local<v8::Object> global,
                     v8::Local<v8::Value> key,
                     v8::Local<v8::Value> value);
  // The forwarders this frame's worlds hold, by world and window.
  std::map<std::pair<int, int32_t>, v8::Global<v8::Object>> forwarders_;
  // The world contexts they were made in, by world.
  std::map<int, v8::Global<v8::Context>> forwarder_contexts_;
  // The windows this frame opened.
  std::set<int32_t> opened_;
  // The window asked to close, which it may as a window a page opened.
  bool closing_ = false;
  // Windows this frame reached that the browser said closed.
  std::set<int32_t> closed_;
  // The name a script gave the frame.
  std::optional<std::string> name_;
  std::string frame_token_;
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_WINDOWS_H_
