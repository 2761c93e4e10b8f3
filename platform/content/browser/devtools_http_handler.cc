/*
 * Serves remote debugging over HTTP and WebSocket by splitting the work among three threads. The
 * accept thread takes sockets and leaves them in adopt_; the service thread runs libwebsockets and
 * turns its events into tasks; the UI thread talks to the targets and queues answers in the
 * Connection found by id. lock_ guards adopt_, stopping_ and the connections. Replies are written
 * by the service thread alone: the others change state and call lws_cancel_service, which comes
 * back as LWS_CALLBACK_EVENT_WAIT_CANCELLED and asks for a writable callback.
 */
#include "platform/content/browser/devtools_http_handler.h"

#include <libwebsockets.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/base/files/file_util.h"
#include "platform/base/functional/bind.h"
#include "platform/base/json/json_reader.h"
#include "platform/base/json/json_writer.h"
#include "platform/base/location.h"
#include "platform/base/uuid.h"
#include "platform/base/values.h"
#include "platform/content/browser/devtools_browser_endpoint.h"
#include "platform/content/public/browser/devtools_agent_host.h"
#include "platform/content/public/browser/devtools_agent_host_client.h"
#include "platform/content/public/browser/devtools_manager_delegate.h"
#include "platform/network/net/base/ip_address.h"

namespace content {
namespace {

// Both prefixes end in a slash, so what follows is the id itself; TargetListJson builds the same
// paths that the upgrade check and OpenOnUi take apart.
constexpr char kPagePath[] = "/devtools/page/";
constexpr char kBrowserPath[] = "/devtools/browser/";
constexpr char kActivePortFile[] = "DevToolsActivePort";

// An absent header and a failed copy both give an empty string. lws_hdr_copy also writes a closing
// NUL, hence the extra byte trimmed off afterwards.
std::string Header(lws* wsi, lws_token_indexes token) {
  const int length = lws_hdr_total_length(wsi, token);
  if (length <= 0) {
    return std::string();
  }
  std::string value(static_cast<size_t>(length) + 1, '\0');
  if (lws_hdr_copy(wsi, value.data(), length + 1, token) < 0) {
    return std::string();
  }
  value.resize(static_cast<size_t>(length));
  return value;
}

std::string ToJson(base::Value value) {
  std::string json;
  base::JSONWriter::WriteWithOptions(
      value, base::JSONWriter::OPTIONS_PRETTY_PRINT, &json);
  return json;
}

int OnServiceEvent(lws* wsi,
                   lws_callback_reasons reason,
                   void* user,
                   void* in,
                   size_t length) {
  return DevToolsHttpHandler::OnEvent(wsi, reason, user, in, length);
}

}  // namespace

// One connection of the service thread: an HTTP exchange or a WebSocket.
struct DevToolsHttpHandler::Connection {
  // Counted up from 1 and not reused, so a task that arrives late for a closed connection finds no
  // entry instead of someone else's. Zero means no entry.
  int id = 0;
  lws* wsi = nullptr;
  bool websocket = false;
  // HTTP: the answer, once the UI thread gave it.
  bool http_ready = false;
  unsigned int http_status = 0;
  std::string http_type;
  std::string http_body;
  // WebSocket: messages out, the message coming in.
  std::deque<std::string> out;
  std::string partial;
  // Ends the connection only once `out` is empty, so messages queued before the request still go
  // out.
  bool close = false;
};

// A client of one page target over a connection.
class DevToolsHttpHandler::PageClient : public DevToolsAgentHostClient {
 public:
  PageClient(DevToolsHttpHandler* handler,
             int id,
             scoped_refptr<DevToolsAgentHost> host)
      : handler_(handler), id_(id), host_(std::move(host)) {}
  ~PageClient() override {
    if (host_) {
      host_->DetachClient(this);
    }
  }
  bool Attach() { return host_->AttachClient(this); }
  void Dispatch(const std::string& message) {
    if (host_) {
      host_->DispatchProtocolMessage(this, message);
    }
  }

