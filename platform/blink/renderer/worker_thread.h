#ifndef PLATFORM_BLINK_RENDERER_WORKER_THREAD_H_
#define PLATFORM_BLINK_RENDERER_WORKER_THREAD_H_

#include <v8-array-buffer.h>
#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-persistent-handle.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/threading/thread_checker.h"
#include "platform/blink/public/common/cache_storage/cache_storage_ipc.h"
#include "platform/blink/public/common/file_system_access/file_system_access_ipc.h"
#include "platform/blink/public/common/messaging/cloneable_message.h"
#include "platform/blink/renderer/execution_context.h"
#include "platform/blink/renderer/page_console.h"
#include "platform/blink/renderer/page_data.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/page_fetch.h"
#include "platform/blink/renderer/page_performance_timeline.h"
#include "platform/blink/renderer/page_websocket.h"
#include "platform/blink/renderer/script_timers.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/mojo/core/handle.h"
#include "platform/network/url/gurl.h"

namespace base {
class SingleThreadTaskRunner;
class Thread;
}  // namespace base

namespace gin {
class IsolateHolder;
}  // namespace gin

namespace node {
class MultiIsolatePlatform;
}  // namespace node

namespace blink {

class DevToolsAgent;
class WorkerIndexedDBService;
class WorkerIndexedDB;
class PreloadRealmGlobalScope;
class ServiceWorkerContextProxy;
class WorkerBadge;
class WorkerModules;
class WorkerGlobalScope;

// What the embedder hears of worker contexts, each on the worker's own
// thread. Do-nothing defaults.
class WorkerClient {
 public:
  virtual ~WorkerClient() = default;

  // A dedicated, shared or service worker's context is ready; its script
  // runs next.
  virtual void WorkerScriptReadyForEvaluation(
      v8::Local<v8::Context> /*context*/) {}
  // The worker's context is about to go; still usable.
  virtual void WillDestroyWorkerContext(v8::Local<v8::Context> /*context*/) {}

  // A service worker's context is initialised.
  virtual void DidInitializeServiceWorkerContextOnWorkerThread(
      ServiceWorkerContextProxy* /*proxy*/,
      const GURL& /*scope*/,
      const GURL& /*script_url*/) {}
  // The service worker's script is about to run.
  virtual void WillEvaluateServiceWorkerOnWorkerThread(
      ServiceWorkerContextProxy* /*proxy*/,
      v8::Local<v8::Context> /*context*/,
      int64_t /*version_id*/,
      const GURL& /*scope*/,
      const GURL& /*script_url*/) {}
  // The service worker's context is about to go, before any preload realm
  // of it is detached.
  virtual void WillDestroyServiceWorkerContextOnWorkerThread(
      v8::Local<v8::Context> /*context*/,
      int64_t /*version_id*/,
      const GURL& /*scope*/,
      const GURL& /*script_url*/) {}
};

// The process's worker client and script platform, published by the
// embedder before the first worker starts; both outlive every worker.
void SetWorkerClient(WorkerClient* client);
WorkerClient* GetWorkerClient();
void SetWorkerScriptPlatform(node::MultiIsolatePlatform* platform);
node::MultiIsolatePlatform* GetWorkerScriptPlatform();

// A service worker's context proxy: the binders of the interfaces the
// worker serves to the browser, by name, and the provider of the browser's
// interfaces to the worker. Lives on the worker's thread, owned by its
// global scope.
class ServiceWorkerContextProxy {
 public:
  using Binder = base::RepeatingCallback<void(mojo::ScopedMessagePipeHandle)>;
  // Takes the worker's request for the browser's interface `name`; runs on
  // the worker's owner's thread.
  using InterfaceProvider =
      base::RepeatingCallback<void(const std::string& name,
                                   mojo::ScopedMessagePipeHandle pipe)>;

