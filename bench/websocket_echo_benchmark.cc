// WebSocket messages over the network side's connection (the page's pipes,
// the connection's framing and masking, libcurl on the network thread)
// against a raw loopback TCP socket carrying the same bytes: many small
// echoes one after another, and 64 MiB in 64 KiB messages.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "bench/ratio_reporter.h"
#include "platform/base/functional/bind.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/mojo/core/simple_watcher.h"
#include "platform/network/websocket/websocket_connection.h"
#include "tests/support/loopback_websocket_server.h"

namespace {

// Measures echoes through a WebSocketConnection and through a bare loopback socket, each against a
// local echo server. Page stands in for the web page: Open builds the connection and waits for the
// handshake, then Echo announces messages over the message pipe, pushes their payload through a
// data pipe and waits until as many bytes have come back. Its callbacks run on the benchmark's own
// thread while Wait spins a run loop, and Quit ends that loop. The raw benchmarks move the same
// byte counts with send and recv, so each ratio shows what the layers above the socket add.
constexpr int kSmallEchoes = 10000;
constexpr size_t kSmallSize = 16;
constexpr size_t kBulkMessage = 64 * 1024;
constexpr size_t kBulkTotal = 64 * 1024 * 1024;

using Clock = std::chrono::steady_clock;

int ConnectTo(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) !=
      0) {
    close(fd);
    return -1;
  }
  const int one = 1;
  // Turns off Nagle's algorithm, which could otherwise hold back a small message while earlier
  // data is unacknowledged and distort the echo times.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  return fd;
}