  void HandleProtocolMessage(DevToolsAgentHost*,
                             std::string_view message) override {
    handler_->Send(id_, std::string(message));
  }
  // Leaves this object alive and only asks for the close. The socket's closed event later posts
  // ClosedOnUi, which erases the client; clearing host_ keeps its destructor from detaching from a
  // host that has closed.
  void HandleHostClosed(DevToolsAgentHost*) override {
    host_ = nullptr;
    handler_->CloseConnection(id_);
  }

 private:
  DevToolsHttpHandler* const handler_;
  const int id_;
  scoped_refptr<DevToolsAgentHost> host_;
};

// static
std::unique_ptr<DevToolsHttpHandler> DevToolsHttpHandler::Start(
    std::unique_ptr<DevToolsSocketFactory> factory,
    const base::FilePath& output_directory) {
  std::unique_ptr<net::TCPServerSocket> socket =
      factory ? factory->CreateWebServerSocket() : nullptr;
  net::IPEndPoint local;
  if (!socket || socket->GetLocalAddress(&local) != 0) {
    std::fprintf(stderr, "Cannot start the remote-debugging server\n");
    return nullptr;
  }
  std::unique_ptr<DevToolsHttpHandler> handler(
      new DevToolsHttpHandler(std::move(socket), local.port));
  // The constructor cannot return an error, so it leaves context_ null when libwebsockets fails;
  // no thread has been started by then, and the destructor skips its joins.
  if (!handler->context_) {
    std::fprintf(stderr, "Cannot start the remote-debugging server\n");
    return nullptr;
  }
  const std::string browser_path = kBrowserPath + handler->browser_id_;
  if (!output_directory.empty()) {
    const std::string text =
        std::to_string(handler->port_) + "\n" + browser_path;
    base::WriteFile(output_directory.Append(kActivePortFile), text);
  }
  std::fprintf(stderr, "DevTools listening on ws://127.0.0.1:%d%s\n",
               handler->port_, browser_path.c_str());
  std::fflush(stderr);
  return handler;
}

DevToolsHttpHandler::DevToolsHttpHandler(
    std::unique_ptr<net::TCPServerSocket> socket,
    int port)
    : ui_runner_(base::SingleThreadTaskRunner::GetCurrentDefault()),
      socket_(std::move(socket)),
      port_(port),
      browser_id_(base::Uuid::GenerateRandomV4().AsLowercaseString()) {
  // Taken on the UI thread, where it is also checked when a posted task runs. It must be set
  // before the threads start, since their events copy it.
  weak_ui_ = weak_factory_.GetWeakPtr();
  if (DevToolsManagerDelegate* delegate = DevToolsManagerDelegate::Get()) {
    discovery_page_ = delegate->GetDiscoveryPageHtml();
  }
  lws_set_log_level(0, nullptr);
  // Static because libwebsockets keeps a pointer to the table. sizeof(int) asks for a
  // per-connection slot, zeroed at first, in which HandleEvent stores the Connection's id.
  static const lws_protocols kProtocols[] = {
      {"devtools", &OnServiceEvent, sizeof(int), 0, 0, nullptr, 0},
      {nullptr, nullptr, 0, 0, 0, nullptr, 0},
  };
  lws_context_creation_info info;
  std::memset(&info, 0, sizeof(info));
  // libwebsockets opens no listening socket of its own; accepted descriptors are handed to vhost_
  // instead. With explicit vhosts the context starts with none, so one is created below.
  info.port = CONTEXT_PORT_NO_LISTEN_SERVER;
  info.protocols = kProtocols;
  info.user = this;
  info.options = LWS_SERVER_OPTION_EXPLICIT_VHOSTS;
  context_ = lws_create_context(&info);
  if (!context_) {
    return;
  }
  vhost_ = lws_create_vhost(context_, &info);
  if (!vhost_) {
    lws_context_destroy(context_);
    context_ = nullptr;
    return;
  }
  // Started last, when context_ and vhost_ are final: the threads use both, and nothing assigns
  // them again.
  service_thread_ = std::thread([this] { ServiceLoop(); });
  accept_thread_ = std::thread([this] { AcceptLoop(); });
}

// The order matters. stopping_ goes first so that a woken loop sees it and ends. Both threads are
// joined before the context goes, because their loops call into it. The clients go last, while
// lock_ and the connections still exist: anything they send while being destroyed meets stopping_
// in Send and returns before it touches the destroyed context.
DevToolsHttpHandler::~DevToolsHttpHandler() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
  }
  socket_->Close();
  if (context_) {
    lws_cancel_service(context_);
  }
  if (accept_thread_.joinable()) {
    accept_thread_.join();
  }
  if (service_thread_.joinable()) {
    service_thread_.join();
  }
  if (context_) {
    lws_context_destroy(context_);
  }
  for (int fd : adopt_) {
    close(fd);
  }
  page_clients_.clear();
  browser_clients_.clear();
}

