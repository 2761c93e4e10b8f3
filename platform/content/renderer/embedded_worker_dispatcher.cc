/*
 * Runs the renderer's service and shared workers for the browser. Browser messages enter through
 * `Deliver`, which looks the worker up by version id and then starts or stops it, posts a task to
 * its thread, or completes a request it has waiting. In the other direction a `Worker`, the
 * delegate of its own thread, turns what the script does into messages that leave through
 * `Report`; these are dropped until a `kAttach` message has bound the browser's end. A start ends
 * in `OnEvaluated`, which reports success or the script's first error. Requests and answers are
 * paired by ids that each worker counts for itself.
 */
#include "platform/content/renderer/embedded_worker_dispatcher.h"

#include <sys/utsname.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/no_destructor.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/blink/public/common/devtools/devtools_session.h"
#include "platform/blink/public/common/file_system_access/file_system_access_ipc.h"
#include "platform/blink/public/common/loader/resource_timing.h"
#include "platform/blink/renderer/broadcast_channels.h"
#include "platform/blink/renderer/main_thread_isolate.h"
#include "platform/blink/renderer/page_websocket.h"
#include "platform/blink/renderer/security_origin.h"
#include "platform/blink/renderer/shared_worker_indexed_db.h"
#include "platform/blink/renderer/worker_thread.h"
#include "platform/mojo/bindings/associated.h"
#include "platform/network/url/origin.h"

namespace content {
namespace {

// The channel ends of the workers being started, by version.
struct WorkerChannels {
  // Held for each access to `pipes`: `Start` puts a channel in, and `TakeWorkerChannel` takes it
  // out.
  std::mutex lock;
  std::map<int64_t, mojo::ScopedMessagePipeHandle> pipes;
};

// One map for the whole process, made at first use. `NoDestructor` never destroys it, so a thread
// still running at process exit can still use it.
WorkerChannels& Channels() {
  static base::NoDestructor<WorkerChannels> channels;
  return *channels;
}

}  // namespace

// static
mojo::ScopedMessagePipeHandle EmbeddedWorkerDispatcher::TakeWorkerChannel(
    int64_t version_id) {
  WorkerChannels& channels = Channels();
  std::lock_guard<std::mutex> guard(channels.lock);
  auto found = channels.pipes.find(version_id);
  // A channel can be taken once. A second call, or one for a worker started without a channel,
  // gets an empty handle.
  if (found == channels.pipes.end()) {
    return {};
  }
  // Moved out before the erase, which would otherwise destroy the handle and close the pipe with
  // it.
  mojo::ScopedMessagePipeHandle pipe = std::move(found->second);
  channels.pipes.erase(found);
  return pipe;
}

// One service worker of the renderer: its thread, and what the thread
// tells its owner. An error before the script finished fails the start.
class EmbeddedWorkerDispatcher::Worker : public blink::WorkerThreadDelegate {
 public:
  // Members are initialized in the order they are declared, so the version id, kind and script URL
  // are read from `params` before `thread_`, declared further down, moves it away. The thread gets
  // `this` as its delegate here but runs nothing until the dispatcher calls `Start` on it.
  Worker(EmbeddedWorkerDispatcher* owner, blink::WorkerThread::Params params)
      : owner_(owner),
        version_id_(params.version_id),
        shared_(params.kind == blink::ExecutionContextKind::kSharedWorker),
        script_url_(params.script_url.spec()),
        thread_(
            std::make_unique<blink::WorkerThread>(std::move(params), this)) {}
  // The body runs before any member is destroyed, so the request maps and connections still exist
  // while the thread is being terminated.
  ~Worker() override { thread_->Terminate(); }

  blink::WorkerThread* thread() const { return thread_.get(); }
  bool evaluated() const { return evaluated_; }
  void set_evaluated() { evaluated_ = true; }
  const std::string& error() const { return error_; }

