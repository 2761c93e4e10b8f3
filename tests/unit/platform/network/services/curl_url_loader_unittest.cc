/*
 * Runs whole loads through the network context and its curl loader against servers on the loopback
 * interface. A test scripts a server with a function from request to response bytes, takes a
 * factory pipe from a NetworkContext, starts a load with a client that records what it is told,
 * and compares what client and server saw. The helper classes play the other pipe ends a load
 * talks to: the observer, the upload getters and the header client. They live on the test's thread
 * and are called while its run loop spins, so they must outlive the load, and results are read
 * after the loop has quit.
 */
#include "platform/network/services/curl_url_loader.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/run_loop.h"
#include "platform/base/synchronization/waitable_event.h"
#include "platform/base/test/task_environment.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/receiver_set.h"
#include "platform/network/net/base/load_flags.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/net/base/network_quality_estimator.h"
#include "platform/network/net/base/network_thread.h"
#include "platform/network/net/cert/test_root_certs.h"
#include "platform/network/net/test/test_certificate_maker.h"
#include "platform/network/public/cpp/recording_url_loader_client.h"
#include "platform/network/public/mojom/network_context.h"
#include "tests/support/loopback_socks_proxy.h"
#include "tests/support/scripted_http_server.h"

namespace network {
namespace {

using vireo::test::ScriptedHttpServer;
using Request = ScriptedHttpServer::Request;
using Response = ScriptedHttpServer::Response;

// The length is taken from the body, so head and body agree: Ok("end") announces 3 bytes. With an
// exact length the client knows where the body ends without the connection closing, which lets one
// connection serve several requests.
Response Ok(const std::string& body, const std::string& type = "text/plain") {
  return {"HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " +
          std::to_string(body.size()) + "\r\n\r\n" + body};
}

// Answers authentication challenges with what it is given, over every
// clone of its pipe.
class TestObserver : public mojom::URLLoaderNetworkServiceObserver {
 public:
  // Adds a receiver for this same object with each call, so all pipes share one set of answers and
  // one record of challenges.
  mojo::PendingRemote<mojom::URLLoaderNetworkServiceObserver> Bind() {
    mojo::PendingRemote<mojom::URLLoaderNetworkServiceObserver> remote;
    receivers_.Add(this, remote.InitWithNewPipeAndPassReceiver());
    return remote;
  }
  // An empty value declines the challenge; the load then ends with the server's 401 or 407 answer
  // instead of a retry.
  void set_credentials(std::optional<net::AuthCredentials> credentials) {
    credentials_ = std::move(credentials);
  }
  const std::vector<net::AuthChallengeInfo>& challenges() const {
    return challenges_;
  }

  // Records the challenge, then answers at once from the stored credentials. The answer goes back
  // over the responder's own pipe, not as a return value; that pipe closes when the local remote
  // goes out of scope, after the answer has been sent.
  void OnAuthRequired(
      const std::optional<base::UnguessableToken>& /*window_id*/,
      int32_t /*request_id*/,
      const GURL& /*url*/,
      bool /*first_auth_attempt*/,
      const net::AuthChallengeInfo& auth_info,
      const scoped_refptr<net::HttpResponseHeaders>& /*headers*/,
      mojo::PendingRemote<mojom::AuthChallengeResponder> responder) override {
    challenges_.push_back(auth_info);
    mojo::Remote<mojom::AuthChallengeResponder> remote(std::move(responder));
    remote->OnAuthCredentials(credentials_);
  }
  // net::OK lets the refused certificate through; an error code keeps the load failing.
  void set_certificate_answer(int answer) { certificate_answer_ = answer; }
  const std::vector<int>& certificate_errors() const {
    return certificate_errors_;
  }
  // The answer is given before this returns, so a load never waits on the test here. The
  // certificate must come with the error, since an observer could not judge it otherwise.
  void OnSSLCertificateError(const GURL& /*url*/,
                             int net_error,
                             const net::SSLInfo& ssl_info,
                             bool /*fatal*/,
                             OnSSLCertificateErrorCallback response) override {
    certificate_errors_.push_back(net_error);
    EXPECT_TRUE(ssl_info.cert);
    std::move(response).Run(certificate_answer_);
  }
  void Clone(mojo::PendingReceiver<mojom::URLLoaderNetworkServiceObserver>
                 listener) override {
    receivers_.Add(this, std::move(listener));
  }

 private:
  std::optional<net::AuthCredentials> credentials_;
  std::vector<net::AuthChallengeInfo> challenges_;
  // Starts as an error, so a test that sets no answer does not let a bad certificate pass
  // unnoticed.
  int certificate_answer_ = net::ERR_FAILED;
  std::vector<int> certificate_errors_;
  // A set rather than a single receiver, because Clone() may bind further pipes while the first is
  // still open.
  mojo::ReceiverSet<mojom::URLLoaderNetworkServiceObserver> receivers_;
};

// Writes a fixed body into each pipe it is asked to fill.
class StringDataPipeGetter : public mojom::DataPipeGetter {
 public:
  explicit StringDataPipeGetter(std::string body) : body_(std::move(body)) {}
  mojo::PendingRemote<mojom::DataPipeGetter> Bind() {
    mojo::PendingRemote<mojom::DataPipeGetter> remote;
    receivers_.Add(this, remote.InitWithNewPipeAndPassReceiver());
    return remote;
  }
  // The body goes in with a single write and the count is not looked at afterwards, while the
  // callback reports the full body size. The body therefore has to be short enough for the pipe to
  // take at once. The pipe closes on return, which tells the reader that no more will come.
  void Read(mojo::ScopedDataPipeProducerHandle pipe,
            ReadCallback callback) override {
    size_t size = body_.size();
    pipe.WriteData(body_.data(), &size);
    std::move(callback).Run(net::OK, body_.size());
  }
  void Clone(mojo::PendingReceiver<mojom::DataPipeGetter> receiver) override {
    receivers_.Add(this, std::move(receiver));
  }

 private:
  const std::string body_;
  mojo::ReceiverSet<mojom::DataPipeGetter> receivers_;
};

// Writes its pieces one write each, and tells the size after them.
class PiecesChunkedGetter : public mojom::ChunkedDataPipeGetter {
 public:
  explicit PiecesChunkedGetter(std::vector<std::string> pieces)
      : pieces_(std::move(pieces)) {}
  mojo::PendingRemote<mojom::ChunkedDataPipeGetter> Bind() {
    return receiver_.BindNewPipeAndPassRemote();
  }
  // The size request and the start of reading can come in either order. Whichever comes second
  // finds both the callback and the size in place and sends the answer.
  void GetSize(GetSizeCallback callback) override {
    size_callback_ = std::move(callback);
    MaybeAnswerSize();
  }
  // May be called again for the same getter, as when a redirect repeats the upload. The count
  // restarts at zero each time, so a second read reports one body's length and not two. For "same
  // " and "body" that is 9 bytes on either read.
  void StartReading(mojo::ScopedDataPipeProducerHandle pipe) override {
    size_ = 0;
    for (const std::string& piece : pieces_) {
      size_t count = piece.size();
      pipe.WriteData(piece.data(), &count);
      *size_ += count;
    }
    MaybeAnswerSize();
  }

 private:
  // Moving the callback out empties it, so each size request is answered once.
  void MaybeAnswerSize() {
    if (size_callback_ && size_) {
      std::move(size_callback_).Run(net::OK, *size_);
    }
  }

  // Empty until the first read; an empty value means "not known yet", which a plain 0 could not
  // tell from an empty body. It stays set after a read, so a later size request is answered at
  // once, and with the same total because the pieces are const.
  std::optional<uint64_t> size_;
  const std::vector<std::string> pieces_;
  GetSizeCallback size_callback_;
  mojo::Receiver<mojom::ChunkedDataPipeGetter> receiver_{this};
};

// Hands out its body piece by piece as the test says, the size last.
class SteppedChunkedGetter : public mojom::ChunkedDataPipeGetter {
 public:
  mojo::PendingRemote<mojom::ChunkedDataPipeGetter> Bind() {
    return receiver_.BindNewPipeAndPassRemote();
  }
  // Must be set before the loader starts to read: StartReading() runs this closure without testing
  // it.
  void set_on_started(base::OnceClosure on_started) {
    on_started_ = std::move(on_started);
  }
  // Needs the pipe that StartReading() brings, so a test waits for its start closure first. A
  // failed assertion returns from this method only; the test itself goes on.
  void Write(const std::string& piece) {
    size_t size = piece.size();
    ASSERT_EQ(pipe_.WriteData(piece.data(), &size), mojo::MOJO_RESULT_OK);
    written_ += size;
  }
  // Closes the pipe before the size is told, so the reader sees the end of the data and can
  // compare it with the total that follows.
  void Finish() {
    pipe_.reset();
    finished_ = true;
    MaybeAnswerSize();
  }

  // Usually comes long before Finish(), so the callback is kept until then; if the body is already
  // finished the answer goes out at once.
  void GetSize(GetSizeCallback callback) override {
    size_callback_ = std::move(callback);
    MaybeAnswerSize();
  }
  // Keeps the pipe open beyond this call, unlike PiecesChunkedGetter, so that the test decides
  // when bytes arrive. The start closure runs once, which fits one read of the body; an upload
  // repeated after a redirect needs the other getter.
  void StartReading(mojo::ScopedDataPipeProducerHandle pipe) override {
    pipe_ = std::move(pipe);
    std::move(on_started_).Run();
  }

