// The WebSocket controls, for script-level tests: a stage handler that a
// test attaches to a session in place of its web-request object, and a
// stand-in for a page's WebSocket object that opens a handshake from a
// frame and reports what the page would hear. Test builds only.

#if defined(VIREO_TESTING)

#include <node.h>
#include <node_buffer.h>
#include <v8.h>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/values.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/websocket_connector.h"
#include "platform/extensions/web_request_info.h"
#include "platform/gin/arguments.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/mojo/core/data_pipe.h"
#include "platform/mojo/core/simple_watcher.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/public/mojom/websocket.h"
#include "src/bridge/converters/value_converters.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/script_dictionary.h"
#include "src/browser/app_browser_context.h"
#include "src/net/intercepted_web_socket.h"
#include "src/net/protocol_loader_factories.h"
#include "src/net/web_request_stage_handler.h"
#include "src/net/web_request_wrapper.h"

namespace vireo {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

// The three stages that wait for an answer. The same strings are the keys of `pending_` and are
// compared with the script's `hold`, `cancel` and `releaseStage` names, so a changed spelling here
// must be changed in the tests too.
constexpr char kBeforeRequest[] = "beforeRequest";
constexpr char kBeforeSendHeaders[] = "beforeSendHeaders";
constexpr char kHeadersReceived[] = "headersReceived";

// What one stage saw.
struct StageRecord {
  std::string stage;
  uint64_t id = 0;
  std::string url;
  // Stays 0 except in an `errorOccurred` record, where `NotifyErrorOccurred` fills it in.
  int error = 0;
  // Empty while the request has no response headers yet.
  std::string status_line;
  Headers headers;
};

// Null headers give an empty list. Each header line becomes its own pair, so repeated names stay
// apart.
Headers HeadersOf(const net::HttpResponseHeaders* headers) {
  Headers out;
  if (!headers) {
    return out;
  }
  size_t iter = 0;
  std::string name;
  std::string value;
  while (headers->EnumerateHeaderLines(&iter, &name, &value)) {
    out.emplace_back(name, value);
  }
  return out;
}

Headers HeadersOf(const net::HttpRequestHeaders& headers) {
  Headers out;
  for (const auto& header : headers.GetHeaderVector()) {
    out.emplace_back(header.key, header.value);
  }
  return out;
}

// Makes an array of `[name, value]` arrays rather than an object, which keeps the order and the
// repeated names that object keys would lose.
v8::Local<v8::Value> HeadersToV8(v8::Isolate* isolate, const Headers& list) {
  std::vector<v8::Local<v8::Value>> pairs;
  for (const auto& [name, value] : list) {
    pairs.push_back(
        gin::ConvertToV8(isolate, std::vector<std::string>{name, value}));
  }
  return v8::Array::New(isolate, pairs.data(), pairs.size());
}

// Stands in for a session's web-request object: every stage has a
// listener; the asking stages answer at once (as a posted task) unless
// held, when `Release` answers them.
class TestStageHandler : public WebRequestStageHandler {
 public:
  // What the script asked for. `held` names the stages that wait for `Release`, and `cancel` names
  // the one stage answered with an error. `overrides` is separate from the two override fields
  // because an empty override still counts as one.
  struct Options {
    std::set<std::string> held;
    std::string cancel;
    Headers added_headers;
    bool overrides = false;
    std::string override_status_line;
    Headers override_headers;
  };

  explicit TestStageHandler(Options options) : options_(std::move(options)) {}

  const std::vector<StageRecord>& journal() const { return journal_; }

  // False when `stage` waits for no answer.
  bool Release(const std::string& stage) {
    // Answers a held stage as `Ask` would have answered it at once. The entry leaves the map
    // before the answer, so a second release of the same stage returns false.
    auto it = pending_.find(stage);
    if (it == pending_.end()) {
      return false;
    }
    Pending pending = std::move(it->second);
    pending_.erase(it);
    Answer(stage, std::move(pending));
    return true;
  }

