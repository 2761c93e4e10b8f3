/*
 * Runs the dedicated workers a page creates and stands between the page and their threads. A
 * script class wraps three natives; its constructor reaches StartCallback, which checks the
 * script's origin, files a Worker under a new id and starts the load. Once the script text
 * arrives, the Worker makes its WorkerThread and hands over queued messages; messages and errors
 * come back through a stored dispatcher function. The thread's network, storage, socket and lock
 * requests are answered with the owner frame's services. Ending goes through Release, which
 * unfiles the Worker, terminates it and deletes it in a later task.
 */
#include "platform/blink/renderer/dedicated_worker.h"

#include <sys/utsname.h>
#include <v8-container.h>
#include <v8-exception.h>
#include <v8-external.h>
#include <v8-function.h>
#include <v8-object.h>
#include <v8-primitive.h>
#include <v8-script.h>

#include <optional>
#include <string>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/blink/public/common/file_system_access/file_system_access_ipc.h"
#include "platform/blink/public/common/loader/url_loader_factory_bundle.h"
#include "platform/blink/public/common/permissions/page_permission_service_ipc.h"
#include "platform/blink/renderer/broadcast_channels.h"
#include "platform/blink/renderer/cache_storage.h"
#include "platform/blink/renderer/devtools_agent.h"
#include "platform/blink/renderer/frame_piece_load.h"
#include "platform/blink/renderer/page_data.h"
#include "platform/blink/renderer/page_fetch.h"
#include "platform/blink/renderer/page_indexed_db.h"
#include "platform/blink/renderer/page_performance_timeline.h"
#include "platform/blink/renderer/page_upload_stream.h"
#include "platform/blink/renderer/page_web_apis.h"
#include "platform/blink/renderer/page_websocket.h"
#include "platform/blink/renderer/page_windows.h"
#include "platform/blink/renderer/security_origin.h"
#include "platform/blink/renderer/structured_clone.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/network/net/url_request/referrer_policy.h"
#include "platform/network/public/cpp/simple_url_loader.h"
#include "platform/network/url/origin.h"

namespace blink {
namespace {

// The page's `Worker` class over the registry's three natives; the
// dispatcher each worker keeps calls its listeners.
constexpr char kWorkerClassSource[] = R"((function(start, post, terminate) {
  const ids = new WeakMap();
  const listeners = new WeakMap();
  function dispatch(worker, type, data, ports) {
    // A worker's uncaught error comes as the page's ErrorEvent.
    const event = type === 'error' && typeof ErrorEvent === 'function'
      ? new ErrorEvent('error', { message: String(data), cancelable: true })
      : { type, data, message: data, ports: ports || [], target: worker };
    const handler = worker['on' + type];
    if (typeof handler === 'function') handler.call(worker, event);
    for (const listener of [...(listeners.get(worker).get(type) || [])]) {
      listener.call(worker, event);
    }
  }
  class Worker {
    constructor(url, options = undefined) {
      if (!new.target) throw new TypeError("Constructor Worker requires 'new'");
      const given = options === undefined || options === null ? {} : options;
      if (typeof given !== 'object' && typeof given !== 'function') {
        throw new TypeError("Failed to construct 'Worker': The provided " +
          "value is not of type 'WorkerOptions'.");
      }
      const type = given.type === undefined ? 'classic' : String(given.type);
      if (type !== 'classic' && type !== 'module') {
        throw new TypeError("Failed to construct 'Worker': The provided " +
          `value '${type}' is not a valid enum value of type WorkerType.`);
      }
      const name = given.name === undefined ? '' : String(given.name);
      listeners.set(this, new Map());
      this.onmessage = null;
      this.onerror = null;
      ids.set(this, start(String(url),
        (type, data, ports) => dispatch(this, type, data, ports),
        type === 'module', name));
    }
    postMessage(message, transfer) {
      post(ids.get(this), message,
        transfer && !Array.isArray(transfer) && typeof transfer === 'object'
          ? transfer.transfer : transfer);
    }
    terminate() { terminate(ids.get(this)); }
    addEventListener(type, listener) {
      const map = listeners.get(this);
      if (!map.has(type)) map.set(type, []);
      map.get(type).push(listener);
    }
    removeEventListener(type, listener) {
      const list = listeners.get(this).get(type) || [];
      const at = list.indexOf(listener);
      if (at >= 0) list.splice(at, 1);
    }
  }
  return Worker;
}))";

// ToLocalChecked ends the process if V8 can't make the string, so the text must stay within V8's
// string length limit. The explicit size means the text needs no terminating null.
v8::Local<v8::String> V8Text(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

// Throws the world's DOMException named SecurityError.
void ThrowSecurityError(v8::Local<v8::Context> context,
                        const std::string& message) {
  // The class is looked up on the world's global at the time of the throw. When the lookup gives
  // no function, or constructing it fails, a plain Error with the same message is thrown instead,
  // so the caller leaves an exception either way and just returns after this.
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> constructor;
  v8::Local<v8::Object> made;
  v8::Local<v8::Value> argv[] = {V8Text(isolate, message),
                                 V8Text(isolate, "SecurityError")};
  if (context->Global()
          ->Get(context, V8Text(isolate, "DOMException"))
          .ToLocal(&constructor) &&
      constructor->IsFunction() &&
      constructor.As<v8::Function>()
          ->NewInstance(context, 2, argv)
          .ToLocal(&made)) {
    isolate->ThrowException(made);
    return;
  }
  isolate->ThrowException(v8::Exception::Error(V8Text(isolate, message)));
}

// Counts up from 1 for the whole process, not per registry, so workers of different frames never
// share a key, although their ids within their own registries may be equal. The counter is a plain
// int without a lock, so Workers have to be constructed on one thread.
int NextIndexedDBKey() {
  static int next = 0;
  return ++next;
}

// The External holds the raw registry pointer that InstallWorkerClass put in each native's data.
// It owns nothing, so the registry has to outlive every call script can still make to these
// functions.
DedicatedWorkerRegistry* RegistryOf(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<DedicatedWorkerRegistry*>(
      info.Data().As<v8::External>()->Value());
}

}  // namespace

