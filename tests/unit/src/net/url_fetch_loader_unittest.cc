/*
 * Checks the loader that serves one load by making another through a second factory. The client's
 * request reaches FetchingFactory, which creates a UrlFetchLoader and starts it on
 * AnsweringFactory, where the test plays the server with Respond, Write and Finish. What is
 * answered there travels back through the loader to the recording client. The steps cross mojo
 * pipes, so the run loop has to run before the effect of one can be checked. A weak pointer to the
 * loader tells the tests when it has gone.
 */
#include "src/net/url_fetch_loader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/mojo/core/data_pipe.h"
#include "platform/network/public/cpp/recording_url_loader_client.h"

namespace vireo {
namespace {

// The session's factory: keeps each load so that the test answers it.
class AnsweringFactory : public network::mojom::URLLoaderFactory {
 public:
  void CreateLoaderAndStart(
      mojo::PendingReceiver<network::mojom::URLLoader> loader,
      int32_t /*request_id*/,
      uint32_t /*options*/,
      const network::ResourceRequest& request,
      mojo::PendingRemote<network::mojom::URLLoaderClient> client,
      int32_t /*traffic_annotation*/) override {
    requests.push_back(request);
    // Kept unbound but open; dropping it would close the pipe and look to the loader as if the
    // fetch had been abandoned.
    loader_pipe = loader.PassPipe();
    this->client.Bind(std::move(client));
  }
  void Clone(mojo::PendingReceiver<network::mojom::URLLoaderFactory>) override {
  }

  // Sends the head and keeps the body's writing end.
  void Respond() {
    auto head = std::make_unique<network::mojom::URLResponseHead>();
    head->headers =
        base::MakeRefCounted<net::HttpResponseHeaders>("HTTP/1.1 200 OK");
    mojo::ScopedDataPipeConsumerHandle consumer;
    // The writing end stays in producer, and the body remains open until that is reset. A failed
    // ASSERT leaves this helper alone, and the calling test goes on.
    ASSERT_EQ(mojo::CreateDataPipe(nullptr, producer, consumer),
              mojo::MOJO_RESULT_OK);
    client->OnReceiveResponse(std::move(head), std::move(consumer));
  }
  void Write(const std::string& bytes) {
    // WriteData takes the size by pointer and may change it, hence the local copy. Respond must
    // have run first, as it creates the producer.
    size_t size = bytes.size();
    ASSERT_EQ(producer.WriteData(bytes.data(), &size), mojo::MOJO_RESULT_OK);
  }
  void Finish(int error) {
    // Closing the writing end is what marks the end of the body. Without an earlier Respond there
    // is no producer and the reset does nothing, so a fetch can also fail before its head.
    producer.reset();
    client->OnComplete(network::mojom::URLLoaderCompletionStatus(error));
  }

  std::vector<network::ResourceRequest> requests;
  mojo::ScopedMessagePipeHandle loader_pipe;
  mojo::Remote<network::mojom::URLLoaderClient> client;
  mojo::ScopedDataPipeProducerHandle producer;
};

// The requester's factory: each load becomes a fetch through `target`.
class FetchingFactory : public network::mojom::URLLoaderFactory {
 public:
  explicit FetchingFactory(AnsweringFactory* target) : target_(target) {}
  void CreateLoaderAndStart(
      mojo::PendingReceiver<network::mojom::URLLoader> loader,
      int32_t /*request_id*/,
      uint32_t /*options*/,
      const network::ResourceRequest& request,
      mojo::PendingRemote<network::mojom::URLLoaderClient> client,
      int32_t /*traffic_annotation*/) override {
    fetch_loader = UrlFetchLoader::Create(std::move(loader), std::move(client));
    base::Value::Dict upload;
    // The test compares the bytes of this string with the body of the request that reaches the
    // target.
    upload.Set("data", "payload");
    upload.Set("contentType", "text/plain");
    // The request is copied because the reference is good for this call only, while the loader
    // takes ownership of what it is given.
    fetch_loader->Start(&target_receiver_proxy(),
                        std::make_unique<network::ResourceRequest>(request), 0,
                        std::move(upload));
  }
  void Clone(mojo::PendingReceiver<network::mojom::URLLoaderFactory>) override {
  }

  // Turns null when the loader is destroyed, which the tests read as the end of its life.
  base::WeakPtr<UrlFetchLoader> fetch_loader;

 private:
  // Binds the pipe on first use and keeps it, so later loads share it. A fetch therefore reaches
  // target_ as a message and not inside Start.
  network::mojom::URLLoaderFactory& target_receiver_proxy() {
    if (!remote_.is_bound()) {
      receiver_ =
          std::make_unique<mojo::Receiver<network::mojom::URLLoaderFactory>>(
              target_);
      remote_.Bind(receiver_->BindNewPipeAndPassRemote());
    }
    return *remote_.get();
  }