  // `provider` may be null: requests are then dropped.
  ServiceWorkerContextProxy(
      InterfaceProvider provider,
      scoped_refptr<base::SingleThreadTaskRunner> provider_runner);
  ServiceWorkerContextProxy(const ServiceWorkerContextProxy&) = delete;
  ServiceWorkerContextProxy& operator=(const ServiceWorkerContextProxy&) =
      delete;

  // Adding a name again replaces its binder.
  void AddInterface(const std::string& name, Binder binder);
  void RemoveInterface(const std::string& name);
  // Runs the binder of `name` with `pipe`; false (the pipe dropped)
  // without one.
  bool TryBindInterface(const std::string& name,
                        mojo::ScopedMessagePipeHandle pipe);
  // Asks the browser for its interface `name` over `pipe`, whose other end
  // the caller binds on this thread.
  void GetRemoteInterface(const std::string& name,
                          mojo::ScopedMessagePipeHandle pipe);

 private:
  THREAD_CHECKER(thread_checker_);
  std::map<std::string, Binder> binders_;
  const InterfaceProvider provider_;
  const scoped_refptr<base::SingleThreadTaskRunner> provider_runner_;
};

// What a worker's owner hears of it, on the owner's thread.
class WorkerThreadDelegate {
 public:
  virtual ~WorkerThreadDelegate() = default;
  // A value the worker posted, in the engine's structured-clone format.
  virtual void DidReceiveMessageFromWorker(std::vector<uint8_t> /*bytes*/) {}
  // The same with the channels of the ports it transferred (see
  // `SerializeWithPorts`); by default the ports are closed.
  virtual void DidReceivePortMessageFromWorker(
      std::vector<uint8_t> bytes,
      std::vector<MessagePortChannel> /*ports*/) {
    DidReceiveMessageFromWorker(std::move(bytes));
  }
  virtual void DidReportWorkerError(const std::string& /*message*/) {}
  // The worker's script called `close()`.
  virtual void DidCloseWorkerScope() {}
  // A service worker's event ended; `ok` unless a promise given to its
  // `waitUntil` rejected.
  virtual void DidFinishWorkerEvent(uint32_t /*event_id*/, bool /*ok*/) {}
  // The message's line (0 when unknown) and script in the worker.
  virtual void DidAddWorkerConsoleMessage(ConsoleMessageLevel /*level*/,
                                          const std::string& /*message*/,
                                          int /*line*/,
                                          const std::string& /*source*/) {}
  // A dedicated worker's fetch, made by its owner for it; `done` runs on
  // the owner's thread or is dropped. By default every fetch fails.
  // (Defined here: the worker's thread code is built without type
  // information.)
  virtual void DidRequestWorkerFetch(
      FetchParams /*params*/,
      base::OnceCallback<void(FetchAnswer)> done) {
    FetchAnswer failed;
    failed.error = "Failed to fetch";
    std::move(done).Run(std::move(failed));
  }
  // A dedicated worker's request to its owner document's caches; `done`
  // runs on the owner's thread with false when none may be kept. By
  // default none may.
  virtual void DidRequestWorkerCache(
      mojom::CacheStorageOp /*op*/,
      const std::string& /*cache*/,
      const std::string& /*text*/,
      const std::string& /*body*/,
      base::OnceCallback<void(bool, mojom::CacheStorageReply)> done) {
    std::move(done).Run(false, mojom::CacheStorageReply());
  }
  // A dedicated worker's fetch `id` whose body comes in pieces: `head`
  // (once: the head, or a failure), then `piece` for each piece the
  // owner let come (see DidReadWorkerFetchPiece), then `end` (whether the
  // whole body came), all run on the owner's thread. By default it fails.
  struct FetchPieceSink {
    base::OnceCallback<void(FetchAnswer)> head;
    base::RepeatingCallback<void(std::string)> piece;
    base::OnceCallback<void(bool)> end;
  };
  virtual void DidRequestWorkerPieceFetch(int /*id*/,
                                          FetchParams /*params*/,
                                          FetchPieceSink sink) {
    FetchAnswer failed;
    failed.error = "Failed to fetch";
    std::move(sink.head).Run(std::move(failed));
  }
  // The worker took fetch `id`'s last piece and wants the next; until
  // then the connection may wait.
  virtual void DidReadWorkerFetchPiece(int /*id*/) {}
  // The worker dropped fetch `id`: its load ends.
  virtual void DidCancelWorkerFetch(int /*id*/) {}
  // The next chunk of fetch `id`'s streamed body, its end (no chunk) or
  // its failure; the owner asks for each chunk with
  // WorkerThread::AskForUpload.
  virtual void DidPushWorkerUpload(int /*id*/,
                                   std::optional<std::string> /*chunk*/,
                                   bool /*failed*/) {}
  // The worker's `navigator.storage`: `operation` 0 estimates the usage
  // (`done` gets the status, 0 for granted, and "usage quota"), 1 asks
  // whether its storage persists (the status alone). By default nothing
  // is granted.
  virtual void DidRequestWorkerStorage(
      uint32_t /*operation*/,
      base::OnceCallback<void(uint32_t, std::string)> done) {
    std::move(done).Run(1, std::string());
  }
  // A script the worker imports; `done` gets its text, or null when it
  // did not load. By default none loads.
  virtual void DidRequestWorkerScript(
      const GURL& /*url*/,
      base::OnceCallback<void(std::unique_ptr<std::string>)> done) {
    std::move(done).Run(nullptr);
  }
  // A dedicated worker's WebSocket `id`, opened by its owner for it; its
  // events go to `sink` (see PageWebSockets), on the owner's thread. By
  // default it fails.
  virtual void DidOpenWorkerSocket(
      int /*id*/,
      const std::string& /*url*/,
      const std::vector<std::string>& /*protocols*/,
      PageWebSockets::EventSink sink) {
    std::vector<SocketEventValue> close(5);
    close[0].text = "close";
    close[1].kind = close[4].kind = SocketEventValue::Kind::kBoolean;
    close[4].number = 1;
    close[2].kind = SocketEventValue::Kind::kNumber;
    close[2].number = 1006;
    sink.Run(std::move(close));
  }
  // A dedicated worker's file-system access call (the operations of
  // mojom::FileSystemAccessHost), made by its owner over a connection of
  // the worker's own; `done` runs on the owner's thread. By default each
  // call fails.
  using FileSystemAnswer =
      base::OnceCallback<void(uint32_t status,
                              std::vector<std::string> values,
                              std::vector<uint8_t> data)>;
  virtual void DidCallWorkerFileSystem(uint32_t /*operation*/,
                                       std::vector<std::string> /*arguments*/,
                                       std::vector<uint8_t> /*data*/,
                                       FileSystemAnswer done) {
    std::move(done).Run(mojom::FileSystemAccessHost::kStatusInvalidState,
                        {"The worker has no file-system access."}, {});
  }
  virtual void DidSendOnWorkerSocket(int /*id*/,
                                     bool /*text*/,
                                     std::string /*bytes*/) {}
  virtual void DidCloseWorkerSocket(int /*id*/,
                                    uint16_t /*code*/,
                                    const std::string& /*reason*/) {}
  // A call of a dedicated worker's IndexedDB (see WorkerIndexedDB), run
  // with its page's IndexedDB and the worker's key there; with null when
  // there is none.
  virtual void DidRequestWorkerIndexedDB(
      base::OnceCallback<void(WorkerIndexedDBService*, int)> call) {
    std::move(call).Run(nullptr, 0);
  }
  // A BroadcastChannel message the worker posted on the channel `name`
  // (`data`, a structured clone), for the owner's other channels.
  virtual void DidPostWorkerBroadcast(const std::string& /*name*/,
                                      const std::string& /*data*/) {}
  // A web-lock request, release or query `id` of the worker, for the
  // browser through the owner's frame (see `WebLocalFrame::AskBrowserWebLock`).
  virtual void DidPostWorkerWebLock(uint32_t /*id*/,
                                    std::vector<std::string> /*items*/) {}
};

// One worker on a thread of its own, with its own isolate (on the
// process's script platform) and context. Made, driven and destroyed on
// its owner's thread (the page's main thread for dedicated workers);
// everything of the worker's global scope happens on the worker's thread.
class WorkerThread {
 public:
  struct Params {
    ExecutionContextKind kind = ExecutionContextKind::kDedicatedWorker;
    GURL script_url;
    std::string source;
    // Service workers only.
    GURL scope;
    int64_t version_id = 0;
    // Runs on the owner's thread; may be null.
    ServiceWorkerContextProxy::InterfaceProvider interface_provider;
    // Dedicated workers only: what the owner's navigator tells, and whom
    // the worker's data globals act for.
    std::string user_agent;
    std::vector<std::string> languages;
    std::string platform;
    bool online = true;
    // Whether the owner is a secure context: the worker is one as well.
    bool secure_context = false;
    PageDataOwner data_owner;
    // Whether the script runs as a module; the name the page gave.
    bool module = false;
    std::string name;
    // Dedicated workers only: the origin its BroadcastChannel messages
    // carry; "null" keeps them to the worker's own channels.
    std::string broadcast_origin = "null";
    // Whether the first script waits until a developer-tools session runs
    // it (or the last one goes); messages wait with it.
    bool wait_for_debugger = false;
  };

