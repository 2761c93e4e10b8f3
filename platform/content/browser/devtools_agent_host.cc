/*
 * Implements a debugging target, a page or a worker, and carries protocol messages between its
 * attached clients and the renderer. A command passes from DispatchProtocolMessage through the
 * embedder's delegate to HandleMessage, which gives it to a child session, answers it here or
 * writes it to the session's pipe; replies return through OnRendererReadable and Send. Sessions
 * outlive their pipes: the state V8 saved is replayed when a session binds to a new renderer.
 * Calls to a client may detach it or release the target, so loops hold a reference, gather client
 * pointers and look sessions up again.
 */
#include "platform/content/public/browser/devtools_agent_host.h"

#include <v8-initialization.h>
#include <v8-inspector.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/json/json_reader.h"
#include "platform/base/json/json_writer.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/no_destructor.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/supports_user_data.h"
#include "platform/base/time/time.h"
#include "platform/base/uuid.h"
#include "platform/base/values.h"
#include "platform/blink/public/common/devtools/devtools_session.h"
#include "platform/content/browser/dedicated_worker_targets.h"
#include "platform/content/browser/devtools_browser_endpoint.h"
#include "platform/content/browser/devtools_http_handler.h"
#include "platform/content/public/browser/content_browser_client.h"
#include "platform/content/public/browser/devtools_agent_host_client.h"
#include "platform/content/public/browser/devtools_manager_delegate.h"
#include "platform/content/public/browser/devtools_socket_factory.h"
#include "platform/content/public/browser/navigation_controller.h"
#include "platform/content/public/browser/navigation_handle.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/common/content_client.h"
#include "platform/mojo/core/message.h"
#include "platform/mojo/core/pipe_core.h"
#include "platform/mojo/core/simple_watcher.h"
#include "platform/network/url/origin.h"