  AnsweringFactory* const target_;
  std::unique_ptr<mojo::Receiver<network::mojom::URLLoaderFactory>> receiver_;
  mojo::Remote<network::mojom::URLLoaderFactory> remote_;
};

class UrlFetchLoaderTest : public testing::Test {
 protected:
  void SetUp() override {
    receiver_.Bind(factory_.BindNewPipeAndPassReceiver());
  }
  void StartLoad() {
    network::ResourceRequest request;
    request.url = GURL("http://fetched.test/a");
    request.method = "POST";
    client_.Start(factory_.get(), request);
    // Carries the request over both hops, from the client to fetching_ and from the loader to
    // target_.
    base::RunLoop().RunUntilIdle();
  }

  // Declared first, so that it exists before the mojo members that need its task runner and is
  // destroyed after them.
  base::test::TaskEnvironment task_environment_;
  AnsweringFactory target_;
  FetchingFactory fetching_{&target_};
  mojo::Remote<network::mojom::URLLoaderFactory> factory_;
  mojo::Receiver<network::mojom::URLLoaderFactory> receiver_{&fetching_};
  network::RecordingURLLoaderClient client_;
};

TEST_F(UrlFetchLoaderTest, PassesTheFetchedResponseOnPieceByPiece) {
  StartLoad();
  ASSERT_EQ(target_.requests.size(), 1u);
  ASSERT_TRUE(target_.requests[0].request_body);
  EXPECT_EQ(target_.requests[0].request_body->elements()[0].bytes(),
            std::vector<uint8_t>({'p', 'a', 'y', 'l', 'o', 'a', 'd'}));
  target_.Respond();
  target_.Write("ab");
  base::RunLoop().RunUntilIdle();
  // The loop does not run between this write and the completion, so the last bytes and the final
  // status are under way together; the body must still come out whole.
  target_.Write("cd");
  target_.Finish(0);
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(client_.body(), "abcd");
  ASSERT_TRUE(client_.status());
  EXPECT_EQ(client_.status()->error_code, 0);
  EXPECT_FALSE(fetching_.fetch_loader);
}

TEST_F(UrlFetchLoaderTest, FailuresEndTheLoadOnce) {
  struct Case {
    const char* name;
    bool pipe_fails;
    // A failed fetch hands its own code on, so -105 stays -105. When the pipe fails, this field is
    // unused and the loader supplies the error.
    int fetch_error;
    int expected;
  };
  const Case kCases[] = {
      {"no body pipe", true, 0, -12},
      {"fetch fails", false, -105, -105},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.name);
    // A client of its own for each case, so a status left from the one before cannot pass for this
    // one's.
    network::RecordingURLLoaderClient client;
    network::ResourceRequest request;
    request.url = GURL("http://fetched.test/b");
    client.Start(factory_.get(), request);
    base::RunLoop().RunUntilIdle();
    if (test_case.pipe_fails) {
      target_.Respond();
      // The order matters: Respond has already made its pipe, so the next one, which the loader
      // creates when the head arrives, is the one that fails. The switch is global and must be
      // turned back before the next case.
      mojo::SetDataPipeCreationFailsForTesting(true);
      base::RunLoop().RunUntilIdle();
      mojo::SetDataPipeCreationFailsForTesting(false);
    } else {
      target_.Finish(test_case.fetch_error);
      base::RunLoop().RunUntilIdle();
    }
    ASSERT_TRUE(client.status());
    EXPECT_EQ(client.status()->error_code, test_case.expected);
    // Counts the completions in the journal, as a failure reported twice would still show the
    // right code.
    EXPECT_EQ(std::count_if(client.journal().begin(), client.journal().end(),
                            [](const std::string& line) {
                              return line.starts_with("complete");
                            }),
              1);
    EXPECT_FALSE(fetching_.fetch_loader);
  }
}

TEST_F(UrlFetchLoaderTest, ARequesterThatLeavesMidStreamEndsTheLoader) {
  StartLoad();
  target_.Respond();
  target_.Write("part");
  base::RunLoop().RunUntilIdle();
  // The load is still in mid-stream, so the null pointer further down is the result of the
  // client's leaving.
  ASSERT_TRUE(fetching_.fetch_loader);
  client_.Close();
  base::RunLoop().RunUntilIdle();
  EXPECT_FALSE(fetching_.fetch_loader);
  // The fetch went with the loader: its body pipe has no reader left, and
  // what the answering side still sends finds nobody.
  size_t size = 4;
  EXPECT_EQ(target_.producer.WriteData("more", &size),
            mojo::MOJO_RESULT_FAILED_PRECONDITION);
  // A late completion must find no trace of the destroyed loader; running the loop gives it the
  // chance to arrive.
  target_.Finish(0);
  base::RunLoop().RunUntilIdle();
}

}  // namespace
}  // namespace vireo
