// One http load from a loopback server through a network context's loader
// factory (libcurl on a worker, the answer posted back to the main thread,
// the body through a data pipe), against the same loads with Node's http
// client under plain `node`.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <stdio.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "bench/ratio_reporter.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/network/public/cpp/recording_url_loader_client.h"
#include "platform/network/public/mojom/network_context.h"

namespace {

// Times batches of sequential loads and reports the mean time of one load as the iteration's
// manual time. Each benchmark owns a LoopbackServer, whose thread answers while the client side
// runs: a spawned node process in one, a loader factory driven by run loops on the calling thread
// in the other. Both start a load only after the previous one ended, so the server's one-at-a-time
// handling suits them equally.
constexpr int kLoads = 50;

// Answers every connection on 127.0.0.1 with a fixed response until it is
// destroyed; one thread, one connection at a time.
class LoopbackServer {
 public:
  LoopbackServer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The zeroed address asks for port 0, so the kernel picks a free one and getsockname reads it
    // back. If a step fails, port_ stays 0 and no thread starts.
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 64) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address),
                    &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackServer() {
    // Set before the shutdown that wakes a blocked accept, so Serve finds the flag or a failed
    // accept and returns. The join comes before close, so the thread never uses a closed listener.
    stopping_ = true;
    shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) {
      thread_.join();
    }
    close(listener_);
  }

  std::string Url() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
  }
  bool ok() const { return port_ != 0; }

 private:
  void Serve() {
    // Content-Length must match the 1024 bytes appended, which BM_LoaderFactoryHttpLoad also
    // checks. "Connection: close" makes each load pay for a new connection.
    static const std::string kResponse =
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
        "Content-Length: 1024\r\nConnection: close\r\n\r\n" +
        std::string(1024, 'x');
    while (!stopping_) {
      int connection = accept(listener_, nullptr, nullptr);
      if (connection < 0) {
        return;
      }
      std::string request;
      char buffer[4096];
      // The blank line that ends the headers may be split between two reads, so the search covers
      // all the text gathered so far.
      while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t got = read(connection, buffer, sizeof(buffer));
        if (got <= 0) {
          break;
        }
        request.append(buffer, static_cast<size_t>(got));
      }
      (void)!write(connection, kResponse.data(), kResponse.size());
      close(connection);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  // Atomic because the destructor writes it while the server's thread reads it.
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

void BM_PlainNodeHttpLoad(benchmark::State& state) {
  LoopbackServer server;
  // The loads report their own elapsed time, so that start-up stays out.
  const std::string script =
      "const http = require(\"http\"); const start = "
      "process.hrtime.bigint(); let left = " +
      std::to_string(kLoads) + "; (function next() { http.get(\"" +
      server.Url() +
      "\", (res) => { res.resume(); res.on(\"end\", () => { if (--left === 0) "
      "{ console.log(Number(process.hrtime.bigint() - start) / 1e9); return; "
      "} next(); }); }); })();";
  // The shell gets the script in single quotes, so the script itself may use only double quotes.
  const std::string command = "node -e '" + script + "' 2>/dev/null";
  for (auto _ : state) {
    FILE* pipe = popen(command.c_str(), "r");
    double seconds = 0;
    if (!pipe || fscanf(pipe, "%lf", &seconds) != 1) {
      if (pipe) {
        pclose(pipe);
      }
      state.SkipWithError("plain node did not run");
      return;
    }
    pclose(pipe);
    // The script prints the seconds for the whole batch: 0.1 s over 50 loads is recorded as 0.002
    // s.
    state.SetIterationTime(seconds / kLoads);
  }
}
BENCHMARK(BM_PlainNodeHttpLoad)->UseManualTime()->Iterations(5);

void BM_LoaderFactoryHttpLoad(benchmark::State& state) {
  base::test::TaskEnvironment task_environment;
  LoopbackServer server;
  network::mojom::NetworkContext context(
      std::make_unique<network::mojom::NetworkContextParams>());
  auto params = std::make_unique<network::mojom::URLLoaderFactoryParams>();
  params->process_id = 0;
  mojo::Remote<network::mojom::URLLoaderFactory> factory;
  context.CreateURLLoaderFactory(factory.BindNewPipeAndPassReceiver(),
                                 std::move(params));
  network::ResourceRequest request;
  request.url = GURL(server.Url());
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kLoads; ++i) {
      // The loop and client are new for each load, and the quit closure is set before Start so
      // that the end of the load cannot be missed.
      base::RunLoop run_loop;
      network::RecordingURLLoaderClient client;
      client.set_on_done(run_loop.QuitClosure());
      client.Start(factory.get(), request, 0, i);
      run_loop.Run();
      // A load counts only if it has a status, no error and the server's full body; otherwise a
      // quick failure would pass for a fast load.
      if (!client.status() || client.status()->error_code != 0 ||
          client.body().size() != 1024) {
        state.SkipWithError("load failed");
        return;
      }
    }
    const std::chrono::duration<double> elapsed =
        std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count() / kLoads);
  }
}
BENCHMARK(BM_LoaderFactoryHttpLoad)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  return vireo::bench::RunWithRatios(argc, argv, {"BM_PlainNodeHttpLoad"});
}