 private:
  // Both conditions are needed: a size told before Finish() would announce a total that later
  // writes exceed.
  void MaybeAnswerSize() {
    if (finished_ && size_callback_) {
      std::move(size_callback_).Run(net::OK, written_);
    }
  }

  mojo::ScopedDataPipeProducerHandle pipe_;
  uint64_t written_ = 0;
  bool finished_ = false;
  GetSizeCallback size_callback_;
  base::OnceClosure on_started_;
  mojo::Receiver<mojom::ChunkedDataPipeGetter> receiver_{this};
};

// A loopback port nobody listens on: bound, then closed again.
int ClosedPort() {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  // The port is still zero here, which asks the kernel to choose a free one; getsockname() then
  // reads back which it was. Since listen() is never called and the socket is closed, a connection
  // to that port is refused rather than left waiting.
  bind(probe, reinterpret_cast<sockaddr*>(&address), length);
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  close(probe);
  return ntohs(address.sin_port);
}

// Gives each test a fresh context that connects directly, plus the two steps nearly all of them
// share: making a factory and running a load to completion. Tests that need an observer, a header
// client or settings of their own build the factory parameters, and at times a whole context,
// themselves.
class CurlUrlLoaderTest : public testing::Test {
 protected:
  CurlUrlLoaderTest()
      : context_(std::make_unique<mojom::NetworkContextParams>()) {
    // Sets the proxy choice explicitly, so that loads reach the loopback servers directly until a
    // test replaces this configuration.
    context_.UpdateProxyConfig(net::ProxyConfig::CreateDirect());
  }

  // The untrusted kind has a nonzero process id as well as the cleared flag.
  // RequestsTheNetworkRefusesCompleteWithTheirError uses it to see privileged request fields
  // turned down.
  void MakeFactory(mojo::Remote<mojom::URLLoaderFactory>* factory,
                   bool trusted = true) {
    auto params = std::make_unique<mojom::URLLoaderFactoryParams>();
    params->process_id = trusted ? 0 : 7;
    params->is_trusted = trusted;
    context_.CreateURLLoaderFactory(factory->BindNewPipeAndPassReceiver(),
                                    std::move(params));
  }

  // Runs one load to its end.
  void Load(mojom::URLLoaderFactory* factory,
            const ResourceRequest& request,
            RecordingURLLoaderClient* client) {
    // The closure is set before the load starts, so a quick completion cannot be missed. Spinning
    // the loop, rather than blocking on an event, also lets observers, getters and header clients
    // on this thread answer while the load runs; a load that waits for one of them would otherwise
    // never end.
    base::RunLoop run_loop;
    client->set_on_done(run_loop.QuitClosure());
    client->Start(factory, request);
    run_loop.Run();
  }

  // Declared before the context, so it is set up first and torn down last, and the context has a
  // task environment for its whole life.
  base::test::TaskEnvironment task_environment_;
  mojom::NetworkContext context_;
};

TEST_F(CurlUrlLoaderTest, NetworkThreadRunsTasksAndWatchesSockets) {
  net::NetworkThread* thread = net::NetworkThread::Get();
  EXPECT_FALSE(thread->RunsTasksInCurrentSequence());
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  // The test thread may block on this event because the callback that signals it runs on the
  // network thread and needs nothing from here.
  base::WaitableEvent ready;
  // Written on the network thread and read here only after the event has been signalled, so no
  // lock is needed. `id` is likewise stored by the first task and read by the second, which run
  // one after the other on the network thread.
  short seen = 0;
  uint64_t id = 0;
  thread->PostTask(
      FROM_HERE,
      base::BindOnce(
          [](int fd, base::WaitableEvent* ready, short* seen, uint64_t* id) {
            *id = net::NetworkThread::Get()->WatchSocket(
                fd, POLLIN,
                base::BindRepeating(
                    [](base::WaitableEvent* ready, short* seen, short revents) {
                      // The byte is never read from the socket, so it stays readable and the
                      // callback may run again. Only the first call is recorded and signalled.
                      if (!*seen) {
                        *seen = revents;
                        ready->Signal();
                      }
                    },
                    ready, seen));
          },
          fds[0], &ready, &seen, &id));
  // It does not matter whether this happens before or after the watch begins, as the byte waits in
  // the socket until someone looks.
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  ready.Wait();
  // Tests the one bit, since poll can report others beside it.
  EXPECT_TRUE(seen & POLLIN);
  // The watch has to end before the descriptors are closed and the locals go away; its callback
  // holds pointers to `ready` and `seen`. Waiting for this second task makes sure that the network
  // thread has let go of them.
  base::WaitableEvent stopped;
  thread->PostTask(FROM_HERE,
                   base::BindOnce(
                       [](uint64_t* id, base::WaitableEvent* done) {
                         net::NetworkThread::Get()->StopWatchingSocket(*id);
                         done->Signal();
                       },
                       &id, &stopped));
  stopped.Wait();
  close(fds[0]);
  close(fds[1]);
}

// Two answers from one server: one states its type, the other leaves it out, so the type has to be
// sniffed from the first bytes of the body.
TEST_F(CurlUrlLoaderTest, HeadsCarryEndpointRawLinesAndSniffedType) {
  ScriptedHttpServer server([](const Request& request) {
    if (request.target == "/typed") {
      return Ok("{}", "application/json; charset=UTF-8");
    }
    // No Content-Type line here. The length counts the markup and its newline: 14 characters and 1
    // make 15.
    return Response{
        "HTTP/1.1 200 OK\r\nX-Case: One\r\nContent-Length: 15\r\n\r\n"
        "<html><b>x</b>"
        "\n"};
  });
  mojo::Remote<mojom::URLLoaderFactory> factory;
  MakeFactory(&factory);
  struct Case {
    const char* path;
    const char* mime_type;
    const char* charset;
    bool sniffed;
  };
  // The charset is reported in lower case, "UTF-8" as "utf-8", and stays empty when the type was
  // sniffed.
  const Case cases[] = {
      {"/typed", "application/json", "utf-8", false},
      {"/untyped", "text/html", "", true},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.path);
    RecordingURLLoaderClient client;
    ResourceRequest request;
    request.url = GURL(server.Url(test_case.path));
    Load(factory.get(), request, &client);
    ASSERT_TRUE(client.head());
    EXPECT_EQ(client.head()->mime_type, test_case.mime_type);
    EXPECT_EQ(client.head()->charset, test_case.charset);
    EXPECT_EQ(client.head()->did_mime_sniff, test_case.sniffed);
    EXPECT_EQ(client.head()->remote_endpoint.ToString(),
              "127.0.0.1:" + std::to_string(server.port()));
    // A search backwards from position 0 can match only at the very start, so this asks whether
    // the raw text begins with the status line as the server sent it.
    EXPECT_EQ(
        client.head()->raw_response_headers.rfind("HTTP/1.1 200 OK\r\n", 0),
        0u);
    ASSERT_TRUE(client.status());
    EXPECT_EQ(client.status()->error_code, net::OK);
  }
  // One connection served both.
  EXPECT_EQ(server.connections(), 1);
}

// A client that takes the head and lets the body wait in its pipe until
// told to read.
class HoldingClient : public mojom::URLLoaderClient {
 public:
  // Binds both directions: `loader_` is the handle whose closing cancels the load, `receiver_`
  // takes the loader's messages. Both must stay bound until the test has what it needs.
  void Start(mojom::URLLoaderFactory* factory, const ResourceRequest& request) {
    factory->CreateLoaderAndStart(loader_.BindNewPipeAndPassReceiver(), 0, 0,
                                  request, receiver_.BindNewPipeAndPassRemote(),
                                  0);
  }
  void set_on_head(base::OnceClosure on_head) { on_head_ = std::move(on_head); }
  // Reads everything (from the head on, if it has not come yet), then runs
  // `done` after the completion.
  void DrainAll(base::OnceClosure done) {
    // Works in both orders. If the body pipe is already here, reading begins now; otherwise the
    // flag makes OnReceiveResponse() begin it when the head arrives.
    done_ = std::move(done);
    draining_ = true;
    if (body_.is_valid()) {
      WatchBody();
    }
  }
  // Closing the loader pipe is the cancellation. The receiver goes as well, so no late completion
  // reaches this client.
  void CloseLoader() {
    loader_.reset();
    receiver_.reset();
  }
  const std::string& body() const { return read_; }
  std::optional<int> error() const { return error_; }

  // The body is stored before the head closure runs, so a test woken by that closure finds the
  // client ready to drain or to close.
  void OnReceiveResponse(mojom::URLResponseHeadPtr /*head*/,
                         mojo::ScopedDataPipeConsumerHandle body) override {
    body_ = std::move(body);
    if (draining_) {
      WatchBody();
    }
    if (on_head_) {
      std::move(on_head_).Run();
    }
  }
  // Nothing to do: the servers used with this client do not redirect.
  void OnReceiveRedirect(const net::RedirectInfo& /*info*/,
                         mojom::URLResponseHeadPtr /*head*/) override {}
  // Completion can arrive while body bytes still wait in the pipe, so it is only noted here, and
  // MaybeDone() decides whether the load is over.
  void OnComplete(const mojom::URLLoaderCompletionStatus& status) override {
    error_ = status.error_code;
    MaybeDone();
  }