  // blink::WorkerThreadDelegate:
  void DidReportWorkerError(const std::string& message) override {
    // Until the script has been evaluated, the first error is kept as the reason the start failed
    // and later ones are dropped: after "A" and then "B", `OnEvaluated` reports "A". Once
    // evaluated, errors are console messages instead.
    if (!evaluated_) {
      if (error_.empty()) {
        error_ = message;
      }
      return;
    }
    ReportConsole(blink::ConsoleMessageLevel::kError, message, 0, script_url_);
  }
  // A shared worker that closes ends: the browser starts another for the
  // next connection.
  void DidCloseWorkerScope() override {
    // A service worker's close is not reported; its end is told by
    // `EmbeddedWorkerDispatcher::Stop`.
    if (!shared_) {
      return;
    }
    // This only tells the browser. The worker stays in the dispatcher's map, because erasing it
    // here would destroy the object whose method is running.
    mojom::EmbeddedWorkerMessage report;
    report.notice = mojom::EmbeddedWorkerNotice::kStopped;
    report.version_id = version_id_;
    owner_->Report(std::move(report));
  }
  // The message has no fields of its own for an event's result: the id travels in `line` and
  // success in `level`, as 1 or 0.
  void DidFinishWorkerEvent(uint32_t event_id, bool ok) override {
    mojom::EmbeddedWorkerMessage report;
    report.notice = mojom::EmbeddedWorkerNotice::kEventFinished;
    report.version_id = version_id_;
    report.line = event_id;
    report.level = ok ? 1 : 0;
    owner_->Report(std::move(report));
  }
  void DidAddWorkerConsoleMessage(blink::ConsoleMessageLevel level,
                                  const std::string& message,
                                  int line,
                                  const std::string& source) override {
    ReportConsole(level, message, line, source);
  }
  // A shared worker's imports come through the browser, which checks
  // their origin.
  void DidRequestWorkerScript(
      const GURL& url,
      base::OnceCallback<void(std::unique_ptr<std::string>)> done) override {
    // A service worker gets null, the same answer as a failed load, at once and without asking the
    // browser.
    if (!shared_) {
      std::move(done).Run(nullptr);
      return;
    }
    // The id goes out in `line` and comes back in the `kScript` answer, where `DidLoadScript` uses
    // it to find the callback.
    const uint32_t id = next_script_++;
    scripts_[id] = std::move(done);
    mojom::EmbeddedWorkerMessage request;
    request.notice = mojom::EmbeddedWorkerNotice::kGetScript;
    request.version_id = version_id_;
    request.line = id;
    request.first = url.spec();
    owner_->Report(std::move(request));
  }
  // Completes one script request. An id that is unknown or already answered is ignored, so each
  // callback runs at most once.
  void DidLoadScript(uint32_t id, bool loaded, std::string text) {
    auto found = scripts_.find(id);
    if (found == scripts_.end()) {
      return;
    }
    // The entry is gone before the callback runs, so a callback that asks for a further script can
    // change the map freely.
    auto done = std::move(found->second);
    scripts_.erase(found);
    // A script that loaded but is empty gives an empty string; null is kept for a failed load.
    std::move(done).Run(loaded ? std::make_unique<std::string>(std::move(text))
                               : nullptr);
  }
  // A shared worker's fetches go through the browser, whole.
  void DidRequestWorkerFetch(
      blink::FetchParams params,
      base::OnceCallback<void(blink::FetchAnswer)> done) override {
    if (!shared_) {
      WorkerThreadDelegate::DidRequestWorkerFetch(std::move(params),
                                                  std::move(done));
      return;
    }
    // Whole and piecewise fetches draw from the same counter, since they share `fetches_` and
    // `initiators_`.
    const uint32_t id = next_fetch_++;
    fetches_[id] = std::move(done);
    // Kept beside the callback because the browser's timing message carries only the id and the
    // timing facts, not the initiator.
    initiators_[id] = params.initiator_type;
    SendFetch(id, params);
  }
  // Serves a fetch that wants its answer in pieces. The browser answers a shared worker's fetch
  // whole, so the stored callback replays that one answer as a head, at most one piece, and an
  // end.
  void DidRequestWorkerPieceFetch(int piece_id,
                                  blink::FetchParams params,
                                  FetchPieceSink sink) override {
    if (!shared_) {
      WorkerThreadDelegate::DidRequestWorkerPieceFetch(
          piece_id, std::move(params), std::move(sink));
      return;
    }
    const uint32_t id = next_fetch_++;
    fetches_[id] = base::BindOnce(
        [](FetchPieceSink sink, blink::FetchAnswer answer) {
          // On an error only the head runs, carrying the error; neither a piece nor the end
          // follows.
          if (!answer.error.empty()) {
            std::move(sink.head).Run(std::move(answer));
            return;
          }
          // The body is taken out before the head moves the answer away. A body of 5 bytes gives a
          // head without a body, one piece of 5 bytes, then the end with true; an empty body gives
          // just the head and the end.
          std::string body = std::move(answer.body);
          answer.body.clear();
          std::move(sink.head).Run(std::move(answer));
          if (!body.empty()) {
            sink.piece.Run(std::move(body));
          }
          std::move(sink.end).Run(true);
        },
        std::move(sink));
    initiators_[id] = params.initiator_type;
    SendFetch(id, params);
  }
  // A fetch's resource entry joins the worker's timeline before its
  // answer arrives.
  void DidFetchTiming(const mojom::EmbeddedWorkerMessage& message) {
    // The initiator entry lives only until `DidFetch` erases it, so timing that comes after the
    // fetch's answer, or whose text cannot be read, is dropped.
    auto found = initiators_.find(message.line);
    std::optional<blink::ResourceTimingFacts> facts =
        blink::ResourceTimingFactsFromText(message.first);
    if (found == initiators_.end() || !facts) {
      return;
    }
    thread_->PostTaskToGlobalScope(base::BindOnce(
        [](blink::ResourceTimingFacts facts, std::string initiator_type,
           blink::WorkerGlobalScope* scope) {
          // Runs on the worker's scope with its own copies of the facts and the initiator, so the
          // map entry may be erased before the task runs.
          scope->AddResourceTiming(facts, initiator_type);
        },
        std::move(*facts), found->second));
  }
  // Turns the browser's answer into a `FetchAnswer` and completes the fetch. It serves both kinds
  // of fetch, as the piecewise one stored an adapter under its id.
  void DidFetch(mojom::EmbeddedWorkerMessage message) {
    initiators_.erase(message.line);
    auto found = fetches_.find(message.line);
    if (found == fetches_.end()) {
      return;
    }
    auto done = std::move(found->second);
    fetches_.erase(found);
    blink::FetchAnswer answer;
    // A non-empty `first` means the fetch failed; the status, headers and body then keep their
    // defaults.
    answer.error = std::move(message.first);
    if (answer.error.empty()) {
      // `second` holds the status text, the final URL, then header names and values in turn, one
      // to a line. With five lines "OK", the URL, "a", "1" and "b", the loop takes the pair at 2
      // and 3 and stops at 4, which has no partner.
      std::vector<std::string> lines = Lines(message.second);
      answer.status = static_cast<int>(message.level);
      answer.status_text = lines.size() > 0 ? lines[0] : std::string();
      answer.url = lines.size() > 1 ? lines[1] : std::string();
      for (size_t i = 2; i + 1 < lines.size(); i += 2) {
        answer.headers.emplace_back(lines[i], lines[i + 1]);
      }
      answer.body = std::move(message.third);
      answer.type = "basic";
    }
    std::move(done).Run(std::move(answer));
  }
  // A shared worker's file-system calls go to the browser over a
  // connection it asks for, which the browser serves for the worker's
  // script origin; a service worker's go through its own provider.
  void DidCallWorkerFileSystem(uint32_t operation,
                               std::vector<std::string> arguments,
                               std::vector<uint8_t> data,
                               FileSystemAnswer done) override {
    if (!shared_) {
      WorkerThreadDelegate::DidCallWorkerFileSystem(
          operation, std::move(arguments), std::move(data), std::move(done));
      return;
    }
    // The first call makes the connection and later ones reuse it. The remote is usable as soon as
    // its pipe exists, so the call below can be sent before the browser has bound the other end.
    if (!file_system_.is_bound()) {
      mojom::EmbeddedWorkerMessage request;
      request.notice = mojom::EmbeddedWorkerNotice::kGetInterface;
      request.version_id = version_id_;
      request.first = blink::mojom::FileSystemAccessHost::Name_;
      request.pipe = file_system_.BindNewPipeAndPassReceiver().PassPipe();
      owner_->Report(std::move(request));
    }
    // The browser refuses access by closing its end. The caller then still gets an answer, a
    // security status, rather than waiting on a dead pipe.
    if (!file_system_.is_connected()) {
      std::move(done).Run(blink::mojom::FileSystemAccessHost::kStatusSecurity,
                          {"The worker has no file-system access."}, {});
      return;
    }
    file_system_->Call(operation, std::move(arguments), std::move(data),
                       std::move(done));
  }
  // A shared worker's databases: the browser serves them for its script's
  // origin, over a connection it asks for once.
  void DidRequestWorkerIndexedDB(
      base::OnceCallback<void(blink::WorkerIndexedDBService*, int)> call)
      override {
    if (!shared_) {
      WorkerThreadDelegate::DidRequestWorkerIndexedDB(std::move(call));
      return;
    }
    // One service object is kept for the worker's whole life, so the interface is asked for only
    // at the first database call.
    if (!indexed_db_) {
      mojo::PendingRemote<blink::mojom::IndexedDB> pending;
      mojom::EmbeddedWorkerMessage request;
      request.notice = mojom::EmbeddedWorkerNotice::kGetInterface;
      request.version_id = version_id_;
      request.first = blink::mojom::IndexedDB::Name_;
      request.pipe = pending.InitWithNewPipeAndPassReceiver().PassPipe();
      owner_->Report(std::move(request));
      indexed_db_ =
          std::make_unique<blink::SharedWorkerIndexedDB>(std::move(pending));
    }
    std::move(call).Run(indexed_db_.get(), 1);
  }
  // A shared worker's caches: the browser binds them for its origin.
  void DidRequestWorkerCache(
      blink::mojom::CacheStorageOp op,
      const std::string& cache,
      const std::string& text,
      const std::string& body,
      base::OnceCallback<void(bool, blink::mojom::CacheStorageReply)> done)
      override {
    if (!shared_) {
      WorkerThreadDelegate::DidRequestWorkerCache(op, cache, text, body,
                                                  std::move(done));
      return;
    }
    if (!caches_.is_bound()) {
      mojo::PendingRemote<blink::mojom::CacheStorage> pending;
      mojom::EmbeddedWorkerMessage request;
      request.notice = mojom::EmbeddedWorkerNotice::kGetInterface;
      request.version_id = version_id_;
      request.first = blink::mojom::CacheStorage::Name_;
      request.pipe = pending.InitWithNewPipeAndPassReceiver().PassPipe();
      owner_->Report(std::move(request));
      caches_.Bind(std::move(pending));
    }
    // The false tells the caller that no reply came from the browser; the empty reply beside it
    // has no meaning of its own.
    if (!caches_.is_connected()) {
      std::move(done).Run(false, blink::mojom::CacheStorageReply());
      return;
    }
    // The browser's reply has no success flag, so the wrapper adds true to mark that the call was
    // answered.
    caches_->Call(
        op, cache, text, body,
        base::BindOnce(
            [](base::OnceCallback<void(bool, blink::mojom::CacheStorageReply)>
                   done,
               blink::mojom::CacheStorageReply reply) {
              std::move(done).Run(true, std::move(reply));
            },
            std::move(done)));
  }
  // A shared worker's sockets open here, through a connector the browser
  // binds for its origin.
  void DidOpenWorkerSocket(int id,
                           const std::string& url,
                           const std::vector<std::string>& protocols,
                           blink::PageWebSockets::EventSink sink) override {
    // Sockets are opened with the renderer's main-thread isolate. Without one, a shared worker
    // falls back to the default handling, like a service worker.
    if (!shared_ || !blink::MainThreadIsolate()) {
      WorkerThreadDelegate::DidOpenWorkerSocket(id, url, protocols,
                                                std::move(sink));
      return;
    }
    // All of the worker's sockets share this one object, made when the first is opened. It belongs
    // to the worker, which is why its connector callback can hold the worker unretained.
    if (!sockets_) {
      sockets_ = std::make_unique<blink::PageWebSockets>(
          blink::MainThreadIsolate(),
          base::BindRepeating(&Worker::BindSocketConnector,
                              base::Unretained(this)));
    }
    // The worker's thread names a socket by `id`, while `sockets_` gives out ids of its own. The
    // map joins the two for sending and closing, and events carry the worker's id bound in. The
    // weak pointer drops events that come after the worker is gone.
    socket_ids_[id] = sockets_->ConnectForWorker(
        url, protocols,
        base::BindRepeating(&Worker::OnSocketEvent, weak_factory_.GetWeakPtr(),
                            id, std::move(sink)));
  }
  void DidSendOnWorkerSocket(int id, bool text, std::string bytes) override {
    // A socket that has closed or was never opened is not in the map, and the data is dropped. An
    // entry implies that `sockets_` exists, since entries are made only after it.
    auto found = socket_ids_.find(id);
    if (found != socket_ids_.end()) {
      sockets_->SendForWorker(found->second, text, std::move(bytes));
    }
  }
  void DidCloseWorkerSocket(int id,
                            uint16_t code,
                            const std::string& reason) override {
    auto found = socket_ids_.find(id);
    if (found != socket_ids_.end()) {
      sockets_->CloseForWorker(found->second, code, reason);
    }
  }
  void DidPostWorkerBroadcast(const std::string& name,
                              const std::string& data) override {
    mojom::EmbeddedWorkerMessage report;
    report.notice = mojom::EmbeddedWorkerNotice::kBroadcast;
    report.version_id = version_id_;
    report.first = name;
    report.third = data;
    owner_->Report(std::move(report));
  }