  // `delegate` (may be null) outlives this object.
  WorkerThread(Params params, WorkerThreadDelegate* delegate);
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;
  // Terminates the worker when it runs.
  ~WorkerThread();

  // Starts the thread, which makes the context, tells the worker client
  // and runs the script.
  void Start();
  // Stops any script of the worker, tells the worker client that the
  // context goes, disposes the context and the isolate, and joins the
  // thread. Messages the worker posted before still reach the delegate
  // while this object lives. Does nothing when not running.
  void Terminate();
  bool IsRunning() const { return running_; }

  // Delivers a value (structured-clone bytes, with the channels of the
  // ports it transferred) to the worker's message listeners.
  void PostMessageToWorker(std::vector<uint8_t> bytes,
                           std::vector<MessagePortChannel> ports = {});
  // Runs `task` on the worker's thread, in a handle scope, while its global
  // scope lives; dropped after termination.
  void PostTaskToGlobalScope(base::OnceCallback<void(WorkerGlobalScope*)> task);
  // Asks the worker's stream for fetch `id`'s next upload chunk.
  void AskForUpload(int id);

  const Params& params() const { return params_; }

  // A developer-tools session for the worker's context (see
  // DevToolsAgent); dropped when the worker does not run.
  void BindDevToolsSession(mojo::ScopedMessagePipeHandle pipe);