  // WebRequestStageHandler:
  bool HasListeners() const override { return true; }
  // Like the other two asking stages, journals what it saw, packs the callback with the slots the
  // answer may write, and leaves the rest to `Ask`. The id is kept so that an error can find the
  // request's held entry.
  int HandleBeforeRequest(extensions::WebRequestInfo* info,
                          const network::ResourceRequest& /*request*/,
                          CompletionCallback callback,
                          GURL* /*redirect_url*/) override {
    Record(kBeforeRequest, *info, {});
    Pending pending;
    pending.id = info->id;
    pending.completion = std::move(callback);
    return Ask(kBeforeRequest, std::move(pending));
  }
  int HandleBeforeSendHeaders(extensions::WebRequestInfo* info,
                              const network::ResourceRequest& /*request*/,
                              HeadersContinuation callback,
                              net::HttpRequestHeaders* headers) override {
    Record(kBeforeSendHeaders, *info, HeadersOf(*headers));
    Pending pending;
    pending.id = info->id;
    pending.continuation = std::move(callback);
    // Points into the caller's headers and is written only when the stage is answered, which for a
    // held stage is as late as `Release`. The headers must last until then or until
    // `NotifyErrorOccurred` drops the entry.
    pending.request_headers = headers;
    return Ask(kBeforeSendHeaders, std::move(pending));
  }
  void NotifySendHeaders(extensions::WebRequestInfo* info,
                         const network::ResourceRequest& /*request*/,
                         const net::HttpRequestHeaders& headers) override {
    Record("sendHeaders", *info, HeadersOf(headers));
  }
  int HandleHeadersReceived(
      extensions::WebRequestInfo* info,
      const network::ResourceRequest& /*request*/,
      CompletionCallback callback,
      const net::HttpResponseHeaders* original,
      scoped_refptr<net::HttpResponseHeaders>* override_headers,
      GURL* /*redirect_url*/) override {
    Record(kHeadersReceived, *info, HeadersOf(original));
    Pending pending;
    pending.id = info->id;
    pending.completion = std::move(callback);
    // Also a slot of the caller's, under the same lifetime rule as the request headers; `Answer`
    // fills it only when the options carry an override.
    pending.override_headers = override_headers;
    return Ask(kHeadersReceived, std::move(pending));
  }
  void NotifyResponseStarted(
      extensions::WebRequestInfo* info,
      const network::ResourceRequest& /*request*/) override {
    Record("responseStarted", *info, HeadersOf(info->response_headers.get()));
  }
  // Forgets the held stages of the failed request before journaling the error. Their callbacks and
  // slots belong to a request that is ending, so a later `Release` must not reach them. With
  // request 7 held at `beforeRequest` and request 8 at `headersReceived`, an error on 7 erases
  // only the first entry.
  void NotifyErrorOccurred(extensions::WebRequestInfo* info,
                           const network::ResourceRequest& /*request*/,
                           int net_error) override {
    for (auto it = pending_.begin(); it != pending_.end();) {
      it = it->second.id == info->id ? pending_.erase(it) : std::next(it);
    }
    // `Record` returns a reference into the journal vector. It is used at once, since the next
    // record may move the elements.
    Record("errorOccurred", *info, {}).error = net_error;
  }

 private:
  // One unanswered ask. Either `completion` or `continuation` is set, depending on the stage, and
  // a slot that the stage does not offer stays null, which is how `Answer` knows what it may
  // write.
  struct Pending {
    uint64_t id = 0;
    CompletionCallback completion;
    HeadersContinuation continuation;
    net::HttpRequestHeaders* request_headers = nullptr;
    scoped_refptr<net::HttpResponseHeaders>* override_headers = nullptr;
  };

  // Appends a copy of what the stage saw, so the journal does not depend on the request staying
  // alive.
  StageRecord& Record(const std::string& stage,
                      const extensions::WebRequestInfo& info,
                      Headers headers) {
    StageRecord record;
    record.stage = stage;
    record.id = info.id;
    record.url = info.url.spec();
    if (info.response_headers) {
      record.status_line = info.response_headers->GetStatusLine();
    }
    record.headers = std::move(headers);
    journal_.push_back(std::move(record));
    return journal_.back();
  }