 private:
  void ReportConsole(blink::ConsoleMessageLevel level,
                     const std::string& message,
                     int line,
                     const std::string& source) {
    // `level` and `line` are unsigned in the message. A negative line is sent as 0, since casting
    // -1 would give 4294967295. A message that names no source is put down to the worker's own
    // script.
    mojom::EmbeddedWorkerMessage report;
    report.notice = mojom::EmbeddedWorkerNotice::kConsoleMessage;
    report.version_id = version_id_;
    report.first = message;
    report.second = source.empty() ? script_url_ : source;
    report.level = static_cast<uint32_t>(level);
    report.line = static_cast<uint32_t>(line < 0 ? 0 : line);
    owner_->Report(std::move(report));
  }

  void BindSocketConnector(
      mojo::PendingReceiver<blink::mojom::WebSocketConnector> receiver) {
    mojom::EmbeddedWorkerMessage request;
    request.notice = mojom::EmbeddedWorkerNotice::kGetInterface;
    request.version_id = version_id_;
    request.first = blink::mojom::WebSocketConnector::Name_;
    request.pipe = receiver.PassPipe();
    owner_->Report(std::move(request));
  }
  // After its close the socket is forgotten.
  void OnSocketEvent(int id,
                     blink::PageWebSockets::EventSink sink,
                     std::vector<blink::SocketEventValue> values) {
    // The first value names the event. The entry goes before the sink runs, so a send made in
    // answer to the close finds no socket.
    if (!values.empty() && values[0].text == "close") {
      socket_ids_.erase(id);
    }
    sink.Run(std::move(values));
  }