 private:
  friend class WorkerGlobalScope;

  void OnMessageFromWorker(std::vector<uint8_t> bytes,
                           std::vector<MessagePortChannel> ports);
  void OnEventFinished(uint32_t event_id, bool ok);
  void OnWorkerError(std::string message);
  void OnWorkerClosed();
  void OnWorkerConsoleMessage(ConsoleMessageLevel level,
                              std::string message,
                              int line,
                              std::string source);
  void OnFetchRequest(int id, FetchParams params);
  void OnSocketOpen(int id,
                    std::string url,
                    std::vector<std::string> protocols);
  void OnSocketSend(int id, bool text, std::string bytes);
  void OnSocketClose(int id, uint16_t code, std::string reason);
  void OnSocketEvent(int id, std::vector<SocketEventValue> values);
  void OnBroadcast(std::string name, std::string data);
  void OnWebLock(uint32_t id, std::vector<std::string> items);
  void OnIndexedDBCall(
      base::OnceCallback<void(WorkerIndexedDBService*, int)> call);
  void OnFetchAnswered(int id, FetchAnswer answer);
  void OnPieceFetchRequest(int id, FetchParams params);
  void OnFetchPieceRead(int id);
  void OnFetchCancel(int id);
  void OnFetchUpload(int id, std::optional<std::string> chunk, bool failed);
  // (worker_storage.cc)
  void OnStorageCall(int id, uint32_t operation);
  // (worker_file_system_access.cc)
  void OnFileSystemCall(int id,
                        uint32_t operation,
                        std::vector<std::string> arguments,
                        std::vector<uint8_t> data);
  struct ScriptWait;
  void OnScriptRequest(GURL url, std::shared_ptr<ScriptWait> wait);
  struct CacheWait;
  void OnCacheRequest(mojom::CacheStorageOp op,
                      std::string cache,
                      std::string text,
                      std::string body,
                      std::shared_ptr<CacheWait> wait);
  struct ModuleWait;
  void OnModuleFetchRequest(FetchParams params,
                            std::shared_ptr<ModuleWait> wait);