namespace content {
namespace {

// Live targets, in the order they were made; not owned.
std::vector<DevToolsAgentHost*>& Registry() {
  // Raw pointers, so that being listed does not keep a target alive. The constructors add and the
  // destructor removes.
  static base::NoDestructor<std::vector<DevToolsAgentHost*>> hosts;
  return *hosts;
}

std::vector<DevToolsAgentHost::Observer*>& Observers() {
  static base::NoDestructor<std::vector<DevToolsAgentHost::Observer*>> list;
  return *list;
}

// The live targets' ids, for the remote-debugging server's thread.
std::mutex& KnownIdsLock() {
  static base::NoDestructor<std::mutex> lock;
  return *lock;
}
std::set<std::string>& KnownIds() {
  // A separate copy of the ids lets the server's thread check one without touching the registry,
  // which has no lock. Reads and writes of this set go under KnownIdsLock.
  static base::NoDestructor<std::set<std::string>> ids;
  return *ids;
}

// The remote-debugging server, while one runs.
std::unique_ptr<DevToolsHttpHandler>& RemoteDebuggingServer() {
  static base::NoDestructor<std::unique_ptr<DevToolsHttpHandler>> server;
  return *server;
}

// Keeps a contents' target alive as long as the contents.
class HostHolder : public base::SupportsUserData::Data {
 public:
  // The contents own this holder and it owns a reference to the target. A target that clients also
  // refer to can outlive the contents, with its observation ended.
  explicit HostHolder(scoped_refptr<DevToolsAgentHost> host)
      : host(std::move(host)) {}
  const scoped_refptr<DevToolsAgentHost> host;
};

// Its address is the user-data key; the value is not used.
const char kHostHolderKey = 0;

// The protocol's own error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kServerError = -32000;
constexpr int kSessionNotFound = -32001;

std::string ToJson(const base::Value& value) {
  std::string json;
  base::JSONWriter::Write(value, &json);
  return json;
}

std::string Answer(int id, base::Value::Dict result) {
  return ToJson(base::Value(
      base::Value::Dict().Set("id", id).Set("result", std::move(result))));
}

std::string ErrorAnswer(std::optional<int> id,
                        int code,
                        const std::string& message) {
  base::Value::Dict answer;
  // The id is left out when none could be read from the message, so the client sees an error that
  // belongs to no particular command.
  if (id) {
    answer.Set("id", *id);
  }
  answer.Set("error",
             base::Value::Dict().Set("code", code).Set("message", message));
  return ToJson(base::Value(std::move(answer)));
}

double NowSeconds() {
  return base::Time::Now().InSecondsFSinceUnixEpoch();
}

// A frame as Page's answers and events give it.
base::Value::Dict FrameDict(const std::string& id, const GURL& url) {
  return base::Value::Dict()
      .Set("id", id)
      .Set("loaderId", "")
      .Set("url", url.spec())
      .Set("domainAndRegistry", "")
      .Set("securityOrigin", url::Origin::Create(url).Serialize())
      .Set("mimeType", "text/html")
      .Set("secureContextType", "Secure")
      .Set("crossOriginIsolatedContextType", "NotIsolated")
      .Set("gatedAPIFeatures", base::Value::List());
}

base::Value::Dict BrowserVersion() {
  // The content client or its browser part may not be set; the product, revision and user agent
  // are then empty strings, while the protocol and V8 versions are still given.
  ContentBrowserClient* browser =
      GetContentClient() ? GetContentClient()->browser() : nullptr;
  return base::Value::Dict()
      .Set("protocolVersion", DevToolsAgentHost::GetProtocolVersion())
      .Set("product", browser ? browser->GetProduct() : "")
      .Set("revision", browser ? browser->GetRevision() : "")
      .Set("userAgent", browser ? browser->GetUserAgent() : "")
      .Set("jsVersion", v8::V8::GetVersion());
}

bool IsRendererMethod(const std::string& method) {
  // V8 decides by the method's domain: "Runtime.evaluate" and "Debugger.enable" go to the
  // renderer, while "DOM.getDocument" does not. The text is passed as 8-bit characters with its
  // length, so no copy is made.
  return v8_inspector::V8InspectorSession::canDispatchMethod(
      v8_inspector::StringView(reinterpret_cast<const uint8_t*>(method.data()),
                               method.size()));
}

}  // namespace

void DevToolsManagerDelegate::HandleCommand(DevToolsAgentHostClient*,
                                            std::string_view message,
                                            NotHandledCallback not_handled) {
  // The default takes on no command: it passes the message straight back, and the agent host then
  // handles it as if there were no delegate.
  std::move(not_handled).Run(std::string(message));
}

std::string DevToolsManagerDelegate::GetDiscoveryPageHtml() {
  return std::string();
}

BrowserContext* DevToolsManagerDelegate::GetDefaultBrowserContext() {
  return nullptr;
}

// static
DevToolsManagerDelegate* DevToolsManagerDelegate::Get() {
  // Made at the first call and kept for the life of the process. A null result is kept as well, so
  // the content client has to be in place before anything asks for the delegate.
  static base::NoDestructor<std::unique_ptr<DevToolsManagerDelegate>> delegate(
      [] {
        ContentBrowserClient* client =
            GetContentClient() ? GetContentClient()->browser() : nullptr;
        return client ? client->CreateDevToolsManagerDelegate() : nullptr;
      }());
  return delegate->get();
}

// One attached client: its pipe to the main frame's renderer (while one
// runs), the state V8 saved for it, and the commands the renderer has yet
// to answer.
struct DevToolsAgentHost::Session {
  // Not owned, and also the key by which FindSession finds this session. One client has at most
  // one session on a target.
  DevToolsAgentHostClient* client = nullptr;
  mojo::ScopedMessagePipeHandle pipe;
  std::unique_ptr<mojo::SimpleWatcher> watcher;
  // Replaced whenever the renderer sends a new state, and left alone by UnbindRenderer, so the
  // next renderer can be given it on connecting.
  std::string state;
  // Ids go in when a command is written to the pipe and out when its answer comes back. What is
  // left when the pipe closes gets an error from FailWaiting, so that the client does not wait for
  // ever.
  std::set<int> waiting;
  bool page_enabled = false;
  // The frame the pipe was bound to: (process id, routing id).
  std::pair<int, int> bound_frame{-1, -1};
  // The client's flattened sessions on worker targets, once it made one.
  std::unique_ptr<DevToolsBrowserEndpoint> children;
  // `Target.setAutoAttach`: the page's dedicated workers get child
  // sessions, their first script held until the client runs it.
  bool auto_attach = false;
  bool wait_for_debugger = false;
};

// static
scoped_refptr<DevToolsAgentHost> DevToolsAgentHost::GetForId(
    const std::string& id) {
  for (DevToolsAgentHost* host : Registry()) {
    if (host->GetId() == id) {
      // Taking a reference here turns the registry's bare pointer into one the caller may keep.
      return scoped_refptr<DevToolsAgentHost>(host);
    }
  }
  return nullptr;
}

// static
scoped_refptr<DevToolsAgentHost> DevToolsAgentHost::GetOrCreateFor(
    WebContents* web_contents) {
  if (!web_contents) {
    return nullptr;
  }
  auto* holder =
      static_cast<HostHolder*>(web_contents->GetUserData(&kHostHolderKey));
  if (holder) {
    return holder->host;
  }
  scoped_refptr<DevToolsAgentHost> host(new DevToolsAgentHost(web_contents));
  // Stored before the observers are told: one that asks for the same contents' target while
  // handling the news gets this one, not a second.
  web_contents->SetUserData(&kHostHolderKey,
                            std::make_unique<HostHolder>(host));
  // The loop runs over a copy of the list because an observer may add or remove observers as it is
  // called, which would invalidate the iterators of the original.
  for (Observer* observer : std::vector<Observer*>(Observers())) {
    observer->DevToolsAgentHostCreated(host.get());
  }
  return host;
}

// static
void DevToolsAgentHost::AddObserver(Observer* observer) {
  Observers().push_back(observer);
}

// static
void DevToolsAgentHost::RemoveObserver(Observer* observer) {
  std::vector<Observer*>& list = Observers();
  list.erase(std::remove(list.begin(), list.end(), observer), list.end());
}

// static
bool DevToolsAgentHost::IsKnownIdFromAnyThread(const std::string& id) {
  std::lock_guard<std::mutex> guard(KnownIdsLock());
  return KnownIds().count(id) > 0;
}

// static
void DevToolsAgentHost::StartRemoteDebuggingServer(
    std::unique_ptr<DevToolsSocketFactory> factory,
    const base::FilePath& output_directory,
    const base::FilePath& /*frontend_directory*/) {
  // A second start while a server runs changes nothing, and the factory passed in is dropped.
  // StopRemoteDebuggingServer has to come first to change the settings.
  if (RemoteDebuggingServer()) {
    return;
  }
  RemoteDebuggingServer() =
      DevToolsHttpHandler::Start(std::move(factory), output_directory);
}

// static
void DevToolsAgentHost::StopRemoteDebuggingServer() {
  RemoteDebuggingServer().reset();
}

// static
std::vector<scoped_refptr<DevToolsAgentHost>> DevToolsAgentHost::GetAll() {
  std::vector<scoped_refptr<DevToolsAgentHost>> all;
  for (DevToolsAgentHost* host : Registry()) {
    all.emplace_back(host);
  }
  return all;
}

DevToolsAgentHost::DevToolsAgentHost(WebContents* web_contents)
    : WebContentsObserver(web_contents),
      id_(base::Uuid::GenerateRandomV4().AsLowercaseString()),
      type_(kTypePage) {
  // The target can be found by id from here on, first on this thread through the registry, then by
  // the server's thread through the locked set.
  Registry().push_back(this);
  std::lock_guard<std::mutex> guard(KnownIdsLock());
  KnownIds().insert(id_);
}

DevToolsAgentHost::DevToolsAgentHost(std::string type,
                                     GURL worker_url,
                                     WorkerSessionBinder binder,
                                     std::string title)
    : WebContentsObserver(),
      id_(base::Uuid::GenerateRandomV4().AsLowercaseString()),
      type_(std::move(type)),
      worker_url_(std::move(worker_url)),
      worker_binder_(std::move(binder)),
      worker_title_(std::move(title)) {
  Registry().push_back(this);
  std::lock_guard<std::mutex> guard(KnownIdsLock());
  KnownIds().insert(id_);
}

// static
scoped_refptr<DevToolsAgentHost> DevToolsAgentHost::CreateForWorker(
    const std::string& type,
    const GURL& url,
    WorkerSessionBinder binder,
    const std::string& title) {
  scoped_refptr<DevToolsAgentHost> host(
      new DevToolsAgentHost(type, url, std::move(binder), title));
  for (Observer* observer : std::vector<Observer*>(Observers())) {
    observer->DevToolsAgentHostCreated(host.get());
  }
  return host;
}

void DevToolsAgentHost::WorkerEnded() {
  // The clients called below may drop their references; this one keeps the target alive until the
  // function returns.
  scoped_refptr<DevToolsAgentHost> self(this);
  std::vector<DevToolsAgentHostClient*> clients;
  for (const std::unique_ptr<Session>& session : sessions_) {
    clients.push_back(session->client);
  }
  // Commands still open are answered with an error before CloseAll tells the clients that the
  // target is gone, so a client gets the outcome of each command while it still has a session.
  for (DevToolsAgentHostClient* client : clients) {
    if (Session* session = FindSession(client)) {
      UnbindRenderer(session);
      FailWaiting(session, "Target closed");
    }
  }
  CloseAll();
}

// static
void DevToolsAgentHost::DedicatedWorkerStarted(
    WebContents* contents,
    scoped_refptr<DevToolsAgentHost> worker,
    bool waiting) {
  // Looks for a target the page already has and does not create one: without a target there can be
  // no session that asked for auto-attach.
  auto* holder =
      contents
          ? static_cast<HostHolder*>(contents->GetUserData(&kHostHolderKey))
          : nullptr;
  scoped_refptr<DevToolsAgentHost> page = holder ? holder->host : nullptr;
  bool run_by_client = false;
  if (page) {
    std::vector<DevToolsAgentHostClient*> clients;
    for (const std::unique_ptr<Session>& session : page->sessions_) {
      if (session->auto_attach) {
        clients.push_back(session->client);
      }
    }
    // AutoAttach may call into a client, and that client may detach itself or another. Hence the
    // list of pointers and a fresh lookup for each.
    for (DevToolsAgentHostClient* client : clients) {
      if (Session* session = page->FindSession(client)) {
        // The plain `|=` has no short circuit, so later clients attach even after one has taken
        // charge of the script. With one client that does not wait and one that does, the result
        // is false | true, and the script stays held.
        run_by_client |= page->AutoAttach(session, {worker}, waiting);
      }
    }
  }
  // Nobody attached with the script held, yet the renderer is holding it. The near end of the pipe
  // made here closes as the block ends, so the session it opens is over at once.
  if (waiting && !run_by_client && worker->worker_binder_) {
    // A session that comes and goes lets the script run.
    mojo::MessagePipe pipe;
    worker->worker_binder_.Run(std::move(pipe.handle1));
  }
}

bool DevToolsAgentHost::AutoAttach(
    Session* session,
    const std::vector<scoped_refptr<DevToolsAgentHost>>& workers,
    bool waiting) {
  if (!session->children) {
    DevToolsAgentHostClient* client = session->client;
    session->children =
        std::make_unique<DevToolsBrowserEndpoint>(base::BindRepeating(
            [](DevToolsAgentHost* host, DevToolsAgentHostClient* client,
               std::string message) {
              // Lives with the session, which the host owns.
              if (host->FindSession(client)) {
                host->Send(client, message);
              }
            },
            base::Unretained(this), base::Unretained(client)));
  }
  // The script is held for this client if the renderer is holding it and the client asked for
  // that. Workers that were already running are passed with `waiting` false and so are not held.
  const bool held = waiting && session->wait_for_debugger;
  bool attached_held = false;
  for (const scoped_refptr<DevToolsAgentHost>& worker : workers) {
    // The first test keeps a worker from getting two child sessions from one client. AttachTo
    // gives an empty string on failure, and such a worker does not count as held by this client.
    if (!session->children->IsAttachedTo(worker.get()) &&
        !session->children->AttachTo(worker, held).empty()) {
      attached_held |= held;
    }
  }
  return attached_held;
}

void DevToolsAgentHost::SetAutoAttach(Session* session,
                                      int id,
                                      const base::Value::Dict* params) {
  DevToolsAgentHostClient* client = session->client;
  const std::optional<bool> auto_attach =
      params ? params->FindBool("autoAttach") : std::nullopt;
  const std::optional<bool> wait =
      params ? params->FindBool("waitForDebuggerOnStart") : std::nullopt;
  // The parameters are checked before the session changes, so a command that fails leaves the
  // earlier setting in force. Both booleans are required; a missing `flatten` counts as false.
  if (!auto_attach) {
    Send(client,
         ErrorAnswer(id, kInvalidParams,
                     "Invalid parameters: autoAttach: boolean value expected"));
    return;
  }
  if (!wait) {
    Send(client, ErrorAnswer(id, kInvalidParams,
                             "Invalid parameters: waitForDebuggerOnStart: "
                             "boolean value expected"));
    return;
  }
  if (*auto_attach && !params->FindBool("flatten").value_or(false)) {
    Send(client, ErrorAnswer(id, kServerError,
                             "Only flattened sessions are supported"));
    return;
  }
  session->auto_attach = *auto_attach;
  // Turning auto-attach off also turns waiting off, whatever the client sent: autoAttach false
  // with waitForDebuggerOnStart true stores false. Otherwise scripts would be held with no client
  // session to run them.
  session->wait_for_debugger = *auto_attach && *wait;
  // Sent for false as well as true, so a renderer told earlier to hold new workers learns that it
  // should stop.
  SendWorkersWait(session);
  // The workers there are attach before the answer, as new ones will.
  if (session->auto_attach) {
    AutoAttach(session, DedicatedWorkerTargets::TargetsOf(web_contents()),
               false);
  }
  // Attaching the workers may have reached the client, which could have detached; the old session
  // pointer must not be used after that.
  if ((session = FindSession(client))) {
    Send(client, Answer(id, base::Value::Dict()));
  }
}

void DevToolsAgentHost::SendWorkersWait(Session* session) {
  // With no pipe the flag simply stays in the session: OpenRendererPipe sends it when the session
  // next binds.
  if (type_ != kTypePage || !session->pipe.is_valid()) {
    return;
  }
  mojo::Message wait(blink::kDevToolsSessionWorkersWait, 0);
  const std::string flag = session->wait_for_debugger ? "1" : "0";
  wait.payload().assign(flag.begin(), flag.end());
  session->pipe.core()->Write(session->pipe.side(), std::move(wait));
}

void DevToolsAgentHost::NotifyChanged() {
  // Page targets send no such notice. For workers the callers are the first attach, the last
  // detach and a CloseAll that had sessions to close.
  if (type_ == kTypePage) {
    return;
  }
  scoped_refptr<DevToolsAgentHost> self(this);
  for (Observer* observer : std::vector<Observer*>(Observers())) {
    observer->DevToolsAgentHostChanged(this);
  }
}

void DevToolsAgentHost::WorkerStarted() {
  for (const std::unique_ptr<Session>& session : sessions_) {
    // Sessions that already have a pipe are left as they are, since binding again would cut them
    // off from a running worker.
    if (!session->pipe.is_valid()) {
      BindRenderer(session.get());
    }
  }
}

void DevToolsAgentHost::WorkerStopped() {
  scoped_refptr<DevToolsAgentHost> self(this);
  std::vector<DevToolsAgentHostClient*> clients;
  for (const std::unique_ptr<Session>& session : sessions_) {
    clients.push_back(session->client);
  }
  // Unlike WorkerEnded, this keeps the sessions and their saved state, so WorkerStarted can
  // connect the same clients to the worker's next run.
  for (DevToolsAgentHostClient* client : clients) {
    if (Session* session = FindSession(client)) {
      UnbindRenderer(session);
      FailWaiting(session, "Target closed");
    }
  }
}

#if defined(VIREO_TESTING)
// static
scoped_refptr<DevToolsAgentHost> DevToolsAgentHost::CreateWorkerForTesting(
    const std::string& type,
    const GURL& url) {
  return CreateForWorker(type, url);
}
#endif

DevToolsAgentHost::~DevToolsAgentHost() {
  // The observers hear of it first, while the id is still known and the sessions are still in the
  // list.
  for (Observer* observer : std::vector<Observer*>(Observers())) {
    observer->DevToolsAgentHostDestroyed(this);
  }
  {
    // The lock is held for this one change, so that closing the pipes below does not keep the
    // server's thread waiting.
    std::lock_guard<std::mutex> guard(KnownIdsLock());
    KnownIds().erase(id_);
  }
  for (const std::unique_ptr<Session>& session : sessions_) {
    UnbindRenderer(session.get());
  }
  std::vector<DevToolsAgentHost*>& registry = Registry();
  registry.erase(std::remove(registry.begin(), registry.end(), this),
                 registry.end());
}

GURL DevToolsAgentHost::GetURL() const {
  // A worker's URL and title are those it was created with. A page's are read from its contents at
  // each call and are empty once there are none.
  if (type_ != kTypePage) {
    return worker_url_;
  }
  return web_contents() ? web_contents()->GetLastCommittedURL() : GURL();
}

std::string DevToolsAgentHost::GetTitle() const {
  if (type_ != kTypePage) {
    return worker_title_;
  }
  return web_contents() ? base::UTF16ToUTF8(web_contents()->GetTitle())
                        : std::string();
}

// static
const char* DevToolsAgentHost::GetProtocolVersion() {
  return "1.3";
}

// static
std::string DevToolsAgentHost::GetBrowserVersionJson() {
  return ToJson(base::Value(BrowserVersion()));
}

DevToolsAgentHost::Session* DevToolsAgentHost::FindSession(
    DevToolsAgentHostClient* client) const {
  for (const std::unique_ptr<Session>& session : sessions_) {
    if (session->client == client) {
      return session.get();
    }
  }
  return nullptr;
}

bool DevToolsAgentHost::AttachClient(DevToolsAgentHostClient* client) {
  // A null client or one that is already attached is refused, which keeps client pointers unique
  // within the session list.
  if (!client || FindSession(client)) {
    return false;
  }
  auto session = std::make_unique<Session>();
  session->client = client;
  sessions_.push_back(std::move(session));
  // The result is ignored on purpose of the design: a client may attach before there is a
  // renderer. The session then waits without a pipe, and FollowMainFrame, WorkerStarted or its
  // first renderer command binds it later.
  BindRenderer(sessions_.back().get());
  if (sessions_.size() == 1) {
    NotifyChanged();
  }
  return true;
}

bool DevToolsAgentHost::DetachClient(DevToolsAgentHostClient* client) {
  auto it = std::find_if(sessions_.begin(), sessions_.end(),
                         [&](const std::unique_ptr<Session>& session) {
                           return session->client == client;
                         });
  if (it == sessions_.end()) {
    return false;
  }
  // Taken out of the list before its pipe closes, so lookups no longer find the client. Its open
  // commands get no answers, as it has just left.
  std::unique_ptr<Session> session = std::move(*it);
  sessions_.erase(it);
  // Closing the pipe ends the renderer's session, which lets a paused
  // script run on.
  UnbindRenderer(session.get());
  if (sessions_.empty()) {
    NotifyChanged();
  }
  return true;
}

void DevToolsAgentHost::DispatchProtocolMessage(DevToolsAgentHostClient* client,
                                                std::string_view message) {
  if (!FindSession(client)) {
    return;
  }
#if defined(VIREO_TESTING)
  // Test builds record each message from an attached client, and a responder that returns true has
  // dealt with it, so nothing below runs.
  journal_.emplace_back(message);
  if (responder_ && responder_.Run(this, client, std::string(message))) {
    return;
  }
#endif
  DevToolsManagerDelegate* delegate = DevToolsManagerDelegate::Get();
  if (!delegate) {
    HandleMessage(client, std::string(message));
    return;
  }
  scoped_refptr<DevToolsAgentHost> self(this);
  // The delegate may answer the command itself or run the callback, possibly later. The callback
  // therefore holds a reference to the target and checks that the client is still attached; until
  // then its pointer is only compared, not followed.
  delegate->HandleCommand(
      client, message,
      base::BindOnce(
          [](scoped_refptr<DevToolsAgentHost> host,
             DevToolsAgentHostClient* client, std::string message) {
            if (host->FindSession(client)) {
              host->HandleMessage(client, std::move(message));
            }
          },
          self, client));
}

#if defined(VIREO_TESTING)
void DevToolsAgentHost::InjectForTesting(DevToolsAgentHostClient* client,
                                         const std::string& message) {
  if (FindSession(client)) {
    Send(client, message);
  }
}
#endif

void DevToolsAgentHost::HandleMessage(DevToolsAgentHostClient* client,
                                      std::string message) {
  Session* session = FindSession(client);
  if (!session) {
    return;
  }
  std::optional<base::Value> parsed =
      base::JSONReader::Read(message, base::JSON_PARSE_RFC);
  // Text that is no JSON object, such as "[1]" or a cut-off message, gets -32700 without an id.
  if (!parsed || !parsed->is_dict()) {
    Send(client, ErrorAnswer(std::nullopt, kParseError,
                             "Message must be a valid JSON"));
    return;
  }
  const base::Value::Dict& command = parsed->GetDict();
  const base::Value* id_value = command.Find("id");
  // An id such as "7" or 1.5 is refused with -32600, because answers are matched by integer ids
  // throughout.
  if (!id_value || !id_value->is_int()) {
    Send(client, ErrorAnswer(std::nullopt, kInvalidRequest,
                             "Message must have integer 'id' property"));
    return;
  }
  const int id = id_value->GetInt();
  const std::string* method = command.FindString("method");
  if (!method) {
    Send(client, ErrorAnswer(id, kInvalidRequest,
                             "Message must have string 'method' property"));
    return;
  }
  // Child sessions come first: a command with a sessionId may name a method this target answers
  // itself, such as Page.enable, and must not change the parent's session.
  if (HandleChildCommand(session, id, *method, command)) {
    return;
  }
  const base::Value::Dict* params = command.FindDict("params");
  // Own answers take precedence over the renderer. What neither this target nor V8 knows ends in
  // -32601 with the method's name.
  if (AnswerOwn(session, id, *method, params)) {
    return;
  }
  if (IsRendererMethod(*method)) {
    SendToRenderer(session, id, message);
    return;
  }
  Send(client,
       ErrorAnswer(id, kMethodNotFound, "'" + *method + "' wasn't found"));
}

bool DevToolsAgentHost::HandleChildCommand(Session* session,
                                           int id,
                                           const std::string& method,
                                           const base::Value::Dict& command) {
  // The presence of the key decides, whatever its type. Without it, the three Target methods named
  // here are still taken, because the child endpoint keeps the sessions they deal with.
  const bool for_child = command.Find("sessionId") != nullptr;
  if (!for_child && method != "Target.attachToTarget" &&
      method != "Target.detachFromTarget" &&
      method != "Target.setDiscoverTargets") {
    return false;
  }
  DevToolsAgentHostClient* client = session->client;
  if (!for_child && method == "Target.attachToTarget") {
    // Only workers: a page's client reaches no other page this way.
    const base::Value::Dict* params = command.FindDict("params");
    const std::string* target_id =
        params ? params->FindString("targetId") : nullptr;
    scoped_refptr<DevToolsAgentHost> target =
        target_id ? GetForId(*target_id) : nullptr;
    // Of dedicated workers, only those of this page's own frames.
    WebContents* owner = nullptr;
    // A missing id, an unknown one, a page and another page's worker all get the same answer. Null
    // owners are refused explicitly: a target without contents would otherwise equal a worker
    // whose frame is gone. Other worker types are let through.
    if (!target || target->GetType() == kTypePage ||
        (target->GetType() == kTypeWorker &&
         (!DedicatedWorkerTargets::IsWorkerTarget(target.get(), &owner) ||
          !owner || owner != web_contents()))) {
      Send(client,
           ErrorAnswer(id, kInvalidParams, "No target with given id found"));
      return true;
    }
  }
  if (!session->children) {
    // No endpoint means no child session was ever made, so the sessionId cannot name one.
    // Answering here saves creating an endpoint just to fail.
    if (for_child) {
      Send(client, ErrorAnswer(id, kSessionNotFound,
                               "Session with given id not found."));
      return true;
    }
    session->children =
        std::make_unique<DevToolsBrowserEndpoint>(base::BindRepeating(
            [](DevToolsAgentHost* host, DevToolsAgentHostClient* client,
               std::string message) {
              // Lives with the session, which the host owns.
              if (host->FindSession(client)) {
                host->Send(client, message);
              }
            },
            base::Unretained(this), base::Unretained(client)));
  }
  // The endpoint parses text itself, so the command is written out again. Its answers come back
  // through the callback given at creation.
  session->children->HandleCommand(ToJson(base::Value(command.Clone())));
  return true;
}

std::string DevToolsAgentHost::MainFrameId() const {
  RenderFrameHost* frame =
      web_contents() ? web_contents()->GetPrimaryMainFrame() : nullptr;
  // The frame tree node id is used, which stays the same when a navigation replaces the frame
  // host, so clients can follow a page by it. Without contents the id is empty.
  return frame ? base::NumberToString(frame->GetFrameTreeNodeId())
               : std::string();
}

bool DevToolsAgentHost::AnswerOwn(Session* session,
                                  int id,
                                  const std::string& method,
                                  const void* raw_params) {
  const auto* params = static_cast<const base::Value::Dict*>(raw_params);
  DevToolsAgentHostClient* client = session->client;
  const std::string frame_id = MainFrameId();
  if (method == "Inspector.enable" || method == "Inspector.disable" ||
      method == "Page.bringToFront") {
    // These have no effect here beyond the empty answer, which keeps clients that send them on
    // connecting from seeing an error.
    Send(client, Answer(id, base::Value::Dict()));
    return true;
  }
  if (method == "Page.enable" || method == "Page.disable") {
    // The flag belongs to this one session: SendPageEvent skips sessions without it, while other
    // clients of the page keep their own setting.
    session->page_enabled = method == "Page.enable";
    Send(client, Answer(id, base::Value::Dict()));
    return true;
  }
  if (method == "Page.getFrameTree") {
    Send(client, Answer(id, base::Value::Dict().Set(
                                "frameTree",
                                base::Value::Dict().Set(
                                    "frame", FrameDict(frame_id, GetURL())))));
    return true;
  }
  if (method == "Page.navigate") {
    const std::string* url_text = params ? params->FindString("url") : nullptr;
    const GURL url = url_text ? GURL(*url_text) : GURL();
    NavigationController* controller =
        web_contents() ? web_contents()->GetController() : nullptr;
    // The checks run from the command to the page: no url string gives -32602, a url that does not
    // parse gives -32000, and so does a page without a controller.
    if (!url_text) {
      Send(client, ErrorAnswer(id, kInvalidParams,
                               "Invalid parameters: url: string expected"));
    } else if (!url.is_valid()) {
      Send(client,
           ErrorAnswer(id, kServerError, "Cannot navigate to invalid URL"));
    } else if (!controller) {
      Send(client, ErrorAnswer(id, kServerError, "No frame to navigate"));
    } else {
      controller->LoadURLWithParams(NavigationController::LoadURLParams(url));
      // The answer does not wait for the navigation; its progress arrives as Page events. The
      // loader id is made from the command's own id, so command 7 gets "7".
      Send(client, Answer(id, base::Value::Dict()
                                  .Set("frameId", MainFrameId())
                                  .Set("loaderId", base::NumberToString(id))));
    }
    return true;
  }
  if (method == "Page.reload") {
    if (NavigationController* controller =
            web_contents() ? web_contents()->GetController() : nullptr) {
      controller->Reload(NavigationController::ReloadType::NORMAL, false);
    }
    Send(client, Answer(id, base::Value::Dict()));
    return true;
  }
  if (method == "Browser.getVersion") {
    Send(client, Answer(id, BrowserVersion()));
    return true;
  }
  // On a worker target this test fails, the function returns false, and the command ends as a
  // method that was not found.
  if (method == "Target.setAutoAttach" && type_ == kTypePage) {
    SetAutoAttach(session, id, params);
    return true;
  }
  if (method == "Target.getTargets") {
    base::Value::List infos;
    // Lists the whole registry, in the order the targets were made, and not just the targets
    // related to this page.
    for (DevToolsAgentHost* host : Registry()) {
      infos.Append(base::Value::Dict()
                       .Set("targetId", host->GetId())
                       .Set("type", host->GetType())
                       .Set("title", host->GetTitle())
                       .Set("url", host->GetURL().spec())
                       .Set("attached", host->IsAttached())
                       .Set("canAccessOpener", false));
    }
    Send(client,
         Answer(id, base::Value::Dict().Set("targetInfos", std::move(infos))));
    return true;
  }
  if (method == "Target.getTargetInfo") {
    Send(client,
         Answer(id, base::Value::Dict().Set(
                        "targetInfo", base::Value::Dict()
                                          .Set("targetId", GetId())
                                          .Set("type", GetType())
                                          .Set("title", GetTitle())
                                          .Set("url", GetURL().spec())
                                          .Set("attached", true)
                                          .Set("canAccessOpener", false))));
    return true;
  }
  return false;
}

void DevToolsAgentHost::SendToRenderer(Session* session,
                                       int id,
                                       const std::string& message) {
  // Binding is tried once more here, which covers a session attached before a renderer was
  // running. If there is still none, the client gets an error at once and the id is not recorded.
  if (!session->pipe.is_valid() && !BindRenderer(session)) {
    Send(session->client,
         ErrorAnswer(id, kServerError, "No renderer to answer the command"));
    return;
  }
  // Recorded before the write, so the id is known by the time an answer can be read. The client's
  // text is forwarded as it came, not written anew.
  session->waiting.insert(id);
  mojo::Message out(blink::kDevToolsSessionMessage, 0);
  out.payload().assign(message.begin(), message.end());
  session->pipe.core()->Write(session->pipe.side(), std::move(out));
}

bool DevToolsAgentHost::BindRenderer(Session* session) {
  if (type_ != kTypePage) {
    if (!worker_binder_) {
      return false;
    }
    // The old pipe goes first, so a session has one connection at a time and the renderer side of
    // the former one sees it close.
    UnbindRenderer(session);
    if (!worker_binder_.Run(OpenRendererPipe(session))) {
      // OpenRendererPipe has already set up this end. Dropping it makes the pipe invalid again, so
      // later commands try to bind afresh and do not write into a dead pipe.
      UnbindRenderer(session);
      return false;
    }
    return true;
  }
  RenderFrameHost* frame =
      web_contents() ? web_contents()->GetPrimaryMainFrame() : nullptr;
  if (!frame || !frame->IsRenderFrameLive()) {
    return false;
  }
  UnbindRenderer(session);
  // Set after UnbindRenderer, which resets it to {-1, -1}. FollowMainFrame compares this pair to
  // tell whether the session is on the current frame.
  session->bound_frame = {frame->GetProcess()->GetID(), frame->GetRoutingID()};
  frame->GetRemoteInterfaces()->GetInterface(
      blink::kDevToolsSessionInterfaceName, OpenRendererPipe(session));
  return true;
}

mojo::ScopedMessagePipeHandle DevToolsAgentHost::OpenRendererPipe(
    Session* session) {
  mojo::MessagePipe pipe;
  session->pipe = std::move(pipe.handle0);
  // Written before the other end is handed over, so connecting is the first thing the renderer
  // reads. The payload is the saved state: empty for a new session, and V8's last one after a
  // move.
  mojo::Message connect(blink::kDevToolsSessionConnect, 0);
  connect.payload().assign(session->state.begin(), session->state.end());
  session->pipe.core()->Write(session->pipe.side(), std::move(connect));
  if (session->wait_for_debugger) {
    // Sent straight after the connect message, so the renderer knows to hold new workers before it
    // reads a command. A session that does not wait sends nothing here.
    SendWorkersWait(session);
  }
  session->watcher = std::make_unique<mojo::SimpleWatcher>(
      mojo::SimpleWatcher::ArmingPolicy::AUTOMATIC);
  // The watcher reports both data and the far end closing; OnRendererReadable tells them apart.
  // The bare host pointer holds because the session owns the watcher, the host owns the session,
  // and UnbindRenderer destroys the watcher.
  session->watcher->Watch(
      session->pipe,
      mojo::MOJO_HANDLE_SIGNAL_READABLE | mojo::MOJO_HANDLE_SIGNAL_PEER_CLOSED,
      base::BindRepeating(
          [](DevToolsAgentHost* host, DevToolsAgentHostClient* client,
             mojo::MojoResult,
             mojo::MojoHandleSignals) { host->OnRendererReadable(client); },
          base::Unretained(this), session->client));
  return std::move(pipe.handle1);
}

void DevToolsAgentHost::UnbindRenderer(Session* session) {
  // The watcher goes before the pipe it watches. The saved state and the open ids stay: callers
  // decide whether those commands are to be failed.
  session->watcher.reset();
  session->pipe.reset();
  session->bound_frame = {-1, -1};
}

void DevToolsAgentHost::FollowMainFrame() {
  RenderFrameHost* frame =
      web_contents() ? web_contents()->GetPrimaryMainFrame() : nullptr;
  if (!frame || !frame->IsRenderFrameLive()) {
    return;
  }
  const std::pair<int, int> current{frame->GetProcess()->GetID(),
                                    frame->GetRoutingID()};
  // Each session moves to the new document's renderer with what V8 saved:
  // its enabled domains and breakpoints.
  scoped_refptr<DevToolsAgentHost> self(this);
  std::vector<DevToolsAgentHostClient*> clients;
  for (const std::unique_ptr<Session>& session : sessions_) {
    // Sessions already on the current frame are skipped, so calling this for several events of one
    // navigation does no harm. A session at {3, 1} moves when the frame is now {5, 1}, and an
    // unbound one at {-1, -1} differs from any live frame.
    if (session->bound_frame != current) {
      clients.push_back(session->client);
    }
  }
  for (DevToolsAgentHostClient* client : clients) {
    Session* session = FindSession(client);
    if (!session) {
      continue;
    }
    const bool was_bound = session->pipe.is_valid();
    UnbindRenderer(session);
    // A session that had no pipe has no commands in a renderer, so there is nothing to fail and it
    // just gets bound.
    if (was_bound) {
      FailWaiting(session, "Target changed its renderer");
    }
    // FailWaiting sends to the client, which may detach in reply, so the session is looked up
    // again before binding.
    if ((session = FindSession(client))) {
      BindRenderer(session);
    }
  }
}

void DevToolsAgentHost::OnRendererReadable(DevToolsAgentHostClient* client) {
  scoped_refptr<DevToolsAgentHost> self(this);
  for (;;) {
    // Looked up on every turn: the Send at the end of the loop may detach the client or close the
    // pipe.
    Session* session = FindSession(client);
    if (!session || !session->pipe.is_valid()) {
      return;
    }
    std::optional<mojo::Message> message =
        session->pipe.core()->Read(session->pipe.side());
    if (!message) {
      // Closing is considered after the messages have been read, so answers sent just before the
      // renderer went still arrive and only the rest are failed. An empty pipe whose peer is open
      // ends the loop until the watcher fires again.
      if (session->pipe.core()->IsPeerClosed(session->pipe.side())) {
        UnbindRenderer(session);
        FailWaiting(session, "Target closed");
      }
      return;
    }
    // Read in place: a large answer is copied only where the client keeps
    // it.
    const std::vector<uint8_t>& payload = message->payload();
    const std::string_view text(reinterpret_cast<const char*>(payload.data()),
                                payload.size());
    if (message->name() == blink::kDevToolsSessionState) {
      // The state is for this class and is not forwarded. It has to be copied, since it outlives
      // the message.
      session->state = std::string(text);
      continue;
    }
    if (message->name() != blink::kDevToolsSessionMessage) {
      continue;
    }
    // V8 writes an answer's id first.
    constexpr std::string_view kIdPrefix = "{\"id\":";
    if (text.substr(0, kIdPrefix.size()) == kIdPrefix) {
      int id = 0;
      const size_t end =
          text.find_first_not_of("-0123456789", kIdPrefix.size());
      // In {"id":12,"result":{}} the prefix is 6 characters and the first character that is no
      // digit is at 8, so "12" is read and id 12 is no longer waiting. Events start with another
      // key and skip this.
      if (base::StringToInt(
              text.substr(kIdPrefix.size(), end - kIdPrefix.size()), &id)) {
        session->waiting.erase(id);
      }
    }
    Send(client, text);
  }
}

void DevToolsAgentHost::Send(DevToolsAgentHostClient* client,
                             std::string_view message) {
  client->HandleProtocolMessage(this, message);
}

void DevToolsAgentHost::SendPageEvent(const std::string& method,
                                      const std::string& params) {
  // The reference covers clients that release the target while handling the event.
  scoped_refptr<DevToolsAgentHost> self(this);
  std::vector<DevToolsAgentHostClient*> clients;
  for (const std::unique_ptr<Session>& session : sessions_) {
    if (session->page_enabled) {
      clients.push_back(session->client);
    }
  }
  // `params` must already be serialized JSON, as it is pasted in without quoting: {"timestamp":1}
  // becomes {"method":"Page.loadEventFired","params":{"timestamp":1}}.
  const std::string message =
      "{\"method\":\"" + method + "\",\"params\":" + params + "}";
  for (DevToolsAgentHostClient* client : clients) {
    if (FindSession(client)) {
      Send(client, message);
    }
  }
}

void DevToolsAgentHost::FailWaiting(Session* session, const std::string& text) {
  DevToolsAgentHostClient* client = session->client;
  // The set is emptied before the first error goes out, so a nested call cannot fail the same ids
  // twice. After that the session is not touched, because a client may detach on any of the
  // errors.
  const std::set<int> waiting = std::exchange(session->waiting, {});
  // Ids go in ascending order: with 3 and 5 open, the client gets two errors with code -32000,
  // first for 3 and then for 5.
  for (int id : waiting) {
    if (!FindSession(client)) {
      return;
    }
    Send(client, ErrorAnswer(id, kServerError, text));
  }
}

bool DevToolsAgentHost::IsInspectingCurrentMainFrame(
    RenderFrameHost* frame) const {
  // Load events arrive for subframes too; this keeps those from being reported as the page's own.
  return web_contents() && frame &&
         web_contents()->GetPrimaryMainFrame() == frame;
}

void DevToolsAgentHost::DisconnectWebContents() {
  for (const std::unique_ptr<Session>& session : sessions_) {
    UnbindRenderer(session.get());
    session->waiting.clear();
  }
  // The sessions stay attached with their saved state. Until ConnectWebContents, commands for the
  // renderer find no frame and are answered with an error.
  Observe(nullptr);
}

void DevToolsAgentHost::ConnectWebContents(WebContents* web_contents) {
  Observe(web_contents);
  // Binding replays each session's saved state to the new contents' renderer, provided its main
  // frame is live.
  for (const std::unique_ptr<Session>& session : sessions_) {
    BindRenderer(session.get());
  }
}

void DevToolsAgentHost::RenderFrameHostChanged(RenderFrameHost* /*old_frame*/,
                                               RenderFrameHost* new_frame) {
  // A frame with a parent is a subframe, and the sessions are bound to main frames.
  if (new_frame && !new_frame->GetParent()) {
    FollowMainFrame();
  }
}

void DevToolsAgentHost::DidStartLoading() {
  SendPageEvent(
      "Page.frameStartedLoading",
      ToJson(base::Value(base::Value::Dict().Set("frameId", MainFrameId()))));
}

void DevToolsAgentHost::DidStopLoading() {
  SendPageEvent(
      "Page.frameStoppedLoading",
      ToJson(base::Value(base::Value::Dict().Set("frameId", MainFrameId()))));
}

void DevToolsAgentHost::DidFinishNavigation(NavigationHandle* navigation) {
  // Subframe navigations and those that did not commit leave the document as it was, so no event
  // is sent for them.
  if (!navigation->IsInMainFrame() || !navigation->HasCommitted()) {
    return;
  }
  // A session made before the page's renderer ran, or bound to the frame
  // this document replaced, binds to the current one now.
  FollowMainFrame();
  const GURL& url = navigation->GetURL();
  // A move within the document, such as to a fragment, keeps the frame's document, so clients get
  // the lighter event with just the new URL.
  if (navigation->IsSameDocument()) {
    SendPageEvent("Page.navigatedWithinDocument",
                  ToJson(base::Value(base::Value::Dict()
                                         .Set("frameId", MainFrameId())
                                         .Set("url", url.spec()))));
    return;
  }
  SendPageEvent(
      "Page.frameNavigated",
      ToJson(base::Value(base::Value::Dict()
                             .Set("frame", FrameDict(MainFrameId(), url))
                             .Set("type", "Navigation"))));
}

void DevToolsAgentHost::DOMContentLoaded(RenderFrameHost* frame) {
  if (IsInspectingCurrentMainFrame(frame)) {
    SendPageEvent("Page.domContentEventFired",
                  ToJson(base::Value(
                      base::Value::Dict().Set("timestamp", NowSeconds()))));
  }
}

void DevToolsAgentHost::DidFinishLoad(RenderFrameHost* frame, const GURL&) {
  if (IsInspectingCurrentMainFrame(frame)) {
    SendPageEvent("Page.loadEventFired",
                  ToJson(base::Value(
                      base::Value::Dict().Set("timestamp", NowSeconds()))));
  }
}

void DevToolsAgentHost::PrimaryMainFrameRenderProcessGone(TerminationStatus) {
  scoped_refptr<DevToolsAgentHost> self(this);
  std::vector<DevToolsAgentHostClient*> clients;
  for (const std::unique_ptr<Session>& session : sessions_) {
    clients.push_back(session->client);
  }
  for (DevToolsAgentHostClient* client : clients) {
    Session* session = FindSession(client);
    if (!session) {
      continue;
    }
    UnbindRenderer(session);
    // The crash event goes out before the errors for open commands, so a client already knows the
    // reason when they arrive. Page.enable is not needed for it.
    Send(client, "{\"method\":\"Inspector.targetCrashed\",\"params\":{}}");
    // The session survives the crash unless the client detached on hearing of it. Being unbound,
    // it is picked up by FollowMainFrame once a new renderer is live.
    if ((session = FindSession(client))) {
      FailWaiting(session, "Target crashed");
    }
  }
}

void DevToolsAgentHost::WebContentsDestroyed() {
  CloseAll();
}

void DevToolsAgentHost::CloseAll() {
  scoped_refptr<DevToolsAgentHost> self(this);
  // The list is emptied before any client is told, so a client that calls DetachClient from
  // HandleHostClosed gets false and does not disturb the loop.
  std::vector<std::unique_ptr<Session>> sessions = std::move(sessions_);
  sessions_.clear();
  for (const std::unique_ptr<Session>& session : sessions) {
    // The pipes all close before the first client hears of it, so no client reacts while another's
    // session is still connected.
    UnbindRenderer(session.get());
  }
  for (const std::unique_ptr<Session>& session : sessions) {
    session->client->HandleHostClosed(this);
  }
  // A second call finds no sessions and sends no notice, so closing twice is harmless.
  if (!sessions.empty()) {
    NotifyChanged();
  }
}

}  // namespace content