void DevToolsHttpHandler::AcceptLoop() {
  for (;;) {
    const int fd = socket_->Accept();
    // Taken after Accept returns, so a blocked accept does not hold up the other threads. A
    // descriptor that arrives while the handler is stopping is closed here, as nobody would adopt
    // it.
    std::lock_guard<std::mutex> guard(lock_);
    if (fd < 0 || stopping_) {
      if (fd >= 0) {
        close(fd);
      }
      return;
    }
    adopt_.push_back(fd);
    lws_cancel_service(context_);
  }
}

void DevToolsHttpHandler::ServiceLoop() {
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (stopping_) {
        return;
      }
    }
    // Called without the lock, since HandleEvent runs inside it and takes the same non-recursive
    // mutex. Send and the destructor end the wait through lws_cancel_service, after which
    // stopping_ is looked at again.
    if (lws_service(context_, 0) < 0) {
      return;
    }
  }
}

// static
int DevToolsHttpHandler::OnEvent(lws* wsi,
                                 int reason,
                                 void* user,
                                 void* in,
                                 size_t length) {
  auto* self =
      static_cast<DevToolsHttpHandler*>(lws_context_user(lws_get_context(wsi)));
  if (!self) {
    return 0;
  }
  (void)user;
  return self->HandleEvent(wsi, reason, in, length);
}

// Strips the port and, for IPv6, the brackets, then accepts localhost or an address literal.
// [::1]:9222 becomes ::1 and passes; example.com:9222 becomes example.com and fails; a request
// without a Host passes. A web page reached under a domain name sends that name here.
bool DevToolsHttpHandler::AllowedHost(lws* wsi) {
  std::string host = Header(wsi, WSI_TOKEN_HOST);
  if (host.empty()) {
    return true;
  }
  if (host.front() == '[') {
    const size_t end = host.find(']');
    host = end == std::string::npos ? host : host.substr(1, end - 1);
  } else if (const size_t colon = host.rfind(':'); colon != std::string::npos) {
    host = host.substr(0, colon);
  }
  net::IPAddress address;
  return host == "localhost" || address.AssignFromIPLiteral(host);
}

