/*
 * Runs shared workers for documents of the same origin and session. A page's message enters
 * through SharedWorkerConnectorImpl, which finds its frame and passes the request to the single
 * Hub; the Hub checks the origin and finds or makes the Worker. A Worker fetches its script, then
 * starts a renderer child, and holds ports back until the child reports kStarted. The child's
 * later requests for imports, fetches, interfaces and console output arrive in Worker::Deliver. A
 * Worker leaves the Hub when it fails, stops or loses its last document, and is deleted in a later
 * task.
 */
#include "platform/content/browser/shared_worker_hub.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/no_destructor.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/blink/public/common/loader/resource_timing.h"
#include "platform/content/browser/cache_storage/cache_storage_context.h"
#include "platform/content/browser/indexed_db/indexed_db_host.h"
#include "platform/content/browser/render_process_host_impl.h"
#include "platform/content/common/embedded_worker_ipc.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/content/public/browser/content_browser_client.h"
#include "platform/content/public/browser/file_url_loader.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/render_process_host_observer.h"
#include "platform/content/public/browser/shared_worker_info.h"
#include "platform/content/public/browser/storage_partition.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/browser/websocket_connector.h"
#include "platform/content/public/common/content_client.h"
#include "platform/mojo/bindings/binder_map_with_context.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/receiver_set.h"
#include "platform/network/net/http/http_response_headers.h"
#include "platform/network/net/http/http_util.h"
#include "platform/network/public/cpp/simple_url_loader.h"
#include "platform/network/public/mojom/network_context.h"
#include "platform/network/url/gurl.h"
#include "platform/network/url/origin.h"