// One worker of the page: its script's load through the frame's
// subresource factories, then its thread, and the page-side dispatcher.
// Messages the page posts before the thread runs wait for it; a script
// that does not load fires "error" at the worker.
class DedicatedWorkerRegistry::Worker : public WorkerThreadDelegate {
 public:
  Worker(WebLocalFrame* frame,
         int id,
         v8::Local<v8::Context> context,
         v8::Local<v8::Function> dispatcher,
         WorkerThread::Params params)
      : frame_(frame),
        id_(id),
        isolate_(context->GetIsolate()),
        context_(isolate_, context),
        dispatcher_(isolate_, dispatcher),
        params_(std::move(params)) {}
  // Release terminates a worker first and deletes it in a later task, which may run after the
  // registry and its frame are gone. The body therefore uses the thread alone and not frame_. The
  // thread's Terminate is then called a second time here.
  ~Worker() override {
    if (thread_) {
      thread_->Terminate();
    }
  }

  // Starts the script's load; the thread starts once it arrived.
  void Load() {
    // The weak pointer drops the answer if this object was deleted meanwhile. The load uses an
    // empty referrer policy at this point, as referrer_policy_ is set by the answer to this very
    // load.
    FetchScript(params_.script_url,
                base::BindOnce(&Worker::OnLoaded, weak_factory_.GetWeakPtr()));
  }

  void SetOnLine(bool online) {
    // A worker still loading starts with the state as it is then.
    params_.online = online;
    // The value is bound into the task and the lambda captures nothing, so the task holds no
    // reference to this page-side object.
    if (thread_ && !terminated_) {
      thread_->PostTaskToGlobalScope(base::BindOnce(
          [](bool online, WorkerGlobalScope* scope) {
            scope->SetOnLine(online);
          },
          online));
    }
  }

  void DeliverBroadcast(const std::string& origin,
                        const std::string& name,
                        const std::string& data,
                        const WorkerThread* sender) {
    // Two opaque origins both read "null" and would compare equal, so that text is refused before
    // the comparison. The sender is recognised by its thread's address; as thread_ is not null
    // here, a null sender excludes no worker.
    if (!thread_ || terminated_ || thread_.get() == sender ||
        origin == "null" || params_.broadcast_origin != origin) {
      return;
    }
    thread_->PostTaskToGlobalScope(base::BindOnce(
        [](std::string origin, std::string name, std::string data,
           WorkerGlobalScope* scope) {
          DeliverBroadcastInContext(scope->context(), origin, name, data,
                                    nullptr);
        },
        origin, name, data));
  }

  void PostMessage(std::vector<uint8_t> bytes,
                   std::vector<MessagePortChannel> ports) {
    if (terminated_) {
      return;
    }
    // No thread yet means the script is still loading or failed to load. The queue keeps the
    // posting order, and OnLoaded empties it in that order.
    if (!thread_) {
      waiting_messages_.emplace_back(std::move(bytes), std::move(ports));
      return;
    }
    thread_->PostMessageToWorker(std::move(bytes), std::move(ports));
  }

  void BindDevToolsSession(mojo::ScopedMessagePipeHandle pipe) {
    // Without a running thread the handle is destroyed on return, which closes this end of the
    // pipe.
    if (thread_ && !terminated_) {
      thread_->BindDevToolsSession(std::move(pipe));
    }
  }

  // Ends the load or the thread; what it posted before is dropped from
  // here on. The page's handles go at once, so that deleting this later
  // needs no script engine.
  void Terminate() {
    // Tested before terminated_ is set, so the frame hears of the end once, and only for a worker
    // whose start OnLoaded had announced. A worker stopped while loading was never announced.
    if (thread_ && !terminated_) {
      // The browser forgets the worker's target.
      frame_->DidChangeDedicatedWorker(id_, false, params_.script_url,
                                       params_.name, false);
    }
    // Set before the rest is torn down: the delegate methods below test it to refuse requests that
    // the thread sent earlier and that arrive only now.
    terminated_ = true;
    // The frame's sockets are keyed by its own numbers, the mapped values here, and not by the
    // worker's ids. The entries have to be dropped before sockets_ is cleared, or those numbers
    // would be lost.
    if (PageWebSockets* sockets = frame_->websockets()) {
      for (const auto& [id, socket] : sockets_) {
        sockets->DropForWorker(socket);
      }
    }
    sockets_.clear();
    if (PageIndexedDB* indexed_db = frame_->indexed_db()) {
      indexed_db->DropWorker(indexed_db_key_);
    }
    // Destroying the loaders cancels what is under way, and the completion callbacks kept with
    // them are destroyed without being run. A late OnScriptLoaded or OnFetched would find no entry
    // for its id and return.
    script_loads_.clear();
    fetches_.clear();
    piece_fetches_.clear();
    file_system_.reset();
    waiting_messages_.clear();
    if (thread_) {
      thread_->Terminate();
    }
    // These are V8 handles, released while the engine is surely alive. From here on context_ and
    // dispatcher_ are empty, so code that enters the page's context has to test terminated_ first.
    dispatcher_.Reset();
    context_.Reset();
  }