  // Splits at line breaks and keeps empty lines in between, so that positions hold: "a\n\nb" gives
  // "a", "" and "b". Empty text gives no lines.
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
      const size_t end = std::min(text.find('\n', start), text.size());
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return lines;
  }
  // Packs a request into one message. `second` holds the method, mode and credentials, then each
  // header's name and value on lines of their own: a GET in mode "cors" with credentials "omit"
  // and a header a: 1 gives "GET\ncors\nomit\na\n1".
  void SendFetch(uint32_t id, const blink::FetchParams& params) {
    mojom::EmbeddedWorkerMessage request;
    request.notice = mojom::EmbeddedWorkerNotice::kFetch;
    request.version_id = version_id_;
    request.line = id;
    request.first = params.url.spec();
    request.second =
        params.method + "\n" + params.mode + "\n" + params.credentials;
    for (const auto& [name, value] : params.headers) {
      request.second += "\n" + name + "\n" + value;
    }
    if (params.body) {
      // `level` says that there is a body, which keeps an empty body distinct from none.
      request.level = 1;
      request.third.assign(params.body->begin(), params.body->end());
    }
    owner_->Report(std::move(request));
  }

  EmbeddedWorkerDispatcher* const owner_;  // Owns this.
  // Stamped on each message the worker sends; the browser's answers carry it back, and `Deliver`
  // finds the worker by it.
  const int64_t version_id_;
  // A shared worker, whose loads go through the browser; a service
  // worker's fail as before.
  const bool shared_;
  const std::string script_url_;
  bool evaluated_ = false;
  // The first error of the script's start; not written again once `evaluated_` is set.
  std::string error_;
  // Requests waiting for the browser, by id. Those still here when the worker is destroyed go
  // without being run.
  std::map<uint32_t, base::OnceCallback<void(std::unique_ptr<std::string>)>>
      scripts_;
  uint32_t next_script_ = 1;
  std::map<uint32_t, base::OnceCallback<void(blink::FetchAnswer)>> fetches_;
  // What each fetch's entry names its initiator.
  std::map<uint32_t, std::string> initiators_;
  uint32_t next_fetch_ = 1;
  mojo::Remote<blink::mojom::FileSystemAccessHost> file_system_;
  mojo::Remote<blink::mojom::CacheStorage> caches_;
  std::unique_ptr<blink::SharedWorkerIndexedDB> indexed_db_;
  std::unique_ptr<blink::PageWebSockets> sockets_;
  // The worker's socket ids, to the ids of `sockets_`.
  std::map<int, int> socket_ids_;
  // Declared after the state that the delegate methods use, so it is destroyed before that state.
  std::unique_ptr<blink::WorkerThread> thread_;
  // Last, so that it is destroyed first and its weak pointers turn null before any other member
  // goes.
  base::WeakPtrFactory<Worker> weak_factory_{this};
};

