/*
 * Serves local files to URL requests from inside the renderer. CreateTestFileLoaderFactory binds a
 * self-owned factory to one end of a new pipe and returns the other end. For each request the
 * factory reads the file whole, sends a response head with the read end of a data pipe, writes the
 * body, closes the write end and then reports completion. Any failure before the head is sent
 * gives one and the same error.
 */
#include "src/renderer/test/test_file_loader_factory.h"

#include <string>
#include <utility>

#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/mojo/core/data_pipe.h"
#include "platform/network/net/base/filename_util.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/public/cpp/self_deleting_url_loader_factory.h"

namespace vireo {
namespace {

class TestFileLoaderFactory : public network::SelfDeletingURLLoaderFactory {
 public:
  explicit TestFileLoaderFactory(
      mojo::PendingReceiver<network::mojom::URLLoaderFactory> receiver)
      : SelfDeletingURLLoaderFactory(std::move(receiver)) {}

  void CreateLoaderAndStart(
      mojo::PendingReceiver<network::mojom::URLLoader> /*loader*/,
      int32_t /*request_id*/,
      uint32_t /*options*/,
      const network::ResourceRequest& request,
      mojo::PendingRemote<network::mojom::URLLoaderClient> pending_client,
      int32_t /*traffic_annotation*/) override {
    mojo::Remote<network::mojom::URLLoaderClient> client(
        std::move(pending_client));
    base::FilePath path;
    std::string body;
    mojo::ScopedDataPipeProducerHandle producer;
    mojo::ScopedDataPipeConsumerHandle consumer;
    // The pipe is made last, so a request refused earlier makes none. A body over the default
    // capacity is refused because the code below writes once and never waits for the reader to
    // make room.
    if (!net::FileURLToFilePath(request.url, &path) ||
        !base::ReadFileToString(path, &body) ||
        body.size() > mojo::kDefaultDataPipeCapacity ||
        mojo::CreateDataPipe(nullptr, producer, consumer) !=
            mojo::MOJO_RESULT_OK) {
      client->OnComplete(
          network::mojom::URLLoaderCompletionStatus(net::ERR_FILE_NOT_FOUND));
      return;
    }
    auto head = std::make_unique<network::mojom::URLResponseHead>();
    head->headers =
        base::MakeRefCounted<net::HttpResponseHeaders>("HTTP/1.1 200 OK");
    head->content_length = static_cast<int64_t>(body.size());
    client->OnReceiveResponse(std::move(head), std::move(consumer));
    size_t written = body.size();
    // An empty file has nothing to write; its reader just sees the pipe close.
    if (written > 0) {
      producer.WriteData(body.data(), &written,
                         mojo::MOJO_WRITE_DATA_FLAG_ALL_OR_NONE);
    }
    // Closing the producer is how the reader learns that the body has ended.
    producer.reset();
    network::mojom::URLLoaderCompletionStatus status;
    status.encoded_data_length = status.encoded_body_length =
        status.decoded_body_length = static_cast<int64_t>(body.size());
    client->OnComplete(status);
  }
};

}  // namespace

mojo::PendingRemote<network::mojom::URLLoaderFactory>
CreateTestFileLoaderFactory() {
  mojo::PendingRemote<network::mojom::URLLoaderFactory> remote;
  // No pointer is kept here: the base class deletes the factory when its pipes are gone.
  new TestFileLoaderFactory(remote.InitWithNewPipeAndPassReceiver());
  return remote;
}

}  // namespace vireo