 private:
  // The watcher is of the manual kind and reports nothing until armed. ArmOrNotify() also covers a
  // pipe that is already readable or closed, which is the usual state here, since bytes have been
  // piling up since the head came. The unretained pointer holds because the watcher is a member
  // and dies with this object.
  void WatchBody() {
    watcher_.Watch(body_.pipe(),
                   mojo::MOJO_HANDLE_SIGNAL_READABLE |
                       mojo::MOJO_HANDLE_SIGNAL_PEER_CLOSED,
                   base::BindRepeating(&HoldingClient::OnReadable,
                                       base::Unretained(this)));
    watcher_.ArmOrNotify();
  }
  // Empties the pipe in one go and re-arms only when told to wait. Returning without re-arming
  // would stall the load, as a manual watcher reports once per arming.
  void OnReadable(mojo::MojoResult /*result*/,
                  mojo::MojoHandleSignals /*signals*/) {
    char buffer[65536];
    while (true) {
      // In and out parameter: ReadData() replaces the capacity with the count it read, so it must
      // be reset on each round.
      size_t size = sizeof(buffer);
      const mojo::MojoResult result = body_.ReadData(buffer, &size);
      if (result == mojo::MOJO_RESULT_OK) {
        read_.append(buffer, size);
        continue;
      }
      if (result == mojo::MOJO_RESULT_SHOULD_WAIT) {
        watcher_.ArmOrNotify();
        return;
      }
      // Reached on a result that is neither data nor a wait, which is what an emptied pipe gives
      // once its producer has closed.
      body_done_ = true;
      MaybeDone();
      return;
    }
  }
  // The end of the body and the completion travel over different pipes and may come in either
  // order. Both have to be seen, and the closure is moved out so that it runs once.
  void MaybeDone() {
    if (body_done_ && error_ && done_) {
      std::move(done_).Run();
    }
  }

  mojo::Remote<mojom::URLLoader> loader_;
  mojo::Receiver<mojom::URLLoaderClient> receiver_{this};
  mojo::ScopedDataPipeConsumerHandle body_;
  mojo::SimpleWatcher watcher_{mojo::SimpleWatcher::ArmingPolicy::MANUAL};
  std::string read_;
  // Empty until completion. net::OK counts as set, which is why MaybeDone() tests the optional and
  // not its value.
  std::optional<int> error_;
  bool body_done_ = false;
  bool draining_ = false;
  base::OnceClosure on_head_;
  base::OnceClosure done_;
};

// Back pressure from an unread pipe has to reach all the way to the server's socket, and the
// transfer must then resume without losing a byte.
TEST_F(CurlUrlLoaderTest, BodyWaitsForItsReaderAndArrivesWhole) {
  // 64 MiB, that is 67108864 bytes, far more than the buffers between the server and an idle
  // reader are expected to hold. The server makes the body from a pattern by count, so it needs no
  // string of this size.
  constexpr uint64_t kSize = 64 << 20;
  ScriptedHttpServer server([&](const Request&) {
    return Response{
        "HTTP/1.1 200 OK\r\nContent-Type: application/x-test\r\n"
        "Content-Length: " +
            std::to_string(kSize) + "\r\n\r\n",
        kSize};
  });
  base::RunLoop blocked;
  server.set_on_send_blocked([quit = blocked.QuitClosure()] { quit.Run(); });
  mojo::Remote<mojom::URLLoaderFactory> factory;
  MakeFactory(&factory);
  HoldingClient client;
  ResourceRequest request;
  request.url = GURL(server.Url("/big"));
  client.Start(factory.get(), request);
  // Nobody reads: the server soon cannot send any more.
  blocked.Run();
  // A loader that kept reading into memory would have let the server send everything by now.
  EXPECT_LT(server.bytes_sent(), kSize);
  base::RunLoop done;
  client.DrainAll(done.QuitClosure());
  done.Run();
  EXPECT_EQ(client.error(), net::OK);
  ASSERT_EQ(client.body().size(), kSize);
  bool pattern = true;
  // Samples about 16,400 positions instead of comparing all bytes. The step is odd, so the samples
  // fall on changing offsets within power-of-two blocks, and a shifted or repeated block shows up
  // as a wrong byte. The first mismatch ends the loop.
  for (uint64_t i = 0; i < kSize && pattern; i += 4093) {
    pattern = client.body()[i] == ScriptedHttpServer::PatternByte(i);
  }
  EXPECT_TRUE(pattern);
}

// Each finished transfer's timing reaches the quality estimate; a failed
// one adds nothing.
TEST_F(CurlUrlLoaderTest, FinishedTransfersFeedTheQualityEstimate) {
  // One estimator serves the whole process. It is reset first so that earlier loads do not count,
  // and again at the end so that this test leaves nothing behind for others.
  net::NetworkQualityEstimator* estimator = net::NetworkQualityEstimator::Get();
  estimator->ResetForTesting();
  ScriptedHttpServer server([](const Request& request) {
    if (request.target == "/gone") {
      // Announces 9 bytes, sends 2 and closes, so the load gets a good head and fails afterwards.
      return Response{"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nab", 0,
                      /*close=*/true};
    }
    // The head's 1048576 and the pattern count of 1 << 20 are the same number; they have to agree
    // for the load to finish without error.
    return Response{"HTTP/1.1 200 OK\r\nContent-Length: 1048576\r\n\r\n",
                    1 << 20};
  });
  mojo::Remote<mojom::URLLoaderFactory> factory;
  MakeFactory(&factory);
  ResourceRequest request;
  request.url = GURL(server.Url("/gone"));
  RecordingURLLoaderClient failed;
  Load(factory.get(), request, &failed);
  ASSERT_TRUE(failed.status());
  EXPECT_NE(failed.status()->error_code, net::OK);
  // A negative round trip time means that there is no estimate yet. This has to be checked before
  // the good load, which changes it for good.
  EXPECT_TRUE(estimator->GetEstimate().http_rtt.is_negative());

  request.url = GURL(server.Url("/big"));
  RecordingURLLoaderClient client;
  Load(factory.get(), request, &client);
  ASSERT_TRUE(client.status());
  ASSERT_EQ(client.status()->error_code, net::OK);
  const net::NetworkQualityEstimator::Estimate estimate =
      estimator->GetEstimate();
  EXPECT_FALSE(estimate.http_rtt.is_negative());
  EXPECT_GT(estimate.downstream_kbps, 0);
  EXPECT_NE(estimate.type, net::EFFECTIVE_CONNECTION_TYPE_UNKNOWN);
  estimator->ResetForTesting();
}

// Closing the client's pipe ends must end the connection as well, not leave a body of 1 GiB
// running to its end.
TEST_F(CurlUrlLoaderTest, ClosingTheLoaderEndsTheTransfer) {
  ScriptedHttpServer server([](const Request&) {
    return Response{
        "HTTP/1.1 200 OK\r\nContent-Type: application/x-test\r\n"
        "Content-Length: 1073741824\r\n\r\n",
        uint64_t{1} << 30};
  });
  base::RunLoop closed;
  // Starts as true, so the check at the end holds only if the server really reported a connection
  // cut short.
  bool whole = true;
  server.set_on_connection_closed([&](bool sent_whole) {
    whole = sent_whole;
    closed.Quit();
  });
  mojo::Remote<mojom::URLLoaderFactory> factory;
  MakeFactory(&factory);
  HoldingClient client;
  // Waits for the head before closing, so that a transfer under way is cancelled and not one still
  // being set up.
  base::RunLoop head;
  client.set_on_head(head.QuitClosure());
  ResourceRequest request;
  request.url = GURL(server.Url("/endless"));
  client.Start(factory.get(), request);
  head.Run();
  client.CloseLoader();
  // The loader is gone on this side, so the server's report is what shows that the connection was
  // dropped.
  closed.Run();
  EXPECT_FALSE(whole);
}

TEST_F(CurlUrlLoaderTest, RedirectsFollowTheMethodRules) {
  ScriptedHttpServer server([](const Request& request) {
    // "/start/" has 7 characters, so the rest of the path becomes the status: "/start/303" is
    // answered with "HTTP/1.1 303 Moved". All other paths, "/end" among them, get the final
    // answer.
    if (request.target.rfind("/start/", 0) == 0) {
      return Response{"HTTP/1.1 " + request.target.substr(7) +
                      " Moved\r\nLocation: /end\r\nContent-Length: 0\r\n\r\n"};
    }
    return Ok("end");
  });
  mojo::Remote<mojom::URLLoaderFactory> factory;
  MakeFactory(&factory);
  struct Case {
    const char* status;
    const char* method;
    const char* target_method;
    bool keeps_body;
  };
  // 301 and 302 turn a POST into a GET, and 303 does so for PUT as well; the body is dropped along
  // with the method. 307 and 308 keep both, and so does 301 for a PUT, since its rewriting
  // concerns POST alone.
  const Case cases[] = {
      {"301", "POST", "GET", false}, {"302", "POST", "GET", false},
      {"303", "PUT", "GET", false},  {"307", "POST", "POST", true},
      {"308", "PUT", "PUT", true},   {"301", "PUT", "PUT", true},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(std::string(test_case.status) + " " + test_case.method);
    // The server's list of requests grows over all cases, so each case counts from where it began:
    // `before` is the redirected request and `before + 1` the one that followed.
    const size_t before = server.requests().size();
    RecordingURLLoaderClient client;
    ResourceRequest request;
    request.method = test_case.method;
    request.url = GURL(server.Url(std::string("/start/") + test_case.status));
    request.request_body = base::MakeRefCounted<ResourceRequestBody>();
    request.request_body->AppendBytes({'a', 'b', 'c'});
    Load(factory.get(), request, &client);
    // One entry for the redirect and two for the final answer. The size is asserted before index 0
    // is read.
    ASSERT_EQ(client.journal().size(), 3u);
    EXPECT_EQ(client.journal()[0], "redirect " + server.Url("/end"));
    EXPECT_EQ(client.body(), "end");
    const std::vector<Request> requests = server.requests();
    ASSERT_EQ(requests.size(), before + 2);
    EXPECT_EQ(requests[before].body, "abc");
    EXPECT_EQ(requests[before + 1].method, test_case.target_method);
    EXPECT_EQ(requests[before + 1].body, test_case.keeps_body ? "abc" : "");
  }
}

TEST_F(CurlUrlLoaderTest, RedirectsEndPastTheLimitOrOutsideTheNetwork) {
  ScriptedHttpServer server([](const Request& request) {
    // "/loop" leads back to itself without end, while "/file" leaves the schemes that a network
    // loader may follow.
    const std::string location =
        request.target == "/file" ? "file:///etc/hostname" : "/loop";
    return Response{"HTTP/1.1 302 Found\r\nLocation: " + location +
                    "\r\nContent-Length: 0\r\n\r\n"};
  });
  mojo::Remote<mojom::URLLoaderFactory> factory;
  MakeFactory(&factory);
  struct Case {
    const char* path;
    size_t redirects;
    int error;
  };
  // In both cases the client hears of the redirects before the load fails: the full allowance for
  // the loop, and the single one that points to the file.
  const Case cases[] = {
      {"/loop", CurlURLLoader::kMaxRedirects, net::ERR_TOO_MANY_REDIRECTS},
      {"/file", 1, net::ERR_UNSAFE_REDIRECT},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.path);
    RecordingURLLoaderClient client;
    ResourceRequest request;
    request.url = GURL(server.Url(test_case.path));
    Load(factory.get(), request, &client);
    ASSERT_TRUE(client.status());
    EXPECT_EQ(client.status()->error_code, test_case.error);
    // The extra entry is the completion that carries the error; no response comes in between.
    EXPECT_EQ(client.journal().size(), test_case.redirects + 1);
  }
}