  THREAD_CHECKER(thread_checker_);
  const Params params_;
  WorkerThreadDelegate* const delegate_;
  bool running_ = false;
  std::unique_ptr<base::Thread> thread_;
  // Made and deleted on the worker's thread; read there only.
  WorkerGlobalScope* global_scope_ = nullptr;
  // Set on the worker's thread once its isolate exists; for termination.
  std::atomic<v8::Isolate*> isolate_{nullptr};
  // Set by `Terminate`: a worker not yet started runs no script.
  std::atomic<bool> terminating_{false};
  // A service worker's own interface to its origin's caches.
  mojo::Remote<mojom::CacheStorage> caches_;
  mojo::Remote<mojom::FileSystemAccessHost> file_system_;
  base::WeakPtrFactory<WorkerThread> weak_factory_{this};
};

// The global scope of one worker: its isolate, context, timers and
// listeners, the service worker's context proxy and preload realms. Lives
// on the worker's thread, owned by the thread's tasks.
class WorkerGlobalScope {
 public:
  // `terminating` (the owner's, outliving this) tells a blocking import
  // to give up.
  WorkerGlobalScope(const WorkerThread::Params& params,
                    scoped_refptr<base::SingleThreadTaskRunner> owner_runner,
                    base::WeakPtr<WorkerThread> owner,
                    const std::atomic<bool>* terminating);
  WorkerGlobalScope(const WorkerGlobalScope&) = delete;
  WorkerGlobalScope& operator=(const WorkerGlobalScope&) = delete;
  ~WorkerGlobalScope();

  // The scope of a worker's `context`; null for other contexts.
  static WorkerGlobalScope* From(v8::Local<v8::Context> context);

  v8::Isolate* isolate() const { return isolate_; }
  // Needs a handle scope.
  v8::Local<v8::Context> context() const;
  ExecutionContextKind kind() const { return params_.kind; }
  const WorkerThread::Params& params() const { return params_; }
  // Null unless a service worker's.
  ServiceWorkerContextProxy* proxy() const { return proxy_.get(); }
  // The inspector of the worker's context while it lives.
  DevToolsAgent* devtools_agent() const { return devtools_agent_.get(); }

  // Makes the isolate.
  void CreateIsolate();
  // Makes the context and runs the script, telling the worker client on
  // the way.
  void Initialize();
  // Tells the worker client, detaches the realms and drops the context.
  void WillShutDown();