EmbeddedWorkerDispatcher::EmbeddedWorkerDispatcher(
    mojo::AssociatedInterfaceChannel* channel) {
  // The channel keeps this callback and may outlive the dispatcher, hence the weak pointer: a pipe
  // that arrives afterwards is dropped.
  channel->AddInterface(
      mojom::EmbeddedWorkerChannel::Name_,
      base::BindRepeating(
          [](base::WeakPtr<EmbeddedWorkerDispatcher> self,
             mojo::ScopedMessagePipeHandle pipe) {
            if (!self) {
              return;
            }
            // A receiver holds one pipe, so the old one is let go first; the newest connection
            // from the browser replaces any earlier one.
            self->receiver_.reset();
            self->receiver_.Bind(
                mojo::PendingReceiver<mojom::EmbeddedWorkerChannel>(
                    std::move(pipe)));
          },
          weak_factory_.GetWeakPtr()));
}

// The weak pointers go first, so evaluation tasks and interface requests still under way find no
// dispatcher. The workers are then cleared by hand while `host_` and the other members still
// exist, because each worker holds a plain pointer back to this object.
EmbeddedWorkerDispatcher::~EmbeddedWorkerDispatcher() {
  weak_factory_.InvalidateWeakPtrs();
  workers_.clear();
}