  // Parks the ask when its stage is held and answers it otherwise. The return is the same in both
  // cases, as even an immediate answer arrives through a posted task.
  int Ask(const std::string& stage, Pending pending) {
    if (options_.held.count(stage)) {
      pending_[stage] = std::move(pending);
    } else {
      Answer(stage, std::move(pending));
    }
    return net::ERR_IO_PENDING;
  }

  // Applies the answer to the slots and posts the callback, as a
  // listener's answer does.
  void Answer(const std::string& stage, Pending pending) {
    // A cancelled stage fails with `ERR_BLOCKED_BY_CLIENT` and leaves both slots untouched.
    const int result =
        options_.cancel == stage ? net::ERR_BLOCKED_BY_CLIENT : net::OK;
    // Collects the names written below, because the continuation is told which headers were set.
    std::set<std::string> set_names;
    if (result == net::OK && pending.request_headers) {
      for (const auto& [name, value] : options_.added_headers) {
        pending.request_headers->SetHeader(name, value);
        set_names.insert(name);
      }
    }
    if (result == net::OK && pending.override_headers && options_.overrides) {
      // Starts from an empty header block, so the override replaces the response's headers as a
      // whole: a header the test does not list is not carried over.
      auto headers = base::MakeRefCounted<net::HttpResponseHeaders>("");
      headers->ReplaceStatusLine(options_.override_status_line);
      for (const auto& [name, value] : options_.override_headers) {
        headers->AddHeader(name, value);
      }
      *pending.override_headers = std::move(headers);
    }
    // The two callback types take different arguments; binding them here turns either into a
    // closure without arguments that can be posted.
    base::OnceClosure task =
        pending.continuation
            ? base::BindOnce(std::move(pending.continuation),
                             std::set<std::string>(), set_names, result)
            : base::BindOnce(std::move(pending.completion), result);
    // Posted, not run, so that the asking method has returned `ERR_IO_PENDING` before its callback
    // arrives. A direct call would re-enter the caller in the middle of its own request for an
    // answer.
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(FROM_HERE,
                                                             std::move(task));
  }

