/*
 * Serves file URLs in the form of HTTP responses: opens the file, finds its type, picks the byte
 * range asked for and streams it through a data pipe. Each load runs on a new sequence that may
 * block, where Start sends the head with the pipe's reading end, the producer writes the body and
 * OnBodyWritten reports the sizes. Failures before the head go straight to Complete. The loader
 * owns itself and ends in Complete or when the requester closes its pipe. The factory at the end
 * forwards its requests to the same path.
 */
#include "platform/content/public/browser/file_url_loader.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "platform/base/files/file.h"
#include "platform/base/files/file_path.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/task/thread_pool.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/mojo/core/data_pipe_producer.h"
#include "platform/network/net/base/filename_util.h"
#include "platform/network/net/base/mime_util.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/public/cpp/byte_range_response.h"
#include "platform/network/public/cpp/self_deleting_url_loader_factory.h"

namespace content {
namespace {

using network::mojom::URLLoaderCompletionStatus;

// Bytes the type is guessed from when the name says none.
constexpr int kSniffBytes = 1024;

int NetErrorFromFileError(base::File::Error error) {
  switch (error) {
    case base::File::FILE_ERROR_ACCESS_DENIED:
    case base::File::FILE_ERROR_SECURITY:
      return net::ERR_ACCESS_DENIED;
    case base::File::FILE_ERROR_NO_MEMORY:
    case base::File::FILE_ERROR_TOO_MANY_OPENED:
      return net::ERR_INSUFFICIENT_RESOURCES;
    // Errors without a case of their own are reported as a missing file.
    default:
      return net::ERR_FILE_NOT_FOUND;
  }
}

// One load, on its own sequence: deletes itself when it completed or the
// requester closed its loader pipe.
class FileUrlLoader : public network::mojom::URLLoader {
 public:
  FileUrlLoader(mojo::PendingReceiver<network::mojom::URLLoader> loader,
                mojo::PendingRemote<network::mojom::URLLoaderClient> client)
      : client_(std::move(client)) {
    // Without a valid loader pipe nothing signals that the requester has left, and the load runs
    // on until Complete.
    if (loader.is_valid()) {
      receiver_.Bind(std::move(loader));
      receiver_.set_disconnect_handler(base::BindOnce(
          &FileUrlLoader::OnRequesterGone, weak_factory_.GetWeakPtr()));
    }
  }

  void Start(const network::ResourceRequest& request,
             scoped_refptr<net::HttpResponseHeaders> extra_headers) {
    base::FilePath path;
    if (!net::FileURLToFilePath(request.url, &path)) {
      Complete(URLLoaderCompletionStatus(net::ERR_INVALID_URL));
      return;
    }
    base::File file(path, base::File::FLAG_OPEN | base::File::FLAG_READ);
    if (!file.IsValid()) {
      Complete(URLLoaderCompletionStatus(
          NetErrorFromFileError(file.error_details())));
      return;
    }
    const int64_t length = file.GetLength();
    char first[kSniffBytes];
    // Also the test that the file can be read at all, made before any response exists. An empty
    // file gives 0, not an error, and goes on to an empty body.
    const int sniffed = length < 0 ? -1 : file.Read(0, first, sizeof(first));
    if (sniffed < 0) {
      // A directory opens but does not read; no listing is made.
      Complete(URLLoaderCompletionStatus(net::ERR_FILE_NOT_FOUND));
      return;
    }
    // A negative length has set `sniffed` to -1 and left above, so the cast can't wrap.
    const uint64_t size = static_cast<uint64_t>(length);
    network::ByteRangeChoice range =
        network::ChooseByteRange(request.headers, size);
    if (!range.satisfiable) {
      Complete(
          URLLoaderCompletionStatus(net::ERR_REQUEST_RANGE_NOT_SATISFIABLE));
      return;
    }
    mojo::ScopedDataPipeProducerHandle producer;
    mojo::ScopedDataPipeConsumerHandle consumer;
    if (mojo::CreateDataPipe(nullptr, producer, consumer) !=
        mojo::MOJO_RESULT_OK) {
      Complete(URLLoaderCompletionStatus(net::ERR_INSUFFICIENT_RESOURCES));
      return;
    }
    auto head = std::make_unique<network::mojom::URLResponseHead>();
    head->headers =
        base::MakeRefCounted<net::HttpResponseHeaders>("HTTP/1.1 200 OK");
    // Copied line by line into the new headers, so that the lines added below don't change the
    // caller's shared object.
    if (extra_headers) {
      size_t iter = 0;
      std::string name;
      std::string value;
      while (extra_headers->EnumerateHeaderLines(&iter, &name, &value)) {
        head->headers->AddHeader(name, value);
      }
    }
    if (range.partial) {
      network::MarkPartialContent(range, size, &head->headers);
    }
    if (!net::GetMimeTypeFromFile(path, &head->mime_type)) {
      // The guess uses the start of the file even when a later range is served, so the type
      // doesn't depend on the range.
      head->mime_type = net::SniffMimeType(std::string_view(first, sniffed));
      head->did_mime_sniff = true;
    }
    head->headers->AddHeader("Content-Type", head->mime_type);
    // The range length is unsigned and this field signed; without the cap a huge length would come
    // out negative.
    head->content_length = static_cast<int64_t>(
        std::min<uint64_t>(range.length, std::numeric_limits<int64_t>::max()));
    total_ = range.length;
    // The client gets the reading end before any body is written, so it can drain the pipe while
    // the producer fills it. A body larger than the pipe's capacity depends on that.
    client_->OnReceiveResponse(std::move(head), std::move(consumer));
    auto source = std::make_unique<mojo::FileDataSource>(std::move(file));
    // The end is exclusive: first 100 and length 50 send bytes 100 to 149.
    source->SetRange(range.first, range.first + range.length);
    // Held in a member because writing goes on after Start has returned.
    producer_ = std::make_unique<mojo::DataPipeProducer>(std::move(producer));
    producer_->Write(std::move(source),
                     base::BindOnce(&FileUrlLoader::OnBodyWritten,
                                    weak_factory_.GetWeakPtr()));
  }