namespace content {
namespace {

using Notice = mojom::EmbeddedWorkerNotice;

// The statuses a page gets with a failed connection: this one for a refused origin or script URL,
// the next for a script that did not load, a process that did not start or ended, and options that
// do not match the running worker's.
constexpr uint32_t kSecurityError = 1;
constexpr uint32_t kLoadError = 2;

// A script of the worker's origin, fetched through its session's network
// for the worker (the first page's origin and site for cookies).
struct ScriptFetch {
  // Declared before the loader, which uses it, so that the loader is destroyed first.
  mojo::Remote<network::mojom::URLLoaderFactory> factory;
  std::unique_ptr<network::SimpleURLLoader> loader;
};

int32_t CredentialsMode(const std::string& credentials) {
  // Any other text, the empty one included, counts as same-origin.
  return credentials == "omit"      ? network::kCredentialsModeOmit
         : credentials == "include" ? network::kCredentialsModeInclude
                                    : network::kCredentialsModeSameOrigin;
}

// Starts a fetch and returns its owner; dropping the owner drops the loader with it. The callers
// find the fetch again in a member or under a request number when `done` runs, so they must store
// the result right away. A caller may pass a request with its method and headers filled in; the
// URL, initiator, cookie site, mode and credentials are set here over whatever it holds.
std::unique_ptr<ScriptFetch> StartFetch(
    BrowserContext* session,
    const url::Origin& origin,
    const GURL& site_for_cookies,
    const GURL& url,
    const std::string& credentials,
    base::OnceCallback<void(ScriptFetch*, std::unique_ptr<std::string>)> done,
    std::unique_ptr<network::ResourceRequest> request = nullptr,
    const std::string* upload = nullptr) {
  auto fetch = std::make_unique<ScriptFetch>();
  if (!request) {
    request = std::make_unique<network::ResourceRequest>();
  }
  request->url = url;
  request->request_initiator = origin.Serialize();
  request->site_for_cookies = site_for_cookies;
  request->mode = network::kRequestModeSameOrigin;
  request->credentials_mode = CredentialsMode(credentials);
  std::string content_type;
  if (upload) {
    // Read now, because the request is moved into the loader before the upload is attached.
    request->headers.GetHeader("Content-Type", &content_type);
  }
  fetch->loader = network::SimpleURLLoader::Create(std::move(request), 0);
  // Error answers keep their body and status: Loaded() turns a 404 down for a script, while
  // OnFetched() passes it on to the worker as an answer.
  fetch->loader->SetAllowHttpErrorResults(true);
  if (upload) {
    fetch->loader->AttachStringForUpload(*upload, content_type);
  }
  // Files and the embedder's schemes load as a worker's main script would;
  // the rest through the session's network.
  ContentBrowserClient::NonNetworkURLLoaderFactoryMap schemes;
  if (ContentClient* client = GetContentClient(); client && client->browser()) {
    client->browser()->RegisterNonNetworkWorkerMainResourceURLLoaderFactories(
        session, &schemes);
  }
  // Looked up first, so a scheme the embedder registers wins over the two ways below, even for
  // files.
  auto own = schemes.find(url.scheme());
  if (own != schemes.end()) {
    fetch->factory.Bind(std::move(own->second));
  } else if (url.SchemeIs("file")) {
    fetch->factory.Bind(CreateFileURLLoaderFactory());
  } else {
    auto params = std::make_unique<network::mojom::URLLoaderFactoryParams>();
    params->process_id = 0;
    params->is_trusted = true;
    session->GetDefaultStoragePartition()
        ->GetNetworkContext()
        ->CreateURLLoaderFactory(fetch->factory.BindNewPipeAndPassReceiver(),
                                 std::move(params));
  }
  // Moving the owner does not move the ScriptFetch itself, so this pointer stays good for `done`
  // after the return.
  ScriptFetch* raw = fetch.get();
  raw->loader->DownloadToString(raw->factory.get(),
                                base::BindOnce(std::move(done), raw));
  return fetch;
}

// Whether a fetch gave a script: a 2xx answer, not redirected away.
bool Loaded(const ScriptFetch& fetch,
            const GURL& url,
            const std::unique_ptr<std::string>& body) {
  const network::mojom::URLResponseHead* head = fetch.loader->ResponseInfo();
  // Any redirect changes the final URL and so fails a caller that passes the URL it asked for.
  if (!body || !head || fetch.loader->GetFinalURL() != url) {
    return false;
  }
  // A file or an embedder's scheme may answer without a status.
  const int code = head->headers ? head->headers->response_code() : 200;
  // So 204 passes, while 304 and 404 do not.
  return code >= 200 && code <= 299;
}

class Hub;

// One shared worker: its script's fetch, then its renderer child of its
// own and the thread there; the documents connected to it.
class Worker : public mojom::EmbeddedWorkerChannel,
               public RenderProcessHostObserver {
 public:
  // What makes two connections meet in one worker. All four parts must match: the same script
  // under the names "a" and "b" runs as two workers, and two sessions do not share one.
  struct Key {
    BrowserContext* session;
    std::string origin;
    std::string url;
    std::string name;
    bool operator<(const Key& other) const {
      return std::tie(session, origin, url, name) <
             std::tie(other.session, other.origin, other.url, other.name);
    }
  };

  Worker(Hub* hub,
         Key key,
         int64_t id,
         bool module,
         std::string credentials,
         const GURL& site_for_cookies,
         std::string navigator)
      : hub_(hub),
        key_(std::move(key)),
        id_(id),
        module_(module),
        credentials_(std::move(credentials)),
        origin_(url::Origin::Create(GURL(key_.url))),
        site_for_cookies_(site_for_cookies),
        navigator_(std::move(navigator)) {}
  ~Worker() override {
    if (host_) {
      // Done before host_ goes with the members, so that the end of the child does not come back
      // here as RenderProcessExited() and a failure.
      host_->RemoveObserver(this);
    }
  }

  const Key& key() const { return key_; }
  base::WeakPtr<Worker> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

  // A document connected to the worker (of its origin and session, as
  // every one is), whose frame its sockets open for; null when none is
  // left.
  RenderFrameHost* ClientFrame() const {
    // A frame may have moved on to another origin since it connected, so the origin is compared
    // again at each call. The set is ordered by pointer, so which of several fitting documents is
    // found is arbitrary.
    for (SharedWorkerConnectorImpl* client : clients_) {
      RenderFrameHost* frame = client->frame();
      if (frame && frame->GetLastCommittedOrigin().Serialize() == key_.origin) {
        return frame;
      }
    }
    return nullptr;
  }
  bool module() const { return module_; }
  const std::string& credentials() const { return credentials_; }

  void Start() {
    // The weak pointer lets an answer that comes after the worker is deleted go nowhere.
    fetch_ = StartFetch(
        key_.session, origin_, site_for_cookies_, GURL(key_.url), credentials_,
        base::BindOnce(&Worker::OnScriptFetched, weak_factory_.GetWeakPtr()));
  }

  // A document's connection: its port reaches the worker once it runs.
  void Connect(SharedWorkerConnectorImpl* from,
               uint32_t id,
               mojo::ScopedMessagePipeHandle port) {
    // A set, so a document that connects twice counts once, and a single Drop() takes it out.
    clients_.insert(from);
    if (running_) {
      SendPort(std::move(port));
      return;
    }
    // The port waits here in order of arrival until kStarted sends it on, or until Fail() tells
    // `from` under `id`.
    waiting_.push_back({from, id, std::move(port)});
  }

  // Whether `from` was the last document connected.
  bool Drop(SharedWorkerConnectorImpl* from) {
    clients_.erase(from);
    waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(),
                                  [&](const Waiting& waiting) {
                                    return waiting.from == from;
                                  }),
                   waiting_.end());
    // Also true for a stranger when no client is left. Hub::Connect() gives each new worker its
    // first client at once and a worker without one is ended, so a stranger's Drop() does not end
    // a worker in use.
    return clients_.empty();
  }

