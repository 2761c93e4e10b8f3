#ifndef PLATFORM_BLINK_RENDERER_PAGE_WEBSOCKET_H_
#define PLATFORM_BLINK_RENDERER_PAGE_WEBSOCKET_H_

#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-local-handle.h>

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/public/common/websockets/websocket_connector_ipc.h"
#include "platform/blink/renderer/first_read_globals.h"
#include "platform/blink/renderer/page_script_class.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/url/gurl.h"

namespace blink {

class WebLocalFrame;

// A value of a socket's event, as it goes to a worker's thread: text, a
// number, a boolean or a binary message's bytes.
struct SocketEventValue {
  enum class Kind { kText, kNumber, kBoolean, kBytes };
  Kind kind = Kind::kText;
  std::string text;  // The text, or the bytes.
  double number = 0;
};

// The page's `WebSocket` of one frame: each socket is opened through the
// frame's connector in the browser, which opens it in the frame's name
// (its origin, its session's network, the runtime's interception), and
// then speaks over the connection the network hands back. Messages are
// passed to the page whole. Owned by its frame; main thread.
class PageWebSockets {
 public:
  explicit PageWebSockets(WebLocalFrame* frame);
  // Sockets of no frame (a shared worker's, on its renderer's main thread,
  // `isolate` that thread's): `bind` asks the browser for a connector,
  // which opens them for the worker's origin.
  using ConnectorBinder = base::RepeatingCallback<void(
      mojo::PendingReceiver<mojom::WebSocketConnector>)>;
  PageWebSockets(v8::Isolate* isolate, ConnectorBinder bind);
  PageWebSockets(const PageWebSockets&) = delete;
  PageWebSockets& operator=(const PageWebSockets&) = delete;
  ~PageWebSockets();

  // Puts `WebSocket` on the context's global, a window context, now or
  // when it first reads it.
  void Install(v8::Local<v8::Context> context,
               InstallTime time = InstallTime::kNow);
  // The same class in another context (a dedicated worker's) over its own
  // natives `{parse, connect, send, close}` bound with `self`.
  static void InstallClass(v8::Local<v8::Context> context,
                           void* self,
                           std::span<const NativeMethod> methods);
  // The socket URL `text` names against `base`, in `socket_url`; else the
  // text of the SyntaxError it makes.
  static std::string ParseSocketUrl(const GURL& base,
                                    const std::string& text,
                                    GURL* socket_url);
  // Closes every socket; their objects hear nothing more, as a gone
  // document's do.
  void Reset();

  // A dedicated worker's socket, opened in this frame's name as the
  // page's are (`spec` a URL the worker's `parse` answered): its events
  // (see Install) go to `sink` as plain values, the last one "close".
  // The socket's id.
  using EventSink =
      base::RepeatingCallback<void(std::vector<SocketEventValue>)>;
  int ConnectForWorker(const std::string& spec,
                       const std::vector<std::string>& protocols,
                       EventSink sink);
  void SendForWorker(int id, bool text, std::string bytes);
  void CloseForWorker(int id, uint16_t code, const std::string& reason);
  // Ends the worker's socket without another event.
  void DropForWorker(int id);

 private:
  class Socket;

  // parse(url): [url, origin] of the socket URL `url` names, or the text
  // of the SyntaxError it makes.
  static void Parse(const v8::FunctionCallbackInfo<v8::Value>& info);
  // connect(url, protocols, events): the socket's id.
  static void Connect(const v8::FunctionCallbackInfo<v8::Value>& info);
  // send(id, data): the bytes of the message sent.
  static void Send(const v8::FunctionCallbackInfo<v8::Value>& info);
  // close(id, code, reason): the closing handshake, or the end of a
  // socket still opening.
  static void Close(const v8::FunctionCallbackInfo<v8::Value>& info);

  static PageWebSockets* From(const v8::FunctionCallbackInfo<v8::Value>& info);
  // Makes socket `id` and asks the browser to open it.
  Socket* OpenSocket(const std::string& spec,
                     const std::vector<std::string>& protocols);
  Socket* Find(int id);
  // Calls the socket's events function with `argv`; false when the socket
  // went meanwhile.
  bool Emit(int id, int argc, v8::Local<v8::Value>* argv);
  // Drops the socket after its last event.
  void Forget(int id);
  mojom::WebSocketConnector* connector();
  v8::Isolate* isolate() const;

  WebLocalFrame* const frame_;  // Owns this; null for a worker's.
  v8::Isolate* const isolate_ = nullptr;
  const ConnectorBinder bind_;
  mojo::Remote<mojom::WebSocketConnector> connector_;
  int next_id_ = 1;
  std::map<int, std::unique_ptr<Socket>> sockets_;
  base::WeakPtrFactory<PageWebSockets> weak_factory_{this};
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_WEBSOCKET_H_