  // network::mojom::URLLoader: a file has no redirect to follow, and one
  // read has no priority to change.
  void FollowRedirect(const std::vector<std::string>&,
                      const net::HttpRequestHeaders&,
                      const net::HttpRequestHeaders&,
                      const std::optional<GURL>&) override {}
  void SetPriority(int32_t, int32_t) override {}

 private:
  void OnBodyWritten(mojo::MojoResult result) {
    producer_.reset();
    if (result != mojo::MOJO_RESULT_OK) {
      Complete(URLLoaderCompletionStatus(net::ERR_FAILED));
      return;
    }
    URLLoaderCompletionStatus status(net::OK);
    // Counts the bytes of the chosen range, not of the file: 50 bytes out of a large file report
    // 50. The body isn't encoded, so the three sizes are equal.
    status.encoded_data_length = static_cast<int64_t>(total_);
    status.encoded_body_length = status.encoded_data_length;
    status.decoded_body_length = status.encoded_data_length;
    Complete(status);
  }

  // Destroys the loader, so no member may be touched after the call; callers return right away or
  // call it last.
  void Complete(URLLoaderCompletionStatus status) {
    status.completion_time = base::TimeTicks::Now();
    client_->OnComplete(status);
    delete this;
  }

  // The producer and the weak pointers go with the loader, so OnBodyWritten does not run for a
  // write cut short here.
  void OnRequesterGone() { delete this; }

  mojo::Receiver<network::mojom::URLLoader> receiver_{this};
  mojo::Remote<network::mojom::URLLoaderClient> client_;
  std::unique_ptr<mojo::DataPipeProducer> producer_;
  uint64_t total_ = 0;
  base::WeakPtrFactory<FileUrlLoader> weak_factory_{this};
};

}  // namespace

void CreateFileURLLoaderBypassingSecurityChecks(
    const network::ResourceRequest& request,
    mojo::PendingReceiver<network::mojom::URLLoader> loader,
    mojo::PendingRemote<network::mojom::URLLoaderClient> client,
    scoped_refptr<net::HttpResponseHeaders> extra_response_headers) {
  // The pipes travel unbound and are bound on the new sequence, where the loader lives and dies.
  // The request is copied, as the caller's reference need not outlast this call. Whether the
  // requester may read the path has to be settled by the caller beforehand.
  base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()})
      ->PostTask(
          FROM_HERE,
          base::BindOnce(
              [](network::ResourceRequest request,
                 mojo::PendingReceiver<network::mojom::URLLoader> loader,
                 mojo::PendingRemote<network::mojom::URLLoaderClient> client,
                 scoped_refptr<net::HttpResponseHeaders> headers) {
                (new FileUrlLoader(std::move(loader), std::move(client)))
                    ->Start(request, std::move(headers));
              },
              request, std::move(loader), std::move(client),
              std::move(extra_response_headers)));
}

namespace {

class FileURLLoaderFactory : public network::SelfDeletingURLLoaderFactory {
 public:
  explicit FileURLLoaderFactory(
      mojo::PendingReceiver<network::mojom::URLLoaderFactory> receiver)
      : SelfDeletingURLLoaderFactory(std::move(receiver)) {}

  // network::mojom::URLLoaderFactory:
  void CreateLoaderAndStart(
      mojo::PendingReceiver<network::mojom::URLLoader> loader,
      int32_t /*request_id*/,
      uint32_t /*options*/,
      const network::ResourceRequest& request,
      mojo::PendingRemote<network::mojom::URLLoaderClient> client,
      int32_t /*traffic_annotation*/) override {
    CreateFileURLLoaderBypassingSecurityChecks(request, std::move(loader),
                                               std::move(client), nullptr);
  }
};

}  // namespace

mojo::PendingRemote<network::mojom::URLLoaderFactory>
CreateFileURLLoaderFactory() {
  mojo::PendingRemote<network::mojom::URLLoaderFactory> remote;
  // Nothing here keeps the pointer: the factory's lifetime is left to its base class, which takes
  // the receiver. The caller reaches it only through the returned remote.
  new FileURLLoaderFactory(remote.InitWithNewPipeAndPassReceiver());
  return remote;
}

}  // namespace content