  void DispatchMessage(const std::vector<uint8_t>& bytes,
                       std::vector<MessagePortChannel> ports = {});
  // A shared worker's "connect" event for a document's port.
  void DispatchConnect(MessagePortChannel port);
  // A service worker's event from the browser; for "message" `bytes` and
  // `ports` are the value, `client` its sender's id, URL and frame type.
  // Its end reaches the delegate.
  void DispatchServiceWorkerEvent(uint32_t event_id,
                                  const std::string& type,
                                  const std::vector<uint8_t>& bytes,
                                  std::vector<MessagePortChannel> ports,
                                  const std::vector<std::string>& client);
  void ReportException(v8::Local<v8::Value> exception);
  // A fetch the owner made for the worker ended.
  void DidFinishFetch(int id, const FetchAnswer& answer);
  // A fetch asked in pieces: its head, a piece, its end.
  void DidReceiveFetchHead(int id, const FetchAnswer& answer);
  void DidReceiveFetchPiece(int id, const std::string& piece);
  void DidEndFetch(int id, bool success);
  // Fetch `id`'s upload wants its stream's next chunk.
  void DidAskForUpload(int id);
  // A `navigator.storage` call the owner made for the worker ended.
  void DidAnswerStorage(int id, uint32_t status, const std::string& text);
  // A file-system access call the owner made for the worker ended.
  void DidAnswerFileSystem(int id,
                           uint32_t status,
                           std::vector<std::string> values,
                           std::vector<uint8_t> data);
  // A dedicated worker's navigator follows its page's network state.
  void SetOnLine(bool online);
  // A fetch or XMLHttpRequest (`initiator_type`) the worker's owner made
  // for it ended: its resource entry joins the worker's timeline.
  void AddResourceTiming(const ResourceTimingFacts& facts,
                         const std::string& initiator_type);
  // An event of the worker's WebSocket `id`.
  void DidReceiveSocketEvent(int id,
                             const std::vector<SocketEventValue>& values);
  void AddConsoleMessage(ConsoleMessageLevel level,
                         const std::string& text,
                         int line,
                         const std::string& source);

  // Blocks until the owner loaded the module script at `url` for this
  // worker: as its scripts load when `url` is of the worker's origin (or
  // an object URL), else as a CORS fetch; always as a fetch when the
  // answer's MIME type is wanted (`mime_type` not null). Nullopt, with
  // `error`, when it did not load; also when the worker is being ended.
  std::optional<std::string> LoadModuleScript(const GURL& url,
                                              std::string* error,
                                              std::string* mime_type = nullptr);
  // The worker's module map; made with the scope.
  WorkerModules* modules() { return modules_.get(); }

  // Hands a BroadcastChannel message of the worker's to its owner.
  void PostBroadcast(const std::string& name, const std::string& data);
  // Sends a web-lock request of the worker to its owner.
  void PostWebLock(uint32_t id, std::vector<std::string> items);
  // Runs `call` on the owner's thread (see DidRequestWorkerIndexedDB).
  void CallIndexedDB(
      base::OnceCallback<void(WorkerIndexedDBService*, int)> call);
  // Set once the worker is being ended: a blocking wait gives up.
  bool terminating() const { return terminating_->load(); }

  // Realms attached to this scope; owned by it until it goes.
  void AttachRealm(std::unique_ptr<PreloadRealmGlobalScope> realm);

