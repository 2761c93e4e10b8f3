#include "platform/content/public/browser/file_url_loader.h"

#include <optional>
#include <string>
#include <utility>

#include "platform/base/files/file_util.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/task/thread_pool.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/net/base/filename_util.h"
#include "platform/network/net/base/mime_util.h"
#include "platform/network/net/base/net_errors.h"

namespace content {
namespace {

// Runs on a worker that may block: the bytes, or none.
std::optional<std::string> ReadWholeFile(base::FilePath path) {
  std::string bytes;
  if (base::DirectoryExists(path) || !base::ReadFileToString(path, &bytes)) {
    return std::nullopt;
  }
  return bytes;
}

class FileUrlLoader : public network::mojom::URLLoader {
 public:
  FileUrlLoader(mojo::PendingReceiver<network::mojom::URLLoader> loader,
                mojo::PendingRemote<network::mojom::URLLoaderClient> client,
                scoped_refptr<net::HttpResponseHeaders> extra_headers)
      : receiver_(this, std::move(loader)),
        client_(std::move(client)),
        extra_headers_(std::move(extra_headers)) {
    receiver_.set_disconnect_handler(
        base::BindOnce([](FileUrlLoader* self) { delete self; }, this));
  }

  void Start(const GURL& url) {
    base::FilePath path;
    if (!net::FileURLToFilePath(url, &path)) {
      PostComplete(net::ERR_INVALID_URL);
      return;
    }
    path_ = path;
    base::ThreadPool::PostTaskAndReplyWithResult(
        FROM_HERE, {base::MayBlock()}, base::BindOnce(&ReadWholeFile, path),
        base::BindOnce(&FileUrlLoader::OnRead, weak_factory_.GetWeakPtr()));
  }

  // network::mojom::URLLoader: a file has no redirect to follow, and one
  // read has no priority to change.
  void FollowRedirect(const std::vector<std::string>&,
                      const net::HttpRequestHeaders&,
                      const net::HttpRequestHeaders&,
                      const std::optional<GURL>&) override {}
  void SetPriority(int32_t, int32_t) override {}

 private:
  void PostComplete(int error) {
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE,
        base::BindOnce(&FileUrlLoader::Complete, weak_factory_.GetWeakPtr(),
                       network::mojom::URLLoaderCompletionStatus(error)));
  }

  void Complete(network::mojom::URLLoaderCompletionStatus status) {
    status.completion_time = base::TimeTicks::Now();
    client_->OnComplete(status);
    delete this;
  }

  void OnRead(std::optional<std::string> bytes) {
    if (!bytes) {
      Complete(
          network::mojom::URLLoaderCompletionStatus(net::ERR_FILE_NOT_FOUND));
      return;
    }
    auto head = std::make_unique<network::mojom::URLResponseHead>();
    head->headers =
        base::MakeRefCounted<net::HttpResponseHeaders>("HTTP/1.1 200 OK");
    if (extra_headers_) {
      size_t iter = 0;
      std::string name;
      std::string value;
      while (extra_headers_->EnumerateHeaderLines(&iter, &name, &value)) {
        head->headers->AddHeader(name, value);
      }
    }
    if (!net::GetMimeTypeFromFile(path_, &head->mime_type)) {
      head->mime_type = net::SniffMimeType(*bytes);
      head->did_mime_sniff = true;
    }
    head->headers->AddHeader("Content-Type", head->mime_type);
    head->content_length = static_cast<int64_t>(bytes->size());
    mojo::ScopedDataPipeProducerHandle producer;
    mojo::ScopedDataPipeConsumerHandle consumer;
    if (mojo::CreateDataPipe(nullptr, producer, consumer) !=
        mojo::MOJO_RESULT_OK) {
      Complete(network::mojom::URLLoaderCompletionStatus(
          net::ERR_INSUFFICIENT_RESOURCES));
      return;
    }
    client_->OnReceiveResponse(std::move(head), std::move(consumer));
    size_t size = bytes->size();
    if (size > 0 &&
        producer.WriteData(bytes->data(), &size) != mojo::MOJO_RESULT_OK) {
      Complete(network::mojom::URLLoaderCompletionStatus(net::ERR_FAILED));
      return;
    }
    producer.reset();
    network::mojom::URLLoaderCompletionStatus status(net::OK);
    status.encoded_data_length = static_cast<int64_t>(bytes->size());
    status.encoded_body_length = status.encoded_data_length;
    status.decoded_body_length = status.encoded_data_length;
    Complete(status);
  }

  mojo::Receiver<network::mojom::URLLoader> receiver_;
  mojo::Remote<network::mojom::URLLoaderClient> client_;
  scoped_refptr<net::HttpResponseHeaders> extra_headers_;
  base::FilePath path_;
  base::WeakPtrFactory<FileUrlLoader> weak_factory_{this};
};

}  // namespace

void CreateFileURLLoaderBypassingSecurityChecks(
    const network::ResourceRequest& request,
    mojo::PendingReceiver<network::mojom::URLLoader> loader,
    mojo::PendingRemote<network::mojom::URLLoaderClient> client,
    scoped_refptr<net::HttpResponseHeaders> extra_response_headers) {
  auto* file_loader = new FileUrlLoader(std::move(loader), std::move(client),
                                        std::move(extra_response_headers));
  file_loader->Start(request.url);
}

}  // namespace content