  // mojom::EmbeddedWorkerChannel:
  void Deliver(mojom::EmbeddedWorkerMessage message) override;

  // RenderProcessHostObserver:
  void RenderProcessExited(RenderProcessHost* host,
                           const ChildProcessTerminationInfo&) override;

 private:
  struct Waiting {
    SharedWorkerConnectorImpl* from;
    uint32_t id;
    mojo::ScopedMessagePipeHandle port;
  };

  void OnScriptFetched(ScriptFetch* fetch, std::unique_ptr<std::string> body);
  void Fetch(mojom::EmbeddedWorkerMessage message);
  // The worker's console message reaches the contents of every document
  // connected to it, once each, as a dedicated worker's reaches its
  // owner's.
  void Console(const mojom::EmbeddedWorkerMessage& message);
  void OnFetched(uint32_t request,
                 ScriptFetch* fetch,
                 std::unique_ptr<std::string> body);
  void BindInterface(const std::string& name,
                     mojo::ScopedMessagePipeHandle pipe);
  void OnImportFetched(uint32_t request,
                       ScriptFetch* fetch,
                       std::unique_ptr<std::string> body);
  void SendPort(mojo::ScopedMessagePipeHandle port) {
    // Needs client_ bound. That holds for both callers, since kStarted can only come from a child
    // that OnScriptFetched() connected.
    mojom::EmbeddedWorkerMessage connect;
    connect.notice = Notice::kConnect;
    connect.version_id = id_;
    connect.ports.push_back(std::move(port));
    client_->Deliver(std::move(connect));
  }
  // Every waiting document hears the failure; the worker goes.
  void Fail(const std::string& why);

  Hub* const hub_;  // Owns this.
  // Must stay declared before origin_, which the constructor derives from key_.url.
  const Key key_;
  const int64_t id_;
  const bool module_;
  const std::string credentials_;
  const url::Origin origin_;
  const GURL site_for_cookies_;
  // The user agent and the languages, a line each.
  const std::string navigator_;
  std::set<SharedWorkerConnectorImpl*> clients_;
  std::vector<Waiting> waiting_;
  std::unique_ptr<ScriptFetch> fetch_;
  // Imports and the worker's own fetches are kept apart, each under the request number the child
  // chose and gets back with the answer.
  std::map<uint32_t, std::unique_ptr<ScriptFetch>> imports_;
  std::map<uint32_t, std::unique_ptr<ScriptFetch>> fetches_;
  std::unique_ptr<RenderProcessHostImpl> host_;
  std::unique_ptr<mojo::BinderMapWithContext<const SharedWorkerInfo&>> binders_;
  // One connector for every socket pipe of the worker, which go with it.
  std::unique_ptr<blink::mojom::WebSocketConnector> socket_connector_;
  // The worker's databases; what it held is let go with it.
  std::unique_ptr<IndexedDBHost> indexed_db_;
  // Declared after socket_connector_, so that the receivers go before the connector they call.
  mojo::ReceiverSet<blink::mojom::WebSocketConnector> socket_receivers_;
  mojo::Remote<mojom::EmbeddedWorkerChannel> client_;
  mojo::Receiver<mojom::EmbeddedWorkerChannel> receiver_{this};
  // Set by kStarted and not cleared again: a worker that stops or fails leaves the Hub, and the
  // next connection makes a new one.
  bool running_ = false;
  // Last, so that the weak pointers are void before any other member goes.
  base::WeakPtrFactory<Worker> weak_factory_{this};
};