// The same endpoint receives a body of plain bytes, one of bytes followed by a pipe, and one whose
// length is unknown at the start. What differs on the wire is how the length is told.
TEST_F(CurlUrlLoaderTest, UploadsSendTheirBodies) {
  ScriptedHttpServer server([](const Request&) { return Ok("ok"); });
  mojo::Remote<mojom::URLLoaderFactory> factory;
  MakeFactory(&factory);
  // Both getters stand outside the loop because the request bodies hold pipes to them, and they
  // must be alive while a load reads.
  StringDataPipeGetter getter("from a pipe");
  PiecesChunkedGetter chunked({"one ", "two ", "three"});
  struct Case {
    const char* name;
    scoped_refptr<ResourceRequestBody> body;
    std::string sent;
    bool chunked;
  };
  auto bytes = base::MakeRefCounted<ResourceRequestBody>();
  // The zero in the middle shows that the body is handled by length and not as a C string.
  bytes->AppendBytes({'x', '\0', 'y'});
  auto piped = base::MakeRefCounted<ResourceRequestBody>();
  // Elements are sent in the order they were added: the "<" and then the pipe's 11 bytes, 12 in
  // all, which is the Content-Length the server must see.
  piped->AppendBytes({'<'});
  piped->AppendDataPipe(getter.Bind());
  auto streamed = base::MakeRefCounted<ResourceRequestBody>();
  streamed->SetToChunkedDataPipe(chunked.Bind());
  // The explicit 3 keeps the part after the zero byte; built from the literal alone, the string
  // would end after "x".
  const Case cases[] = {
      {"bytes", bytes, std::string("x\0y", 3), false},
      {"data pipe", piped, "<from a pipe", false},
      {"chunked", streamed, "one two three", true},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    const size_t before = server.requests().size();
    RecordingURLLoaderClient client;
    ResourceRequest request;
    request.method = "POST";
    request.url = GURL(server.Url("/upload"));
    // The body alone decides how its length is told.
    request.headers.SetHeader("Content-Length", "999");
    request.request_body = test_case.body;
    Load(factory.get(), request, &client);
    ASSERT_TRUE(client.status());
    EXPECT_EQ(client.status()->error_code, net::OK);
    const Request sent = server.requests().at(before);
    EXPECT_EQ(sent.body, test_case.sent);
    EXPECT_EQ(sent.chunked, test_case.chunked);
    // The caller's 999 must not reach the server. It sees 3 for the plain bytes, 12 for the piped
    // body and no such line for the chunked one, where the chunks mark the end.
    EXPECT_EQ(sent.Header("Content-Length"),
              test_case.chunked ? "" : std::to_string(test_case.sent.size()));
    // curl can add "Expect: 100-continue" to uploads of its own accord, which would have it wait
    // for an interim answer that these scripted servers do not send.
    EXPECT_EQ(sent.Header("Expect"), "");
  }
}

// A writer that pauses must not be taken for one that has finished: the request stays open until
// the getter closes its pipe and tells the size.
TEST_F(CurlUrlLoaderTest, AChunkedUploadWaitsForItsWriter) {
  ScriptedHttpServer server([](const Request&) { return Ok("got it"); });
  mojo::Remote<mojom::URLLoaderFactory> factory;
  MakeFactory(&factory);
  SteppedChunkedGetter getter;
  base::RunLoop started;
  // Set before the load starts, since the getter runs this closure as soon as reading begins.
  getter.set_on_started(started.QuitClosure());
  RecordingURLLoaderClient client;
  base::RunLoop done;
  client.set_on_done(done.QuitClosure());
  ResourceRequest request;
  request.method = "POST";
  request.url = GURL(server.Url("/stepped"));
  request.request_body = base::MakeRefCounted<ResourceRequestBody>();
  request.request_body->SetToChunkedDataPipe(getter.Bind());
  client.Start(factory.get(), request);
  // Write() needs the pipe that arrives with this event.
  started.Run();
  getter.Write("first ");
  // The network thread takes the first piece and waits for more.
  base::WaitableEvent flushed;
  net::NetworkThread::Get()->PostTask(
      FROM_HERE,
      base::BindOnce(&base::WaitableEvent::Signal, base::Unretained(&flushed)));
  // Lets a task pass through the network thread between the first piece and the rest, so that the
  // pieces do not simply lie in the pipe together before the upload looks at it.
  flushed.Wait();
  getter.Write("second ");
  getter.Write("third");
  getter.Finish();
  // The loop for completion is run only now, after the writer has finished; the server answers
  // once it has the whole body.
  done.Run();
  EXPECT_EQ(client.body(), "got it");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_TRUE(server.requests()[0].chunked);
  EXPECT_EQ(server.requests()[0].body, "first second third");
}

// A 307 repeats the method and the body. A streamed body cannot be rewound, so the loader has to
// ask the getter for it a second time.
TEST_F(CurlUrlLoaderTest, ARedirectThatKeepsTheBodyReadsItAgain) {
  ScriptedHttpServer server([](const Request& request) {
    if (request.target == "/first") {
      return Response{
          "HTTP/1.1 307 Again\r\nLocation: /second\r\nContent-Length: "
          "0\r\n\r\n"};
    }
    return Ok("kept");
  });
  mojo::Remote<mojom::URLLoaderFactory> factory;
  MakeFactory(&factory);
  // This getter writes all its pieces anew at each StartReading(), which the second request
  // depends on.
  PiecesChunkedGetter getter({"same ", "body"});
  RecordingURLLoaderClient client;
  ResourceRequest request;
  request.method = "POST";
  request.url = GURL(server.Url("/first"));
  request.request_body = base::MakeRefCounted<ResourceRequestBody>();
  request.request_body->SetToChunkedDataPipe(getter.Bind());
  Load(factory.get(), request, &client);
  EXPECT_EQ(client.body(), "kept");
  const std::vector<Request> requests = server.requests();
  // Two full copies of the body are expected; an upload that was not read again would leave the
  // second one empty.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].body, "same body");
  EXPECT_EQ(requests[1].target, "/second");
  EXPECT_EQ(requests[1].body, "same body");
}

// Answers carry their own path, so bodies that got mixed up between loads running side by side
// would show.
TEST_F(CurlUrlLoaderTest, ManyLoadsRunAtOnce) {
  ScriptedHttpServer server(
      [](const Request& request) { return Ok("answer to " + request.target); });
  mojo::Remote<mojom::URLLoaderFactory> factory;
  MakeFactory(&factory);
  constexpr int kLoads = 32;
  // The clients are held by pointer, so they stay at their addresses while the vector grows;
  // running loads are bound to them.
  std::vector<std::unique_ptr<RecordingURLLoaderClient>> clients;
  base::RunLoop run_loop;
  // Completions run on this thread inside the one run loop, so a plain int is enough for counting
  // down.
  int left = kLoads;
  for (int i = 0; i < kLoads; ++i) {
    clients.push_back(std::make_unique<RecordingURLLoaderClient>());
    clients.back()->set_on_done(base::BindOnce(
        [](int* left, base::OnceClosure quit) {
          // The last load to finish quits the loop, whichever it is; the order is not fixed.
          if (--*left == 0) {
            std::move(quit).Run();
          }
        },
        &left, run_loop.QuitClosure()));
    ResourceRequest request;
    request.url = GURL(server.Url("/" + std::to_string(i)));
    clients.back()->Start(factory.get(), request);
  }
  run_loop.Run();
  for (int i = 0; i < kLoads; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(clients[i]->status());
    EXPECT_EQ(clients[i]->status()->error_code, net::OK);
    EXPECT_EQ(clients[i]->body(), "answer to /" + std::to_string(i));
  }
}