// Which fields of `message` mean something depends on its notice. A message for a worker that is
// no longer in the map is ignored, since the browser may send one before it learns that the worker
// has ended.
void EmbeddedWorkerDispatcher::Deliver(mojom::EmbeddedWorkerMessage message) {
  switch (message.notice) {
    case mojom::EmbeddedWorkerNotice::kAttach:
      // The pipe becomes the way back to the browser, replacing any earlier one. Reports made
      // before the first such message are lost.
      host_.reset();
      host_.Bind(mojo::PendingRemote<mojom::EmbeddedWorkerChannel>(
          std::move(message.pipe)));
      return;
    case mojom::EmbeddedWorkerNotice::kStart:
      Start(std::move(message));
      return;
    case mojom::EmbeddedWorkerNotice::kStartShared:
      StartShared(std::move(message));
      return;
    case mojom::EmbeddedWorkerNotice::kConnect: {
      auto found = workers_.find(message.version_id);
      // A connection is exactly one port; a message with none or several is ignored.
      if (found == workers_.end() || message.ports.size() != 1) {
        return;
      }
      found->second->thread()->PostTaskToGlobalScope(base::BindOnce(
          [](blink::MessagePortChannel port, blink::WorkerGlobalScope* scope) {
            scope->DispatchConnect(std::move(port));
          },
          blink::MessagePortChannel(std::move(message.ports[0]))));
      return;
    }
    case mojom::EmbeddedWorkerNotice::kFetchAnswer: {
      auto found = workers_.find(message.version_id);
      if (found != workers_.end()) {
        found->second->DidFetch(std::move(message));
      }
      return;
    }
    case mojom::EmbeddedWorkerNotice::kFetchTiming: {
      auto found = workers_.find(message.version_id);
      if (found != workers_.end()) {
        found->second->DidFetchTiming(message);
      }
      return;
    }
    case mojom::EmbeddedWorkerNotice::kScript: {
      auto found = workers_.find(message.version_id);
      if (found != workers_.end()) {
        // `level` is 1 when the script loaded, and `third` is its text.
        found->second->DidLoadScript(message.line, message.level == 1,
                                     std::move(message.third));
      }
      return;
    }
    case mojom::EmbeddedWorkerNotice::kStop:
      Stop(message.version_id);
      return;
    case mojom::EmbeddedWorkerNotice::kBindInterface: {
      auto found = workers_.find(message.version_id);
      if (found == workers_.end() || !message.pipe.is_valid()) {
        return;
      }
      // A debugging session is handed to the thread object itself; other interfaces are looked up
      // by name through the worker's scope.
      if (message.first == blink::kDevToolsSessionInterfaceName) {
        found->second->thread()->BindDevToolsSession(std::move(message.pipe));
        return;
      }
      // Bound on the worker's thread; without a binder the pipe goes.
      found->second->thread()->PostTaskToGlobalScope(base::BindOnce(
          [](std::string name, mojo::ScopedMessagePipeHandle pipe,
             blink::WorkerGlobalScope* scope) {
            if (scope->proxy()) {
              scope->proxy()->TryBindInterface(name, std::move(pipe));
            }
          },
          message.first, std::move(message.pipe)));
      return;
    }
    case mojom::EmbeddedWorkerNotice::kDispatchEvent: {
      auto found = workers_.find(message.version_id);
      if (found == workers_.end()) {
        return;
      }
      std::vector<blink::MessagePortChannel> ports;
      for (mojo::ScopedMessagePipeHandle& port : message.ports) {
        ports.emplace_back(std::move(port));
      }
      std::vector<std::string> client;
      // Unlike `Lines`, this loop also runs when `start` equals the size, so empty fields at the
      // end survive: "a\n" gives "a" and "", and empty text gives one empty string. The fields
      // thus keep their positions for the scope.
      for (size_t start = 0; start <= message.second.size();) {
        const size_t end =
            std::min(message.second.find('\n', start), message.second.size());
        client.push_back(message.second.substr(start, end - start));
        start = end + 1;
      }
      found->second->thread()->PostTaskToGlobalScope(base::BindOnce(
          [](uint32_t id, std::string type, std::string data,
             std::vector<blink::MessagePortChannel> ports,
             std::vector<std::string> client, blink::WorkerGlobalScope* scope) {
            scope->DispatchServiceWorkerEvent(
                id, type, std::vector<uint8_t>(data.begin(), data.end()),
                std::move(ports), client);
          },
          message.line, message.first, std::move(message.third),
          std::move(ports), std::move(client)));
      return;
    }
    case mojom::EmbeddedWorkerNotice::kBroadcast: {
      auto found = workers_.find(message.version_id);
      if (found == workers_.end()) {
        return;
      }
      found->second->thread()->PostTaskToGlobalScope(base::BindOnce(
          [](std::string name, std::string data,
             blink::WorkerGlobalScope* scope) {
            // The origin is the one fixed from the script URL when the worker started; the message
            // supplies just the channel's name and the data.
            blink::DeliverBroadcastInContext(scope->context(),
                                             scope->params().broadcast_origin,
                                             name, data, nullptr);
          },
          message.first, std::move(message.third)));
      return;
    }
    default:
      // Notices of the renderer's own direction.
      return;
  }
}