// The browser's shared workers. UI thread.
class Hub {
 public:
  static Hub& Get() {
    static base::NoDestructor<Hub> hub;
    return *hub;
  }

  void Connect(SharedWorkerConnectorImpl* from,
               RenderFrameHost* frame,
               blink::mojom::SharedWorkerMessage message) {
    const uint32_t id = message.id;
    // Copied out, because the message is moved into the waiting connection or searched in parts
    // below.
    const GURL url(message.first);
    const url::Origin origin = frame->GetLastCommittedOrigin();
    const std::string what = "Failed to construct 'SharedWorker': ";
    if (origin.opaque()) {
      from->Fail(id, kSecurityError,
                 what + "Access to shared workers is denied to origin 'null'.");
      return;
    }
    if (!url.is_valid() || url::Origin::Create(url).opaque() ||
        url::Origin::Create(url).Serialize() != origin.Serialize()) {
      from->Fail(id, kSecurityError,
                 what + "Script at '" + url.spec() +
                     "' cannot be accessed from origin '" + origin.Serialize() +
                     "'.");
      return;
    }
    std::vector<std::string> lines;
    // Splits the options into lines. With "module\nomit", of 11 characters, the first end is 6 and
    // the next start 7; then no break is found, the end is cut to 11 and the start becomes 12,
    // which stops the loop. Because the test is <=, an empty text still gives one empty line, so
    // lines[0] exists.
    for (size_t start = 0; start <= message.third.size();) {
      const size_t end =
          std::min(message.third.find('\n', start), message.third.size());
      lines.push_back(message.third.substr(start, end - start));
      start = end + 1;
    }
    const bool module = lines[0] == "module";
    const std::string credentials =
        lines.size() > 1 ? lines[1] : std::string("same-origin");
    // What the worker's navigator tells: its first document's.
    std::string navigator = lines.size() > 2 ? lines[2] : std::string();
    // The user agent, then the languages joined by commas: the lines "module", "omit", "UA", "en",
    // "de" give "UA\nen,de". With no languages the second line is empty, but it is still there for
    // OnScriptFetched() to build on.
    navigator += "\n";
    for (size_t i = 3; i < lines.size(); ++i) {
      navigator += (i > 3 ? "," : "") + lines[i];
    }
    Worker::Key key{frame->GetProcess()->GetBrowserContext(),
                    origin.Serialize(), url.spec(), message.second};
    if (!key.session) {
      return;
    }
    std::unique_ptr<Worker>& worker = workers_[key];
    if (!worker) {
      // The first document settles the cookie site and the navigator for the worker's whole life;
      // later documents' values are dropped.
      worker = std::make_unique<Worker>(
          this, key, next_id_++, module, credentials,
          frame->GetLastCommittedURL(), std::move(navigator));
      worker->Start();
    } else if (worker->module() != module ||
               worker->credentials() != credentials) {
      // One worker, one kind: a connection asking for another fails.
      from->Fail(id, kLoadError,
                 what +
                     "The worker of this URL and name runs with other "
                     "options.");
      return;
    }
    // Done for a new worker too, whose script is still being fetched: the document waits there and
    // so hears of a failed load.
    worker->Connect(from, id, std::move(message.pipe));
  }

  void Drop(SharedWorkerConnectorImpl* from) {
    // Collected first, since End() erases from the map this loop walks.
    std::vector<Worker*> ended;
    for (auto& [key, worker] : workers_) {
      if (worker->Drop(from)) {
        ended.push_back(worker.get());
      }
    }
    for (Worker* worker : ended) {
      End(worker);
    }
  }

  // Ends `worker`: its child ends with it.
  void End(Worker* worker) {
    auto found = workers_.find(worker->key());
    // The pointer is compared as well as the key: a worker that was ended already may still call
    // this, and a new one may stand under its key by then. Ending twice therefore does nothing.
    if (found == workers_.end() || found->second.get() != worker) {
      return;
    }
    // Deleted after the current task: its own calls may be on the stack.
    std::unique_ptr<Worker> owned = std::move(found->second);
    workers_.erase(found);
    base::SequencedTaskRunner::GetCurrentDefault()->DeleteSoon(
        FROM_HERE, std::move(owned));
  }

 private:
  std::map<Worker::Key, std::unique_ptr<Worker>> workers_;
  // Not reused, so a restarted worker of the same key has another id than the one before.
  int64_t next_id_ = 1;
};