  // WorkerThreadDelegate:
  void DidReceivePortMessageFromWorker(
      std::vector<uint8_t> bytes,
      std::vector<MessagePortChannel> ports) override {
    if (terminated_) {
      return;
    }
    v8::HandleScope handle_scope(isolate_);
    v8::Local<v8::Context> context = context_.Get(isolate_);
    v8::Context::Scope context_scope(context);
    // Catches what deserializing throws; the message is then dropped and the page's script sees no
    // exception from it.
    v8::TryCatch try_catch(isolate_);
    v8::Local<v8::Value> value;
    std::vector<v8::Local<v8::Object>> port_objects;
    // Ports are rebuilt in the page's context and collected in port_objects, which becomes the
    // event's ports array. The cast below rereads the vector as an array of Local<Value>: both
    // handle types have the same layout, so no second vector is needed.
    if (DeserializeWithPorts(context, bytes, std::move(ports), &port_objects)
            .ToLocal(&value)) {
      Dispatch(context, "message", value,
               v8::Array::New(
                   isolate_,
                   reinterpret_cast<v8::Local<v8::Value>*>(port_objects.data()),
                   port_objects.size()));
    }
  }
  void DidReportWorkerError(const std::string& message) override {
    if (terminated_) {
      return;
    }
    v8::HandleScope handle_scope(isolate_);
    v8::Local<v8::Context> context = context_.Get(isolate_);
    v8::Context::Scope context_scope(context);
    // No ports are given, so Dispatch supplies an empty array. The message text is the data, from
    // which the script's dispatch function builds an ErrorEvent where the world has that class.
    Dispatch(context, "error", V8Text(isolate_, message));
  }
  void DidAddWorkerConsoleMessage(ConsoleMessageLevel level,
                                  const std::string& message,
                                  int line,
                                  const std::string& source) override {
    if (terminated_) {
      return;
    }
    frame_->AddConsoleMessage(level, message, line, source);
  }
  // The worker's fetches go through the frame's loader, from its origin.
  void DidRequestWorkerFetch(
      FetchParams params,
      base::OnceCallback<void(FetchAnswer)> done) override {
    UsePolicy(&params);
    // The id ties three things together: the loader, the answer callback in fetches_ and the
    // OnFetched call that finds them again. The initiator type is copied on the next line because
    // params is moved into the load, while the timing entry needs it at the end.
    const int id = next_fetch_id_++;
    std::string initiator_type = params.initiator_type;
    std::unique_ptr<network::SimpleURLLoader> loader =
        terminated_ ? nullptr
                    : PageFetch::StartFrameLoad(
                          frame_, std::move(params),
                          base::BindOnce(&Worker::OnFetched,
                                         weak_factory_.GetWeakPtr(), id));
    // A terminated worker and a load that could not start take the same path: done is still in
    // hand, so the worker gets an answer at once and does not wait for one that can't come.
    if (!loader) {
      FetchAnswer failed;
      failed.error = "Failed to fetch";
      std::move(done).Run(std::move(failed));
      return;
    }
    fetches_.emplace(id, Fetch{std::move(loader), std::move(done),
                               std::move(initiator_type)});
  }
  // The worker's caches are its owner document's.
  void DidRequestWorkerCache(
      mojom::CacheStorageOp op,
      const std::string& cache,
      const std::string& text,
      const std::string& body,
      base::OnceCallback<void(bool, mojom::CacheStorageReply)> done) override {
    // A worker of an opaque origin is not its owner's origin: it has none.
    mojom::CacheStorage* service =
        terminated_ || params_.data_owner.origin == "null"
            ? nullptr
            : CacheStorageServiceOf(frame_);
    if (!service) {
      std::move(done).Run(false, mojom::CacheStorageReply());
      return;
    }
    // The leading bool tells the worker whether a service took the call at all: true with the
    // service's reply here, false with an empty reply above.
    service->Call(
        op, cache, text, body,
        base::BindOnce(
            [](base::OnceCallback<void(bool, mojom::CacheStorageReply)> done,
               mojom::CacheStorageReply reply) {
              std::move(done).Run(true, std::move(reply));
            },
            std::move(done)));
  }