// Starts a service worker from a message whose `first` is the scope, `second` the script URL,
// `third` the source and `pipe`, when valid, the worker's channel end.
void EmbeddedWorkerDispatcher::Start(mojom::EmbeddedWorkerMessage message) {
  const int64_t version_id = message.version_id;
  // A worker with this id exists already and is left as it is; the message is dropped, its pipe
  // included.
  if (workers_.count(version_id)) {
    return;
  }
  blink::WorkerThread::Params params;
  params.kind = blink::ExecutionContextKind::kServiceWorker;
  params.version_id = version_id;
  params.scope = GURL(message.first);
  params.script_url = GURL(message.second);
  params.source = std::move(message.third);
  // Its data classes resolve against the script, for the script's origin.
  params.data_owner.origin = url::Origin::Create(params.script_url).Serialize();
  // The browser's script URL decides the worker's channels' origin.
  params.broadcast_origin = params.data_owner.origin;
  params.data_owner.base_url = params.script_url;
  // The worker's requests for the browser's interfaces.
  params.interface_provider = base::BindRepeating(
      [](base::WeakPtr<EmbeddedWorkerDispatcher> self, int64_t version_id,
         const std::string& name, mojo::ScopedMessagePipeHandle pipe) {
        if (!self) {
          return;
        }
        mojom::EmbeddedWorkerMessage request;
        request.notice = mojom::EmbeddedWorkerNotice::kGetInterface;
        request.version_id = version_id;
        request.first = name;
        request.pipe = std::move(pipe);
        self->Report(std::move(request));
      },
      weak_factory_.GetWeakPtr(), version_id);
  // Stored before the thread starts, so that `TakeWorkerChannel` can find the channel from the
  // script's first moment.
  if (message.pipe.is_valid()) {
    WorkerChannels& channels = Channels();
    std::lock_guard<std::mutex> guard(channels.lock);
    channels.pipes[version_id] = std::move(message.pipe);
  }
  auto worker = std::make_unique<Worker>(this, std::move(params));
  // Taken before `worker` is moved into the map, which leaves the local pointer null.
  blink::WorkerThread* thread = worker->thread();
  // In the map before the thread runs, so that `OnEvaluated` and the browser's answers can find
  // it.
  workers_[version_id] = std::move(worker);
  thread->Start();
  // After the script ran: what it reported came first.
  thread->PostTaskToGlobalScope(base::BindOnce(
      [](scoped_refptr<base::SingleThreadTaskRunner> owner_runner,
         base::WeakPtr<EmbeddedWorkerDispatcher> self, int64_t version_id,
         blink::WorkerGlobalScope*) {
        // The worker's thread only passes the weak pointer on. It is tested and used on the thread
        // that called `Start`, where the dispatcher's map is handled.
        owner_runner->PostTask(
            FROM_HERE, base::BindOnce(&EmbeddedWorkerDispatcher::OnEvaluated,
                                      self, version_id));
      },
      base::SingleThreadTaskRunner::GetCurrentDefault(),
      weak_factory_.GetWeakPtr(), version_id));
}