// Runs inside libwebsockets. Zero carries on and -1 drops the connection. The two helpers below
// touch connections_, so they need lock_ held. Only this method adds and removes entries, so a
// Connection pointer stays good after the lock is released.
int DevToolsHttpHandler::HandleEvent(lws* wsi,
                                     int reason,
                                     void* in,
                                     size_t length) {
  int* slot = static_cast<int*>(lws_wsi_user(wsi));
  auto find = [&]() -> Connection* {
    if (!slot || !*slot) {
      return nullptr;
    }
    auto it = connections_.find(*slot);
    return it == connections_.end() ? nullptr : it->second.get();
  };
  auto open = [&](bool websocket) -> Connection* {
    auto connection = std::make_unique<Connection>();
    connection->id = ++last_id_;
    connection->wsi = wsi;
    connection->websocket = websocket;
    if (slot) {
      *slot = connection->id;
    }
    Connection* raw = connection.get();
    connections_[raw->id] = std::move(connection);
    return raw;
  };
  base::WeakPtr<DevToolsHttpHandler> weak = weak_ui_;
  switch (reason) {
    case LWS_CALLBACK_EVENT_WAIT_CANCELLED: {
      std::vector<int> adopt;
      {
        std::lock_guard<std::mutex> guard(lock_);
        // Swapped out so that adoption runs without the lock: libwebsockets can call back into
        // HandleEvent while it adopts.
        adopt.swap(adopt_);
        // The wakeup does not say who caused it, so each connection with something to write or a
        // close to carry out is asked for.
        for (auto& [id, connection] : connections_) {
          if (connection->http_ready || !connection->out.empty() ||
              connection->close) {
            lws_callback_on_writable(connection->wsi);
          }
        }
      }
      for (int fd : adopt) {
        if (!lws_adopt_socket_vhost(vhost_, fd)) {
          close(fd);
        }
      }
      return 0;
    }
    case LWS_CALLBACK_HTTP: {
      if (!AllowedHost(wsi)) {
        if (lws_return_http_status(wsi, HTTP_STATUS_FORBIDDEN, nullptr)) {
          return -1;
        }
        return lws_http_transaction_completed(wsi) ? -1 : 0;
      }
      std::string path(static_cast<const char*>(in), length);
      Connection* connection;
      {
        std::lock_guard<std::mutex> guard(lock_);
        connection = find();
        if (!connection) {
          connection = open(false);
        }
        // A kept-alive connection brings its later requests to the same entry, so the flag is
        // reset before the new answer is asked for.
        connection->http_ready = false;
      }
      ui_runner_->PostTask(
          FROM_HERE, base::BindOnce(&DevToolsHttpHandler::AnswerHttpOnUi, weak,
                                    connection->id, std::move(path)));
      return 0;
    }
    case LWS_CALLBACK_HTTP_WRITEABLE: {
      std::lock_guard<std::mutex> guard(lock_);
      Connection* connection = find();
      return connection ? WriteHttp(wsi, connection) : 0;
    }
    // Zero lets the upgrade go on; a positive value says a reply was already sent. The Host and
    // Origin checks come before the path check, so a browser's page gets 403 whether or not the
    // target exists.
    case LWS_CALLBACK_HTTP_CONFIRM_UPGRADE: {
      const std::string uri = Header(wsi, WSI_TOKEN_GET_URI);
      const bool known = (uri.rfind(kPagePath, 0) == 0 &&
                          DevToolsAgentHost::IsKnownIdFromAnyThread(
                              uri.substr(std::strlen(kPagePath)))) ||
                         uri == kBrowserPath + browser_id_;
      const unsigned int refusal =
          !AllowedHost(wsi) || !Header(wsi, WSI_TOKEN_ORIGIN).empty()
              ? HTTP_STATUS_FORBIDDEN
          : !known ? HTTP_STATUS_NOT_FOUND
                   : 0;
      if (!refusal) {
        return 0;
      }
      if (lws_return_http_status(wsi, refusal, nullptr)) {
        return -1;
      }
      return 1;
    }
    case LWS_CALLBACK_ESTABLISHED: {
      std::string path = Header(wsi, WSI_TOKEN_GET_URI);
      int id;
      {
        std::lock_guard<std::mutex> guard(lock_);
        id = open(true)->id;
      }
      ui_runner_->PostTask(
          FROM_HERE, base::BindOnce(&DevToolsHttpHandler::OpenOnUi, weak, id,
                                    std::move(path)));
      return 0;
    }
    case LWS_CALLBACK_RECEIVE: {
      if (lws_frame_is_binary(wsi)) {
        lws_close_reason(wsi, LWS_CLOSE_STATUS_UNACCEPTABLE_OPCODE, nullptr, 0);
        return -1;
      }
      std::string message;
      int id = 0;
      {
        std::lock_guard<std::mutex> guard(lock_);
        Connection* connection = find();
        if (!connection) {
          return -1;
        }
        // One message may arrive in several pieces: {"id": and then 1} are joined and posted once
        // as {"id":1}. Both tests are needed, because a final fragment can itself be delivered in
        // parts.
        connection->partial.append(static_cast<const char*>(in), length);
        if (!lws_is_final_fragment(wsi) ||
            lws_remaining_packet_payload(wsi) > 0) {
          return 0;
        }
        message = std::move(connection->partial);
        connection->partial.clear();
        id = connection->id;
      }
      ui_runner_->PostTask(
          FROM_HERE, base::BindOnce(&DevToolsHttpHandler::ReceiveOnUi, weak, id,
                                    std::move(message)));
      return 0;
    }
    case LWS_CALLBACK_SERVER_WRITEABLE: {
      std::lock_guard<std::mutex> guard(lock_);
      Connection* connection = find();
      return connection ? WriteFrame(wsi, connection) : -1;
    }
    case LWS_CALLBACK_CLOSED:
    case LWS_CALLBACK_CLOSED_HTTP: {
      int id = 0;
      bool websocket = false;
      {
        std::lock_guard<std::mutex> guard(lock_);
        if (Connection* connection = find()) {
          id = connection->id;
          websocket = connection->websocket;
          connections_.erase(id);
        }
        if (slot) {
          *slot = 0;
        }
      }
      // Only WebSockets have a client on the UI thread. Tasks run in the order posted, so this one
      // follows the connection's OpenOnUi and its messages.
      if (websocket) {
        ui_runner_->PostTask(
            FROM_HERE,
            base::BindOnce(&DevToolsHttpHandler::ClosedOnUi, weak, id));
      }
      return 0;
    }
    default:
      return 0;
  }
}