  // A fetch whose body the worker reads as it comes; its pieces wait for
  // the worker's word.
  void DidRequestWorkerPieceFetch(int id,
                                  FetchParams params,
                                  FetchPieceSink sink) override {
    // The worker's sink is rewrapped so that this object learns when the load is over. The id
    // comes from the worker, unlike those from next_fetch_id_, which is why these loads live in a
    // map of their own. Both wrappers hold weak pointers and still pass the result on to the
    // worker's callback if this object is gone.
    UsePolicy(&params);
    FramePieceLoad::Callbacks callbacks;
    callbacks.head = std::move(sink.head);
    callbacks.piece = std::move(sink.piece);
    callbacks.end = base::BindOnce(
        [](base::WeakPtr<Worker> self, int id,
           base::OnceCallback<void(bool)> end, bool success) {
          // The timing is read from the loader while the load is still in the map, hence before
          // the posted task that forgets it. A failed load adds no entry.
          if (self && success) {
            auto found = self->piece_fetches_.find(id);
            if (found != self->piece_fetches_.end()) {
              self->ReportTiming(found->second->loader(), "fetch");
            }
          }
          std::move(end).Run(success);
          // Not from inside the loader's own call.
          base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
              FROM_HERE, base::BindOnce(
                             [](base::WeakPtr<Worker> self, int id) {
                               if (self) {
                                 self->ForgetPieceFetch(id);
                               }
                             },
                             self, id));
        },
        weak_factory_.GetWeakPtr(), id, std::move(sink.end));
    // Taken out first, because the wrapper assigned next replaces the same field and has to carry
    // the original inside it.
    auto given_head = std::move(callbacks.head);
    // A load that ends at its head is forgotten after it.
    callbacks.head = base::BindOnce(
        [](base::WeakPtr<Worker> self, int id,
           base::OnceCallback<void(FetchAnswer)> head, FetchAnswer answer) {
          // Worked out before the answer is moved into the callback, after which its fields could
          // no longer be relied on. An answer with error "Failed to fetch" or of type "opaque"
          // ends the load here; one of type "basic" without an error keeps it for its pieces.
          const bool ended = !answer.error.empty() || answer.type == "opaque";
          std::move(head).Run(std::move(answer));
          if (ended && self) {
            base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
                FROM_HERE, base::BindOnce(
                               [](base::WeakPtr<Worker> self, int id) {
                                 if (self) {
                                   self->ForgetPieceFetch(id);
                                 }
                               },
                               self, id));
          }
        },
        weak_factory_.GetWeakPtr(), id, std::move(given_head));
    // Tested only after the wrapping, so the refusal goes through the same head callback. The
    // ForgetPieceFetch task it posts then finds nothing to erase, which does no harm.
    if (terminated_) {
      FetchAnswer failed;
      failed.error = "Failed to fetch";
      std::move(callbacks.head).Run(std::move(failed));
      return;
    }
    // A streamed body: the worker's stream gives each chunk as the
    // network takes the one before.
    if (params.stream_upload) {
      // The callback asks the worker's thread for the next chunk, and the chunk comes back through
      // DidPushWorkerUpload under the same id. A terminated worker is no longer asked.
      auto upload = std::make_unique<PageUploadStream>(base::BindRepeating(
          [](base::WeakPtr<Worker> self, int id) {
            if (self && self->thread_ && !self->terminated_) {
              self->thread_->AskForUpload(id);
            }
          },
          weak_factory_.GetWeakPtr(), id));
      // Has to be set before params is moved into Start below. The upload object itself stays in
      // uploads_, where the worker's pushes find it by id.
      params.chunked_upload = upload->Bind();
      uploads_[id] = std::move(upload);
    }
    std::unique_ptr<FramePieceLoad> load =
        FramePieceLoad::Start(frame_, std::move(params), std::move(callbacks));
    // No load was made, so the upload stored just above is taken out again; nothing would read
    // from it.
    if (!load) {
      uploads_.erase(id);
      return;
    }
    piece_fetches_[id] = std::move(load);
  }
  // Erasing the load destroys it, which also serves as its cancellation. Both maps are cleared for
  // the id together, since an upload is of use only to its load. An id that is already gone is
  // ignored.
  void ForgetPieceFetch(int id) {
    piece_fetches_.erase(id);
    uploads_.erase(id);
  }
  void DidReadWorkerFetchPiece(int id) override {
    // The worker's call and the end of the load can cross between the threads, so an id that was
    // forgotten in the meantime is normal and is passed over.
    auto found = piece_fetches_.find(id);
    if (found != piece_fetches_.end()) {
      found->second->Read();
    }
  }
  void DidCancelWorkerFetch(int id) override { ForgetPieceFetch(id); }
  void DidPushWorkerUpload(int id,
                           std::optional<std::string> chunk,
                           bool failed) override {
    auto found = uploads_.find(id);
    if (found == uploads_.end()) {
      return;
    }
    // Failure is tested first and outweighs a chunk. So (chunk "abc", failed false) pushes three
    // bytes, (no chunk, failed false) ends the body, and failed true fails it whatever the chunk
    // holds. An empty chunk is still a push and not the end.
    if (failed) {
      found->second->Fail();
    } else if (chunk) {
      found->second->Push(std::move(*chunk));
    } else {
      found->second->End();
    }
  }
  // The worker's storage is its owner frame's origin's, as the browser
  // answers the frame; a worker of an opaque origin has none.
  void DidRequestWorkerStorage(
      uint32_t operation,
      base::OnceCallback<void(uint32_t, std::string)> done) override {
    // The conditions run left to right, so a terminated or opaque-origin worker is refused before
    // a browser connection is asked for. The refusal is status 1 with an empty text.
    if (terminated_ || params_.data_owner.origin == "null" ||
        !frame_->EnsureBrowserRemote(&permissions_)) {
      std::move(done).Run(1, std::string());
      return;
    }
    // Operation 0 asks for the storage estimate. Any other number falls through to the permission
    // query, so a further operation needs its own branch above that.
    if (operation == 0) {
      permissions_->EstimateStorage(base::BindOnce(
          [](base::OnceCallback<void(uint32_t, std::string)> done,
             uint32_t status,
             const std::string& text) { std::move(done).Run(status, text); },
          std::move(done)));
      return;
    }
    // The persistent-storage permission's answer.
    constexpr uint32_t kPersistentStorage = 7;
    permissions_->QueryPermission(
        kPersistentStorage,
        base::BindOnce(
            [](base::OnceCallback<void(uint32_t, std::string)> done,
               uint32_t status) { std::move(done).Run(status, std::string()); },
            std::move(done)));
  }
  // The worker's file-system calls go to the browser over a connection of
  // its own, served as the frame's (its ids are the worker's alone); a
  // worker of an opaque origin has none.
  void DidCallWorkerFileSystem(uint32_t operation,
                               std::vector<std::string> arguments,
                               std::vector<uint8_t> data,
                               FileSystemAnswer done) override {
    // The refusal is answered through done as well, so the worker's pending call settles with a
    // security status and a message instead of staying open.
    if (terminated_ || params_.data_owner.origin == "null" ||
        !frame_->EnsureBrowserRemote(&file_system_)) {
      std::move(done).Run(mojom::FileSystemAccessHost::kStatusSecurity,
                          {"The worker has no file-system access."}, {});
      return;
    }
    file_system_->Call(operation, std::move(arguments), std::move(data),
                       std::move(done));
  }
  // The worker's sockets open in the frame's name, as the page's do.
  void DidOpenWorkerSocket(int id,
                           const std::string& url,
                           const std::vector<std::string>& protocols,
                           PageWebSockets::EventSink sink) override {
    PageWebSockets* sockets = frame_->websockets();
    if (terminated_ || !sockets) {
      return;
    }
    // The frame hands out its own socket number, and the worker's later sends and closes are
    // translated through this map. The sink is bound by copy into a repeating callback, because
    // one socket reports many events.
    sockets_[id] = sockets->ConnectForWorker(
        url, protocols,
        base::BindRepeating(&Worker::OnSocketEvent, weak_factory_.GetWeakPtr(),
                            id, sink));
  }
  void DidSendOnWorkerSocket(int id, bool text, std::string bytes) override {
    auto found = sockets_.find(id);
    // An entry is there only between the opening and the close event or Terminate. Messages the
    // worker sent after its socket closed therefore find nothing and are dropped.
    if (found != sockets_.end()) {
      frame_->websockets()->SendForWorker(found->second, text,
                                          std::move(bytes));
    }
  }
  void DidCloseWorkerSocket(int id,
                            uint16_t code,
                            const std::string& reason) override {
    auto found = sockets_.find(id);
    if (found != sockets_.end()) {
      frame_->websockets()->CloseForWorker(found->second, code, reason);
    }
  }
  // The worker's IndexedDB is its page's, for the page's origin.
  void DidRequestWorkerIndexedDB(
      base::OnceCallback<void(WorkerIndexedDBService*, int)> call) override {
    // The call is run even for a terminated worker, with a null service, so the code behind it
    // must be ready for null. The key lets Terminate later drop what this worker had open.
    std::move(call).Run(terminated_ ? nullptr : frame_->indexed_db(),
                        indexed_db_key_);
  }
  // The worker's locks are its page's origin's; the browser knows the
  // worker by its id in the frame, to let its locks go when it ends.
  void DidPostWorkerWebLock(uint32_t id,
                            std::vector<std::string> items) override {
    if (!terminated_) {
      // The frame's worker id travels as the last item, after those the worker gave. Code that
      // reads the items has to take it from the end.
      items.push_back(std::to_string(id_));
      frame_->AskBrowserWebLock(id, items);
    }
  }
  // The id here is the lock request's, not a worker's. The registry passes each answer to all its
  // workers, and the worker's own context gets it together with the id.
  void DeliverWebLock(uint32_t id, const std::string& answer) {
    if (!thread_ || terminated_) {
      return;
    }
    thread_->PostTaskToGlobalScope(base::BindOnce(
        [](uint32_t id, std::string answer, WorkerGlobalScope* scope) {
          DeliverWebLockInContext(scope->context(), id, answer);
        },
        id, answer));
  }
  void DidPostWorkerBroadcast(const std::string& name,
                              const std::string& data) override {
    if (!terminated_) {
      // The worker's own thread goes along as the sender, which DeliverBroadcast compares so that
      // the message does not come back to the worker that posted it.
      RelayWorkerBroadcast(frame_, params_.broadcast_origin, name, data,
                           thread_.get());
    }
  }
  void DidRequestWorkerScript(
      const GURL& url,
      base::OnceCallback<void(std::unique_ptr<std::string>)> done) override {
    if (terminated_) {
      std::move(done).Run(nullptr);
      return;
    }
    // Scripts the running worker asks for take the same path as its first one, but by now with the
    // worker's own referrer policy. Null tells the worker that the script did not load.
    FetchScript(url, std::move(done));
  }

 private:
  // A fetch under way: owning the loader keeps the load alive, and destroying this entry cancels
  // it along with the unrun callback.
  struct Fetch {
    std::unique_ptr<network::SimpleURLLoader> loader;
    base::OnceCallback<void(FetchAnswer)> done;
    std::string initiator_type;
  };
  // A script's load through the frame's subresource factories (or one of
  // this origin's object URLs); `done` gets its text, or null when it did
  // not load or answered an error status.
  using ScriptDone = base::OnceCallback<void(std::unique_ptr<std::string>)>;
  void FetchScript(const GURL& url, ScriptDone done) {
    if (url.SchemeIs("blob")) {
      // Object URLs live in this renderer: a blob this origin made is the
      // script, anything else fails as a missing script does.
      std::optional<std::string> text = PageData::ReadObjectUrl(frame_, url);
      // The answer is posted, never run inside this call: StartCallback is still constructing the
      // page's Worker object, and an error dispatched now would come before the page could attach
      // a listener.
      base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
          FROM_HERE,
          base::BindOnce(std::move(done),
                         text ? std::make_unique<std::string>(std::move(*text))
                              : nullptr));
      return;
    }
    URLLoaderFactoryBundle* factories = frame_->subresource_loader_factories();
    network::mojom::URLLoaderFactory* factory = factories;
    // Without factories the load fails, but in a later task, so callers see the same order of
    // events as with a network failure.
    if (!factory) {
      base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
          FROM_HERE, base::BindOnce(std::move(done), nullptr));
      return;
    }
    auto request = std::make_unique<network::ResourceRequest>();
    request->url = url;
    // An empty policy, as for the worker's first script, leaves the document's in force.
    frame_->SetRequestReferrer(request.get(), referrer_policy_);
    request->request_initiator =
        url::Origin::Create(frame_->GetDocumentUrl()).Serialize();
    const int id = next_fetch_id_++;
    std::unique_ptr<network::SimpleURLLoader> loader =
        network::SimpleURLLoader::Create(std::move(request), 0);
    network::SimpleURLLoader* raw = loader.get();
    // The loader is filed before the download starts, because OnScriptLoaded looks it up by id and
    // treats a missing entry as cancelled. The raw pointer stays valid, as the map now owns the
    // loader.
    script_loads_.emplace(id, std::move(loader));
    raw->DownloadToString(factory, base::BindOnce(&Worker::OnScriptLoaded,
                                                  weak_factory_.GetWeakPtr(),
                                                  id, std::move(done)));
  }
  void OnScriptLoaded(int id,
                      ScriptDone done,
                      std::unique_ptr<std::string> body) {
    auto found = script_loads_.find(id);
    // Terminate cleared the map, so the script is no longer wanted and done is destroyed without
    // being run.
    if (found == script_loads_.end()) {
      return;
    }
    // Moved to a local so that the map is clean before done runs, while the loader, which owns the
    // response head read below, lives to the end of this method.
    std::unique_ptr<network::SimpleURLLoader> load = std::move(found->second);
    script_loads_.erase(found);
    const network::mojom::URLResponseHead* head = load->ResponseInfo();
    const int code = head && head->headers ? head->headers->response_code() : 0;
    // A script needs a body, no network error and a good status. Status 200 or 204 passes and 404
    // fails; a response without HTTP headers counts as code 0 and passes, since it has no status
    // to judge.
    const bool loaded = body && load->NetError() == 0 &&
                        (code <= 0 || (code >= 200 && code <= 299));
    // The worker's own script sets the policy of its later requests by
    // its Referrer-Policy header, as a document's answer does.
    std::string header;
    // No thread yet means this is the worker's first script. Scripts it imports later can't change
    // the policy. An unknown header value leaves the policy as it was.
    if (loaded && !thread_ && head && head->headers &&
        head->headers->GetNormalizedHeader("Referrer-Policy", &header)) {
      if (std::optional<net::ReferrerPolicy> policy =
              net::ReferrerPolicyFromHeader(header)) {
        referrer_policy_ = std::string(net::ReferrerPolicyToken(*policy));
      }
    }
    std::move(done).Run(loaded ? std::move(body) : nullptr);
  }
  // A request the worker's script gave no policy takes the worker's own.
  void UsePolicy(FetchParams* params) const {
    // Called before the load is started, while params is still in place. If the worker has no
    // policy of its own either, the field stays empty.
    if (params->referrer_policy.empty()) {
      params->referrer_policy = referrer_policy_;
    }
  }
  void OnSocketEvent(int id,
                     const PageWebSockets::EventSink& sink,
                     std::vector<SocketEventValue> values) {
    // After the close the frame forgets the socket by itself.
    if (!values.empty() && values[0].text == "close") {
      sockets_.erase(id);
    }
    sink.Run(std::move(values));
  }
  void OnFetched(int id, FetchAnswer answer) {
    auto found = fetches_.find(id);
    if (found == fetches_.end()) {
      return;
    }
    // The entry is moved out and erased before the callback runs, so that code started by the
    // callback finds the map settled. The timing is reported first, while the loader's response
    // facts are still at hand.
    Fetch fetch = std::move(found->second);
    fetches_.erase(found);
    ReportTiming(fetch.loader.get(), fetch.initiator_type);
    std::move(fetch.done).Run(std::move(answer));
  }
  // A fetch or XMLHttpRequest of the worker ended with a response: its
  // entry joins the worker's own timeline, as the page's join the page's.
  void ReportTiming(const network::SimpleURLLoader* loader,
                    const std::string& initiator_type) {
    // No response, no thread or a terminated worker means there is no timeline to add to, or
    // nothing to tell. The null loader is accepted so that callers need not test for it.
    if (!loader || !loader->ResponseInfo() || !thread_ || terminated_) {
      return;
    }
    // Computed against the worker's own origin text, which is "null" for an opaque worker. The
    // result may be none, and then no entry is made.
    std::optional<ResourceTimingFacts> facts =
        ResourceTimingOf(params_.data_owner.origin, *loader);
    if (!facts) {
      return;
    }
    thread_->PostTaskToGlobalScope(base::BindOnce(
        [](ResourceTimingFacts facts, std::string initiator_type,
           WorkerGlobalScope* scope) {
          scope->AddResourceTiming(facts, initiator_type);
        },
        std::move(*facts), initiator_type));
  }

  void OnLoaded(std::unique_ptr<std::string> body) {
    // The load can end after the page terminated the worker but before this object is deleted.
    // Starting a thread then would revive it, and the context handle is already empty.
    if (terminated_) {
      return;
    }
    const bool loaded = body != nullptr;
    if (!loaded) {
      const std::string message =
          "Failed to load the worker script " + params_.script_url.spec();
      frame_->AddConsoleMessage(ConsoleMessageLevel::kError, message, 0,
                                params_.script_url.spec());
      v8::HandleScope handle_scope(isolate_);
      v8::Local<v8::Context> context = context_.Get(isolate_);
      v8::Context::Scope context_scope(context);
      // The worker's error listener gets the same text as the console. No thread is made, so
      // messages posted to this worker are not delivered.
      Dispatch(context, "error", V8Text(isolate_, message));
      return;
    }
    // The body is checked above, so it is not null here. Source and debugger flag have to be in
    // params_ before the thread is made from it.
    params_.source = std::move(*body);
    // A debugger of the page that asked for it runs the first script.
    DevToolsAgent* agent = DevToolsAgent::Existing();
    params_.wait_for_debugger = agent && agent->WorkersWaitForDebugger(frame_);
    // params_ is passed without a move because this object goes on reading it: script URL and name
    // on termination, and the origins for each service request. This object is the thread's
    // delegate and so must outlive it.
    thread_ = std::make_unique<WorkerThread>(params_, this);
    thread_->Start();
    // Announced only now that the thread exists, so that a debugger session that answers this
    // through BindDevToolsSession finds a thread to bind to.
    frame_->DidChangeDedicatedWorker(id_, true, params_.script_url,
                                     params_.name, params_.wait_for_debugger);
    // The queue is taken to a local and sent in its order. Since thread_ is set, later messages go
    // straight to the thread and so come after these.
    auto waiting = std::move(waiting_messages_);
    for (auto& [bytes, ports] : waiting) {
      thread_->PostMessageToWorker(std::move(bytes), std::move(ports));
    }
  }

  // Calls the page's dispatcher as (type, data, ports), the order in which the script class
  // declares it. The caller must have entered the context and opened a handle scope, and context_
  // and dispatcher_ must not have been reset. Left-out ports become an empty array.
  void Dispatch(v8::Local<v8::Context> context,
                const char* type,
                v8::Local<v8::Value> data,
                v8::Local<v8::Value> ports = v8::Local<v8::Value>()) {
    // Keeps what a listener throws from staying pending in the isolate, as no script frame of the
    // page need be below this call.
    v8::TryCatch try_catch(isolate_);
    v8::Local<v8::Value> argv[] = {
        V8Text(isolate_, type), data,
        ports.IsEmpty() ? v8::Array::New(isolate_).As<v8::Value>() : ports};
    // A listener's throw is the page's own failure.
    (void)dispatcher_.Get(isolate_)
        ->Call(context, v8::Undefined(isolate_), 3, argv)
        .IsEmpty();
  }

  // Not owned. Deletion of this object is posted, so it can outlast the frame for a moment.
  WebLocalFrame* const frame_;  // Owns the registry that owns this.
  // The worker's key in the registry and its name towards the browser, both for developer tools
  // and for locks. It is unique within one frame only.
  const int id_;
  v8::Isolate* const isolate_;
  // The world in which the page constructed the worker; its messages and errors are dispatched
  // there. Reset by Terminate together with the dispatcher.
  v8::Global<v8::Context> context_;
  v8::Global<v8::Function> dispatcher_;
  // Goes from false to true once and never back. The object may live on after that until its
  // posted deletion runs.
  bool terminated_ = false;
  // Filled by StartCallback, completed by OnLoaded, and read for as long as the worker lives. The
  // "null" origin in it is what the service requests test for an opaque worker.
  WorkerThread::Params params_;
  // Who the worker is to its page's IndexedDB.
  const int indexed_db_key_ = NextIndexedDBKey();
  // Shared by script loads and whole-body fetches, so an id is used in one of the two maps only.
  // Piece fetches carry the worker's own numbers instead.
  int next_fetch_id_ = 1;
  std::map<int, std::unique_ptr<network::SimpleURLLoader>> script_loads_;
  // The policy the worker's script answer set; empty for its document's.
  std::string referrer_policy_;
  std::map<int, Fetch> fetches_;
  // Loads read piece by piece, by the worker's id. An entry goes when the load ends or the worker
  // cancels it.
  std::map<int, std::unique_ptr<FramePieceLoad>> piece_fetches_;
  // The streamed bodies of the piece fetches that have one, by id.
  std::map<int, std::unique_ptr<PageUploadStream>> uploads_;
  // Both connections are made on the first request that needs them and then kept for later ones.
  mojo::Remote<mojom::PagePermissionService> permissions_;
  mojo::Remote<mojom::FileSystemAccessHost> file_system_;
  // The worker's sockets: the frame's socket by the worker's id.
  std::map<int, int> sockets_;
  // Serialized messages posted before the thread existed, oldest first, each with the ports that
  // travel with it.
  std::vector<std::pair<std::vector<uint8_t>, std::vector<MessagePortChannel>>>
      waiting_messages_;
  std::unique_ptr<WorkerThread> thread_;  // Once the script loaded.
  // Declared last, so it is destroyed first: weak pointers held by callbacks turn null before the
  // other members go.
  base::WeakPtrFactory<Worker> weak_factory_{this};
};

