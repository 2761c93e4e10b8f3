#ifndef PLATFORM_CONTENT_BROWSER_DEVTOOLS_HTTP_HANDLER_H_
#define PLATFORM_CONTENT_BROWSER_DEVTOOLS_HTTP_HANDLER_H_

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/content/public/browser/devtools_socket_factory.h"

struct lws;
struct lws_context;
struct lws_vhost;

namespace content {

class DevToolsAgentHostClient;
class DevToolsBrowserEndpoint;

// The remote-debugging server: HTTP discovery (/json/version, /json/list,
// /json and the discovery page) and WebSocket clients of pages and of the
// browser target, over the factory's loopback socket. The connections live
// on a thread of their own, by libwebsockets' poll loop; every client is
// served on the UI thread. Only requests whose Host is an IP literal or
// localhost are served, and no upgrade that carries an Origin: a browser's
// pages must not drive the application's. Made and destroyed on the UI
// thread.
class DevToolsHttpHandler {
 public:
  // Null when the socket cannot be made (one line on standard error).
  static std::unique_ptr<DevToolsHttpHandler> Start(
      std::unique_ptr<DevToolsSocketFactory> factory,
      const base::FilePath& output_directory);
  DevToolsHttpHandler(const DevToolsHttpHandler&) = delete;
  DevToolsHttpHandler& operator=(const DevToolsHttpHandler&) = delete;
  // Closes every connection and joins the threads.
  ~DevToolsHttpHandler();

  const std::string& browser_id() const { return browser_id_; }
  int port() const { return port_; }

  // libwebsockets' callback, on the service thread.
  static int OnEvent(lws* wsi, int reason, void* user, void* in, size_t length);

 private:
  struct Connection;
  class PageClient;

  DevToolsHttpHandler(std::unique_ptr<net::TCPServerSocket> socket, int port);

  // The service thread's.
  int HandleEvent(lws* wsi, int reason, void* in, size_t length);
  void ServiceLoop();
  void AcceptLoop();
  // What a request's Host and path get; false when it is refused (the
  // status is then set).
  bool AllowedHost(lws* wsi);
  int WriteHttp(lws* wsi, Connection* connection);
  int WriteFrame(lws* wsi, Connection* connection);

  // From any thread: queues `message` for connection `id`.
  void Send(int id, std::string message);
  void CloseConnection(int id);

  // The UI thread's.
  void OpenOnUi(int id, const std::string& path);
  void ReceiveOnUi(int id, std::string message);
  void ClosedOnUi(int id);
  void AnswerHttpOnUi(int id, const std::string& path);
  std::string TargetListJson() const;

  const scoped_refptr<base::SingleThreadTaskRunner> ui_runner_;
  std::unique_ptr<net::TCPServerSocket> socket_;
  const int port_;
  const std::string browser_id_;
  std::string discovery_page_;

  lws_context* context_ = nullptr;
  lws_vhost* vhost_ = nullptr;
  std::thread service_thread_;
  std::thread accept_thread_;

  // Shared between the threads.
  std::mutex lock_;
  bool stopping_ = false;
  std::vector<int> adopt_;
  int last_id_ = 0;
  std::map<int, std::unique_ptr<Connection>> connections_;

  // The UI thread's clients, by connection.
  std::map<int, std::unique_ptr<PageClient>> page_clients_;
  std::map<int, std::unique_ptr<DevToolsBrowserEndpoint>> browser_clients_;
  // Made on the UI thread; copied by the service thread into its tasks.
  base::WeakPtr<DevToolsHttpHandler> weak_ui_;
  base::WeakPtrFactory<DevToolsHttpHandler> weak_factory_{this};
};

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_DEVTOOLS_HTTP_HANDLER_H_