// A shared worker's socket connector: its sockets open as a document
// connected to it opens its own (the embedder's interception included),
// in the name of that document's origin, which is the worker's.
class WorkerSocketConnector : public blink::mojom::WebSocketConnector {
 public:
  explicit WorkerSocketConnector(base::WeakPtr<Worker> worker)
      : worker_(std::move(worker)) {}

  // blink::mojom::WebSocketConnector:
  void Connect(const GURL& url,
               const std::vector<std::string>& requested_protocols,
               mojo::PendingRemote<network::mojom::WebSocketHandshakeClient>
                   handshake_client) override {
    // The weak pointer covers a worker already deleted, and ClientFrame() one with no fitting
    // document left; both refuse the socket.
    RenderFrameHost* frame = worker_ ? worker_->ClientFrame() : nullptr;
    // A refusal is the handshake pipe closing.
    if (!frame || !url.is_valid() ||
        !(url.SchemeIs("ws") || url.SchemeIs("wss")) || url.has_ref()) {
      return;
    }
    for (const std::string& protocol : requested_protocols) {
      // The names go out in one comma-separated header, where "a,b" would read as two protocols; a
      // token can hold neither commas nor spaces.
      if (!net::HttpUtil::IsToken(protocol)) {
        return;
      }
    }
    std::optional<std::string> user_agent;
    WebContents* contents = WebContents::FromRenderFrameHost(frame);
    // A page's own user agent also goes to the sockets of the workers it is connected to. Left
    // unset, no override is asked for.
    if (contents && !contents->GetUserAgentOverride().empty()) {
      user_agent = contents->GetUserAgentOverride();
    }
    ConnectWebSocket(frame, url, requested_protocols, user_agent,
                     std::move(handshake_client));
  }

 private:
  const base::WeakPtr<Worker> worker_;
};

void Worker::OnScriptFetched(ScriptFetch* /*fetch*/,
                             std::unique_ptr<std::string> body) {
  // Held in a local until the return, since Loaded() reads the answer from its loader.
  std::unique_ptr<ScriptFetch> owned = std::move(fetch_);
  const GURL url(key_.url);
  if (!owned || !Loaded(*owned, url, body)) {
    Fail("The script at '" + key_.url + "' failed to load.");
    return;
  }
  // A child of its own, for the worker's site: every document of the
  // origin reaches it, whichever renderer it runs in.
  host_ = std::make_unique<RenderProcessHostImpl>(key_.session);
  // Set before Init() starts the child.
  host_->set_site(key_.origin);
  host_->AddObserver(this);
  // The channel is asked for only once Init() has succeeded. A failure of either ends the worker
  // with the same message.
  mojo::AssociatedInterfaceChannel* channel =
      host_->Init(nullptr) ? host_->GetChannel() : nullptr;
  if (!channel) {
    Fail("The worker's process did not start.");
    return;
  }
  // client_ carries messages to the child and receiver_ brings its answers. The attach must go
  // first, because it gives the child the pipe on which it reports kStarted or kStartFailed for
  // the start that follows.
  channel->GetInterface(client_.BindNewPipeAndPassReceiver());
  mojom::EmbeddedWorkerMessage attach;
  attach.notice = Notice::kAttach;
  attach.pipe = receiver_.BindNewPipeAndPassRemote().PassPipe();
  client_->Deliver(std::move(attach));
  mojom::EmbeddedWorkerMessage start;
  start.notice = Notice::kStartShared;
  start.version_id = id_;
  start.first = key_.url;
  // Three parts: user agent, languages, name. The first two were cut from single lines and hold no
  // break, so the name can stand last with whatever breaks it has.
  start.second = navigator_ + "\n" + key_.name;
  start.third = std::move(*body);
  start.level = module_ ? 1 : 0;
  client_->Deliver(std::move(start));
}