DedicatedWorkerRegistry::DedicatedWorkerRegistry(WebLocalFrame* frame)
    : frame_(frame) {}

DedicatedWorkerRegistry::~DedicatedWorkerRegistry() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Each worker is terminated now, while the frame's services can still be told, but its object is
  // deleted in a posted task.
  TerminateAll();
}

void DedicatedWorkerRegistry::TerminateAll() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Release erases from the map, which would break a range loop over it. Taking the first entry
  // anew each time ends when the map is empty.
  while (!workers_.empty()) {
    Release(workers_.begin()->first);
  }
}

void DedicatedWorkerRegistry::SetOnLine(bool online) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  for (auto& [id, worker] : workers_) {
    worker->SetOnLine(online);
  }
}

void DedicatedWorkerRegistry::DeliverBroadcast(const std::string& origin,
                                               const std::string& name,
                                               const std::string& data,
                                               const WorkerThread* sender) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // The message goes to each worker in turn, and the worker itself decides by origin and sender
  // whether it takes it.
  for (auto& [id, worker] : workers_) {
    worker->DeliverBroadcast(origin, name, data, sender);
  }
}

void DedicatedWorkerRegistry::DeliverWebLock(uint32_t id,
                                             const std::string& answer) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // The loop's key is named apart from the lock request's id, which is what the worker needs.
  for (auto& [worker_id, worker] : workers_) {
    worker->DeliverWebLock(id, answer);
  }
}

