/*
 * Answers a DevTools client that talks to the whole browser rather than to one page, exchanging
 * JSON text through a single send callback. HandleMessage offers the text to the manager delegate,
 * if there is one, and HandleCommand then parses it, either passing it to a page session or
 * carrying out a browser-level method itself. Page sessions live in sessions_, keyed by session
 * id, and share the one connection: their output is tagged with the id on the way out, and the id
 * is stripped from commands on the way in. While target discovery is on, the endpoint is also an
 * observer of agent hosts and turns their changes into events.
 */
#include "platform/content/browser/devtools_browser_endpoint.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "platform/base/json/json_reader.h"
#include "platform/base/json/json_writer.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/strings/string_util.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/uuid.h"
#include "platform/base/values.h"
#include "platform/content/public/browser/devtools_agent_host.h"
#include "platform/content/public/browser/devtools_agent_host_client.h"
#include "platform/content/public/browser/devtools_manager_delegate.h"

namespace content {
namespace {

// These are the JSON-RPC 2.0 error codes; kServerError opens the range that standard leaves to
// implementations, and the -32001 used for an unknown session lies in the same range.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kServerError = -32000;

std::string ToJson(base::Value value) {
  std::string json;
  base::JSONWriter::Write(value, &json);
  return json;
}

// Reads the host's state at the moment of the call, so where a caller builds this relative to
// attaching affects the "attached" value.
base::Value::Dict TargetInfo(DevToolsAgentHost* host) {
  return base::Value::Dict()
      .Set("targetId", host->GetId())
      .Set("type", host->GetType())
      .Set("title", host->GetTitle())
      .Set("url", host->GetURL().spec())
      .Set("attached", host->IsAttached())
      .Set("canAccessOpener", false)
      .Set("browserContextId", "");
}

}  // namespace

// Splices the id in as text before the last closing brace, so the rest of the message passes
// through unparsed and unchanged. With id AB, {"id":1} has its brace at 7 and '1' before it,
// giving {"id":1,"sessionId":"AB"}; {} has '{' before the brace, so no comma is added and the
// result is {"sessionId":"AB"}. Text without a closing brace comes back as it was.
std::string AddSessionId(const std::string& message,
                         const std::string& session_id) {
  const size_t brace = message.rfind('}');
  if (brace == std::string::npos) {
    return message;
  }
  // The message is an object; an empty one takes no comma.
  const size_t before = message.find_last_not_of(" \t\r\n", brace - 1);
  const bool empty = before == std::string::npos || message[before] == '{';
  std::string out = message.substr(0, brace);
  out += empty ? "" : ",";
  out += "\"sessionId\":" + ToJson(base::Value(session_id));
  out += message.substr(brace);
  return out;
}

// A flattened session on a page target: the page's answers and events go
// to the client with the session's id.
class DevToolsBrowserEndpoint::Session : public DevToolsAgentHostClient {
 public:
  Session(DevToolsBrowserEndpoint* endpoint,
          std::string id,
          scoped_refptr<DevToolsAgentHost> host)
      : endpoint_(endpoint), id_(std::move(id)), host_(std::move(host)) {}
  // Detaches only while a host is still held. After HandleHostClosed there is none, so a deferred
  // deletion touches neither the host nor the endpoint, which may be gone by then.
  ~Session() override {
    if (host_) {
      host_->DetachClient(this);
    }
  }

  DevToolsAgentHost* host() const { return host_.get(); }

  void HandleProtocolMessage(DevToolsAgentHost*,
                             std::string_view message) override {
    endpoint_->send_.Run(AddSessionId(std::string(message), id_));
  }
  void HandleHostClosed(DevToolsAgentHost*) override {
    // Cleared before SessionClosed so that the destructor will not call DetachClient on a host
    // that is already closing.
    host_ = nullptr;
    endpoint_->SessionClosed(id_);
  }