void Worker::Deliver(mojom::EmbeddedWorkerMessage message) {
  // The id is this worker's own, so a message naming another is dropped.
  if (message.version_id != id_) {
    return;
  }
  switch (message.notice) {
    case Notice::kStarted: {
      // From here on Connect() sends ports straight to the child. Those that waited follow in the
      // order they came, and a second kStarted finds none.
      running_ = true;
      std::vector<Waiting> waiting = std::move(waiting_);
      for (Waiting& entry : waiting) {
        SendPort(std::move(entry.port));
      }
      return;
    }
    case Notice::kStartFailed:
      // The child's own text becomes the reason each waiting document hears.
      Fail(message.first);
      return;
    case Notice::kStopped:
      // Out of the Hub, so the next connection with this key starts the script afresh.
      hub_->End(this);
      return;
    case Notice::kGetScript: {
      // Only scripts of the worker's own origin.
      const GURL url(message.first);
      const uint32_t request = message.line;
      // A refusal is answered too, under the request's number and without a script, so that the
      // child is not left waiting for that number.
      if (!url.is_valid() ||
          url::Origin::Create(url).Serialize() != key_.origin) {
        mojom::EmbeddedWorkerMessage answer;
        answer.notice = Notice::kScript;
        answer.version_id = id_;
        answer.line = request;
        client_->Deliver(std::move(answer));
        return;
      }
      imports_[request] = StartFetch(
          key_.session, origin_, site_for_cookies_, url, credentials_,
          base::BindOnce(&Worker::OnImportFetched, weak_factory_.GetWeakPtr(),
                         request));
      return;
    }
    case Notice::kFetch:
      Fetch(std::move(message));
      return;
    case Notice::kConsoleMessage:
      Console(message);
      return;
    case Notice::kGetInterface:
      BindInterface(message.first, std::move(message.pipe));
      return;
    default:
      return;
  }
}

void Worker::BindInterface(const std::string& name,
                           mojo::ScopedMessagePipeHandle pipe) {
  // The caches, databases and sockets of the worker's own origin.
  if (!pipe.is_valid()) {
    return;
  }
  if (name == blink::mojom::CacheStorage::Name_) {
    // Without a partition the pipe closes at the return.
    if (StoragePartition* partition =
            key_.session->GetDefaultStoragePartition()) {
      partition->GetCacheStorageContext()->BindForOrigin(
          origin_,
          mojo::PendingReceiver<blink::mojom::CacheStorage>(std::move(pipe)));
    }
    return;
  }
  // The databases windows of the origin see, kept alike.
  if (name == blink::mojom::IndexedDB::Name_) {
    if (StoragePartition* partition =
            key_.session->GetDefaultStoragePartition()) {
      indexed_db_ = std::make_unique<IndexedDBHost>(
          origin_, partition->GetIndexedDBContextImpl(),
          mojo::PendingReceiver<blink::mojom::IndexedDB>(std::move(pipe)));
    }
    return;
  }
  if (name == blink::mojom::WebSocketConnector::Name_) {
    // Made at the first request and shared by the later ones; each pipe only adds a receiver to
    // the set. It holds the worker weakly, although the worker owns it.
    if (!socket_connector_) {
      socket_connector_ = std::make_unique<WorkerSocketConnector>(GetWeakPtr());
    }
    socket_receivers_.Add(
        socket_connector_.get(),
        mojo::PendingReceiver<blink::mojom::WebSocketConnector>(
            std::move(pipe)));
    return;
  }
  if (!host_) {
    return;
  }
  // The rest is served for the script the browser fetched, never an origin the
  // renderer names.
  const SharedWorkerInfo info{GURL(key_.url), host_->GetID()};
  // Registered once in the worker's life, at the first name that is none of the three above.
  if (!binders_) {
    binders_ =
        std::make_unique<mojo::BinderMapWithContext<const SharedWorkerInfo&>>();
    if (ContentClient* client = GetContentClient();
        client && client->browser()) {
      client->browser()->RegisterBrowserInterfaceBindersForSharedWorker(
          key_.session, info, binders_.get());
    }
  }
  // A pipe nobody takes closes here, which the worker hears.
  binders_->TryBind(info, name, &pipe);
}

void Worker::Console(const mojom::EmbeddedWorkerMessage& message) {
  // Levels 0 to 3 pass; a greater number from the child drops the message.
  if (message.level > 3) {
    return;
  }
  std::set<WebContents*> told;
  for (SharedWorkerConnectorImpl* client : clients_) {
    RenderFrameHost* frame = client->frame();
    WebContents* contents =
        frame ? WebContents::FromRenderFrameHost(frame) : nullptr;
    // Two frames of one page that are both connected give the same contents, and the second insert
    // fails, so the page sees the line once. A client whose frame went is passed over.
    if (contents && told.insert(contents).second) {
      contents->OnConsoleMessage(frame, static_cast<int32_t>(message.level),
                                 base::UTF8ToUTF16(message.first),
                                 static_cast<int32_t>(message.line),
                                 base::UTF8ToUTF16(message.second));
    }
  }
}