// A stream socket may return less than was asked for, say 10 of 16 bytes, and the next pass then
// asks for the other 6. A closed peer (0) and an error (-1) both return false.
bool ReadExactly(int fd, char* out, size_t size) {
  while (size > 0) {
    const ssize_t got = recv(fd, out, size, 0);
    if (got <= 0) {
      return false;
    }
    out += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

// Plays the page over one connection: small echoes one at a time, or a
// stream of large messages both ways at once.
class Page : public network::mojom::WebSocketHandshakeClient,
             public network::mojom::WebSocketClient {
 public:
  // Wait ends on success and on failure alike. Only OnConnectionEstablished binds socket_, so that
  // tells the two apart.
  bool Open(int port) {
    network::WebSocketConnection::Params params;
    params.url = GURL("ws://127.0.0.1:" + std::to_string(port) + "/");
    connection_ = std::make_unique<network::WebSocketConnection>(
        std::move(params), handshake_.BindNewPipeAndPassRemote(),
        mojo::PendingRemote<network::mojom::WebSocketAuthenticationHandler>(),
        mojo::PendingRemote<network::mojom::TrustedHeaderClient>(),
        base::BindRepeating(&network::CreateCurlWebSocketTransport),
        base::BindOnce([](network::WebSocketConnection*) {}));
    connection_->Start();
    Wait();
    return socket_.is_bound();
  }

  // Sends `total` bytes in messages of `message` bytes; returns once as
  // many came back.
  bool Echo(size_t message, size_t total) {
    // received_ is never reset, so the target is cumulative: after one 16-byte echo the next one
    // waits for 32. Overwriting to_write_ relies on the previous call having written all its
    // bytes, which holds once they have all come back.
    to_write_ = total;
    expected_ = received_ + total;
    // Only lengths and types go out here; the payload follows through the data pipe. The last
    // message may be shorter: a total of 100 in messages of 64 is announced as 64 and 36.
    for (size_t sent = 0; sent < total; sent += message) {
      socket_->SendMessage(network::mojom::WebSocketMessageType::kBinary,
                           std::min(message, total - sent));
    }
    // Writes as much as the pipe takes now; OnWritable sends the rest while Wait runs the loop.
    Write();
    // A total of 0 is complete already, and waiting for it would leave nothing to end the loop. A
    // failure or a dropped channel also ends Wait, hence the comparison below.
    if (received_ < expected_) {
      Wait();
    }
    return received_ == expected_;
  }

  void OnFailure(const std::string&, int32_t, int32_t) override { Quit(); }
  void OnConnectionEstablished(
      mojo::PendingRemote<network::mojom::WebSocket> socket,
      mojo::PendingReceiver<network::mojom::WebSocketClient> client,
      network::mojom::WebSocketHandshakeResponsePtr,
      mojo::ScopedDataPipeConsumerHandle readable,
      mojo::ScopedDataPipeProducerHandle writable) override {
    socket_.Bind(std::move(socket));
    client_.Bind(std::move(client));
    readable_ = std::move(readable);
    writable_ = std::move(writable);
    // Unretained is sound because the watchers are members of this Page and stop calling back when
    // they are destroyed.
    read_watcher_.Watch(
        readable_.pipe(), mojo::MOJO_HANDLE_SIGNAL_READABLE,
        base::BindRepeating(&Page::OnReadable, base::Unretained(this)));
    write_watcher_.Watch(
        writable_.pipe(), mojo::MOJO_HANDLE_SIGNAL_WRITABLE,
        base::BindRepeating(&Page::OnWritable, base::Unretained(this)));
    // Comes after client_ and the watchers are set up, so that the frames that follow find their
    // receiver in place.
    socket_->StartReceiving();
    Quit();
  }
  void OnDataFrame(bool,
                   network::mojom::WebSocketMessageType,
                   uint64_t length) override {
    // The frame message and its payload travel separately, so the bytes may be in the pipe already
    // or still to come. Read takes what is there and arms the watcher for the rest.
    to_read_ += length;
    Read();
  }
  void OnDropChannel(bool, uint16_t, const std::string&) override { Quit(); }
  void OnClosingHandshake() override {}

 private:
  void Wait() {
    base::RunLoop loop;
    quit_ = loop.QuitClosure();
    loop.Run();
  }
  void Quit() {
    // Running the closure empties it, so a second call, or one made while nothing waits, does
    // nothing.
    if (quit_) {
      std::move(quit_).Run();
    }
  }
  void OnReadable(mojo::MojoResult, mojo::MojoHandleSignals) { Read(); }
  void OnWritable(mojo::MojoResult, mojo::MojoHandleSignals) { Write(); }

  // Reads no further than the announced lengths. The call sets size to the bytes it really moved,
  // and the counters follow that number, not the one asked for.
  void Read() {
    while (to_read_ > 0) {
      size_t size = std::min(to_read_, sizeof(buffer_));
      if (readable_.ReadData(buffer_, &size) != mojo::MOJO_RESULT_OK) {
        // With manual arming the watcher reports once per arming, so it is armed again each time
        // the pipe runs dry; without this the transfer would stall.
        read_watcher_.ArmOrNotify();
        return;
      }
      to_read_ -= size;
      received_ += size;
    }
    if (received_ >= expected_) {
      Quit();
    }
  }
  // Mirrors Read for the outgoing side: a full pipe arms the watcher, and OnWritable resumes here
  // with to_write_ holding what is left.
  void Write() {
    while (to_write_ > 0) {
      size_t size = std::min(to_write_, sizeof(buffer_));
      if (writable_.WriteData(buffer_, &size) != mojo::MOJO_RESULT_OK) {
        write_watcher_.ArmOrNotify();
        return;
      }
      to_write_ -= size;
    }
  }

  mojo::Receiver<network::mojom::WebSocketHandshakeClient> handshake_{this};
  mojo::Receiver<network::mojom::WebSocketClient> client_{this};
  std::unique_ptr<network::WebSocketConnection> connection_;
  mojo::Remote<network::mojom::WebSocket> socket_;
  mojo::ScopedDataPipeConsumerHandle readable_;
  mojo::ScopedDataPipeProducerHandle writable_;
  // Declared after the pipe handles, so they are destroyed first, while the handles they watch are
  // still open.
  mojo::SimpleWatcher read_watcher_{mojo::SimpleWatcher::ArmingPolicy::MANUAL};
  mojo::SimpleWatcher write_watcher_{mojo::SimpleWatcher::ArmingPolicy::MANUAL};
  size_t to_write_ = 0;
  size_t to_read_ = 0;
  size_t received_ = 0;
  size_t expected_ = 0;
  // Shared by Read and Write. What it holds does not matter, since only byte counts are compared.
  char buffer_[64 * 1024] = {};
  base::OnceClosure quit_;
};

void BM_RawSocketSmallEchoes(benchmark::State& state) {
  vireo::test::LoopbackWebSocketServer server(
      vireo::test::LoopbackWebSocketServer::Mode::kRaw);
  const int fd = ConnectTo(server.port());
  char bytes[kSmallSize] = {};
  for (auto _ : state) {
    const auto start = Clock::now();
    for (int i = 0; i < kSmallEchoes; ++i) {
      // A short send counts as a failure. An error does too: -1 converted to the unsigned type is
      // still not 16.
      if (send(fd, bytes, sizeof(bytes), 0) != sizeof(bytes) ||
          !ReadExactly(fd, bytes, sizeof(bytes))) {
        state.SkipWithError("raw echo failed");
        break;
      }
    }
    // The recorded time covers all 10,000 echoes, as in the WebSocket counterpart, so the ratio
    // compares like with like.
    state.SetIterationTime(
        std::chrono::duration<double>(Clock::now() - start).count());
  }
  close(fd);
}
BENCHMARK(BM_RawSocketSmallEchoes)->UseManualTime()->Iterations(3);

void BM_WebSocketSmallEchoes(benchmark::State& state) {
  // Declared first because Page's run loops need it, and so that it outlives the server and the
  // page.
  base::test::TaskEnvironment task_environment;
  vireo::test::LoopbackWebSocketServer server;
  Page page;
  if (!page.Open(server.port())) {
    state.SkipWithError("no connection");
    return;
  }
  for (auto _ : state) {
    const auto start = Clock::now();
    for (int i = 0; i < kSmallEchoes; ++i) {
      if (!page.Echo(kSmallSize, kSmallSize)) {
        state.SkipWithError("echo failed");
        break;
      }
    }
    state.SetIterationTime(
        std::chrono::duration<double>(Clock::now() - start).count());
  }
}
BENCHMARK(BM_WebSocketSmallEchoes)->UseManualTime()->Iterations(3);

void BM_RawSocketBulk(benchmark::State& state) {
  vireo::test::LoopbackWebSocketServer server(
      vireo::test::LoopbackWebSocketServer::Mode::kRaw);
  const int fd = ConnectTo(server.port());
  const std::string chunk(kBulkMessage, 'x');
  for (auto _ : state) {
    const auto start = Clock::now();
    // The echo must be drained while the main thread sends. With 64 MiB under way and nobody
    // reading, the socket buffers would fill in both directions and both ends would block.
    std::thread reader([fd] {
      std::string buffer(kBulkMessage, '\0');
      size_t left = kBulkTotal;
      while (left > 0) {
        const ssize_t got = recv(fd, buffer.data(), buffer.size(), 0);
        if (got <= 0) {
          return;
        }
        left -= static_cast<size_t>(got);
      }
    });
    for (size_t sent = 0; sent < kBulkTotal; sent += kBulkMessage) {
      size_t offset = 0;
      // send may take only part of the chunk, so offset moves on by what was accepted.
      while (offset < chunk.size()) {
        const ssize_t put =
            send(fd, chunk.data() + offset, chunk.size() - offset, 0);
        if (put <= 0) {
          break;
        }
        offset += static_cast<size_t>(put);
      }
    }
    // Joined before the clock is read, so the time runs until the reader has finished and not just
    // until the last send.
    reader.join();
    state.SetIterationTime(
        std::chrono::duration<double>(Clock::now() - start).count());
  }
  close(fd);
}
BENCHMARK(BM_RawSocketBulk)->UseManualTime()->Iterations(3);

void BM_WebSocketBulk(benchmark::State& state) {
  base::test::TaskEnvironment task_environment;
  vireo::test::LoopbackWebSocketServer server;
  Page page;
  if (!page.Open(server.port())) {
    state.SkipWithError("no connection");
    return;
  }
  for (auto _ : state) {
    const auto start = Clock::now();
    // One call announces 1,024 messages of 64 KiB and then moves both directions from the same run
    // loop, with no second thread.
    if (!page.Echo(kBulkMessage, kBulkTotal)) {
      state.SkipWithError("bulk echo failed");
      break;
    }
    state.SetIterationTime(
        std::chrono::duration<double>(Clock::now() - start).count());
  }
}
BENCHMARK(BM_WebSocketBulk)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // Explicit pairs, because each WebSocket benchmark has a raw baseline of its own.
  return vireo::bench::RunWithRatioPairs(
      argc, argv,
      {{"BM_WebSocketSmallEchoes", "BM_RawSocketSmallEchoes"},
       {"BM_WebSocketBulk", "BM_RawSocketBulk"}});
}