int DevToolsHttpHandler::WriteHttp(lws* wsi, Connection* connection) {
  if (!connection->http_ready) {
    return 0;
  }
  connection->http_ready = false;
  const std::string body = std::move(connection->http_body);
  // Headers get 1024 bytes after the LWS_PRE room that libwebsockets needs in front. Finalizing
  // sends them, so the body reuses the same space: a body of 5000 bytes makes 6024 after LWS_PRE,
  // enough for either.
  std::vector<unsigned char> buffer(LWS_PRE + 1024 + body.size());
  unsigned char* start = buffer.data() + LWS_PRE;
  unsigned char* p = start;
  unsigned char* end = start + 1024;
  if (lws_add_http_common_headers(wsi, connection->http_status,
                                  connection->http_type.c_str(), body.size(),
                                  &p, end) ||
      lws_finalize_write_http_header(wsi, start, &p, end)) {
    return -1;
  }
  if (!body.empty()) {
    std::memcpy(start, body.data(), body.size());
    if (lws_write(wsi, start, body.size(), LWS_WRITE_HTTP_FINAL) <
        static_cast<int>(body.size())) {
      return -1;
    }
  }
  return lws_http_transaction_completed(wsi) ? -1 : 0;
}

// Sends one message per writable event, as libwebsockets expects, and asks for another while work
// is left. With two messages queued and close set it takes three events: the first message, the
// second, then -1 on the empty queue.
int DevToolsHttpHandler::WriteFrame(lws* wsi, Connection* connection) {
  if (connection->out.empty()) {
    return connection->close ? -1 : 0;
  }
  std::string message = std::move(connection->out.front());
  connection->out.pop_front();
  // libwebsockets writes its frame header into the room before the text.
  std::vector<unsigned char> buffer(LWS_PRE);
  buffer.insert(buffer.end(), message.begin(), message.end());
  if (lws_write(wsi, buffer.data() + LWS_PRE, message.size(), LWS_WRITE_TEXT) <
      static_cast<int>(message.size())) {
    return -1;
  }
  if (!connection->out.empty() || connection->close) {
    lws_callback_on_writable(wsi);
  }
  return 0;
}

void DevToolsHttpHandler::Send(int id, std::string message) {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = connections_.find(id);
  if (it == connections_.end() || stopping_) {
    return;
  }
  it->second->out.push_back(std::move(message));
  lws_cancel_service(context_);
}

void DevToolsHttpHandler::CloseConnection(int id) {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = connections_.find(id);
  if (it == connections_.end() || stopping_) {
    return;
  }
  it->second->close = true;
  lws_cancel_service(context_);
}