void Worker::OnImportFetched(uint32_t request,
                             ScriptFetch* /*fetch*/,
                             std::unique_ptr<std::string> body) {
  auto found = imports_.find(request);
  // The request is no longer known, so there is nobody to answer.
  if (found == imports_.end()) {
    return;
  }
  std::unique_ptr<ScriptFetch> owned = std::move(found->second);
  imports_.erase(found);
  mojom::EmbeddedWorkerMessage answer;
  answer.notice = Notice::kScript;
  answer.version_id = id_;
  answer.line = request;
  // The final URL is compared with itself, so a redirect does not fail an import as it fails the
  // worker's main script; a missing body or a status outside 2xx does. Level 1 marks a script that
  // loaded, and one that did not is answered without it.
  if (Loaded(*owned, owned->loader->GetFinalURL(), body)) {
    answer.level = 1;
    answer.third = std::move(*body);
  }
  if (client_.is_bound()) {
    client_->Deliver(std::move(answer));
  }
}

void Worker::Fetch(mojom::EmbeddedWorkerMessage message) {
  const uint32_t request_id = message.line;
  const GURL url(message.first);
  std::vector<std::string> lines;
  // Cuts the request into method, a line not read here, credentials, then a name and a value for
  // each header. Unlike the split in Hub::Connect(), a break at the very end adds no empty line.
  for (size_t start = 0; start < message.second.size();) {
    const size_t end =
        std::min(message.second.find('\n', start), message.second.size());
    lines.push_back(message.second.substr(start, end - start));
    start = end + 1;
  }
  // The worker reaches its own origin only: the browser's loader, unlike
  // a page's, would read another origin's answers whole.
  if (!url.is_valid() || url::Origin::Create(url).Serialize() != key_.origin ||
      lines.size() < 3 || lines.size() % 2 == 0) {
    mojom::EmbeddedWorkerMessage answer;
    answer.notice = Notice::kFetchAnswer;
    answer.version_id = id_;
    answer.line = request_id;
    answer.first = "Failed to fetch";
    client_->Deliver(std::move(answer));
    return;
  }
  auto request = std::make_unique<network::ResourceRequest>();
  request->method = lines[0];
  for (size_t i = 3; i + 1 < lines.size(); i += 2) {
    request->headers.SetHeader(lines[i], lines[i + 1]);
  }
  // Level 1 says that message.third is a body to send, which tells an empty body from none.
  fetches_[request_id] = StartFetch(
      key_.session, origin_, site_for_cookies_, url, lines[2],
      base::BindOnce(&Worker::OnFetched, weak_factory_.GetWeakPtr(),
                     request_id),
      std::move(request), message.level == 1 ? &message.third : nullptr);
}

void Worker::OnFetched(uint32_t request_id,
                       ScriptFetch* /*fetch*/,
                       std::unique_ptr<std::string> body) {
  auto found = fetches_.find(request_id);
  if (found == fetches_.end()) {
    return;
  }
  // Moved out of the map but kept to the end, because the head and headers read below belong to
  // its loader.
  std::unique_ptr<ScriptFetch> owned = std::move(found->second);
  fetches_.erase(found);
  const network::mojom::URLResponseHead* head = owned->loader->ResponseInfo();
  mojom::EmbeddedWorkerMessage answer;
  answer.notice = Notice::kFetchAnswer;
  answer.version_id = id_;
  answer.line = request_id;
  // The origin is checked again on the final URL, since redirects may have led elsewhere. An error
  // status is no failure here: a 404 goes on to the worker with its body.
  if (!body || !head ||
      url::Origin::Create(owned->loader->GetFinalURL()).Serialize() !=
          key_.origin) {
    answer.first = "Failed to fetch";
  } else {
    // Its resource entry first, as a document of the worker's origin
    // would see it.
    if (std::optional<blink::ResourceTimingFacts> facts =
            blink::ResourceTimingOf(key_.origin, *owned->loader);
        facts && client_.is_bound()) {
      mojom::EmbeddedWorkerMessage timing;
      timing.notice = Notice::kFetchTiming;
      timing.version_id = id_;
      timing.line = request_id;
      timing.first = blink::ResourceTimingFactsToText(*facts);
      client_->Deliver(std::move(timing));
    }
    // A file or an embedder's scheme may answer without a status.
    const net::HttpResponseHeaders* headers = head->headers.get();
    // For an answer that arrived, level carries the HTTP status, such as 404; a failed one has
    // only its text in `first`.
    answer.level =
        headers ? static_cast<uint32_t>(headers->response_code()) : 200;
    // Status text and final URL on a line each, then two lines for each header, so one header
    // gives "OK", the URL, "Content-Type" and "text/plain".
    answer.second = (headers ? headers->GetStatusText() : std::string("OK")) +
                    "\n" + owned->loader->GetFinalURL().spec();
    size_t iter = 0;
    std::string name;
    std::string value;
    // With no headers at all the loop does not run, and the answer has just the first two lines.
    while (headers && headers->EnumerateHeaderLines(&iter, &name, &value)) {
      answer.second += "\n" + name + "\n" + value;
    }
    answer.third = std::move(*body);
  }
  if (client_.is_bound()) {
    client_->Deliver(std::move(answer));
  }
}

