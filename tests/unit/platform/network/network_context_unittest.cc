/*
 * Runs loads through a NetworkContext against loopback sockets and checks what the receiving
 * client records. A load takes the same path each time: a factory is bound from the context, a
 * RecordingURLLoaderClient starts a request on it, and a run loop spins until the client reports
 * that it is done. Other tests destroy the context under bound factories and send it an SSL
 * configuration over a pipe. Each test makes its TaskEnvironment first, because the messages
 * between the two ends are delivered as its tasks run.
 */
#include "platform/network/public/mojom/network_context.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/public/cpp/recording_url_loader_client.h"
#include "tests/support/loopback_http_server.h"

namespace network::mojom {
namespace {

// Binds the caller's remote to a new factory of the context. The context is handed the receiving
// end, so the remote disconnects when the context is destroyed, even if the caller still holds it.
void MakeFactory(NetworkContext* context,
                 int process_id,
                 mojo::Remote<URLLoaderFactory>* factory) {
  auto params = std::make_unique<URLLoaderFactoryParams>();
  params->process_id = process_id;
  params->is_trusted = true;
  context->CreateURLLoaderFactory(factory->BindNewPipeAndPassReceiver(),
                                  std::move(params));
}

TEST(NetworkContextTest, LoadsFromALoopbackServer) {
  base::test::TaskEnvironment task_environment;
  vireo::test::LoopbackHttpServer server(
      "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\n"
      "Content-Length: 5\r\nX-Test: yes\r\n\r\nhello");
  NetworkContext context(std::make_unique<NetworkContextParams>());
  mojo::Remote<URLLoaderFactory> factory;
  MakeFactory(&context, 0, &factory);
  ASSERT_EQ(context.factory_params().size(), 1u);
  EXPECT_EQ(context.factory_params()[0].process_id, 0);
  EXPECT_TRUE(context.factory_params()[0].is_trusted);

  base::RunLoop run_loop;
  RecordingURLLoaderClient client;
  // The quit closure goes in before Start, so that the Run below ends when the load does.
  client.set_on_done(run_loop.QuitClosure());
  ResourceRequest request;
  request.url = GURL(server.Url("/path?q=1"));
  request.headers.SetHeader("X-Asked", "1");
  client.Start(factory.get(), request);
  // Nothing arrives inside the call that started the load.
  EXPECT_TRUE(client.journal().empty());
  run_loop.Run();

  ASSERT_TRUE(client.head());
  EXPECT_EQ(client.head()->headers->GetStatusLine(), "HTTP/1.1 200 OK");
  EXPECT_EQ(client.head()->mime_type, "text/plain");
  EXPECT_EQ(client.head()->content_length, 5);
  EXPECT_EQ(client.body(), "hello");
  ASSERT_TRUE(client.status());
  EXPECT_EQ(client.status()->error_code, net::OK);
  EXPECT_EQ(client.status()->decoded_body_length, 5);
  // Searching backwards from position 0 can only match at the very start, so a result of 0 means
  // the request begins with this line.
  EXPECT_EQ(server.request().rfind("GET /path?q=1 HTTP/1.1\r\n", 0), 0u);
  EXPECT_NE(server.request().find("X-Asked: 1\r\n"), std::string::npos);
}

TEST(NetworkContextTest, FailuresCompleteWithTheirError) {
  base::test::TaskEnvironment task_environment;
  NetworkContext context(std::make_unique<NetworkContextParams>());
  mojo::Remote<URLLoaderFactory> factory;
  MakeFactory(&context, 3, &factory);
  struct Case {
    const char* url;
    int error;
  };
  // A port nobody listens on: bound, then closed again.
  int probe = socket(AF_INET, SOCK_STREAM, 0);
  // Zeroed, so the port is 0 and bind lets the kernel pick a free one. getsockname then reads back
  // the port it chose, and close leaves that port without a listener.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  bind(probe, reinterpret_cast<sockaddr*>(&address), length);
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  close(probe);
  // Held in a named string because the table below keeps only its c_str() pointer, which must stay
  // valid through the loop.
  const std::string refused =
      "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
  const Case cases[] = {
      {refused.c_str(), net::ERR_CONNECTION_REFUSED},
      {"ftp://127.0.0.1/", net::ERR_UNKNOWN_URL_SCHEME},
      {"not a url", net::ERR_FAILED},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.url);
    // A new loop and client for each case keep one failure's recorded status out of the next
    // check; the factory is shared, so it must also survive each failed load.
    base::RunLoop run_loop;
    RecordingURLLoaderClient client;
    client.set_on_done(run_loop.QuitClosure());
    ResourceRequest request;
    request.url = GURL(test_case.url);
    client.Start(factory.get(), request);
    run_loop.Run();
    EXPECT_FALSE(client.head());
    ASSERT_TRUE(client.status());
    EXPECT_EQ(client.status()->error_code, test_case.error);
  }
}

// A factory still bound when its context goes is closed with it, as with
// the end of the service's process: its users hear the pipe close.
TEST(NetworkContextTest, BoundFactoriesGoWithTheirContext) {
  base::test::TaskEnvironment task_environment;
  mojo::Remote<URLLoaderFactory> factory;
  mojo::Remote<URLLoaderFactory> clone;
  {
    NetworkContext context(std::make_unique<NetworkContextParams>());
    MakeFactory(&context, 0, &factory);
    factory->Clone(clone.BindNewPipeAndPassReceiver());
    // Lets the messages that bind the factory and its clone arrive, so the checks after the block
    // see live pipes being closed.
    task_environment.RunUntilIdle();
    EXPECT_TRUE(factory.is_connected());
    EXPECT_TRUE(clone.is_connected());
  }
  task_environment.RunUntilIdle();
  EXPECT_FALSE(factory.is_connected());
  EXPECT_FALSE(clone.is_connected());
}

TEST(NetworkContextTest, InitialAndUpdatedSslConfig) {
  base::test::TaskEnvironment task_environment;
  auto params = std::make_unique<NetworkContextParams>();
  params->initial_ssl_config = std::make_unique<SSLConfig>();
  params->initial_ssl_config->disabled_cipher_suites = {7};
  // The remote end has to be taken while params is still owned here; the context receives the
  // other end inside params below.
  mojo::Remote<SSLConfigClient> client(
      params->ssl_config_client_receiver.InitWithNewPipeAndPassRemote());
  NetworkContext context(std::move(params));
  EXPECT_EQ(context.ssl_config().disabled_cipher_suites,
            std::vector<uint16_t>({7}));
  auto update = std::make_unique<SSLConfig>();
  update->version_min = SSLVersion::kTLS13;
  update->disabled_cipher_suites = {1, 65535};
  // Copied out first, since update is moved into the call.
  SSLConfig expected = *update;
  client->OnSSLConfigUpdated(std::move(update));
  task_environment.RunUntilIdle();
  EXPECT_EQ(context.ssl_config(), expected);
}

}  // namespace
}  // namespace network::mojom