// Records upload progress reports, acknowledging each.
class ProgressClient : public RecordingURLLoaderClient {
 public:
  void OnUploadProgress(int64_t current_position,
                        int64_t total_size,
                        OnUploadProgressCallback ack) override {
    reports_.emplace_back(current_position, total_size);
    std::move(ack).Run();
  }
  const std::vector<std::pair<int64_t, int64_t>>& reports() const {
    return reports_;
  }

 private:
  std::vector<std::pair<int64_t, int64_t>> reports_;
};

TEST_F(CurlUrlLoaderTest, UploadProgressIsReportedWhenAskedFor) {
  ScriptedHttpServer server([](const Request&) { return Ok("ok"); });
  mojo::Remote<mojom::URLLoaderFactory> factory;
  MakeFactory(&factory);
  // 4 MiB, 4194304 bytes, so that the upload takes long enough to have progress worth reporting.
  constexpr size_t kSize = 4 << 20;
  // The first round leaves the flag off and must yield no reports at all, which shows that the
  // second round's reports come from asking.
  for (bool asked : {false, true}) {
    SCOPED_TRACE(asked);
    ProgressClient client;
    ResourceRequest request;
    request.method = "PUT";
    request.url = GURL(server.Url("/progress"));
    request.enable_upload_progress = asked;
    request.request_body = base::MakeRefCounted<ResourceRequestBody>();
    request.request_body->AppendBytes(std::vector<uint8_t>(kSize, 'u'));
    Load(factory.get(), request, &client);
    ASSERT_TRUE(client.status());
    EXPECT_EQ(client.status()->error_code, net::OK);
    EXPECT_EQ(server.requests().back().body.size(), kSize);
    if (!asked) {
      EXPECT_TRUE(client.reports().empty());
      continue;
    }
    ASSERT_FALSE(client.reports().empty());
    int64_t last = 0;
    for (const auto& [position, total] : client.reports()) {
      // Positions must rise strictly, starting above zero, so a repeated position fails as much as
      // one that goes back. The total stays the full body size throughout.
      EXPECT_GT(position, last);
      EXPECT_EQ(total, static_cast<int64_t>(kSize));
      last = position;
    }
  }
}

TEST_F(CurlUrlLoaderTest, ChallengesAskTheObserver) {
  // "u:p" in Basic.
  ScriptedHttpServer server([](const Request& request) {
    // Compares the whole header value, so a request without credentials and one with wrong ones
    // are both challenged.
    if (request.Header("Authorization") == "Basic dTpw") {
      return Ok("welcome");
    }
    return Response{
        "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\n"
        "Content-Length: 4\r\n\r\nnope"};
  });
  struct Case {
    const char* name;
    bool observer;
    std::optional<net::AuthCredentials> answer;
    int status;
    const char* body;
  };
  // The three ways a challenge can go: credentials are supplied, the observer declines, or there
  // is no observer to ask. In the last two the 401 is delivered like any other response, body
  // included.
  const Case cases[] = {
      {"answered", true, net::AuthCredentials(u"u", u"p"), 200, "welcome"},
      {"declined", true, std::nullopt, 401, "nope"},
      {"nobody asked", false, std::nullopt, 401, "nope"},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    // A context of its own: answers are kept per context.
    mojom::NetworkContext context(
        std::make_unique<mojom::NetworkContextParams>());
    context.UpdateProxyConfig(net::ProxyConfig::CreateDirect());
    TestObserver observer;
    observer.set_credentials(test_case.answer);
    mojo::Remote<mojom::URLLoaderFactory> factory;
    auto params = std::make_unique<mojom::URLLoaderFactoryParams>();
    params->process_id = 0;
    params->is_trusted = true;
    if (test_case.observer) {
      params->url_loader_network_observer = observer.Bind();
    }
    context.CreateURLLoaderFactory(factory.BindNewPipeAndPassReceiver(),
                                   std::move(params));
    // Twice: an answer is kept for the origin and realm, a refusal is not.
    for (int load = 0; load < 2; ++load) {
      RecordingURLLoaderClient client;
      ResourceRequest request;
      request.url = GURL(server.Url("/private"));
      Load(factory.get(), request, &client);
      ASSERT_TRUE(client.head());
      EXPECT_EQ(client.head()->headers->response_code(), test_case.status);
      EXPECT_EQ(client.body(), test_case.body);
    }
    // Over two loads the observer is asked once if it answered, because the second load uses the
    // kept credentials, and twice if it declined. Without an observer nobody is asked.
    const size_t asked = !test_case.observer ? 0 : test_case.answer ? 1 : 2;
    ASSERT_EQ(observer.challenges().size(), asked);
    if (test_case.observer) {
      EXPECT_EQ(observer.challenges()[0].scheme, "basic");
      EXPECT_EQ(observer.challenges()[0].realm, "r");
    }
  }
}

// Gives lower-case hex, high half of the byte first: 0xa7 becomes "a7". The digest test compares
// the results as text, and the hashes built from other hashes need this same spelling, so the case
// matters.
std::string Md5Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    static constexpr char kHex[] = "0123456789abcdef";
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

// The value of `name` in a Digest answer ('name="v"' or 'name=v').
std::string DigestField(const std::string& header, const std::string& name) {
  // The name must follow a space or a comma. Otherwise a search for "nonce" would also match the
  // tail of "cnonce".
  const size_t at = header.find(" " + name + "=");
  const size_t comma = header.find("," + name + "=");
  // npos is the largest size_t, so the minimum picks whichever form was found, and is npos only if
  // neither was.
  size_t start = std::min(at, comma);
  if (start == std::string::npos) {
    return std::string();
  }
  // Skips the separator, the name and the equals sign: for ` uri="/digest"` that is 1 + 3 + 1, the
  // 2 added to the name's length. `start` is then at the opening quote or at the first character
  // of a bare value.
  start += name.size() + 2;
  if (header[start] == '"') {
    return header.substr(start + 1, header.find('"', start + 1) - start - 1);
  }
  // For the last field there is no further comma; the count then becomes huge and substr() cuts it
  // at the end of the text.
  return header.substr(start, header.find(',', start) - start);
}

TEST_F(CurlUrlLoaderTest, ADigestChallengeIsAnsweredOnce) {
  ScriptedHttpServer server([](const Request& request) {
    const std::string answer = request.Header("Authorization");
    if (answer.rfind("Digest ", 0) == 0) {
      // The server works out the answer by itself, from user, realm and password joined by colons,
      // then from the request's method and the uri named in the answer.
      const std::string ha1 = Md5Hex("u:d:p");
      const std::string ha2 =
          Md5Hex(request.method + ":" + DigestField(answer, "uri"));
      // The nonce and "auth" are the server's own values from its challenge, while the count and
      // the client nonce are read from the answer because the client picks them. An answer made
      // for another nonce does not match and gets the 401 again.
      const std::string expected =
          Md5Hex(ha1 + ":n0nce:" + DigestField(answer, "nc") + ":" +
                 DigestField(answer, "cnonce") + ":auth:" + ha2);
      if (DigestField(answer, "response") == expected) {
        return Ok("digested");
      }
    }
    return Response{
        "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"d\", "
        "nonce=\"n0nce\", qop=\"auth\", algorithm=MD5\r\n"
        "Content-Length: 0\r\n\r\n"};
  });
  TestObserver observer;
  observer.set_credentials(net::AuthCredentials(u"u", u"p"));
  mojo::Remote<mojom::URLLoaderFactory> factory;
  auto params = std::make_unique<mojom::URLLoaderFactoryParams>();
  params->process_id = 0;
  params->is_trusted = true;
  params->url_loader_network_observer = observer.Bind();
  context_.CreateURLLoaderFactory(factory.BindNewPipeAndPassReceiver(),
                                  std::move(params));
  RecordingURLLoaderClient client;
  ResourceRequest request;
  request.url = GURL(server.Url("/digest"));
  Load(factory.get(), request, &client);
  EXPECT_EQ(client.body(), "digested");
  // The credentials are asked for once; the retry then satisfies the server, so no second
  // challenge is reported.
  ASSERT_EQ(observer.challenges().size(), 1u);
  EXPECT_EQ(observer.challenges()[0].scheme, "digest");
  EXPECT_EQ(observer.challenges()[0].realm, "d");
}

TEST_F(CurlUrlLoaderTest, ProxiedLoadsAskTheProxy) {
  ScriptedHttpServer proxy([](const Request&) { return Ok("via proxy"); });
  ScriptedHttpServer origin([](const Request&) { return Ok("direct"); });
  // Connections to this address are refused, which makes it a proxy that cannot be reached.
  const std::string dead = "127.0.0.1:" + std::to_string(ClosedPort());
  const std::string live = "127.0.0.1:" + std::to_string(proxy.port());
  struct Case {
    std::string rules;
    std::string url;
    const char* body;
    size_t proxied;
  };
  // The far host does not have to resolve, as the proxy is handed the URL and answers by itself.
  // The last case ends its list with a direct connection and so has to name a server that exists.
  const Case cases[] = {
      {"http=" + live, "http://far.example.test/page", "via proxy", 1},
      // Proxies that cannot be reached give way to the next of the list.
      {"http=" + dead + "," + live, "http://far.example.test/page", "via proxy",
       1},
      {"http=" + dead + ",direct://", origin.Url("/page"), "direct", 0},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.rules);
    const size_t before = proxy.requests().size();
    net::ProxyConfig config;
    config.proxy_rules().ParseFromString(test_case.rules);
    // Replaces the shared context's configuration for each case, before the load that should
    // follow it.
    context_.UpdateProxyConfig(config);
    mojo::Remote<mojom::URLLoaderFactory> factory;
    MakeFactory(&factory);
    RecordingURLLoaderClient client;
    ResourceRequest request;
    request.url = GURL(test_case.url);
    Load(factory.get(), request, &client);
    EXPECT_EQ(client.body(), test_case.body);
    const std::vector<Request> requests = proxy.requests();
    ASSERT_EQ(requests.size(), before + test_case.proxied);
    if (test_case.proxied) {
      // A plain http request to a proxy names the whole URL as its target, whereas an origin
      // server would see the path alone.
      EXPECT_EQ(requests.back().target, test_case.url);
    }
  }
}