void Worker::RenderProcessExited(RenderProcessHost* /*host*/,
                                 const ChildProcessTerminationInfo&) {
  // Only documents still waiting are told. After kStarted none are left in waiting_, and the
  // worker just leaves the Hub.
  Fail("The worker's process ended.");
}

void Worker::Fail(const std::string& why) {
  // Taken out first, so each document is told once even if the worker fails again; the unsent
  // ports close with the local.
  std::vector<Waiting> waiting = std::move(waiting_);
  for (Waiting& entry : waiting) {
    entry.from->Fail(entry.id, kLoadError, why);
  }
  // May run inside the worker's own Deliver(), which is why End() puts the deletion off to a later
  // task.
  hub_->End(this);
}

}  // namespace

SharedWorkerConnectorImpl::SharedWorkerConnectorImpl(
    RenderFrameHost* frame,
    mojo::PendingReceiver<blink::mojom::SharedWorkerConnector> receiver)
    : process_id_(frame->GetProcess()->GetID()),
      routing_id_(frame->GetRoutingID()) {
  receiver_.Bind(std::move(receiver));
  // The document went: the workers it connected to may go.
  receiver_.set_disconnect_handler(
      base::BindOnce([](SharedWorkerConnectorImpl* self) { self->Drop(); },
                     base::Unretained(this)));
}

SharedWorkerConnectorImpl::~SharedWorkerConnectorImpl() {
  // The Hub's workers hold plain pointers to this connector, so it must be taken out of them
  // before it goes. After an earlier disconnect this finds nothing more to remove.
  Drop();
}

void SharedWorkerConnectorImpl::Drop() {
  // Closed first, so nothing more is sent to a page that is gone.
  page_.reset();
  Hub::Get().Drop(this);
}

void SharedWorkerConnectorImpl::Deliver(
    blink::mojom::SharedWorkerMessage message) {
  switch (message.notice) {
    case blink::mojom::SharedWorkerNotice::kAttach:
      // Let go before a new bind, so a page may attach again. Until it has attached, Fail() has no
      // way to reach it.
      page_.reset();
      if (message.pipe.is_valid()) {
        page_.Bind(mojo::PendingRemote<blink::mojom::SharedWorkerConnector>(
            std::move(message.pipe)));
      }
      return;
    case blink::mojom::SharedWorkerNotice::kConnect: {
      RenderFrameHost* frame =
          RenderFrameHost::FromID(process_id_, routing_id_);
      // A connection without a living frame or a port ends here without an answer.
      if (!frame || !message.pipe.is_valid()) {
        return;
      }
      Hub::Get().Connect(this, frame, std::move(message));
      return;
    }
    default:
      // Notices of the browser's own direction.
      return;
  }
}

RenderFrameHost* SharedWorkerConnectorImpl::frame() const {
  return RenderFrameHost::FromID(process_id_, routing_id_);
}

void SharedWorkerConnectorImpl::Fail(uint32_t id,
                                     uint32_t status,
                                     const std::string& why) {
  if (!page_.is_bound()) {
    return;
  }
  blink::mojom::SharedWorkerMessage failed;
  failed.notice = blink::mojom::SharedWorkerNotice::kConnectFailed;
  // The page's own number for the connection, so that it can tell which of its requests failed.
  failed.id = id;
  failed.status = status;
  failed.first = why;
  page_->Deliver(std::move(failed));
}

}  // namespace content