 private:
  // Not owned: the endpoint owns the session through sessions_, until SessionClosed hands it to
  // the task runner.
  DevToolsBrowserEndpoint* const endpoint_;
  const std::string id_;
  scoped_refptr<DevToolsAgentHost> host_;
};

DevToolsBrowserEndpoint::DevToolsBrowserEndpoint(SendCallback send)
    : send_(std::move(send)) {}

// discover_ is true exactly while this object is registered as an observer, so it decides whether
// there is a registration to undo.
DevToolsBrowserEndpoint::~DevToolsBrowserEndpoint() {
  if (discover_) {
    DevToolsAgentHost::RemoveObserver(this);
  }
}

// Serves both new hosts and the replay of existing ones when discovery is switched on, so the
// client sees the same event for both.
void DevToolsBrowserEndpoint::DevToolsAgentHostCreated(
    DevToolsAgentHost* host) {
  send_.Run(ToJson(
      base::Value(base::Value::Dict()
                      .Set("method", "Target.targetCreated")
                      .Set("params", base::Value::Dict().Set(
                                         "targetInfo", TargetInfo(host))))));
}

void DevToolsBrowserEndpoint::DevToolsAgentHostDestroyed(
    DevToolsAgentHost* host) {
  send_.Run(ToJson(base::Value(
      base::Value::Dict()
          .Set("method", "Target.targetDestroyed")
          .Set("params", base::Value::Dict().Set("targetId", host->GetId())))));
}

void DevToolsBrowserEndpoint::DevToolsAgentHostChanged(
    DevToolsAgentHost* host) {
  send_.Run(ToJson(
      base::Value(base::Value::Dict()
                      .Set("method", "Target.targetInfoChanged")
                      .Set("params", base::Value::Dict().Set(
                                         "targetInfo", TargetInfo(host))))));
}

// Creates a session on the host, announces it to the client and returns its id. An empty string
// means the host refused the client; in that case nothing is stored or sent.
std::string DevToolsBrowserEndpoint::AttachTo(
    scoped_refptr<DevToolsAgentHost> host,
    bool waiting_for_debugger) {
  std::string session_id =
      base::ToUpperASCII(base::Uuid::GenerateRandomV4().AsLowercaseString());
  // A UUID has 36 characters, four of them hyphens, so the id ends up as 32 uppercase hex digits.
  session_id.erase(std::remove(session_id.begin(), session_id.end(), '-'),
                   session_id.end());
  // The host is given a raw pointer to the session. Heap allocation keeps that address stable when
  // ownership later moves into sessions_.
  auto session = std::make_unique<Session>(this, session_id, host);
  if (!host->AttachClient(session.get())) {
    return std::string();
  }
  // Built after AttachClient, so the "attached" value is read with this session already accepted.
  base::Value::Dict info = TargetInfo(host.get());
  sessions_[session_id] = std::move(session);
  send_.Run(ToJson(
      base::Value(base::Value::Dict()
                      .Set("method", "Target.attachedToTarget")
                      .Set("params", base::Value::Dict()
                                         .Set("sessionId", session_id)
                                         .Set("targetInfo", std::move(info))
                                         .Set("waitingForDebugger",
                                              waiting_for_debugger)))));
  return session_id;
}

// Scans all sessions because the map is keyed by session id, not by host. One host can appear
// several times, since AttachTo makes a new session on each call.
bool DevToolsBrowserEndpoint::IsAttachedTo(DevToolsAgentHost* host) const {
  return std::any_of(sessions_.begin(), sessions_.end(), [host](const auto& s) {
    return s.second->host() == host;
  });
}

// Without a delegate the command is handled at once. With one, it is handled only when the
// delegate runs the callback, and the text handled is whatever the callback is given.
void DevToolsBrowserEndpoint::HandleMessage(const std::string& message) {
  DevToolsManagerDelegate* delegate = DevToolsManagerDelegate::Get();
  if (!delegate) {
    HandleCommand(message);
    return;
  }
  delegate->HandleCommand(
      nullptr, message,
      base::BindOnce(
          [](base::WeakPtr<DevToolsBrowserEndpoint> endpoint,
             std::string message) {
            // The weak pointer lets the delegate run the callback after the endpoint has been
            // destroyed; the command is then dropped.
            if (endpoint) {
              endpoint->HandleCommand(std::move(message));
            }
          },
          weak_factory_.GetWeakPtr()));
}

// Pastes result_json in as it is, so callers must pass complete, serialized JSON. Reply(7, "{}")
// sends {"id":7,"result":{}}.
void DevToolsBrowserEndpoint::Reply(int id, const std::string& result_json) {
  send_.Run("{\"id\":" + std::to_string(id) + ",\"result\":" + result_json +
            "}");
}

// Unlike Reply, this goes through the JSON writer, so text is escaped. That matters for the
// unknown-method error, which quotes a name supplied by the client.
void DevToolsBrowserEndpoint::ReplyError(int id,
                                         int code,
                                         const std::string& text) {
  send_.Run(ToJson(base::Value(base::Value::Dict().Set("id", id).Set(
      "error", base::Value::Dict().Set("code", code).Set("message", text)))));
}

// Checks run from the outside in: valid JSON object, integer id, method, session, then
// browser-level methods. Each branch sends its answer and returns, so the final line is reached
// only by unknown methods.
void DevToolsBrowserEndpoint::HandleCommand(std::string message) {
  std::optional<base::Value> parsed = base::JSONReader::Read(message);
  // There is no usable id at this point, so the error goes out without one. ReplyError can be used
  // only once the id has been read.
  if (!parsed || !parsed->is_dict()) {
    send_.Run(ToJson(base::Value(base::Value::Dict().Set(
        "error", base::Value::Dict()
                     .Set("code", kParseError)
                     .Set("message", "Message must be a valid JSON")))));
    return;
  }
  base::Value::Dict& command = parsed->GetDict();
  const base::Value* id_value = command.Find("id");
  // An id sent as a string, such as "7", is refused here as well as a missing one.
  if (!id_value || !id_value->is_int()) {
    send_.Run(ToJson(base::Value(base::Value::Dict().Set(
        "error",
        base::Value::Dict()
            .Set("code", kInvalidRequest)
            .Set("message", "Message must have integer 'id' property")))));
    return;
  }
  const int id = id_value->GetInt();
  const std::string* method_value = command.FindString("method");
  if (!method_value) {
    ReplyError(id, kInvalidRequest,
               "Message must have string 'method' property");
    return;
  }
  const std::string method = *method_value;
  // A top-level sessionId sends the command to that page whatever its method is, so the
  // browser-level branches below see only commands without one.
  if (const std::string* session_id = command.FindString("sessionId")) {
    auto found = sessions_.find(*session_id);
    if (found == sessions_.end() || !found->second->host()) {
      ReplyError(id, -32001, "Session with given id not found.");
      return;
    }
    // The page's host sees the command as its own client's.
    command.Remove("sessionId");
    // The command goes out with its original id, and the page's answer returns through
    // Session::HandleProtocolMessage. If the session closes during the call, SessionClosed erases
    // its map entry, so found must not be used afterwards.
    found->second->host()->DispatchProtocolMessage(
        found->second.get(), ToJson(base::Value(std::move(command))));
    return;
  }
  // Both pointers refer into the parsed command and stay usable as long as it is unchanged.
  // target_id is null when params is missing or when targetId is absent or not a string.
  const base::Value::Dict* params = command.FindDict("params");
  const std::string* target_id =
      params ? params->FindString("targetId") : nullptr;
  if (method == "Browser.getVersion") {
    Reply(id, DevToolsAgentHost::GetBrowserVersionJson());
    return;
  }
  if (method == "Target.getTargets") {
    base::Value::List infos;
    for (const scoped_refptr<DevToolsAgentHost>& host :
         DevToolsAgentHost::GetAll()) {
      infos.Append(TargetInfo(host.get()));
    }
    Reply(id, ToJson(base::Value(
                  base::Value::Dict().Set("targetInfos", std::move(infos)))));
    return;
  }
  if (method == "Target.getTargetInfo") {
    // With no target named, the answer describes the browser endpoint itself.
    if (!target_id) {
      Reply(id, ToJson(base::Value(base::Value::Dict().Set(
                    "targetInfo", base::Value::Dict()
                                      .Set("targetId", "browser")
                                      .Set("type", "browser")
                                      .Set("title", "")
                                      .Set("url", "")
                                      .Set("attached", true)
                                      .Set("canAccessOpener", false)))));
      return;
    }
    scoped_refptr<DevToolsAgentHost> host =
        DevToolsAgentHost::GetForId(*target_id);
    if (!host) {
      ReplyError(id, kInvalidParams, "No target with given id found");
      return;
    }
    Reply(id, ToJson(base::Value(base::Value::Dict().Set(
                  "targetInfo", TargetInfo(host.get())))));
    return;
  }
  if (method == "Target.setDiscoverTargets") {
    const std::optional<bool> discover =
        params ? params->FindBool("discover") : std::nullopt;
    if (!discover) {
      ReplyError(id, kInvalidParams,
                 "Invalid parameters: discover: boolean value expected");
      return;
    }
    // The targets there are come before the answer, as new ones will.
    const bool was = std::exchange(discover_, *discover);
    if (*discover && !was) {
      DevToolsAgentHost::AddObserver(this);
      for (const scoped_refptr<DevToolsAgentHost>& host :
           DevToolsAgentHost::GetAll()) {
        DevToolsAgentHostCreated(host.get());
      }
    } else if (!*discover && was) {
      DevToolsAgentHost::RemoveObserver(this);
    }
    Reply(id, "{}");
    return;
  }
  if (method == "Target.attachToTarget") {
    scoped_refptr<DevToolsAgentHost> host =
        target_id ? DevToolsAgentHost::GetForId(*target_id) : nullptr;
    if (!host) {
      ReplyError(id, kInvalidParams, "No target with given id found");
      return;
    }
    // params cannot be null here: a host is found only through target_id, which comes from params.
    // A missing "flatten" counts as false and is refused.
    if (!params->FindBool("flatten").value_or(false)) {
      ReplyError(id, kServerError, "Only flattened sessions are supported");
      return;
    }
    // AttachTo sends Target.attachedToTarget itself, so the client sees that event before the
    // answer carrying the same session id.
    const std::string session_id = AttachTo(host, false);
    if (session_id.empty()) {
      ReplyError(id, kServerError, "Failed to attach to the target");
      return;
    }
    Reply(
        id,
        ToJson(base::Value(base::Value::Dict().Set("sessionId", session_id))));
    return;
  }
  if (method == "Target.detachFromTarget") {
    // The id is read from params here; at the top level it would have routed the command to the
    // page instead.
    const std::string* session_id =
        params ? params->FindString("sessionId") : nullptr;
    auto found = session_id ? sessions_.find(*session_id) : sessions_.end();
    if (found == sessions_.end()) {
      ReplyError(id, kInvalidParams, "No session with given id");
      return;
    }
    // Copied because erasing the entry destroys the key that the event below still needs. Erasing
    // also destroys the Session, whose destructor detaches it from the host before the answer is
    // sent.
    const std::string closed = found->first;
    sessions_.erase(found);
    Reply(id, "{}");
    send_.Run(ToJson(base::Value(
        base::Value::Dict()
            .Set("method", "Target.detachedFromTarget")
            .Set("params", base::Value::Dict().Set("sessionId", closed)))));
    return;
  }
  // Named explicitly so that clients get a server error instead of the answer for an unknown
  // method.
  if (method == "Target.createTarget" ||
      method == "Target.createBrowserContext") {
    // The application decides what windows exist.
    ReplyError(id, kServerError, "Not supported");
    return;
  }
  ReplyError(id, kMethodNotFound, "'" + method + "' wasn't found");
}

// Called by a session whose host has closed. An explicit detach erases the entry directly and
// sends its own event.
void DevToolsBrowserEndpoint::SessionClosed(const std::string& session_id) {
  auto found = sessions_.find(session_id);
  if (found == sessions_.end()) {
    return;
  }
  // Deleted later: the host is telling its clients.
  std::unique_ptr<Session> session = std::move(found->second);
  sessions_.erase(found);
  send_.Run(ToJson(base::Value(
      base::Value::Dict()
          .Set("method", "Target.detachedFromTarget")
          .Set("params", base::Value::Dict().Set("sessionId", session_id)))));
  base::SequencedTaskRunner::GetCurrentDefault()->DeleteSoon(
      FROM_HERE, std::move(session));
}

}  // namespace content
