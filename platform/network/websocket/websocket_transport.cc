#include "platform/network/websocket/websocket_transport.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/threading/thread_checker.h"
#include "platform/network/net/base/curl_net_errors.h"
#include "platform/network/net/base/net_errors.h"

namespace network {
namespace {

// Reading stops while the delegate holds this much unconsumed.
constexpr size_t kMaxUnconsumed = 1024 * 1024;
// The most one read task carries.
constexpr size_t kMaxReadChunk = 256 * 1024;

class CurlTransport;

// What the connection thread and its owner share. The owner may go first:
// the thread then ends on its own and drops it.
struct SharedState {
  ~SharedState() {
    for (int fd : wake_fds) {
      if (fd >= 0) {
        close(fd);
      }
    }
  }
  void Wake() {
    const char byte = 0;
    [[maybe_unused]] ssize_t written = write(wake_fds[1], &byte, 1);
  }

  scoped_refptr<base::SequencedTaskRunner> runner;
  base::WeakPtr<CurlTransport> owner;  // Used only on `runner`.
  WebSocketConnectParams params;
  int wake_fds[2] = {-1, -1};
  std::atomic<bool> stop{false};
  std::atomic<size_t> unconsumed{0};
  std::mutex lock;
  std::string outbox;               // Guarded by `lock`.
  bool close_after_writes = false;  // Guarded by `lock`.
};

int NetErrorOf(CURL* curl, CURLcode code) {
  long os_errno = 0;
  curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &os_errno);
  return net::NetErrorFromCurlResult(code, static_cast<int>(os_errno));
}

int AbortWhenStopped(void* state,
                     curl_off_t,
                     curl_off_t,
                     curl_off_t,
                     curl_off_t) {
  return static_cast<SharedState*>(state)->stop.load() ? 1 : 0;
}

std::string ProxySchemePrefix(net::ProxyServer::Scheme scheme) {
  switch (scheme) {
    case net::ProxyServer::SCHEME_HTTPS:
      return "https://";
    case net::ProxyServer::SCHEME_SOCKS4:
      return "socks4://";
    case net::ProxyServer::SCHEME_SOCKS5:
      return "socks5h://";
    default:
      return "http://";
  }
}

class CurlTransport : public WebSocketTransport {
 public:
  CurlTransport() = default;
  ~CurlTransport() override {
    DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
    // A closing connection still sends what is queued.
    if (state_ && !closing_) {
      state_->stop = true;
      state_->Wake();
    }
  }