// The upgrade was already accepted, so a target that is gone or refuses the client can only be
// answered by closing. Replies sent during Attach still work, since Send needs just the id.
void DevToolsHttpHandler::OpenOnUi(int id, const std::string& path) {
  if (path.rfind(kPagePath, 0) == 0) {
    scoped_refptr<DevToolsAgentHost> host =
        DevToolsAgentHost::GetForId(path.substr(std::strlen(kPagePath)));
    auto client = host ? std::make_unique<PageClient>(this, id, host) : nullptr;
    if (!client || !client->Attach()) {
      CloseConnection(id);
      return;
    }
    page_clients_[id] = std::move(client);
    return;
  }
  browser_clients_[id] =
      std::make_unique<DevToolsBrowserEndpoint>(base::BindRepeating(
          &DevToolsHttpHandler::Send, base::Unretained(this), id));
}

void DevToolsHttpHandler::ReceiveOnUi(int id, std::string message) {
  if (auto page = page_clients_.find(id); page != page_clients_.end()) {
    page->second->Dispatch(message);
    return;
  }
  if (auto browser = browser_clients_.find(id);
      browser != browser_clients_.end()) {
    browser->second->HandleMessage(message);
  }
}

// An id is in one map at most, and erasing a missing key does nothing. Destroying the client
// detaches it.
void DevToolsHttpHandler::ClosedOnUi(int id) {
  page_clients_.erase(id);
  browser_clients_.erase(id);
}

std::string DevToolsHttpHandler::TargetListJson() const {
  base::Value::List list;
  const std::string host = "127.0.0.1:" + std::to_string(port_);
  for (const scoped_refptr<DevToolsAgentHost>& target :
       DevToolsAgentHost::GetAll()) {
    list.Append(base::Value::Dict()
                    .Set("description", "")
                    .Set("id", target->GetId())
                    .Set("title", target->GetTitle())
                    .Set("type", target->GetType())
                    .Set("url", target->GetURL().spec())
                    .Set("webSocketDebuggerUrl",
                         "ws://" + host + kPagePath + target->GetId()));
  }
  return ToJson(base::Value(std::move(list)));
}

void DevToolsHttpHandler::AnswerHttpOnUi(int id, const std::string& path) {
  unsigned int status = HTTP_STATUS_OK;
  std::string type = "application/json; charset=UTF-8";
  std::string body;
  // /json/list?t=1 is matched as /json/list; with no question mark, substr keeps the whole path.
  const std::string query_free = path.substr(0, path.find('?'));
  if (query_free == "/json/version") {
    // `dict` points into `version`, which must outlive it. Unreadable JSON or a missing key gives
    // empty strings, and the request still succeeds.
    std::optional<base::Value> version =
        base::JSONReader::Read(DevToolsAgentHost::GetBrowserVersionJson());
    const base::Value::Dict* dict =
        version && version->is_dict() ? &version->GetDict() : nullptr;
    auto text = [&](const char* key) {
      const std::string* value = dict ? dict->FindString(key) : nullptr;
      return value ? *value : std::string();
    };
    body =
        ToJson(base::Value(base::Value::Dict()
                               .Set("Browser", text("product"))
                               .Set("Protocol-Version", text("protocolVersion"))
                               .Set("User-Agent", text("userAgent"))
                               .Set("V8-Version", text("jsVersion"))
                               .Set("WebKit-Version", "")
                               .Set("webSocketDebuggerUrl",
                                    "ws://127.0.0.1:" + std::to_string(port_) +
                                        kBrowserPath + browser_id_)));
  } else if (query_free == "/json" || query_free == "/json/list") {
    body = TargetListJson();
  } else if (query_free == "/" && !discovery_page_.empty()) {
    type = "text/html; charset=UTF-8";
    body = discovery_page_;
  } else {
    // New targets are the application's to make: /json/new opens nothing.
    status = HTTP_STATUS_NOT_FOUND;
    type = "text/plain; charset=UTF-8";
    body = "Not found\n";
  }
  // The body was built without the lock, so a long target list does not hold up the service
  // thread. If the connection closed meanwhile, the answer is dropped.
  std::lock_guard<std::mutex> guard(lock_);
  auto it = connections_.find(id);
  if (it == connections_.end() || stopping_) {
    return;
  }
  it->second->http_status = status;
  it->second->http_type = type;
  it->second->http_body = std::move(body);
  it->second->http_ready = true;
  lws_cancel_service(context_);
}

}  // namespace content