// Starts a shared worker from a message whose `first` is the script URL, `third` the source and
// `level` 1 for a module script. `second` packs the user agent, the languages and the name. Unlike
// `Start`, it sets no interface provider and stores no channel; the worker's own requests go
// through its delegate methods.
void EmbeddedWorkerDispatcher::StartShared(
    mojom::EmbeddedWorkerMessage message) {
  const int64_t id = message.version_id;
  if (workers_.count(id)) {
    return;
  }
  blink::WorkerThread::Params params;
  params.kind = blink::ExecutionContextKind::kSharedWorker;
  params.version_id = id;
  params.script_url = GURL(message.first);
  // The user agent and the languages, then the name (which may hold line
  // breaks of its own).
  const size_t agent_end = message.second.find('\n');
  const size_t languages_end = agent_end == std::string::npos
                                   ? std::string::npos
                                   : message.second.find('\n', agent_end + 1);
  // Both line breaks must be there, as the three parts cannot be told apart without them;
  // otherwise no worker is made.
  if (languages_end == std::string::npos) {
    return;
  }
  // For "UA\nen,de\nmy\nname" the breaks found are at 2 and 8: the agent is "UA", the languages
  // are the 5 characters from 3, "en,de", and the name is all from 9 on, "my\nname".
  params.user_agent = message.second.substr(0, agent_end);
  const std::string languages =
      message.second.substr(agent_end + 1, languages_end - agent_end - 1);
  // Splits at commas, in order; an empty list adds no language.
  for (size_t start = 0; start < languages.size();) {
    const size_t end = std::min(languages.find(',', start), languages.size());
    params.languages.push_back(languages.substr(start, end - start));
    start = end + 1;
  }
  params.name = message.second.substr(languages_end + 1);
  utsname machine{};
  // The system and machine names with a space between, such as "Linux x86_64". When the call
  // fails, the platform keeps its default.
  if (uname(&machine) == 0) {
    params.platform = std::string(machine.sysname) + " " + machine.machine;
  }
  params.source = std::move(message.third);
  params.module = message.level == 1;
  params.data_owner.origin = url::Origin::Create(params.script_url).Serialize();
  params.data_owner.base_url = params.script_url;
  params.broadcast_origin = params.data_owner.origin;
  params.secure_context = blink::IsSecureContextUrl(params.script_url);
  auto worker = std::make_unique<Worker>(this, std::move(params));
  blink::WorkerThread* thread = worker->thread();
  workers_[id] = std::move(worker);
  thread->Start();
  // Queued behind the script's own run, as in `Start`, and carried back to this thread to report
  // how the start went.
  thread->PostTaskToGlobalScope(base::BindOnce(
      [](scoped_refptr<base::SingleThreadTaskRunner> owner_runner,
         base::WeakPtr<EmbeddedWorkerDispatcher> self, int64_t id,
         blink::WorkerGlobalScope*) {
        owner_runner->PostTask(
            FROM_HERE,
            base::BindOnce(&EmbeddedWorkerDispatcher::OnEvaluated, self, id));
      },
      base::SingleThreadTaskRunner::GetCurrentDefault(),
      weak_factory_.GetWeakPtr(), id));
}

void EmbeddedWorkerDispatcher::OnEvaluated(int64_t version_id) {
  auto found = workers_.find(version_id);
  // The worker may have been stopped while this task was on its way, and a start is reported only
  // once.
  if (found == workers_.end() || found->second->evaluated()) {
    return;
  }
  mojom::EmbeddedWorkerMessage report;
  report.version_id = version_id;
  if (!found->second->error().empty()) {
    report.notice = mojom::EmbeddedWorkerNotice::kStartFailed;
    // Copied out before the erase below destroys the worker that owns the string.
    report.first = found->second->error();
    workers_.erase(found);
    // A channel that the failed worker never took is closed by dropping the returned handle, so
    // none stays behind in the process-wide map.
    TakeWorkerChannel(version_id);
  } else {
    // From here on the worker's errors go to the console instead of failing the start.
    found->second->set_evaluated();
    report.notice = mojom::EmbeddedWorkerNotice::kStarted;
  }
  Report(std::move(report));
}

// Erasing the worker terminates its thread before the unclaimed channel is dropped. The browser is
// told `kStopped` even when the id is not in the map, so each stop request is answered.
void EmbeddedWorkerDispatcher::Stop(int64_t version_id) {
  workers_.erase(version_id);
  TakeWorkerChannel(version_id);
  mojom::EmbeddedWorkerMessage report;
  report.notice = mojom::EmbeddedWorkerNotice::kStopped;
  report.version_id = version_id;
  Report(std::move(report));
}

// The single way out to the browser for the dispatcher and its workers. Without a bound host the
// message is dropped, and a pipe it carries is closed with it.
void EmbeddedWorkerDispatcher::Report(mojom::EmbeddedWorkerMessage message) {
  if (host_.is_bound()) {
    host_->Deliver(std::move(message));
  }
}

}  // namespace content