  const Options options_;
  std::vector<StageRecord> journal_;
  // Held asks by stage name, at most one for each name.
  std::map<std::string, Pending> pending_;
};

// The handlers attached by this control, by context; each lives as the
// context's user data.
std::map<content::BrowserContext*, TestStageHandler*>& AttachedHandlers() {
  // Allocated once and not deleted, so no destructor runs at process exit. The map does not own
  // the handlers; attaching and detaching must update it together with the context's own handler.
  static auto* handlers =
      new std::map<content::BrowserContext*, TestStageHandler*>();
  return *handlers;
}

// One event the page would hear.
struct PageEvent {
  // One struct serves all event types, and `Deliver` picks the fields by `type`. `code` is the
  // HTTP status of `established`, the response code of `failure`, the close code of `drop` and the
  // disconnect reason of `closed`. `text` is the status text, the message kind or the close
  // reason.
  std::string type;
  std::string message;
  int error = 0;
  int code = 0;
  bool flag = false;
  std::string text;
  std::string data;
  int frames = 0;
  Headers headers;
  std::string remote;
};

// Plays a page's WebSocket object over one handshake and connection.
class PageSocket : public network::mojom::WebSocketHandshakeClient,
                   public network::mojom::WebSocketClient {
 public:
  PageSocket() = default;

  // Makes the pipe whose remote end goes to the browser side. The unretained pointer is sound
  // because the receiver holding the handler is a member of this object.
  mojo::PendingRemote<network::mojom::WebSocketHandshakeClient> Bind() {
    mojo::PendingRemote<network::mojom::WebSocketHandshakeClient> remote =
        handshake_receiver_.BindNewPipeAndPassRemote();
    handshake_receiver_.set_disconnect_with_reason_handler(
        base::BindOnce(&PageSocket::OnHandshakeClosed, base::Unretained(this)));
    return remote;
  }

  // The next event, or a promise for it.
  v8::Local<v8::Promise> NextEvent(v8::Isolate* isolate) {
    // Takes the promise before delivering: when an event is already queued, `Deliver` removes this
    // entry from `waiting_` and resolves it at once.
    waiting_.emplace_back(isolate);
    v8::Local<v8::Promise> promise = waiting_.back().PromiseObject();
    Deliver();
    return promise;
  }

  // Announces the length over the interface, then puts the bytes in the data pipe. They are
  // appended behind what earlier messages still have queued, so the pipe's byte order matches the
  // order of the announcements. Does nothing before the connection is established.
  void Send(network::mojom::WebSocketMessageType type, std::string bytes) {
    if (!socket_) {
      return;
    }
    socket_->SendMessage(type, bytes.size());
    outgoing_.append(bytes);
    WriteOutgoing();
  }

  void Close(uint16_t code, const std::string& reason) {
    if (socket_) {
      socket_->StartClosingHandshake(code, reason);
    }
  }

  // network::mojom::WebSocketHandshakeClient:
  void OnFailure(const std::string& message,
                 int32_t net_error,
                 int32_t response_code) override {
    PageEvent event;
    event.type = "failure";
    event.message = message;
    event.error = net_error;
    event.code = response_code;
    Push(std::move(event));
  }
  // Takes over both interfaces and both pipes and reports last. The event is filled first, from
  // the response, but pushed only when `Send` and `Close` can work.
  void OnConnectionEstablished(
      mojo::PendingRemote<network::mojom::WebSocket> socket,
      mojo::PendingReceiver<network::mojom::WebSocketClient> client_receiver,
      network::mojom::WebSocketHandshakeResponsePtr response,
      mojo::ScopedDataPipeConsumerHandle readable,
      mojo::ScopedDataPipeProducerHandle writable) override {
    PageEvent event;
    event.type = "established";
    event.code = response->status_code;
    event.text = response->status_text;
    event.remote = response->remote_endpoint.ToString();
    for (const auto& header : response->headers) {
      event.headers.emplace_back(header.name, header.value);
    }
    // From here on `OnHandshakeClosed` stays silent, since a bound `socket_` marks the handshake
    // as having succeeded.
    socket_.Bind(std::move(socket));
    client_receiver_.Bind(std::move(client_receiver));
    readable_ = std::move(readable);
    writable_ = std::move(writable);
    // The watchers arm manually: they signal only after `ReadFrames` or `WriteOutgoing` has found
    // its pipe not ready and called `ArmOrNotify`.
    readable_watcher_.Watch(
        readable_.pipe(), mojo::MOJO_HANDLE_SIGNAL_READABLE,
        base::BindRepeating(&PageSocket::OnPipeReady, base::Unretained(this)));
    writable_watcher_.Watch(
        writable_.pipe(), mojo::MOJO_HANDLE_SIGNAL_WRITABLE,
        base::BindRepeating(&PageSocket::OnPipeReady, base::Unretained(this)));
    // Comes after the client receiver and the readable pipe are in place, as frames may arrive
    // from now on.
    socket_->StartReceiving();
    // Last: the script may use the socket as soon as it hears.
    Push(std::move(event));
  }

  // network::mojom::WebSocketClient:
  void OnDataFrame(bool fin,
                   network::mojom::WebSocketMessageType type,
                   uint64_t data_length) override {
    // Only the frame's description arrives here; its payload comes through the data pipe, perhaps
    // later. The queue keeps the descriptions in order until their bytes can be read.
    frames_.push_back({fin, type, data_length});
    ReadFrames();
  }
  void OnDropChannel(bool was_clean,
                     uint16_t code,
                     const std::string& reason) override {
    // Parks the drop instead of pushing it, so that messages whose bytes are still in the pipe
    // reach the script first. `ReadFrames` pushes it once the frame queue is empty.
    drop_.type = "drop";
    drop_.flag = was_clean;
    drop_.code = code;
    drop_.text = reason;
    has_drop_ = true;
    ReadFrames();
  }
  // Pushed directly, without waiting for queued frames as a drop does.
  void OnClosingHandshake() override {
    PageEvent event;
    event.type = "closing";
    Push(std::move(event));
  }

 private:
  struct Frame {
    bool fin;
    network::mojom::WebSocketMessageType type;
    // Payload bytes not read yet; counts down to 0 across as many reads as it takes.
    uint64_t remaining;
  };

  // Serves both watchers. Trying both directions is harmless, as each loop ends at once when it
  // has nothing queued.
  void OnPipeReady(mojo::MojoResult, mojo::MojoHandleSignals) {
    ReadFrames();
    WriteOutgoing();
  }

  // Joins queued frames with the bytes of the pipe into whole messages. Text frame `hel` without
  // `fin`, then continuation `lo` with it, gives one `message` event with data `hello` and
  // `frames` 2. All progress is kept in members, so a return halfway resumes at the same byte on
  // the next call.
  void ReadFrames() {
    char buffer[64 * 1024];
    while (!frames_.empty()) {
      Frame& frame = frames_.front();
      // A continuation frame does not name the kind of its message, so the kind of the message's
      // first frame is kept.
      if (frame.type != network::mojom::WebSocketMessageType::kContinuation) {
        message_type_ = frame.type;
      }
      while (frame.remaining > 0) {
        // Capped at the frame's remainder so that a read does not take bytes of the next frame.
        // `ReadData` writes back the count it delivered: 100000 bytes need at least two reads, of
        // up to 65536 and then the remaining 34464.
        size_t size = std::min<uint64_t>(frame.remaining, sizeof(buffer));
        if (readable_.ReadData(buffer, &size) != mojo::MOJO_RESULT_OK) {
          // No bytes for now. Arms the watcher, whose signal calls back into this function.
          readable_watcher_.ArmOrNotify();
          return;
        }
        message_.append(buffer, size);
        frame.remaining -= size;
      }
      // A frame without payload skips the loop above and still counts here.
      ++message_frames_;
      // Copied out because `pop_front` destroys the element that `frame` refers to.
      const bool fin = frame.fin;
      frames_.pop_front();
      if (fin) {
        PageEvent event;
        event.type = "message";
        event.text =
            message_type_ == network::mojom::WebSocketMessageType::kBinary
                ? "binary"
                : "text";
        event.data = std::move(message_);
        event.frames = message_frames_;
        // A moved-from string has an unspecified value, so it is cleared before the next message
        // is appended to it.
        message_.clear();
        message_frames_ = 0;
        Push(std::move(event));
      }
    }
    // Reached only with the frame queue empty. The flag is reset first, so the drop is reported
    // once.
    if (has_drop_) {
      has_drop_ = false;
      Push(std::move(drop_));
    }
  }

  // Writes as much as the pipe takes and leaves the rest for the writable watcher. `WriteData`
  // writes the accepted count back into `size`: with 10 bytes queued and 4 accepted, 6 stay at the
  // front of `outgoing_`.
  void WriteOutgoing() {
    while (!outgoing_.empty()) {
      size_t size = outgoing_.size();
      if (writable_.WriteData(outgoing_.data(), &size) !=
          mojo::MOJO_RESULT_OK) {
        writable_watcher_.ArmOrNotify();
        return;
      }
      outgoing_.erase(0, size);
    }
  }

  // Reports a handshake pipe that closed before a connection was made. After a success the pipe
  // has done its work and its closing is no event for the page.
  void OnHandshakeClosed(uint32_t reason, const std::string& description) {
    if (socket_) {
      return;
    }
    PageEvent event;
    event.type = "closed";
    event.code = static_cast<int>(reason);
    event.message = description;
    Push(std::move(event));
  }

  void Push(PageEvent event) {
    events_.push_back(std::move(event));
    Deliver();
  }

  // Pairs the oldest event with the oldest waiting promise until either queue runs out, so events
  // wait for `nextEvent` calls and calls wait for events.
  void Deliver() {
    while (!events_.empty() && !waiting_.empty()) {
      // Both entries leave their queues before the promise is resolved. A reaction may call
      // `nextEvent` and enter this function again, and must not meet the same pair.
      PendingPromise promise = std::move(waiting_.front());
      waiting_.pop_front();
      PageEvent event = std::move(events_.front());
      events_.pop_front();
      v8::Isolate* isolate = promise.isolate();
      PromiseResolutionScope scope(promise);
      ScriptDictionary record = ScriptDictionary::CreateEmpty(isolate);
      record.Set("type", event.type);
      // Each type carries its own keys; `closing` has only `type`.
      if (event.type == "failure" || event.type == "closed") {
        record.Set("message", event.message);
        record.Set("error", event.error);
        record.Set("code", event.code);
      } else if (event.type == "established") {
        record.Set("statusCode", event.code);
        record.Set("statusText", event.text);
        record.Set("remote", event.remote);
        record.SetValue("headers", HeadersToV8(isolate, event.headers));
      } else if (event.type == "message") {
        record.Set("messageType", event.text);
        record.Set("frames", event.frames);
        record.SetValue("data", node::Buffer::Copy(isolate, event.data.data(),
                                                   event.data.size())
                                    .ToLocalChecked());
      } else if (event.type == "drop") {
        record.Set("wasClean", event.flag);
        record.Set("code", event.code);
        record.Set("reason", event.text);
      }
      promise.ResolverHandle()
          ->Resolve(promise.ContextHandle(), record.GetHandle())
          .FromMaybe(false);
    }
  }

  mojo::Receiver<network::mojom::WebSocketHandshakeClient> handshake_receiver_{
      this};
  mojo::Receiver<network::mojom::WebSocketClient> client_receiver_{this};
  mojo::Remote<network::mojom::WebSocket> socket_;
  mojo::ScopedDataPipeConsumerHandle readable_;
  mojo::ScopedDataPipeProducerHandle writable_;
  // Declared after the pipe handles, so the watchers are destroyed before the pipes they watch.
  mojo::SimpleWatcher readable_watcher_{
      mojo::SimpleWatcher::ArmingPolicy::MANUAL};
  mojo::SimpleWatcher writable_watcher_{
      mojo::SimpleWatcher::ArmingPolicy::MANUAL};
  std::deque<Frame> frames_;
  network::mojom::WebSocketMessageType message_type_ =
      network::mojom::WebSocketMessageType::kText;
  std::string message_;
  int message_frames_ = 0;
  PageEvent drop_;
  bool has_drop_ = false;
  // Bytes already announced through `SendMessage` but not yet accepted by the pipe.
  std::string outgoing_;
  std::deque<PageEvent> events_;
  std::deque<PendingPromise> waiting_;
};

// Owns the open page sockets by the id that script holds; `Discard` takes them out.
std::map<int, std::unique_ptr<PageSocket>>& PageSockets() {
  static auto* sockets = new std::map<int, std::unique_ptr<PageSocket>>();
  return *sockets;
}

// Reads a plain `{name: value}` object. A value that does not convert gives an empty list, and
// entries that are not strings are left out.
Headers ReadHeaderObject(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  Headers out;
  base::Value::Dict dict;
  if (ConvertV8ToDictionaryValue(isolate, value, &dict)) {
    for (const auto [name, entry] : dict) {
      if (entry.is_string()) {
        out.emplace_back(name, entry.GetString());
      }
    }
  }
  return out;
}

// Consumes the next argument, so callers read their other arguments after it. Null stands for a
// missing argument as well as for one that is no session.
content::BrowserContext* SessionContext(gin::Arguments* args) {
  v8::Local<v8::Value> session;
  if (!args->GetNext(&session)) {
    return nullptr;
  }
  return ReadSessionContext(args->isolate(), session);
}

// attachStages(session, {hold, cancel, addHeaders, overrideHeaders:
// {statusLine, headers}}): the session's requests meet the test's stages.
void AttachStages(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  content::BrowserContext* context = SessionContext(args);
  if (!context) {
    ThrowErrorForNextArgument(args);
    return;
  }
  TestStageHandler::Options options;
  std::optional<ScriptDictionary> dict;
  ReadOptionalNextArgument(args, &dict);
  if (dict) {
    std::vector<std::string> held;
    dict->Get("hold", &held);
    options.held.insert(held.begin(), held.end());
    dict->Get("cancel", &options.cancel);
    v8::Local<v8::Value> value;
    if (dict->GetValue("addHeaders", &value)) {
      options.added_headers = ReadHeaderObject(isolate, value);
    }
    ScriptDictionary overrides(isolate);
    // The presence of `overrideHeaders` alone switches the override on, whatever it contains.
    if (dict->Get("overrideHeaders", &overrides)) {
      options.overrides = true;
      overrides.Get("statusLine", &options.override_status_line);
      if (overrides.GetValue("headers", &value)) {
        options.override_headers = ReadHeaderObject(isolate, value);
      }
    }
  }
  auto handler = std::make_unique<TestStageHandler>(std::move(options));
  // The raw pointer is stored while `handler` still owns the object; after the move below it would
  // be null.
  AttachedHandlers()[context] = handler.get();
  WebRequestWrapper::AttachForTesting(context, std::move(handler));
}

void DetachStages(gin::Arguments* args) {
  if (content::BrowserContext* context = SessionContext(args)) {
    // The entry goes before the handler is given up, so the map does not keep a pointer to a
    // handler that is gone.
    AttachedHandlers().erase(context);
    WebRequestWrapper::AttachForTesting(context, nullptr);
  }
}

// Reads the session argument and looks up its handler. A null context finds nothing, because
// `AttachStages` stores only real ones. The caller does not own the result.
TestStageHandler* AttachedHandler(gin::Arguments* args) {
  content::BrowserContext* context = SessionContext(args);
  auto it = AttachedHandlers().find(context);
  return it == AttachedHandlers().end() ? nullptr : it->second;
}

// stageJournal(session): [{stage, id, url, error, statusLine, headers}].
void StageJournal(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  TestStageHandler* handler = AttachedHandler(args);
  std::vector<v8::Local<v8::Value>> records;
  if (handler) {
    // Builds a fresh array on each call and leaves the journal as it is, so a later call returns
    // the earlier records again. Without an attached handler the array is empty.
    for (const StageRecord& entry : handler->journal()) {
      ScriptDictionary record = ScriptDictionary::CreateEmpty(isolate);
      record.Set("stage", entry.stage);
      record.Set("id", static_cast<double>(entry.id));
      record.Set("url", entry.url);
      record.Set("error", entry.error);
      record.Set("statusLine", entry.status_line);
      record.SetValue("headers", HeadersToV8(isolate, entry.headers));
      records.push_back(record.GetHandle());
    }
  }
  args->Return(v8::Array::New(isolate, records.data(), records.size()));
}

// releaseStage(session, stage): whether a held stage was answered.
void ReleaseStage(gin::Arguments* args) {
  // The session must be read before the stage name, since both come from the same argument cursor.
  TestStageHandler* handler = AttachedHandler(args);
  std::string stage;
  args->GetNext(&stage);
  args->Return(handler && handler->Release(stage));
}

// openWebSocket(processId, routingId, url[, userAgent]): the id of a new
// page socket, or 0 without such a frame.
int OpenWebSocket(int process_id,
                  int routing_id,
                  const std::string& url,
                  gin::Arguments* args) {
  content::RenderFrameHost* frame =
      content::RenderFrameHost::FromID(process_id, routing_id);
  if (!frame) {
    return 0;
  }
  std::optional<std::string> user_agent;
  std::string value;
  // An omitted argument leaves `user_agent` unset, which differs from passing an empty string.
  if (args->GetNext(&value)) {
    user_agent = value;
  }
  // Ids start at 1, which keeps 0 free to mean that there is no such frame.
  static int next_id = 1;
  const int id = next_id++;
  auto socket = std::make_unique<PageSocket>();
  mojo::PendingRemote<network::mojom::WebSocketHandshakeClient> client =
      socket->Bind();
  // Stored before connecting: the connection gets only the remote end, and the map keeps the
  // receiving object alive for its events.
  PageSockets()[id] = std::move(socket);
  content::ConnectWebSocket(frame, GURL(url), {}, user_agent,
                            std::move(client));
  return id;
}

// Null for an id that was not issued or was discarded; the script functions then do nothing.
PageSocket* SocketOf(int id) {
  auto it = PageSockets().find(id);
  return it == PageSockets().end() ? nullptr : it->second.get();
}

// nextEvent(id): a promise of the socket's next event.
void NextEvent(int id, gin::Arguments* args) {
  if (PageSocket* socket = SocketOf(id)) {
    args->Return(socket->NextEvent(args->isolate()));
  }
}

// send(id, 'text' | 'binary', string or buffer).
void Send(int id, const std::string& kind, gin::Arguments* args) {
  PageSocket* socket = SocketOf(id);
  v8::Local<v8::Value> data;
  if (!socket || !args->GetNext(&data)) {
    return;
  }
  std::string bytes;
  // A Buffer's bytes are copied unchanged; other values must convert to a string, or nothing is
  // sent.
  if (node::Buffer::HasInstance(data)) {
    bytes.assign(node::Buffer::Data(data), node::Buffer::Length(data));
  } else if (!gin::ConvertFromV8(args->isolate(), data, &bytes)) {
    return;
  }
  // A kind other than `binary` is sent as text.
  socket->Send(kind == "binary" ? network::mojom::WebSocketMessageType::kBinary
                                : network::mojom::WebSocketMessageType::kText,
               std::move(bytes));
}

void Close(int id, int code, const std::string& reason) {
  if (PageSocket* socket = SocketOf(id)) {
    socket->Close(static_cast<uint16_t>(code), reason);
  }
}

void Discard(int id) {
  auto found = PageSockets().find(id);
  if (found == PageSockets().end()) {
    return;
  }
  // A script may discard its socket from inside the socket's own delivery
  // (a settled promise's reaction), so the socket goes in a task of its own.
  std::unique_ptr<PageSocket> socket = std::move(found->second);
  // The id stops working at once, although the object lives until its deletion task runs.
  PageSockets().erase(found);
  base::SequencedTaskRunner::GetCurrentDefault()->DeleteSoon(FROM_HERE,
                                                             std::move(socket));
}

void FillWebSocketTestingExports(v8::Isolate* isolate,
                                 v8::Local<v8::Context> /*context*/,
                                 v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "attachStages",
                  base::BindRepeating(&AttachStages));
  SetExportMethod(isolate, exports, "detachStages",
                  base::BindRepeating(&DetachStages));
  SetExportMethod(isolate, exports, "stageJournal",
                  base::BindRepeating(&StageJournal));
  SetExportMethod(isolate, exports, "releaseStage",
                  base::BindRepeating(&ReleaseStage));
  SetExportMethod(isolate, exports, "openWebSocket",
                  base::BindRepeating(&OpenWebSocket));
  SetExportMethod(isolate, exports, "nextEvent",
                  base::BindRepeating(&NextEvent));
  SetExportMethod(isolate, exports, "send", base::BindRepeating(&Send));
  SetExportMethod(isolate, exports, "close", base::BindRepeating(&Close));
  SetExportMethod(isolate, exports, "discard", base::BindRepeating(&Discard));
}

node::node_module g_websocket_testing_module = VIREO_MODULE_BINDING_RECORD(
    "websocket_test",
    InitializeModuleBinding<&FillWebSocketTestingExports>);

}  // namespace

void RegisterWebSocketTestingModule() {
  RegisterModuleBinding(&g_websocket_testing_module);
}

}  // namespace vireo

#endif  // defined(VIREO_TESTING)
