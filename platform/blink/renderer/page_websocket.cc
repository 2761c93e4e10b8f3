/*
 * Gives a page's worlds their `WebSocket` class and runs the connections behind it. The script
 * checks arguments and keeps `readyState` and `bufferedAmount`; its native calls name a socket by
 * id in `sockets_`. A connection starts in OpenSocket, which hands the browser's connector a
 * handshake pipe; after that, frames are announced over message pipes while their bytes travel
 * through two data pipes. Events go back through Emit, to the page's events function or to a sink,
 * save that Deliver runs a sink itself for a message. Since listeners can tear the sockets down,
 * both answer whether the socket is still there, and callers touch no member after a false.
 */
#include "platform/blink/renderer/page_websocket.h"

#include <v8-array-buffer.h>
#include <v8-container.h>
#include <v8-exception.h>
#include <v8-external.h>
#include <v8-function.h>
#include <v8-persistent-handle.h>
#include <v8-primitive.h>
#include <v8-script.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/blink/renderer/dom_world.h"
#include "platform/blink/renderer/page_data.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/page_script_class.h"
#include "platform/blink/renderer/page_script_class_sources.h"
#include "platform/blink/renderer/security_origin.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/core/data_pipe.h"
#include "platform/mojo/core/simple_watcher.h"
#include "platform/network/net/http/http_util.h"
#include "platform/network/public/mojom/websocket.h"