 private:
  static void PostMessageCallback(
      const v8::FunctionCallbackInfo<v8::Value>& info);
  static void CloseCallback(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void EventFinishedCallback(
      const v8::FunctionCallbackInfo<v8::Value>& info);
  static void TimerCallback(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void ClearTimerCallback(
      const v8::FunctionCallbackInfo<v8::Value>& info);
  static void ReportErrorCallback(
      const v8::FunctionCallbackInfo<v8::Value>& info);
  static void NowCallback(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void ImportScriptCallback(
      const v8::FunctionCallbackInfo<v8::Value>& info);
  static void FetchCallback(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void CacheCallback(const v8::FunctionCallbackInfo<v8::Value>& info);
  // The fetch's `load.resume(id)` and `load.cancel(id)` (see PageFetch).
  static void FetchResumeCallback(
      const v8::FunctionCallbackInfo<v8::Value>& info);
  static void FetchCancelCallback(
      const v8::FunctionCallbackInfo<v8::Value>& info);
  // `load.upload(id, chunk)`: a streamed body's chunk, its end (null) or,
  // with a third argument true, its failure.
  static void FetchUploadCallback(
      const v8::FunctionCallbackInfo<v8::Value>& info);
  // The worker's XMLHttpRequest natives (see PageXmlHttpRequest), over the
  // same fetches as the worker's fetch.
  static void RequestResolveCallback(
      const v8::FunctionCallbackInfo<v8::Value>& info);
  static void RequestStartCallback(
      const v8::FunctionCallbackInfo<v8::Value>& info);
  static void RequestAbortCallback(
      const v8::FunctionCallbackInfo<v8::Value>& info);
  static void RequestBodyCallback(
      const v8::FunctionCallbackInfo<v8::Value>& info);
  // The worker's WebSocket natives (see PageWebSockets), over sockets its
  // owner opens.
  static void SocketParseCallback(
      const v8::FunctionCallbackInfo<v8::Value>& info);
  static void SocketConnectCallback(
      const v8::FunctionCallbackInfo<v8::Value>& info);
  static void SocketSendCallback(
      const v8::FunctionCallbackInfo<v8::Value>& info);
  static void SocketCloseCallback(
      const v8::FunctionCallbackInfo<v8::Value>& info);
  // Calls request `id`'s events function; false when it went meanwhile.
  bool EmitRequestEvent(int id, int argc, v8::Local<v8::Value>* argv);

  void InstallGlobals(v8::Local<v8::Context> context);
  // A dedicated worker's file-system handle classes, whose calls its
  // owner makes (worker_file_system_access.cc).
  void InstallFileSystemAccess(v8::Local<v8::Context> context);
  // A dedicated worker's `navigator.storage` (worker_storage.cc).
  void InstallStorageManager(v8::Local<v8::Context> context);
  static void StorageCallback(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void FileSystemCallback(
      const v8::FunctionCallbackInfo<v8::Value>& info);
  // A dedicated worker's scope (worker_global_scope.js) and data globals;
  // the message dispatcher, or empty when the scope did not set up.
  v8::MaybeLocal<v8::Function> InstallDedicatedGlobals(
      v8::Local<v8::Context> context,
      v8::Local<v8::Function> post,
      v8::Local<v8::Function> close);

  void RunScript(v8::Local<v8::Context> context,
                 const std::string& source,
                 const std::string& name);
  // The first script, once nothing holds it, then the messages that waited.
  void RunFirstScript();

  THREAD_CHECKER(thread_checker_);
  const WorkerThread::Params params_;
  const scoped_refptr<base::SingleThreadTaskRunner> owner_runner_;
  const base::WeakPtr<WorkerThread> owner_;  // Checked on the owner's thread.
  const std::atomic<bool>* const terminating_;
  class ForegroundTaskRunner;
  class PlatformDelegate;
  std::unique_ptr<PlatformDelegate> platform_delegate_;
  std::unique_ptr<v8::ArrayBuffer::Allocator> allocator_;
  std::unique_ptr<gin::IsolateHolder> isolate_holder_;
  v8::Isolate* isolate_ = nullptr;  // Owned by `isolate_holder_`.
  v8::Global<v8::Context> context_;
  v8::Global<v8::Function> dispatcher_;
  // A dedicated worker's: fires "error" at the scope; true when handled.
  v8::Global<v8::Function> error_dispatcher_;
  v8::Global<v8::Function> set_on_line_;
  v8::Global<v8::Function> add_resource_timing_;
  bool reporting_error_ = false;
  // The fetches the owner makes for the worker, by id: a fetch's `done`,
  // or an XMLHttpRequest's events function.
  struct PendingFetch {
    v8::Global<v8::Function> done;
    bool request = false;
    // A fetch whose body comes in pieces: where they go.
    v8::Global<v8::Function> pieces;
    // A fetch whose body is a stream: what gives its next chunk.
    v8::Global<v8::Function> pull;
  };
  // The `navigator.storage` calls waiting for their owner's answer.
  std::map<int, v8::Global<v8::Function>> storage_calls_;
  std::vector<v8::Global<v8::Object>> storage_cells_;
  int next_storage_id_ = 1;
  std::map<int, PendingFetch> fetches_;
  // The XMLHttpRequests not yet done or aborted, with their bodies once
  // arrived.
  std::map<int, std::string> requests_;
  std::map<int, v8::Global<v8::Function>> request_events_;
  // The events functions of the worker's open WebSockets.
  std::map<int, v8::Global<v8::Function>> sockets_;
  int next_socket_id_ = 1;
  int next_fetch_id_ = 1;
  // The file-system access calls waiting for their answers.
  std::map<int, v8::Global<v8::Function>> file_system_calls_;
  std::vector<v8::Global<v8::Object>> file_system_cells_;
  int next_file_system_id_ = 1;
  std::chrono::steady_clock::time_point started_;
  double time_origin_ = 0;
  // A service worker's extendable events.
  v8::Global<v8::Function> event_dispatcher_;
  std::unique_ptr<ServiceWorkerContextProxy> proxy_;
  // A service worker's badge members; go before the proxy.
  std::unique_ptr<WorkerBadge> badge_;
  std::vector<std::unique_ptr<PreloadRealmGlobalScope>> realms_;
  std::unique_ptr<PageConsole> console_;
  std::unique_ptr<DevToolsAgent> devtools_agent_;
  ScriptTimers timers_;
  std::unique_ptr<WorkerModules> modules_;
  std::unique_ptr<WorkerIndexedDB> indexed_db_;
  bool closing_ = false;
  // While the first script waits for a debugger: the messages that came.
  bool holding_ = false;
  std::vector<std::pair<std::vector<uint8_t>, std::vector<MessagePortChannel>>>
      held_messages_;
  base::WeakPtrFactory<WorkerGlobalScope> weak_factory_{this};
};

// The global scope of a preload realm: a second context in a service
// worker's isolate, with a global object of its own, sharing the worker's
// microtask queue, and the realm's named script state. Lives on the
// worker's thread; owned by the worker's global scope, which detaches it
// before the worker's context goes.
class PreloadRealmGlobalScope {
 public:
  // Whether the engine has the template of a realm's global scope; a knob
  // for tests, on by default. Any thread.
  static bool HasGlobalTemplate();
  static void SetGlobalTemplateAvailableForTesting(bool available);

  // Makes the realm of `worker_context` (a service worker's); null when
  // the engine has no template for it.
  static std::unique_ptr<PreloadRealmGlobalScope> Create(
      v8::Local<v8::Context> worker_context);
  PreloadRealmGlobalScope(const PreloadRealmGlobalScope&) = delete;
  PreloadRealmGlobalScope& operator=(const PreloadRealmGlobalScope&) = delete;
  // Detaches first when not yet detached.
  ~PreloadRealmGlobalScope();

  // The scope of a realm's context; null for other contexts.
  static PreloadRealmGlobalScope* From(v8::Local<v8::Context> context);

  // Needs a handle scope; empty after detaching.
  v8::Local<v8::Context> context() const;
  // The realm's script state, named once made.
  void CreateScriptState(const std::string& name);
  const std::string& script_state_name() const { return script_state_name_; }
  bool has_script_state() const { return has_script_state_; }
  void DisposeScriptState() { has_script_state_ = false; }
  // Heard once, when the realm's context is being destroyed.
  void set_detach_callback(base::OnceClosure callback) {
    detach_callback_ = std::move(callback);
  }
  // Tells the detach callback and drops the realm's context.
  void Detach();

 private:
  PreloadRealmGlobalScope(v8::Isolate* isolate, v8::Local<v8::Context> context);

  THREAD_CHECKER(thread_checker_);
  v8::Isolate* const isolate_;
  v8::Global<v8::Context> context_;
  std::string script_state_name_;
  bool has_script_state_ = false;
  base::OnceClosure detach_callback_;
};

// A script value in the engine's structured-clone format, as stored
// values keep it (outliving the process: no shared natives). False with a
// DataCloneError thrown in `context` when the value does not clone.
bool SerializeScriptValue(v8::Local<v8::Context> context,
                          v8::Local<v8::Value> value,
                          std::vector<uint8_t>* bytes);
// Empty (with an exception thrown) when `bytes` do not read.
v8::MaybeLocal<v8::Value> DeserializeScriptValue(
    v8::Local<v8::Context> context,
    const std::vector<uint8_t>& bytes);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_WORKER_THREAD_H_