void DedicatedWorkerRegistry::BindDevToolsSession(
    int id,
    mojo::ScopedMessagePipeHandle pipe) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  auto found = workers_.find(id);
  // For an unknown id the pipe is destroyed on return and so closed, as for a worker without a
  // thread.
  if (found != workers_.end()) {
    found->second->BindDevToolsSession(std::move(pipe));
  }
}

void DedicatedWorkerRegistry::Release(int id) {
  auto found = workers_.find(id);
  // A page may call terminate() twice, and a listener may call it while the worker is already
  // ending; the second call finds no entry and does nothing.
  if (found == workers_.end()) {
    return;
  }
  // Taken out of the map before Terminate runs, so that a lookup by this id finds nothing from
  // then on. Ownership passes to the posted task below.
  std::unique_ptr<Worker> worker = std::move(found->second);
  workers_.erase(found);
  worker->Terminate();
  // A page listener of this worker may be what asked: the worker's object
  // goes after the listener returns.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce([](std::unique_ptr<Worker> /*worker*/) {},
                                std::move(worker)));
}

void DedicatedWorkerRegistry::InstallWorkerClass(
    v8::Local<v8::Context> context) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  // Script errors while installing are swallowed; the world then simply has no Worker class set
  // from here.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::External> self = v8::External::New(isolate, this);
  // The order must match the parameters of the source's outer function: start, post, terminate.
  // The source evaluates to that function, and calling it with these natives returns the class.
  v8::Local<v8::Value> argv[] = {
      v8::Function::New(context, &StartCallback, self).ToLocalChecked(),
      v8::Function::New(context, &PostCallback, self).ToLocalChecked(),
      v8::Function::New(context, &TerminateCallback, self).ToLocalChecked()};
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> maker;
  v8::Local<v8::Value> worker_class;
  if (!v8::Script::Compile(context, V8Text(isolate, kWorkerClassSource))
           .ToLocal(&script) ||
      !script->Run(context).ToLocal(&maker) || !maker->IsFunction() ||
      !maker.As<v8::Function>()
           ->Call(context, v8::Undefined(isolate), 3, argv)
           .ToLocal(&worker_class)) {
    return;
  }
  context->Global()
      ->Set(context, V8Text(isolate, "Worker"), worker_class)
      .FromMaybe(false);
}