  void Connect(const WebSocketConnectParams& params,
               Delegate* delegate) override {
    DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
    delegate_ = delegate;
    state_ = std::make_shared<SharedState>();
    state_->runner = base::SequencedTaskRunner::GetCurrentDefault();
    state_->owner = weak_factory_.GetWeakPtr();
    state_->params = params;
    if (pipe2(state_->wake_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
      state_->runner->PostTask(
          FROM_HERE,
          base::BindOnce(&CurlTransport::DeliverConnected,
                         weak_factory_.GetWeakPtr(),
                         net::ERR_INSUFFICIENT_RESOURCES, net::IPEndPoint()));
      return;
    }
    std::thread(&CurlTransport::Run, state_).detach();
  }

  void Write(std::string bytes) override {
    DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
    {
      std::lock_guard<std::mutex> hold(state_->lock);
      state_->outbox.append(bytes);
    }
    state_->Wake();
  }

  void Consumed(size_t bytes) override {
    DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
    const size_t before = state_->unconsumed.fetch_sub(bytes);
    if (before >= kMaxUnconsumed && before - bytes < kMaxUnconsumed) {
      state_->Wake();
    }
  }

  void CloseAfterWrites() override {
    DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
    delegate_ = nullptr;
    closing_ = true;
    {
      std::lock_guard<std::mutex> hold(state_->lock);
      state_->close_after_writes = true;
    }
    state_->Wake();
  }

 private:
  void DeliverConnected(int error, net::IPEndPoint peer) {
    if (delegate_) {
      delegate_->OnTransportConnected(error, peer);
    }
  }
  void DeliverRead(std::string bytes) {
    if (delegate_) {
      delegate_->OnTransportRead(std::move(bytes));
    }
  }
  void DeliverClosed(int error) {
    if (delegate_) {
      delegate_->OnTransportClosed(error);
    }
  }

  static void Post(SharedState* state, base::OnceClosure task) {
    state->runner->PostTask(FROM_HERE, std::move(task));
  }

  // The connection thread.
  static void Run(std::shared_ptr<SharedState> state) {
    CURL* curl = curl_easy_init();
    if (!curl) {
      Post(state.get(),
           base::BindOnce(&CurlTransport::DeliverConnected, state->owner,
                          net::ERR_INSUFFICIENT_RESOURCES, net::IPEndPoint()));
      return;
    }
    const int error = ConnectOn(curl, state.get());
    if (error == net::OK) {
      Pump(curl, state.get());
    }
    curl_easy_cleanup(curl);
  }

  static int ConnectOn(CURL* curl, SharedState* state) {
    const WebSocketConnectParams& params = state->params;
    const std::string authority =
        params.host + ":" + std::to_string(params.port);
    const std::string url =
        std::string(params.tls ? "https://" : "http://") + authority + "/";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &AbortWhenStopped);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, state);
    curl_slist* connect_to = nullptr;
    if (!params.mapped_host.empty()) {
      connect_to = curl_slist_append(
          connect_to, (authority + ":" + params.mapped_host + ":" +
                       std::to_string(params.mapped_port))
                          .c_str());
      curl_easy_setopt(curl, CURLOPT_CONNECT_TO, connect_to);
    }
    std::string proxy;
    if (params.proxy && !params.proxy->is_direct()) {
      proxy = ProxySchemePrefix(params.proxy->scheme()) + params.proxy->host() +
              ":" + std::to_string(params.proxy->port());
      curl_easy_setopt(curl, CURLOPT_HTTPPROXYTUNNEL, 1L);
    }
    // Empty: no proxy, whatever the environment says.
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(connect_to);
    net::IPEndPoint peer;
    int error = code == CURLE_OK ? net::OK : NetErrorOf(curl, code);
    if (error == net::OK && params.proxy && !params.proxy->is_direct()) {
      long proxy_status = 0;
      curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &proxy_status);
      if (proxy_status != 0 && proxy_status != 200) {
        error = net::ERR_TUNNEL_CONNECTION_FAILED;
      }
    }
    if (error == net::OK) {
      char* ip = nullptr;
      long port = 0;
      curl_easy_getinfo(curl, CURLINFO_PRIMARY_IP, &ip);
      curl_easy_getinfo(curl, CURLINFO_PRIMARY_PORT, &port);
      if (ip) {
        peer.address.AssignFromIPLiteral(ip);
      }
      peer.port = static_cast<uint16_t>(port);
    }
    Post(state, base::BindOnce(&CurlTransport::DeliverConnected, state->owner,
                               error, peer));
    return error;
  }

  // Moves bytes both ways until the stream ends or the owner stops it.
  static void Pump(CURL* curl, SharedState* state) {
    curl_socket_t socket = CURL_SOCKET_BAD;
    curl_easy_getinfo(curl, CURLINFO_ACTIVESOCKET, &socket);
    std::string pending;
    bool try_read = true;
    while (!state->stop.load()) {
      bool closing = false;
      {
        std::lock_guard<std::mutex> hold(state->lock);
        pending.append(state->outbox);
        state->outbox.clear();
        closing = state->close_after_writes;
      }
      if (!pending.empty() && !Send(curl, state, &pending)) {
        return;
      }
      if (closing && pending.empty()) {
        return;
      }
      const bool may_read = state->unconsumed.load() < kMaxUnconsumed;
      if (may_read && try_read) {
        const int result = Receive(curl, state);
        if (result <= 0) {
          Post(state, base::BindOnce(&CurlTransport::DeliverClosed,
                                     state->owner, result));
          return;
        }
      }
      pollfd fds[2] = {
          {socket,
           static_cast<short>((may_read ? POLLIN : 0) |
                              (pending.empty() ? 0 : POLLOUT)),
           0},
          {state->wake_fds[0], POLLIN, 0},
      };
      poll(fds, 2, -1);
      if (fds[1].revents & POLLIN) {
        char drain[64];
        while (read(state->wake_fds[0], drain, sizeof(drain)) > 0) {
        }
      }
      try_read = (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0 ||
                 (fds[1].revents & POLLIN) != 0;
    }
  }

  // False when the connection broke (reported).
  static bool Send(CURL* curl, SharedState* state, std::string* pending) {
    size_t offset = 0;
    while (offset < pending->size()) {
      size_t sent = 0;
      const CURLcode code = curl_easy_send(curl, pending->data() + offset,
                                           pending->size() - offset, &sent);
      if (code == CURLE_AGAIN) {
        break;
      }
      if (code != CURLE_OK) {
        Post(state, base::BindOnce(&CurlTransport::DeliverClosed, state->owner,
                                   NetErrorOf(curl, code)));
        return false;
      }
      offset += sent;
    }
    pending->erase(0, offset);
    return true;
  }

  // 1 when the stream is open (what arrived was posted), 0 when the server
  // closed it, else a network error.
  static int Receive(CURL* curl, SharedState* state) {
    std::string bytes;
    char buffer[64 * 1024];
    while (bytes.size() < kMaxReadChunk) {
      size_t received = 0;
      const CURLcode code =
          curl_easy_recv(curl, buffer, sizeof(buffer), &received);
      if (code == CURLE_AGAIN) {
        break;
      }
      if (code != CURLE_OK) {
        return NetErrorOf(curl, code) < 0 ? NetErrorOf(curl, code)
                                          : net::ERR_CONNECTION_RESET;
      }
      if (received == 0) {
        PostRead(state, std::move(bytes));
        return net::OK;
      }
      bytes.append(buffer, received);
    }
    PostRead(state, std::move(bytes));
    return 1;
  }

  static void PostRead(SharedState* state, std::string bytes) {
    if (bytes.empty()) {
      return;
    }
    state->unconsumed += bytes.size();
    Post(state, base::BindOnce(&CurlTransport::DeliverRead, state->owner,
                               std::move(bytes)));
  }

  THREAD_CHECKER(thread_checker_);
  Delegate* delegate_ = nullptr;  // Outlives the transport.
  bool closing_ = false;
  std::shared_ptr<SharedState> state_;
  base::WeakPtrFactory<CurlTransport> weak_factory_{this};
};

}  // namespace

std::unique_ptr<WebSocketTransport> CreateCurlWebSocketTransport() {
  return std::make_unique<CurlTransport>();
}

}  // namespace network