TEST_F(CurlUrlLoaderTest, SocksProxiesResolveTheNameThemselves) {
  ScriptedHttpServer origin([](const Request&) { return Ok("through socks"); });
  // The proxy is given the origin's port, so connections end at that server although the requested
  // host and port belong to nothing real.
  vireo::test::LoopbackSocksProxy socks(origin.port());
  net::ProxyConfig config;
  config.proxy_rules().ParseFromString("socks5://127.0.0.1:" +
                                       std::to_string(socks.port()));
  context_.UpdateProxyConfig(config);
  mojo::Remote<mojom::URLLoaderFactory> factory;
  MakeFactory(&factory);
  RecordingURLLoaderClient client;
  ResourceRequest request;
  // A name under .test is not in public DNS, so a loader that tried to resolve it first would fail
  // before it reached the proxy.
  request.url = GURL("http://hidden.example.test:8123/x");
  Load(factory.get(), request, &client);
  EXPECT_EQ(client.body(), "through socks");
  // The proxy was given the name itself and not an address, together with the port from the URL.
  EXPECT_EQ(socks.destinations(),
            std::vector<std::string>({"hidden.example.test:8123"}));
  ASSERT_EQ(origin.requests().size(), 1u);
  // Through SOCKS the origin is addressed as if directly, so the target is the bare path and not
  // the full URL seen by an HTTP proxy.
  EXPECT_EQ(origin.requests()[0].target, "/x");
}

TEST_F(CurlUrlLoaderTest, AProxysChallengeAsksTheObserver) {
  ScriptedHttpServer proxy([](const Request& request) {
    // The proxy reads its own header; credentials sent as Authorization would be meant for the
    // origin and would not pass here.
    if (request.Header("Proxy-Authorization") == "Basic dTpw") {
      return Ok("past the proxy");
    }
    return Response{
        "HTTP/1.1 407 Proxy Authentication Required\r\n"
        "Proxy-Authenticate: Basic realm=\"gate\"\r\nContent-Length: "
        "0\r\n\r\n"};
  });
  net::ProxyConfig config;
  // Without a scheme in front, the rule names one proxy for all kinds of URL.
  config.proxy_rules().ParseFromString("127.0.0.1:" +
                                       std::to_string(proxy.port()));
  context_.UpdateProxyConfig(config);
  TestObserver observer;
  observer.set_credentials(net::AuthCredentials(u"u", u"p"));
  mojo::Remote<mojom::URLLoaderFactory> factory;
  auto params = std::make_unique<mojom::URLLoaderFactoryParams>();
  params->process_id = 0;
  params->is_trusted = true;
  params->url_loader_network_observer = observer.Bind();
  context_.CreateURLLoaderFactory(factory.BindNewPipeAndPassReceiver(),
                                  std::move(params));
  RecordingURLLoaderClient client;
  ResourceRequest request;
  request.url = GURL("http://behind.example.test/");
  Load(factory.get(), request, &client);
  EXPECT_EQ(client.body(), "past the proxy");
  ASSERT_EQ(observer.challenges().size(), 1u);
  EXPECT_TRUE(observer.challenges()[0].is_proxy);
  EXPECT_EQ(observer.challenges()[0].realm, "gate");
  // The challenger is the proxy's own address and not the host that was asked for, so an observer
  // can tell who would receive the credentials.
  EXPECT_EQ(observer.challenges()[0].challenger,
            "http://127.0.0.1:" + std::to_string(proxy.port()));
}

// Each path breaks the response in one way, and each has to end in the error that names that break
// instead of one general failure.
TEST_F(CurlUrlLoaderTest, BrokenResponsesFailByName) {
  ScriptedHttpServer server([](const Request& request) {
    const std::string& path = request.target;
    Response response;
    // Closing after the bytes makes the incomplete answers final; the client would otherwise go on
    // waiting for the rest. A path that no branch matches, "/nothing", sends no bytes at all
    // before the close.
    response.close = true;
    if (path == "/garbage") {
      response.bytes = "garbage without a status line\r\n\r\n";
    } else if (path == "/nameless-header") {
      response.bytes = "HTTP/1.1 200 OK\r\n: x\r\nContent-Length: 2\r\n\r\nok";
    } else if (path == "/short") {
      // Announces 10 bytes and sends 3.
      response.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc";
    } else if (path == "/truncated-chunks") {
      response.bytes =
          "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab";
    } else if (path == "/bad-chunk") {
      response.bytes =
          "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n";
    } else if (path == "/huge-head") {
      response.bytes = "HTTP/1.1 200 OK\r\n";
      // Each line takes 74 to 77 bytes, depending on the digits of its number, so the 2000 of them
      // make a head of about 153 kB.
      for (int i = 0; i < 2000; ++i) {
        response.bytes += "X-Filler-" + std::to_string(i) + ": " +
                          std::string(60, 'f') + "\r\n";
      }
      response.bytes += "\r\n";
    }
    return response;
  });
  mojo::Remote<mojom::URLLoaderFactory> factory;
  MakeFactory(&factory);
  struct Case {
    const char* path;
    int error;
  };
  const Case cases[] = {
      {"/nothing", net::ERR_EMPTY_RESPONSE},
      {"/garbage", net::ERR_INVALID_HTTP_RESPONSE},
      {"/nameless-header", net::ERR_INVALID_HTTP_RESPONSE},
      {"/short", net::ERR_CONTENT_LENGTH_MISMATCH},
      {"/truncated-chunks", net::ERR_INCOMPLETE_CHUNKED_ENCODING},
      {"/bad-chunk", net::ERR_INVALID_CHUNKED_ENCODING},
      {"/huge-head", net::ERR_RESPONSE_HEADERS_TOO_BIG},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.path);
    RecordingURLLoaderClient client;
    ResourceRequest request;
    request.url = GURL(server.Url(test_case.path));
    Load(factory.get(), request, &client);
    ASSERT_TRUE(client.status());
    EXPECT_EQ(client.status()->error_code, test_case.error);
  }
}

// Adds a header before sending and renames the status on the way back.
class TestHeaderClient : public mojom::TrustedURLLoaderHeaderClient,
                         public mojom::TrustedHeaderClient {
 public:
  mojo::PendingRemote<mojom::TrustedURLLoaderHeaderClient> Bind() {
    return factory_receiver_.BindNewPipeAndPassRemote();
  }
  const std::vector<int32_t>& request_ids() const { return request_ids_; }
  // Whether loads get a client at all, or see their pipe close.
  void set_serves(bool serves) { serves_ = serves; }

  // The id is recorded whether or not the client serves. When it does not, the receiver is
  // destroyed on return and the loader sees its pipe close without an answer.
  void OnLoaderCreated(int32_t request_id,
                       mojo::PendingReceiver<mojom::TrustedHeaderClient>
                           header_client) override {
    request_ids_.push_back(request_id);
    if (serves_) {
      receivers_.Add(this, std::move(header_client));
    }
  }
  // Drops the receiver, so the pipe of a preflight closes unanswered.
  void OnLoaderForCorsPreflightCreated(
      const ResourceRequest& /*request*/,
      mojo::PendingReceiver<mojom::TrustedHeaderClient> /*client*/) override {}
  // Hands back a changed copy, since the headers arrive as a const reference; the load sends what
  // the callback is given.
  void OnBeforeSendHeaders(const net::HttpRequestHeaders& headers,
                           OnBeforeSendHeadersCallback callback) override {
    net::HttpRequestHeaders changed = headers;
    changed.SetHeader("X-Added", "by the client");
    std::move(callback).Run(net::OK, changed);
  }
  void OnHeadersReceived(const std::string& headers,
                         const net::IPEndPoint& /*endpoint*/,
                         OnHeadersReceivedCallback callback) override {
    std::string changed = headers;
    // Replaces the text up to the first line break, which is the status line, and leaves the
    // headers after it alone: "HTTP/1.1 200 OK" becomes "HTTP/1.1 203 Seen".
    changed.replace(0, changed.find("\r\n"), "HTTP/1.1 203 Seen");
    std::move(callback).Run(net::OK, changed, std::nullopt);
  }

 private:
  std::vector<int32_t> request_ids_;
  bool serves_ = true;
  // The factory has one pipe for announcing loads, while each load brings a pipe of its own; hence
  // one receiver here and a set below.
  mojo::Receiver<mojom::TrustedURLLoaderHeaderClient> factory_receiver_{this};
  mojo::ReceiverSet<mojom::TrustedHeaderClient> receivers_;
};