namespace blink {
namespace {

// Builds the page's class over the native `{parse, connect, send, close}`.
// A socket's events function hears `('open', protocol, extensions)`,
// `('message', data)` (a string, or an ArrayBuffer), `('sent', bytes)`,
// `('closing')` and last `('close', wasClean, code, reason, failed)`.
// `helpers` is the world's text and data helpers (see PageData), when it
// has them.
constexpr char kWebSocketSource[] = R"((function(native, helpers) {
  'use strict';
  const EventTargetClass = EventTarget;
  const { addEventListener: listen, removeEventListener: unlisten,
    dispatchEvent: dispatch } = EventTargetClass.prototype;
  const EventClass = Event;
  const MessageEventClass = MessageEvent;
  const CloseEventClass = CloseEvent;
  const DOMExceptionClass = DOMException;
  const isView = ArrayBuffer.isView;
  const ArrayBufferClass = ArrayBuffer;
  const CONNECTING = 0, OPEN = 1, CLOSING = 2, CLOSED = 3;
  const kHttpToken = /^[!#$%&'*+\-.^_`|~0-9A-Za-z]+$/;

  const fail = (name, message) => new DOMExceptionClass(message, name);
  function required(method, given) {
    if (given < 1) {
      throw new TypeError(method === 'constructor'
        ? "Failed to construct 'WebSocket': 1 argument required, but only " +
          '0 present.'
        : `Failed to execute '${method}' on 'WebSocket': 1 argument ` +
          'required, but only 0 present.');
    }
  }
  function utf8Length(text) {
    let length = 0;
    for (let i = 0; i < text.length; i++) {
      const c = text.charCodeAt(i);
      if (c < 0x80) {
        length += 1;
      } else if (c < 0x800) {
        length += 2;
      } else if ((c & 0xfc00) === 0xd800 && i + 1 < text.length &&
          (text.charCodeAt(i + 1) & 0xfc00) === 0xdc00) {
        length += 4;
        i++;
      } else {
        length += 3;
      }
    }
    return length;
  }
  // Binary messages are the world's own Blobs for binaryType 'blob'; a
  // world without them gets ArrayBuffers.
  function binaryOf(buffer) {
    return helpers ? helpers.makeBlob(buffer, '') : buffer;
  }
  // What `send` sends of `data`: text, bytes, or (for a Blob) a promise
  // of its bytes, read as it is now.
  function dataOf(data) {
    if (data instanceof ArrayBufferClass || isView(data)) return data;
    // The world's Blob, or Node's where the page has Node's.
    if (helpers && (helpers.isBlob(data) ||
        (typeof Blob === 'function' && data instanceof Blob))) {
      return helpers.extractBody(data).then(({ bytes }) => bytes);
    }
    return String(data);
  }
  const lengthOf = (payload) => (typeof payload === 'string'
    ? utf8Length(payload) : payload.byteLength);

  class WebSocket extends EventTargetClass {
    #id = 0;
    #url = '';
    #origin = '';
    #state = CONNECTING;
    #protocol = '';
    #extensions = '';
    #binaryType = 'blob';
    #buffered = 0;
    #handlers = new Map();
    // Messages wait here, in order, while a Blob before them is read; a
    // close waits for them.
    #waiting = 0;
    #queue = Promise.resolve();
    #closing = null;

    constructor(url, protocols) {
      required('constructor', arguments.length);
      super();
      const parsed = native.parse(String(url));
      if (typeof parsed === 'string') {
        throw fail('SyntaxError', `Failed to construct 'WebSocket': ${parsed}`);
      }
      const list = protocols === undefined ? []
        : typeof protocols === 'object' && protocols !== null &&
          typeof protocols[Symbol.iterator] === 'function'
          ? Array.from(protocols, String) : [String(protocols)];
      const seen = new Set();
      for (const name of list) {
        if (!kHttpToken.test(name)) {
          throw fail('SyntaxError', "Failed to construct 'WebSocket': The " +
            `subprotocol '${name}' is invalid.`);
        }
        if (seen.has(name)) {
          throw fail('SyntaxError', "Failed to construct 'WebSocket': The " +
            `subprotocol '${name}' is duplicated.`);
        }
        seen.add(name);
      }
      [this.#url, this.#origin] = parsed;
      this.#id = native.connect(this.#url, list,
        (kind, a, b, c, d) => this.#on(kind, a, b, c, d));
    }

    get url() { return this.#url; }
    get readyState() { return this.#state; }
    get bufferedAmount() { return this.#buffered; }
    get extensions() { return this.#extensions; }
    get protocol() { return this.#protocol; }
    get binaryType() { return this.#binaryType; }
    set binaryType(value) {
      value = String(value);
      if (value === 'blob' || value === 'arraybuffer') this.#binaryType = value;
    }

    send(data) {
      required('send', arguments.length);
      if (this.#state === CONNECTING) {
        throw fail('InvalidStateError', "Failed to execute 'send' on " +
          "'WebSocket': Still in CONNECTING state.");
      }
      const payload = dataOf(data);
      const later = typeof payload === 'object' &&
        typeof payload.then === 'function';
      const length = later ? Number(data.size) || 0 : lengthOf(payload);
      if (this.#state !== OPEN) {
        // Counted, never sent.
        this.#buffered += length;
        return;
      }
      if (!later && this.#waiting === 0) {
        this.#buffered += native.send(this.#id, payload);
        return;
      }
      this.#buffered += length;
      this.#waiting++;
      const read = later ? payload : Promise.resolve(payload);
      this.#queue = this.#queue.then(() => read).then((bytes) => bytes,
        () => null).then((bytes) => {
        this.#waiting--;
        this.#buffered = Math.max(0, this.#buffered - length);
        if (bytes !== null && this.#state !== CLOSED) {
          this.#buffered += native.send(this.#id, bytes);
        }
        if (this.#waiting === 0 && this.#closing) {
          const [closeCode, closeReason] = this.#closing;
          this.#closing = null;
          if (this.#state !== CLOSED) {
            native.close(this.#id, closeCode, closeReason);
          }
        }
      });
    }

    close(code, reason) {
      if (code !== undefined) {
        const number = Number(code);
        code = Number.isNaN(number) ? 0
          : Math.min(65535, Math.max(0, Math.round(number)));
        if (code !== 1000 && (code < 3000 || code > 4999)) {
          throw fail('InvalidAccessError', "Failed to execute 'close' on " +
            "'WebSocket': The close code must be either 1000, or between " +
            `3000 and 4999. ${code} is neither.`);
        }
      }
      reason = reason === undefined ? '' : String(reason);
      if (utf8Length(reason) > 123) {
        throw fail('SyntaxError', "Failed to execute 'close' on " +
          "'WebSocket': The close reason must not be greater than 123 " +
          'UTF-8 bytes.');
      }
      if (this.#state === CLOSING || this.#state === CLOSED) return;
      this.#state = CLOSING;
      code = code === undefined ? 1005 : code;
      if (this.#waiting > 0) {
        this.#closing = [code, reason];
        return;
      }
      native.close(this.#id, code, reason);
    }

    #on(kind, a, b, c, d) {
      if (kind === 'open') {
        if (this.#state === CONNECTING) this.#state = OPEN;
        this.#protocol = a;
        this.#extensions = b;
        dispatch.call(this, new EventClass('open'));
      } else if (kind === 'message') {
        if (this.#state !== OPEN) return;
        const data = typeof a === 'string' || this.#binaryType !== 'blob'
          ? a : binaryOf(a);
        dispatch.call(this,
          new MessageEventClass('message', { data, origin: this.#origin }));
      } else if (kind === 'sent') {
        this.#buffered = Math.max(0, this.#buffered - a);
      } else if (kind === 'closing') {
        this.#state = CLOSING;
      } else if (kind === 'close') {
        this.#state = CLOSED;
        if (d) dispatch.call(this, new EventClass('error'));
        dispatch.call(this,
          new CloseEventClass('close', { wasClean: a, code: b, reason: c }));
      }
    }

    static {
      for (const name of ['onopen', 'onmessage', 'onerror', 'onclose']) {
        const type = name.slice(2);
        Object.defineProperty(WebSocket.prototype, name, {
          get() { return this.#handlers.get(name) ?? null; },
          set(value) {
            const old = this.#handlers.get(name);
            if (old) unlisten.call(this, type, old);
            if (typeof value === 'function') {
              this.#handlers.set(name, value);
              listen.call(this, type, value);
            } else {
              this.#handlers.delete(name);
            }
          },
          configurable: true,
          enumerable: true,
        });
      }
    }
  }
  const states = { CONNECTING, OPEN, CLOSING, CLOSED };
  for (const [name, value] of Object.entries(states)) {
    for (const target of [WebSocket, WebSocket.prototype]) {
      Object.defineProperty(target, name, { value, enumerable: true });
    }
  }
  Object.defineProperty(WebSocket.prototype, Symbol.toStringTag,
    { value: 'WebSocket', configurable: true });
  return WebSocket;
}))";

// A close of no status, as the network says it.
constexpr uint16_t kCloseNoStatus = 1005;
// What the page hears when the connection was lost or never opened. By the WebSocket protocol this
// code is reported locally and is not put in a close frame.
constexpr uint16_t kCloseAbnormal = 1006;

// For short texts of our own and the network's: ToLocalChecked ends the process when the engine
// cannot make the string, so a message's text, whose size the server picks, is made in Deliver
// with a checked conversion instead.
v8::Local<v8::String> V8Text(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

}  // namespace

// A name outside the unnamed namespace for the class's script.
const char* const kWebSocketClassSource = kWebSocketSource;

// One socket of the page: its handshake, then its connection's frames
// both ways through the two data pipes.
class PageWebSockets::Socket : public network::mojom::WebSocketHandshakeClient,
                               public network::mojom::WebSocketClient {
 public:
  // Starts nothing: the owner still has to call Bind and put the socket in its map, and whoever
  // opened it sets `context` and `events`, or `sink`, before the first event arrives.
  Socket(PageWebSockets* owner, int id, std::string url)
      : owner_(owner), id_(id), url_(std::move(url)) {}

  v8::Global<v8::Context> context;
  // A strong handle to the script's arrow function, which captures the page's `WebSocket`. It
  // keeps that object alive while the connection runs, even when the page dropped its own
  // references, until Forget resets it.
  v8::Global<v8::Function> events;
  // A worker's socket hears its events here instead.
  EventSink sink;

  int id() const { return id_; }

  // Makes the pipe the handshake is answered on. Its closing is a signal too: when it closes
  // before a connection was established, the attempt has failed.
  mojo::PendingRemote<network::mojom::WebSocketHandshakeClient> Bind() {
    mojo::PendingRemote<network::mojom::WebSocketHandshakeClient> remote =
        handshake_receiver_.BindNewPipeAndPassRemote();
    handshake_receiver_.set_disconnect_with_reason_handler(
        base::BindOnce(&Socket::OnHandshakeClosed, weak_factory_.GetWeakPtr()));
    return remote;
  }

  // The bytes sent; none before the connection is there.
  size_t Send(network::mojom::WebSocketMessageType type, std::string bytes) {
    // Zero also once the socket is done; the script adds the result to `bufferedAmount`, which
    // then stays as it was.
    if (!socket_ || done_) {
      return 0;
    }
    const size_t size = bytes.size();
    // The message is announced with its length and its bytes follow through the data pipe, which
    // knows no boundaries. Announcements and appended bytes must therefore keep the same order.
    socket_->SendMessage(type, size);
    outgoing_.append(bytes);
    WriteOutgoing();
    // The whole size, even when the pipe took just a part: the rest waits in `outgoing_`, and the
    // 'sent' events later take the same total off again.
    return size;
  }

  void Close(uint16_t code, const std::string& reason) {
    if (done_) {
      return;
    }
    if (socket_) {
      // The socket is not done yet: frames may still arrive, and the page's close event follows
      // from OnDropChannel or from the loss of the pipe.
      socket_->StartClosingHandshake(code, reason);
      return;
    }
    // Still opening: the attempt ends, and the page hears it failed.
    handshake_receiver_.reset();
    Fail("WebSocket is closed before the connection is established.");
  }

  // network::mojom::WebSocketHandshakeClient:
  void OnFailure(const std::string& message,
                 int32_t /*net_error*/,
                 int32_t /*response_code*/) override {
    // Kept for later: the attempt ends when the handshake pipe closes, and OnHandshakeClosed then
    // reports this text.
    failure_ = message;
  }
  void OnConnectionEstablished(
      mojo::PendingRemote<network::mojom::WebSocket> socket,
      mojo::PendingReceiver<network::mojom::WebSocketClient> client_receiver,
      network::mojom::WebSocketHandshakeResponsePtr response,
      mojo::ScopedDataPipeConsumerHandle readable,
      mojo::ScopedDataPipeProducerHandle writable) override {
    // Without a response the socket stays unopened, so the closing of the handshake pipe still
    // counts as a failure.
    if (done_ || !response) {
      return;
    }
    socket_.Bind(std::move(socket));
    // Only the client pipe tells the end: its drop comes before its close,
    // which the other pipe's close may overtake.
    client_receiver_.Bind(std::move(client_receiver));
    client_receiver_.set_disconnect_handler(
        base::BindOnce(&Socket::OnConnectionGone, weak_factory_.GetWeakPtr()));
    readable_ = std::move(readable);
    writable_ = std::move(writable);
    // Watching does not arm a manual watcher. The read and write loops arm theirs when a pipe has
    // nothing to give or no room.
    readable_watcher_.Watch(
        readable_.pipe(), mojo::MOJO_HANDLE_SIGNAL_READABLE,
        base::BindRepeating(&Socket::OnPipeReady, weak_factory_.GetWeakPtr()));
    writable_watcher_.Watch(
        writable_.pipe(), mojo::MOJO_HANDLE_SIGNAL_WRITABLE,
        base::BindRepeating(&Socket::OnPipeReady, weak_factory_.GetWeakPtr()));
    // Asked for once the client pipe and both data pipes are in place, since the frames this lets
    // in are read from `readable_` straight away.
    socket_->StartReceiving();
    v8::Isolate* isolate = owner_->isolate();
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Value> argv[] = {V8Text(isolate, "open"),
                                   V8Text(isolate, response->selected_protocol),
                                   V8Text(isolate, response->extensions)};
    // Last, because the page's open listener runs inside this call and may take the socket with
    // it.
    owner_->Emit(id_, 3, argv);
  }

  // network::mojom::WebSocketClient:
  void OnDataFrame(bool fin,
                   network::mojom::WebSocketMessageType type,
                   uint64_t data_length) override {
    // An announcement may come before its bytes, so it is queued and ReadFrames takes what the
    // pipe already holds.
    frames_.push_back({fin, type, data_length});
    ReadFrames();
  }
  void OnDropChannel(bool was_clean,
                     uint16_t code,
                     const std::string& reason) override {
    // Kept rather than acted on: with half a message still in the pipe, the close has to wait
    // until ReadFrames has emptied `frames_`.
    drop_ = Drop{was_clean, code, reason};
    ReadFrames();
  }
  void OnClosingHandshake() override {
    v8::Isolate* isolate = owner_->isolate();
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Value> argv[] = {V8Text(isolate, "closing")};
    // The script moves `readyState` to CLOSING on this; the socket itself stays until the drop.
    owner_->Emit(id_, 1, argv);
  }

 private:
  struct Frame {
    bool fin;
    network::mojom::WebSocketMessageType type;
    // Bytes of this frame still to be read from the pipe; it counts down across several reads.
    uint64_t remaining;
  };
  struct Drop {
    bool was_clean;
    uint16_t code;
    std::string reason;
  };

  void OnPipeReady(mojo::MojoResult, mojo::MojoHandleSignals) {
    // Serves both pipes' watchers. Reading may run page code that destroys this socket, so the
    // write half goes on only if the weak pointer still holds.
    base::WeakPtr<Socket> alive = weak_factory_.GetWeakPtr();
    ReadFrames();
    if (alive) {
      WriteOutgoing();
    }
  }

  // Reads the announced frames' bytes as they come; each whole message
  // goes to the page, the drop after the last of them.
  void ReadFrames() {
    char buffer[64 * 1024];
    while (!done_ && !frames_.empty()) {
      Frame& frame = frames_.front();
      // A continuation frame names no type of its own, so the type of the message's first frame
      // stays in force. A text frame without `fin` followed by a continuation with it gives one
      // text message.
      if (frame.type != network::mojom::WebSocketMessageType::kContinuation) {
        message_type_ = frame.type;
      }
      while (frame.remaining > 0) {
        // The size is the most to read going in and what was read coming out. Capping it at
        // `remaining` keeps the next frame's bytes in the pipe: a 70000-byte frame takes at least
        // two reads, of at most 65536 bytes and then the other 4464. A frame of no bytes skips the
        // loop.
        size_t size = std::min<uint64_t>(frame.remaining, sizeof(buffer));
        if (readable_.ReadData(buffer, &size) != mojo::MOJO_RESULT_OK) {
          // The frame keeps its place and its count at the front of the queue, so the next wake-up
          // goes on where this one stopped.
          readable_watcher_.ArmOrNotify();
          return;
        }
        message_.append(buffer, size);
        frame.remaining -= size;
      }
      // Copied first, as the pop ends the life of what `frame` refers to.
      const bool fin = frame.fin;
      frames_.pop_front();
      if (fin && !Deliver()) {
        // The socket may be destroyed by now; even the loop's condition would read freed members.
        return;
      }
    }
    if (!done_ && frames_.empty() && drop_) {
      // Taken out before the page hears of it, so that the drop is acted on once and its reason
      // outlives whatever the listeners do.
      Drop drop = std::move(*drop_);
      drop_.reset();
      if (drop.was_clean) {
        Finish(true, drop.code, drop.reason, /*failed=*/false);
        return;
      }
      // No close frame came: the page hears no reason; the console hears
      // what went wrong.
      if (!drop.reason.empty()) {
        ReportFailure(drop.reason);
      }
      // The last argument makes the script dispatch an error event before the close event.
      Finish(false, drop.code, std::string(), /*failed=*/true);
    }
  }

  // False when the socket went while the page heard the message.
  bool Deliver() {
    // `message_` is emptied before page code runs, so the next message starts from nothing.
    std::string message = std::move(message_);
    message_.clear();
    if (sink) {
      // A worker's message goes as it came; the worker makes its value.
      std::vector<SocketEventValue> values(2);
      values[0].text = "message";
      values[1].kind =
          message_type_ == network::mojom::WebSocketMessageType::kBinary
              ? SocketEventValue::Kind::kBytes
              : SocketEventValue::Kind::kText;
      values[1].text = std::move(message);
      // Owner and id are copied because the sink may lead to this socket's end; afterwards the
      // lookup goes through the copies and `this` is just compared, not read.
      PageWebSockets* owner = owner_;
      const int id = id_;
      sink.Run(std::move(values));
      return owner->Find(id) == this;
    }
    v8::Isolate* isolate = owner_->isolate();
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> context = this->context.Get(isolate);
    v8::Context::Scope context_scope(context);
    v8::Local<v8::Value> data;
    if (message_type_ == network::mojom::WebSocketMessageType::kBinary) {
      v8::Local<v8::ArrayBuffer> bytes =
          v8::ArrayBuffer::New(isolate, message.size());
      // A backing store of no bytes may have no data pointer, and memcpy must not be given a null
      // one.
      if (!message.empty()) {
        std::memcpy(bytes->GetBackingStore()->Data(), message.data(),
                    message.size());
      }
      data = bytes;
    } else {
      v8::Local<v8::String> text;
      if (!v8::String::NewFromUtf8(isolate, message.data(),
                                   v8::NewStringType::kNormal,
                                   static_cast<int>(message.size()))
               .ToLocal(&text)) {
        // Past the longest string the engine makes.
        socket_.reset();
        Fail("The message is too large.");
        return false;
      }
      data = text;
    }
    v8::Local<v8::Value> argv[] = {V8Text(isolate, "message"), data};
    return owner_->Emit(id_, 2, argv);
  }

  void WriteOutgoing() {
    size_t written = 0;
    while (!outgoing_.empty()) {
      // As in reading, the size comes back as what the pipe took. With 100 bytes waiting and room
      // for 60, the first pass leaves 40 and the second finds the pipe full.
      size_t size = outgoing_.size();
      if (writable_.WriteData(outgoing_.data(), &size) !=
          mojo::MOJO_RESULT_OK) {
        writable_watcher_.ArmOrNotify();
        // Not a return: what earlier passes wrote, the 60 bytes of that case, still has to be
        // counted for the page.
        break;
      }
      outgoing_.erase(0, size);
      written += size;
    }
    if (written == 0) {
      return;
    }
    // The page sees its buffered amount fall in a task of its own, never
    // inside the `send` that raised it.
    unreported_ += written;
    if (!report_posted_) {
      report_posted_ = true;
      base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
          FROM_HERE,
          base::BindOnce(&Socket::ReportSent, weak_factory_.GetWeakPtr()));
    }
  }

  void ReportSent() {
    // Cleared before the page is told, so that a `send` from within the event can post the next
    // report.
    report_posted_ = false;
    if (done_ || unreported_ == 0) {
      return;
    }
    const size_t sent = unreported_;
    unreported_ = 0;
    v8::Isolate* isolate = owner_->isolate();
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Value> argv[] = {
        V8Text(isolate, "sent"),
        v8::Number::New(isolate, static_cast<double>(sent))};
    owner_->Emit(id_, 2, argv);
  }

  void OnHandshakeClosed(uint32_t /*reason*/,
                         const std::string& /*description*/) {
    // Once a connection is there, the end of the handshake pipe means nothing; the client pipe
    // tells the end then.
    if (socket_ || done_) {
      return;
    }
    Fail(failure_.empty() ? std::string("Connection failed.") : failure_);
  }

  void OnConnectionGone() {
    // With a drop in hand the end is already known, and ReadFrames delivers it after the frames
    // still queued. Without one the connection was lost.
    if (!done_ && !drop_) {
      Finish(false, kCloseAbnormal, std::string(), /*failed=*/true);
    }
  }

  // The attempt failed: the console says why, the page hears an error and
  // an abnormal close, in a task of their own.
  void Fail(const std::string& why) {
    // Set now although Finish comes later: in between, further reads, sends, closes and pipe ends
    // see it and leave the socket alone, so the page hears one close.
    done_ = true;
    ReportFailure(why);
    // Close can reach this from inside the page's `close()` call, which must return before its
    // listeners run. The weak pointer cancels the task if the socket is gone by then.
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, base::BindOnce(&Socket::Finish, weak_factory_.GetWeakPtr(),
                                  false, kCloseAbnormal, std::string(), true));
  }

  void ReportFailure(const std::string& why) {
    // Without a frame there is no console to write to, and the text is dropped.
    if (owner_->frame_) {
      owner_->frame_->AddConsoleMessage(
          ConsoleMessageLevel::kError,
          "WebSocket connection to '" + url_ + "' failed: " + why, 0,
          std::string());
    }
  }

  // The one place that tells the page of the close. It does not test `done_`, since Fail has set
  // that already; its callers see to it that it runs once.
  void Finish(bool was_clean,
              uint16_t code,
              const std::string& reason,
              bool failed) {
    done_ = true;
    // The pipes are cut before the page hears the close, so that nothing more arrives for a socket
    // it takes as closed.
    socket_.reset();
    client_receiver_.reset();
    handshake_receiver_.reset();
    v8::Isolate* isolate = owner_->isolate();
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Value> argv[] = {
        V8Text(isolate, "close"), v8::Boolean::New(isolate, was_clean),
        v8::Integer::New(isolate, code), V8Text(isolate, reason),
        v8::Boolean::New(isolate, failed)};
    PageWebSockets* owner = owner_;
    const int id = id_;
    // False means the listener took the socket or its owner away, and then there is nothing left
    // to forget. The owner is held in a local because `this` may be gone too.
    if (owner->Emit(id, 5, argv)) {
      owner->Forget(id);
    }
  }

  PageWebSockets* const owner_;  // Owns this.
  const int id_;
  const std::string url_;
  // Set by Fail or Finish and not cleared again.
  bool done_ = false;
  std::string failure_;
  mojo::Receiver<network::mojom::WebSocketHandshakeClient> handshake_receiver_{
      this};
  mojo::Receiver<network::mojom::WebSocketClient> client_receiver_{this};
  mojo::Remote<network::mojom::WebSocket> socket_;
  mojo::ScopedDataPipeConsumerHandle readable_;
  mojo::ScopedDataPipeProducerHandle writable_;
  mojo::SimpleWatcher readable_watcher_{
      mojo::SimpleWatcher::ArmingPolicy::MANUAL};
  mojo::SimpleWatcher writable_watcher_{
      mojo::SimpleWatcher::ArmingPolicy::MANUAL};
  std::deque<Frame> frames_;
  network::mojom::WebSocketMessageType message_type_ =
      network::mojom::WebSocketMessageType::kText;
  // The bytes of the message so far, gathered over its frames until one has `fin`.
  std::string message_;
  std::optional<Drop> drop_;
  // Bytes announced to the network that the pipe has not taken yet, the oldest first.
  std::string outgoing_;
  // Bytes the pipe took that the page has not been told of.
  size_t unreported_ = 0;
  bool report_posted_ = false;
  // Declared last and so destroyed first: the weak pointers die before the members their callbacks
  // would use.
  base::WeakPtrFactory<Socket> weak_factory_{this};
};

PageWebSockets::PageWebSockets(WebLocalFrame* frame) : frame_(frame) {}

// The form without a frame. A null `frame_` is what the other methods go by: the isolate is the
// one given here, the connector comes from `bind_`, and failures reach no console.
PageWebSockets::PageWebSockets(v8::Isolate* isolate, ConnectorBinder bind)
    : frame_(nullptr), isolate_(isolate), bind_(std::move(bind)) {}

v8::Isolate* PageWebSockets::isolate() const {
  return frame_ ? frame_->isolate() : isolate_;
}

// Defined here because destroying the map of sockets needs the whole Socket class, which the
// header does not have.
PageWebSockets::~PageWebSockets() = default;

// Ends the sockets at once, with no close event. The weak pointers go first so that an Emit still
// on the stack, whose listener led here, answers false and its callers stop.
void PageWebSockets::Reset() {
  weak_factory_.InvalidateWeakPtrs();
  sockets_.clear();
}

namespace {

void InstallWaitingWebSocket(v8::Local<v8::Context> context,
                             v8::Local<v8::Value> data) {
  // A world whose document went makes none.
  if (DomWorld::From(context) && data->IsExternal()) {
    // The External holds a bare pointer to the owner, which is why the world is checked before the
    // pointer is used.
    static_cast<PageWebSockets*>(data.As<v8::External>()->Value())
        ->Install(context);
  }
}

constexpr FirstReadGroup kWebSocketGroup = {"vireo-websocket-waiting",
                                            &InstallWaitingWebSocket};

}  // namespace

// Called up to twice for a world: with kOnFirstRead it just leaves a placeholder for the name, and
// the first read of `WebSocket` comes back through InstallWaitingWebSocket to build the class.
// Pages that never name it skip compiling the script.
void PageWebSockets::Install(v8::Local<v8::Context> context, InstallTime time) {
  if (time == InstallTime::kOnFirstRead) {
    constexpr FirstReadName kNames[] = {{"WebSocket"}};
    InstallOnFirstRead(context, kWebSocketGroup, kNames,
                       v8::External::New(context->GetIsolate(), this));
    return;
  }
  const NativeMethod methods[] = {{"parse", &PageWebSockets::Parse},
                                  {"connect", &PageWebSockets::Connect},
                                  {"send", &PageWebSockets::Send},
                                  {"close", &PageWebSockets::Close}};
  InstallClass(context, this, methods);
}

// static
void PageWebSockets::InstallClass(v8::Local<v8::Context> context,
                                  void* self,
                                  std::span<const NativeMethod> methods) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> made;
  if (!MakePageScriptClass(context, self, methods, kWebSocketSource)
           .ToLocal(&made) ||
      !made->IsFunction()) {
    return;
  }
  context->Global()
      ->DefineOwnProperty(context, V8Text(isolate, "WebSocket"), made,
                          v8::DontEnum)
      .FromMaybe(false);
}

// static
PageWebSockets* PageWebSockets::From(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<PageWebSockets*>(info.Data().As<v8::External>()->Value());
}

PageWebSockets::Socket* PageWebSockets::Find(int id) {
  auto found = sockets_.find(id);
  return found == sockets_.end() ? nullptr : found->second.get();
}

// Null when there is no browser to ask, which OpenSocket turns into a failed attempt. Without a
// frame, the first call binds the remote through `bind_` and later sockets share it.
mojom::WebSocketConnector* PageWebSockets::connector() {
  if (!frame_) {
    if (!connector_.is_bound() && bind_) {
      bind_.Run(connector_.BindNewPipeAndPassReceiver());
    }
    return connector_.is_bound() ? connector_.get() : nullptr;
  }
  return frame_->EnsureBrowserRemote(&connector_) ? connector_.get() : nullptr;
}

// static
std::string PageWebSockets::ParseSocketUrl(const GURL& base,
                                           const std::string& text,
                                           GURL* socket_url) {
  // Without a valid base the result is an invalid URL, so a frame with no document refuses even an
  // absolute one.
  GURL url = base.is_valid() ? ResolvePageUrl(base, text) : GURL();
  if (!url.is_valid()) {
    return "The URL '" + text + "' is invalid.";
  }
  // The web's own schemes name their socket schemes.
  if (url.SchemeIs("http") || url.SchemeIs("https")) {
    // Swaps the scheme's letters and keeps the rest: for "https" the first 5 characters of the
    // spec go and "wss" is put before the "://" that follows.
    url = GURL((url.SchemeIs("http") ? "ws" : "wss") +
               url.spec().substr(url.scheme().size()));
  }
  if (!url.SchemeIs("ws") && !url.SchemeIs("wss")) {
    return "The URL's scheme must be either 'http', 'https', 'ws', or "
           "'wss'. '" +
           url.scheme() + "' is not allowed.";
  }
  if (url.has_ref()) {
    return "The URL contains a fragment identifier ('" + url.ref() +
           "'). Fragment identifiers are not allowed in WebSocket URLs.";
  }
  *socket_url = url;
  // `*socket_url` is written on success alone; after an error the caller's URL is untouched.
  return std::string();
}

// static
void PageWebSockets::Parse(const v8::FunctionCallbackInfo<v8::Value>& info) {
  PageWebSockets* self = From(info);
  v8::Isolate* isolate = info.GetIsolate();
  PageDocument* document = self->frame_->document();
  const std::string text = info.Length() > 0 ? Utf8Of(isolate, info[0]) : "";
  GURL url;
  const std::string error =
      ParseSocketUrl(document ? document->base_url() : GURL(), text, &url);
  if (!error.empty()) {
    // The script tells the outcomes apart by type: a string is an error it throws as a
    // SyntaxError, an array is the URL and the origin its message events carry.
    info.GetReturnValue().Set(V8Text(isolate, error));
    return;
  }
  v8::Local<v8::Value> parsed[] = {V8Text(isolate, url.spec()),
                                   V8Text(isolate, SerializedOriginOf(url))};
  info.GetReturnValue().Set(v8::Array::New(isolate, parsed, 2));
}

// static
void PageWebSockets::Connect(const v8::FunctionCallbackInfo<v8::Value>& info) {
  PageWebSockets* self = From(info);
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (info.Length() < 3 || !info[1]->IsArray() || !info[2]->IsFunction()) {
    return;
  }
  const std::string spec = Utf8Of(isolate, info[0]);
  std::vector<std::string> protocols;
  v8::Local<v8::Array> list = info[1].As<v8::Array>();
  for (uint32_t i = 0; i < list->Length(); ++i) {
    v8::Local<v8::Value> item;
    if (list->Get(context, i).ToLocal(&item)) {
      protocols.push_back(Utf8Of(isolate, item));
    }
  }
  Socket* socket = self->OpenSocket(spec, protocols);
  // Set after the socket was opened, which works because the handshake's answer arrives in a later
  // task. The pointer stays good as the map owns the socket.
  socket->context.Reset(isolate, context);
  socket->events.Reset(isolate, info[2].As<v8::Function>());
  info.GetReturnValue().Set(socket->id());
}

// Shared by frames and workers. The socket comes back without a listener, so nothing in here may
// emit an event.
PageWebSockets::Socket* PageWebSockets::OpenSocket(
    const std::string& spec,
    const std::vector<std::string>& protocols) {
  const int id = next_id_++;
  auto owned = std::make_unique<Socket>(this, id, spec);
  Socket* socket = owned.get();
  mojo::PendingRemote<network::mojom::WebSocketHandshakeClient> client =
      socket->Bind();
  sockets_[id] = std::move(owned);
  const GURL url(spec);
  // Checked again because ConnectForWorker passes on what it is given. A subprotocol such as "a b"
  // is no token, so the browser is not asked and the attempt fails through events, not an
  // exception.
  bool usable = url.is_valid() && (url.SchemeIs("ws") || url.SchemeIs("wss"));
  for (const std::string& protocol : protocols) {
    usable = usable && net::HttpUtil::IsToken(protocol);
  }
  mojom::WebSocketConnector* connector = usable ? this->connector() : nullptr;
  // Without a browser to ask, the handshake's pipe closes unanswered and
  // the page hears the attempt fail.
  if (connector) {
    connector->Connect(url, protocols, std::move(client));
  }
  return socket;
}

int PageWebSockets::ConnectForWorker(const std::string& spec,
                                     const std::vector<std::string>& protocols,
                                     EventSink sink) {
  Socket* socket = OpenSocket(spec, protocols);
  // In place before the first event, for the same reason as in Connect.
  socket->sink = std::move(sink);
  return socket->id();
}

void PageWebSockets::SendForWorker(int id, bool text, std::string bytes) {
  // An id whose socket has finished is ignored. The byte count Send answers is dropped too; the
  // worker learns of progress from the 'sent' events.
  if (Socket* socket = Find(id)) {
    socket->Send(text ? network::mojom::WebSocketMessageType::kText
                      : network::mojom::WebSocketMessageType::kBinary,
                 std::move(bytes));
  }
}

void PageWebSockets::CloseForWorker(int id,
                                    uint16_t code,
                                    const std::string& reason) {
  // The worker's object checked both; a close frame holds no more.
  if (Socket* socket = Find(id); socket && reason.size() <= 123) {
    socket->Close(code, reason);
  }
}

// Lets go of the socket without a close event: its sink is reset at once.
void PageWebSockets::DropForWorker(int id) {
  Forget(id);
}

// static
void PageWebSockets::Send(const v8::FunctionCallbackInfo<v8::Value>& info) {
  PageWebSockets* self = From(info);
  v8::Isolate* isolate = info.GetIsolate();
  Socket* socket = info.Length() > 1 && info[0]->IsInt32()
                       ? self->Find(info[0].As<v8::Int32>()->Value())
                       : nullptr;
  if (!socket) {
    info.GetReturnValue().Set(0);
    return;
  }
  std::string bytes;
  network::mojom::WebSocketMessageType type =
      network::mojom::WebSocketMessageType::kBinary;
  if (info[1]->IsArrayBuffer()) {
    std::shared_ptr<v8::BackingStore> store =
        info[1].As<v8::ArrayBuffer>()->GetBackingStore();
    bytes.assign(static_cast<const char*>(store->Data()), store->ByteLength());
  } else if (info[1]->IsArrayBufferView()) {
    v8::Local<v8::ArrayBufferView> view = info[1].As<v8::ArrayBufferView>();
    // Copies just the view's window, not the buffer under it: a Uint16Array of 3 elements over a
    // 100-byte buffer sends 6 bytes.
    bytes.resize(view->ByteLength());
    view->CopyContents(bytes.data(), bytes.size());
  } else {
    // Text goes out as UTF-8, so the count answered is in bytes, as `bufferedAmount` wants it.
    bytes = Utf8Of(isolate, info[1]);
    type = network::mojom::WebSocketMessageType::kText;
  }
  info.GetReturnValue().Set(
      static_cast<double>(socket->Send(type, std::move(bytes))));
}

// static
void PageWebSockets::Close(const v8::FunctionCallbackInfo<v8::Value>& info) {
  PageWebSockets* self = From(info);
  v8::Isolate* isolate = info.GetIsolate();
  Socket* socket = info.Length() > 2 && info[0]->IsInt32()
                       ? self->Find(info[0].As<v8::Int32>()->Value())
                       : nullptr;
  if (!socket || !info[1]->IsUint32()) {
    return;
  }
  const uint32_t code = info[1].As<v8::Uint32>()->Value();
  std::string reason = Utf8Of(isolate, info[2]);
  // The page's object checked both; a close frame holds no more.
  if (code > 0xffff || reason.size() > 123) {
    return;
  }
  socket->Close(static_cast<uint16_t>(code), reason);
}

// Runs the listener and answers whether this very socket is still in the map afterwards. It opens
// no HandleScope, so callers hold one for `argv` and for the handles made here.
bool PageWebSockets::Emit(int id, int argc, v8::Local<v8::Value>* argv) {
  Socket* socket = Find(id);
  if (!socket) {
    return false;
  }
  v8::Isolate* isolate = this->isolate();
  if (socket->sink) {
    // A sink takes plain values instead of V8 handles, so each argument is copied out by its type.
    // A close becomes text, boolean, number, text, boolean, the booleans as 1 or 0.
    std::vector<SocketEventValue> values(argc);
    for (int i = 0; i < argc; ++i) {
      SocketEventValue& value = values[i];
      if (argv[i]->IsNumber()) {
        value.kind = SocketEventValue::Kind::kNumber;
        value.number = argv[i].As<v8::Number>()->Value();
      } else if (argv[i]->IsBoolean()) {
        value.kind = SocketEventValue::Kind::kBoolean;
        value.number = argv[i]->IsTrue() ? 1 : 0;
      } else if (argv[i]->IsArrayBuffer()) {
        std::shared_ptr<v8::BackingStore> store =
            argv[i].As<v8::ArrayBuffer>()->GetBackingStore();
        value.kind = SocketEventValue::Kind::kBytes;
        value.text.assign(static_cast<const char*>(store->Data()),
                          store->ByteLength());
      } else {
        value.text = Utf8Of(isolate, argv[i]);
      }
    }
    socket->sink.Run(std::move(values));
    return Find(id) == socket;
  }
  v8::Local<v8::Context> context = socket->context.Get(isolate);
  v8::Local<v8::Function> events = socket->events.Get(isolate);
  v8::Context::Scope context_scope(context);
  // Keeps an exception out of the pipe callback or task that called us; a failed call gives an
  // empty handle that is ignored.
  v8::TryCatch try_catch(isolate);
  base::WeakPtr<PageWebSockets> alive = weak_factory_.GetWeakPtr();
  events->Call(context, v8::Undefined(isolate), argc, argv)
      .FromMaybe(v8::Local<v8::Value>());
  // `alive` is tested first because Find would read the map of a destroyed owner. Reset clears it
  // as well, even though the owner itself lives on.
  return alive && Find(id) == socket;
}

void PageWebSockets::Forget(int id) {
  auto found = sockets_.find(id);
  if (found == sockets_.end()) {
    return;
  }
  // Taken out of the map before it is torn down, so from here on Find answers null for the id and
  // a later `send` or `close` of the page does nothing.
  std::unique_ptr<Socket> socket = std::move(found->second);
  sockets_.erase(found);
  // The page's object goes at once; the pipes' ends in a task of their own,
  // not inside one of their own calls.
  socket->context.Reset();
  socket->events.Reset();
  socket->sink.Reset();
  base::SingleThreadTaskRunner::GetCurrentDefault()->DeleteSoon(
      FROM_HERE, std::move(socket));
}

}  // namespace blink