DedicatedWorkerRegistry::Worker* DedicatedWorkerRegistry::Find(
    v8::Local<v8::Value> id) {
  // The id comes from script. It is undefined when a method runs on an object that the class did
  // not construct, and it names a released worker after terminate(); both give null, and the
  // caller does nothing.
  if (!id->IsInt32()) {
    return nullptr;
  }
  auto found = workers_.find(id.As<v8::Int32>()->Value());
  return found == workers_.end() ? nullptr : found->second.get();
}

// static
void DedicatedWorkerRegistry::StartCallback(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  DedicatedWorkerRegistry* self = RegistryOf(info);
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // The script class passes the URL as a string and the dispatcher as a function. Anything else
  // returns undefined without starting a worker.
  if (info.Length() < 2 || !info[0]->IsString() || !info[1]->IsFunction()) {
    return;
  }
  v8::String::Utf8Value text(isolate, info[0]);
  // A relative script URL is resolved against the document's base URL, which its markup may
  // change. Without a document the frame's URL stands in.
  const GURL base = self->frame_->document()
                        ? self->frame_->document()->base_url()
                        : self->frame_->GetDocumentUrl();
  WorkerThread::Params params;
  params.kind = ExecutionContextKind::kDedicatedWorker;
  params.script_url =
      ResolvePageUrl(base, std::string_view(*text, text.length()));
  if (!params.script_url.is_valid()) {
    isolate->ThrowException(v8::Exception::SyntaxError(V8Text(
        isolate, "Failed to construct 'Worker': the script URL '" +
                     std::string(*text, text.length()) + "' is invalid.")));
    return;
  }
  // A worker runs in its page's origin: its script is one of that origin
  // (an object URL too); a data: script gets an opaque origin instead.
  const GURL& document_url = self->frame_->GetDocumentUrl();
  const std::string page_origin = self->frame_->DocumentOriginText();
  const bool opaque = params.script_url.SchemeIs("data");
  // A blob URL carries its creator's origin after the prefix. sizeof counts the terminating null,
  // so 6 - 1 = 5 characters are cut off and the rest is parsed as a URL of its own.
  const GURL script_origin_url =
      params.script_url.SchemeIs("blob")
          ? GURL(params.script_url.spec().substr(sizeof("blob:") - 1))
          : params.script_url;
  // An object URL the page made itself is its own, also in an opaque
  // origin (a sandboxed frame's blob).
  const bool own_object_url =
      params.script_url.SchemeIs("blob") &&
      PageData::ReadObjectUrl(self->frame_, params.script_url).has_value();
  // The "null" test comes first because two opaque origins both serialize to "null" and would look
  // the same. So a page with an opaque origin can start only data: scripts and its own object
  // URLs.
  if (!opaque && !own_object_url &&
      (page_origin == "null" ||
       SerializedOriginOf(script_origin_url) != page_origin)) {
    ThrowSecurityError(context, "Failed to construct 'Worker': Script at '" +
                                    params.script_url.spec() +
                                    "' cannot be accessed from origin '" +
                                    page_origin + "'.");
    return;
  }
  // The worker's navigator tells what its page's does; it is a secure
  // context when its page is.
  const PageState& state = self->frame_->page_state();
  params.user_agent = state.user_agent;
  params.languages = state.languages;
  params.online = state.online;
  // Gives text such as "Linux x86_64": the system's name, a space, the machine. If uname fails,
  // the platform keeps its default.
  utsname machine{};
  if (uname(&machine) == 0) {
    params.platform = std::string(machine.sysname) + " " + machine.machine;
  }
  params.secure_context = IsSecureContextUrl(document_url);
  // Storage, cache and file-system requests later test this origin for "null". A data: script gets
  // it here even though the page itself has a real origin.
  params.data_owner = {self->frame_, opaque ? "null" : page_origin,
                       params.script_url};
  params.broadcast_origin =
      opaque ? "null" : PageWindows::EffectiveOriginOf(self->frame_);
  params.module = info.Length() > 2 && info[2]->IsTrue();
  if (info.Length() > 3) {
    v8::String::Utf8Value name(isolate, info[3]);
    // The conversion gives a null pointer when it fails, and the name is then empty. The length is
    // passed along so that a name with null characters is kept whole.
    params.name = *name ? std::string(*name, name.length()) : std::string();
  }
  const int id = self->next_id_++;
  auto worker = std::make_unique<Worker>(
      self->frame_, id, context, info[1].As<v8::Function>(), std::move(params));
  // The raw pointer is kept because the map takes ownership on the next line. The worker is filed
  // before its load starts, so it can be found by id as soon as the load does anything.
  Worker* started = worker.get();
  self->workers_.emplace(id, std::move(worker));
  started->Load();
  // The script class stores this number for its object; it is the handle that postMessage and
  // terminate pass back.
  info.GetReturnValue().Set(id);
}