TEST_F(CurlUrlLoaderTest, TheHeaderClientSeesBothWays) {
  ScriptedHttpServer server([](const Request&) { return Ok("body"); });
  struct Case {
    const char* name;
    bool serves;
    const char* added;
    int status;
  };
  const Case cases[] = {
      {"served", true, "by the client", 203},
      // A client pipe that closes unanswered lets the load go unchanged.
      {"closed", false, "", 200},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    TestHeaderClient header_client;
    header_client.set_serves(test_case.serves);
    mojo::Remote<mojom::URLLoaderFactory> factory;
    auto params = std::make_unique<mojom::URLLoaderFactoryParams>();
    params->process_id = 0;
    params->is_trusted = true;
    params->header_client = header_client.Bind();
    context_.CreateURLLoaderFactory(factory.BindNewPipeAndPassReceiver(),
                                    std::move(params));
    RecordingURLLoaderClient client;
    ResourceRequest request;
    request.url = GURL(server.Url("/seen"));
    // Does by hand what Load() does, because the request id has to be passed to Start() and Load()
    // takes none.
    base::RunLoop run_loop;
    client.set_on_done(run_loop.QuitClosure());
    client.Start(factory.get(), request, 0, /*request_id=*/41);
    run_loop.Run();
    // The id given at the start must reach the header client unchanged, also when that client then
    // refuses to serve.
    EXPECT_EQ(header_client.request_ids(), std::vector<int32_t>({41}));
    // The server's view shows that the added header went out on the wire, and the head's status
    // below shows that the changed response text is what the client was given.
    EXPECT_EQ(server.requests().back().Header("X-Added"), test_case.added);
    ASSERT_TRUE(client.head());
    EXPECT_EQ(client.head()->headers->response_code(), test_case.status);
    EXPECT_EQ(client.body(), "body");
  }
}

// The first context allows brotli and zstd, names a user agent and sends referrers; the fixture's
// context has none of that. The same server shows what each setting does to a request.
TEST_F(CurlUrlLoaderTest, ContextSettingsShapeRequestsAndDecoding) {
  const std::string kText = "decoded by the network";
  ScriptedHttpServer server([](const Request& request) {
    // The lengths are given explicitly because the bytes contain zeros, at which a string built
    // from a plain literal would end.
    static const std::pair<const char*, std::string> kEncoded[] = {
        {"gzip", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x4b"
                             "\x49\x4d\xce\x4f\x49\x4d\x51\x48\xaa\x54\x28"
                             "\xc9\x48\x55\xc8\x4b\x2d\x29\xcf\x2f\xca\x06"
                             "\x00\x1d\xeb\x32\x28\x16\x00\x00\x00",
                             42)},
        {"br", std::string("\x1b\x15\x00\x00\x24\xc9\x40\xca\xb2\x10\x49"
                           "\xa0\x49\xc9\x52\xb3\xaf\x95\x53\x31",
                           20)},
        {"zstd", std::string("\x28\xb5\x2f\xfd\x04\x58\xb1\x00\x00\x64\x65\x63"
                             "\x6f\x64\x65\x64\x20\x62\x79\x20\x74\x68\x65\x20"
                             "\x6e\x65\x74\x77\x6f\x72\x6b\xc5\xf8\x85\xab",
                             35)},
    };
    for (const auto& [name, bytes] : kEncoded) {
      if (request.target == std::string("/") + name) {
        return Response{
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
            "Content-Encoding: " +
            std::string(name) + "\r\nContent-Length: " +
            std::to_string(bytes.size()) + "\r\n\r\n" + bytes};
      }
    }
    return Ok("plain");
  });
  auto params = std::make_unique<mojom::NetworkContextParams>();
  params->user_agent = "Vireo-Test/1";
  params->enable_brotli = true;
  params->enable_zstd = true;
  params->enable_referrers = true;
  params->initial_proxy_config = net::ProxyConfig::CreateDirect();
  mojom::NetworkContext context(std::move(params));
  mojo::Remote<mojom::URLLoaderFactory> factory;
  auto factory_params = std::make_unique<mojom::URLLoaderFactoryParams>();
  factory_params->process_id = 0;
  factory_params->is_trusted = true;
  context.CreateURLLoaderFactory(factory.BindNewPipeAndPassReceiver(),
                                 std::move(factory_params));
  // The path selects the coding the server replies with, so each decoder is used once, and the
  // body must come out as the same text every time.
  for (const char* encoding : {"gzip", "br", "zstd"}) {
    SCOPED_TRACE(encoding);
    RecordingURLLoaderClient client;
    ResourceRequest request;
    request.url = GURL(server.Url(std::string("/") + encoding));
    // The fragment has to be cut off before the referrer is sent, as the check below shows.
    request.referrer = GURL("http://page.test/from#here");
    Load(factory.get(), request, &client);
    ASSERT_TRUE(client.status());
    EXPECT_EQ(client.status()->error_code, net::OK);
    EXPECT_EQ(client.body(), kText);
    const Request sent = server.requests().back();
    // The two settings add "br" and "zstd" to the codings offered anyway; the fixture's context
    // below offers just "gzip, deflate".
    EXPECT_EQ(sent.Header("Accept-Encoding"), "gzip, deflate, br, zstd");
    EXPECT_EQ(sent.Header("User-Agent"), "Vireo-Test/1");
    EXPECT_EQ(sent.Header("Referer"), "http://page.test/from");
  }
  // The fixture's context offers neither, sends no referrer and takes no
  // proxy from the environment.
  setenv("http_proxy", "http://127.0.0.1:9", 1);
  mojo::Remote<mojom::URLLoaderFactory> plain;
  MakeFactory(&plain);
  RecordingURLLoaderClient client;
  ResourceRequest request;
  request.url = GURL(server.Url("/plain"));
  request.referrer = GURL("http://page.test/");
  Load(plain.get(), request, &client);
  // Removed before the checks, so the variable is gone whatever they find and cannot affect later
  // tests in this process.
  unsetenv("http_proxy");
  EXPECT_EQ(client.body(), "plain");
  const Request sent = server.requests().back();
  EXPECT_EQ(sent.Header("Accept-Encoding"), "gzip, deflate");
  EXPECT_EQ(sent.Header("Referer"), "");
}

// Bad requests have to be stopped before a connection is used: each ends in a completion with its
// error and no head, and the server must not have seen any of them at the end.
TEST_F(CurlUrlLoaderTest, RequestsTheNetworkRefusesCompleteWithTheirError) {
  ScriptedHttpServer server([](const Request&) { return Ok("never"); });
  mojo::Remote<mojom::URLLoaderFactory> child;
  // An untrusted factory, since some of the refusals, such as the one for trusted parameters,
  // depend on who asks.
  MakeFactory(&child, false);
  struct Case {
    const char* name;
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    void (*change)(ResourceRequest*);
    int error;
  };
  // Each case spoils one thing in an otherwise good request. The space in "GE T" and in "Bad Name"
  // is not allowed in a token, and the line break in the header value would begin a second header
  // line if it were sent as it is.
  const Case cases[] = {
      {"method", [](ResourceRequest* r) { r->method = "GE T"; },
       net::ERR_INVALID_ARGUMENT},
      {"header name",
       [](ResourceRequest* r) { r->headers.SetHeader("Bad Name", "1"); },
       net::ERR_INVALID_ARGUMENT},
      {"header value",
       [](ResourceRequest* r) { r->headers.SetHeader("X", "a\r\nb: c"); },
       net::ERR_INVALID_ARGUMENT},
      {"priority", [](ResourceRequest* r) { r->priority = 99; },
       net::ERR_INVALID_ARGUMENT},
      {"trusted parameters",
       [](ResourceRequest* r) { r->trusted_params.emplace(); },
       net::ERR_INVALID_ARGUMENT},
      {"a getter it does not bring",
       [](ResourceRequest* r) {
         r->method = "POST";
         r->request_body = base::MakeRefCounted<ResourceRequestBody>();
         // Adds a pipe element whose remote is not bound to anything, so there is nobody to read
         // the body from.
         r->request_body->AppendDataPipe({});
       },
       net::ERR_INVALID_ARGUMENT},
      {"a chunked body beside bytes",
       [](ResourceRequest* r) {
         r->method = "POST";
         r->request_body = base::MakeRefCounted<ResourceRequestBody>();
         mojo::PendingRemote<mojom::ChunkedDataPipeGetter> getter;
         // Never read: the load ends first.
         auto unread = getter.InitWithNewPipeAndPassReceiver();
         unread.reset();
         r->request_body->SetToChunkedDataPipe(std::move(getter));
         // A streamed body has to be the only element, because its length is unknown and nothing
         // can be placed beside it.
         r->request_body->AppendBytes({'x'});
       },
       net::ERR_INVALID_ARGUMENT},
      {"only from the cache",
       [](ResourceRequest* r) { r->load_flags = net::LOAD_ONLY_FROM_CACHE; },
       net::ERR_CACHE_MISS},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    RecordingURLLoaderClient client;
    ResourceRequest request;
    request.url = GURL(server.Url("/"));
    test_case.change(&request);
    Load(child.get(), request, &client);
    ASSERT_TRUE(client.status());
    EXPECT_EQ(client.status()->error_code, test_case.error);
    EXPECT_FALSE(client.head());
  }
  // Checked after the loop, so it covers all the cases together.
  EXPECT_TRUE(server.requests().empty());
}

