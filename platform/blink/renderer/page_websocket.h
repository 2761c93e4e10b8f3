#ifndef PLATFORM_BLINK_RENDERER_PAGE_WEBSOCKET_H_
#define PLATFORM_BLINK_RENDERER_PAGE_WEBSOCKET_H_

#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-local-handle.h>

#include <map>
#include <memory>
#include <string>

#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/public/common/websockets/websocket_connector_ipc.h"
#include "platform/mojo/bindings/remote.h"

namespace blink {

class WebLocalFrame;

// The page's `WebSocket` of one frame: each socket is opened through the
// frame's connector in the browser, which opens it in the frame's name
// (its origin, its session's network, the runtime's interception), and
// then speaks over the connection the network hands back. Messages are
// passed to the page whole. Owned by its frame; main thread.
class PageWebSockets {
 public:
  explicit PageWebSockets(WebLocalFrame* frame);
  PageWebSockets(const PageWebSockets&) = delete;
  PageWebSockets& operator=(const PageWebSockets&) = delete;
  ~PageWebSockets();

  // Puts `WebSocket` on the context's global.
  void Install(v8::Local<v8::Context> context);
  // Closes every socket; their objects hear nothing more, as a gone
  // document's do.
  void Reset();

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
  Socket* Find(int id);
  // Calls the socket's events function with `argv`; false when the socket
  // went meanwhile.
  bool Emit(int id, int argc, v8::Local<v8::Value>* argv);
  // Drops the socket after its last event.
  void Forget(int id);
  mojom::WebSocketConnector* connector();

  WebLocalFrame* const frame_;  // Owns this.
  mojo::Remote<mojom::WebSocketConnector> connector_;
  int next_id_ = 1;
  std::map<int, std::unique_ptr<Socket>> sockets_;
  base::WeakPtrFactory<PageWebSockets> weak_factory_{this};
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_WEBSOCKET_H_