// static
void DedicatedWorkerRegistry::PostCallback(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  DedicatedWorkerRegistry* self = RegistryOf(info);
  v8::Isolate* isolate = info.GetIsolate();
  if (info.Length() < 1) {
    return;
  }
  Worker* worker = self->Find(info[0]);
  // A message to a terminated worker is dropped here without serializing it, so its transfer list
  // is neither read nor detached.
  if (!worker) {
    return;
  }
  std::vector<uint8_t> bytes;
  std::vector<MessagePortChannel> ports;
  v8::Local<v8::Value> value =
      info.Length() > 1 ? info[1] : v8::Undefined(isolate).As<v8::Value>();
  // Buffers in the transfer list go as copies, detached here once sent;
  // ports go to the worker's thread, closed here.
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  TransferList transferred;
  constexpr char kWhat[] = "Failed to execute 'postMessage' on 'Worker': ";
  // The steps depend on each other: the transfer list tells the serializer which ports and buffers
  // go along. If either step fails, the message is not sent and no buffer is detached.
  if (!ReadTransferList(context,
                        info.Length() > 2 ? info[2] : v8::Local<v8::Value>(),
                        /*take_ports=*/true, kWhat, &transferred) ||
      !SerializeWithPorts(context, value, transferred, kWhat, &bytes, &ports)) {
    return;
  }
  // Detached only once serializing has succeeded, since the buffers' bytes were copied from them
  // in that step. The page then finds its buffers empty, as a transfer demands.
  DetachTransferred(transferred);
  worker->PostMessage(std::move(bytes), std::move(ports));
}

// static
void DedicatedWorkerRegistry::TerminateCallback(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  DedicatedWorkerRegistry* self = RegistryOf(info);
  // The script class passes undefined when the object has no id, and that is ignored here. Release
  // handles ids that are no longer in use.
  if (info.Length() < 1 || !info[0]->IsInt32()) {
    return;
  }
  self->Release(info[0].As<v8::Int32>()->Value());
}

}  // namespace blink