// A test root, trusted while this lives, and certificates it signs.
class TestAuthority {
 public:
  // The root goes into a process-wide store, where the loaders' verification finds it. It is made
  // first because Issue() signs with its key.
  TestAuthority() {
    net::TestCertificateOptions options;
    options.common_name = "Transfer Test Root";
    options.is_authority = true;
    std::string error;
    EXPECT_TRUE(net::MakeTestCertificate(options, &root_, &error)) << error;
    net::TestRootCerts::GetInstance()->AddFromPem(root_.certificate_pem);
  }
  // Clears the whole store and not just this root, so two authorities must not be alive at the
  // same time: the first to go would take the other's trust with it.
  ~TestAuthority() { net::TestRootCerts::GetInstance()->Clear(); }

  // For 127.0.0.1 unless `options` name another.
  net::TestCertificate Issue(net::TestCertificateOptions options,
                             bool self_signed = false) const {
    // Leaving the issuer fields empty yields a certificate signed with its own key, which no
    // trusted root vouches for.
    if (!self_signed) {
      options.issuer_certificate_pem = root_.certificate_pem;
      options.issuer_key_pem = root_.key_pem;
    }
    net::TestCertificate certificate;
    std::string error;
    EXPECT_TRUE(net::MakeTestCertificate(options, &certificate, &error))
        << error;
    return certificate;
  }

 private:
  net::TestCertificate root_;
};

// The test servers are reached by address, so the certificate has to name the address itself; a
// DNS name would not match.
net::TestCertificateOptions ForLoopback() {
  net::TestCertificateOptions options;
  options.ip_addresses = {"127.0.0.1"};
  return options;
}

// Each certificate but the first has one flaw, so the error has to name that flaw: the unknown
// issuer, the wrong name or the date.
TEST_F(CurlUrlLoaderTest, ServerCertificatesAreVerified) {
  TestAuthority authority;
  net::TestCertificateOptions misnamed;
  misnamed.dns_names = {"elsewhere.test"};
  net::TestCertificateOptions expired = ForLoopback();
  // Valid from ten days ago until yesterday, so the period is well formed and has simply run out.
  expired.not_before = base::Time::Now() - base::Days(10);
  expired.not_after = base::Time::Now() - base::Days(1);
  struct Case {
    const char* name;
    net::TestCertificate certificate;
    int error;
  };
  const Case cases[] = {
      {"trusted", authority.Issue(ForLoopback()), net::OK},
      {"self-signed", authority.Issue(ForLoopback(), true),
       net::ERR_CERT_AUTHORITY_INVALID},
      {"misnamed", authority.Issue(misnamed),
       net::ERR_CERT_COMMON_NAME_INVALID},
      {"expired", authority.Issue(expired), net::ERR_CERT_DATE_INVALID},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    // Certificate and key make the server speak TLS. They are fixed at construction, so each case
    // needs a server of its own.
    ScriptedHttpServer server(
        [](const Request&) { return Ok("secret"); },
        {test_case.certificate.certificate_pem, test_case.certificate.key_pem});
    mojo::Remote<mojom::URLLoaderFactory> factory;
    MakeFactory(&factory);
    RecordingURLLoaderClient client;
    ResourceRequest request;
    request.url = GURL(server.Url("/"));
    Load(factory.get(), request, &client);
    ASSERT_TRUE(client.status());
    EXPECT_EQ(client.status()->error_code, test_case.error);
    // A refused server never sees the request.
    EXPECT_EQ(server.requests().size(), test_case.error == net::OK ? 1u : 0u);
    if (test_case.error == net::OK) {
      EXPECT_EQ(client.body(), "secret");
      // The connection's certificate is reported with a good load as well, and not only when there
      // is an error to explain.
      ASSERT_TRUE(client.head()->ssl_info);
      EXPECT_TRUE(client.head()->ssl_info->cert);
    }
  }
}

// Two loads per case show whether the observer's decision is remembered: consent is, a refusal is
// not.
TEST_F(CurlUrlLoaderTest, ACertificateErrorGoesOnOnlyWithTheObserversOk) {
  TestAuthority authority;
  const net::TestCertificate self_signed = authority.Issue(ForLoopback(), true);
  ScriptedHttpServer server([](const Request&) { return Ok("in"); },
                            {self_signed.certificate_pem, self_signed.key_pem});
  struct Case {
    const char* name;
    int answer;
    int error;
    size_t asked;
  };
  const Case cases[] = {
      {"refused", net::ERR_CERT_AUTHORITY_INVALID,
       net::ERR_CERT_AUTHORITY_INVALID, 1},
      // The second load goes on without asking: that certificate is let
      // through for the host from then on.
      {"let through", net::OK, net::OK, 1},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    // The decision is kept in the context, so a fresh one keeps the cases from affecting each
    // other.
    mojom::NetworkContext context(
        std::make_unique<mojom::NetworkContextParams>());
    context.UpdateProxyConfig(net::ProxyConfig::CreateDirect());
    TestObserver observer;
    observer.set_certificate_answer(test_case.answer);
    mojo::Remote<mojom::URLLoaderFactory> factory;
    auto params = std::make_unique<mojom::URLLoaderFactoryParams>();
    params->process_id = 0;
    params->is_trusted = true;
    params->url_loader_network_observer = observer.Bind();
    context.CreateURLLoaderFactory(factory.BindNewPipeAndPassReceiver(),
                                   std::move(params));
    for (int load = 0; load < 2; ++load) {
      RecordingURLLoaderClient client;
      ResourceRequest request;
      request.url = GURL(server.Url("/"));
      Load(factory.get(), request, &client);
      ASSERT_TRUE(client.status());
      EXPECT_EQ(client.status()->error_code, test_case.error);
    }
    // Consent on the first load covers the second, which makes one question. After a refusal the
    // second load has to ask again, which makes two.
    EXPECT_EQ(observer.certificate_errors().size(),
              test_case.error == net::OK ? 1u : 2u);
    EXPECT_EQ(observer.certificate_errors()[0],
              net::ERR_CERT_AUTHORITY_INVALID);
  }
}

// The key of a PEM text as PKCS #8 DER.
std::vector<uint8_t> KeyDer(const std::string& pem) {
  // The memory BIO reads straight from the string's buffer, so the text must stay in place until
  // the key has been read.
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  unsigned char* der = nullptr;
  // With a null output pointer OpenSSL allocates the buffer itself, and it has to be released with
  // OPENSSL_free(). A key that cannot be read leaves the length at 0, and the result is then an
  // empty vector.
  const int length = key ? i2d_PrivateKey(key, &der) : 0;
  std::vector<uint8_t> bytes;
  if (length > 0) {
    bytes.assign(der, der + length);
  }
  OPENSSL_free(der);
  EVP_PKEY_free(key);
  return bytes;
}

// The server asks for a client certificate during the handshake. Without an answer stored in the
// context the load has to stop with an error that says so; with one it goes through.
TEST_F(CurlUrlLoaderTest, AClientCertificateRequestNeedsTheContextsAnswer) {
  TestAuthority authority;
  const net::TestCertificate certificate = authority.Issue(ForLoopback());
  net::TestCertificateOptions identity_options;
  identity_options.common_name = "client";
  // Signed by the same test root as the server's certificate, but with a common name of its own
  // and no address.
  const net::TestCertificate identity = authority.Issue(identity_options);
  ScriptedHttpServer server([](const Request&) { return Ok("hello"); },
                            {certificate.certificate_pem, certificate.key_pem,
                             /*request_client_certificate=*/true});
  // The unanswered round comes first, because it expects that the shared server has seen no
  // request yet.
  for (bool answered : {false, true}) {
    SCOPED_TRACE(answered);
    mojom::NetworkContext context(
        std::make_unique<mojom::NetworkContextParams>());
    context.UpdateProxyConfig(net::ProxyConfig::CreateDirect());
    if (answered) {
      TransferContext::ClientCertificate answer;
      answer.certificate = net::X509Certificate::CreateCertificateListFromBytes(
                               identity.certificate_pem,
                               net::X509Certificate::FORMAT_SINGLE_CERTIFICATE)
                               .front();
      answer.private_key = KeyDer(identity.key_pem);
      // Stored before the load begins, under the host and port of the server that will ask, so the
      // handshake finds it without asking anyone.
      context.transfer_context()->SetClientCertificate(
          "127.0.0.1:" + std::to_string(server.port()), std::move(answer));
    }
    mojo::Remote<mojom::URLLoaderFactory> factory;
    auto params = std::make_unique<mojom::URLLoaderFactoryParams>();
    params->process_id = 0;
    params->is_trusted = true;
    context.CreateURLLoaderFactory(factory.BindNewPipeAndPassReceiver(),
                                   std::move(params));
    RecordingURLLoaderClient client;
    ResourceRequest request;
    request.url = GURL(server.Url("/"));
    Load(factory.get(), request, &client);
    ASSERT_TRUE(client.status());
    if (!answered) {
      EXPECT_EQ(client.status()->error_code,
                net::ERR_SSL_CLIENT_AUTH_CERT_NEEDED);
      // The load ended in the handshake, before any HTTP request was sent.
      EXPECT_TRUE(server.requests().empty());
      continue;
    }
    EXPECT_EQ(client.status()->error_code, net::OK);
    EXPECT_EQ(client.body(), "hello");
    ASSERT_EQ(server.requests().size(), 1u);
    // The server reports that it received a certificate, so the stored answer was really presented
    // and the request did not just slip through without one.
    EXPECT_TRUE(server.requests()[0].client_certificate);
  }
}

}  // namespace
}  // namespace network
