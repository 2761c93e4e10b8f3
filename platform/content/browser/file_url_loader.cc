#include "platform/content/public/browser/file_url_loader.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "platform/base/files/file.h"
#include "platform/base/files/file_path.h"
#include "platform/base/functional/bind.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/task/thread_pool.h"
#include "platform/mojo/core/data_pipe_producer.h"
#include "platform/network/net/base/filename_util.h"
#include "platform/network/net/base/mime_sniffer.h"
#include "platform/network/net/base/mime_util.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/public/cpp/byte_range_response.h"
#include "platform/network/public/cpp/url_loader_link.h"

namespace content {
namespace {

using network::mojom::URLLoaderCompletionStatus;

int NetErrorFromFileError(base::File::Error error) {
  switch (error) {
    case base::File::FILE_ERROR_NOT_FOUND:
    case base::File::FILE_ERROR_NOT_A_FILE:
      return net::ERR_FILE_NOT_FOUND;
    case base::File::FILE_ERROR_ACCESS_DENIED:
    case base::File::FILE_ERROR_SECURITY:
      return net::ERR_ACCESS_DENIED;
    case base::File::FILE_ERROR_NO_MEMORY:
    case base::File::FILE_ERROR_TOO_MANY_OPENED:
      return net::ERR_INSUFFICIENT_RESOURCES;
    default:
      return net::ERR_FAILED;
  }
}

// One load, on its own sequence; deletes itself when the body is written
// or the requester went.
class FileLoad {
 public:
  explicit FileLoad(scoped_refptr<network::URLLoaderLink> link)
      : link_(std::move(link)) {
    link_->SetDisconnectHandler(
        base::BindOnce(&FileLoad::OnRequesterGone, weak_factory_.GetWeakPtr()));
  }

  void Start(const network::ResourceRequest& request,
             scoped_refptr<net::HttpResponseHeaders> headers) {
    base::FilePath path;
    if (!net::FileURLToFilePath(request.url, &path)) {
      Finish(net::ERR_FAILED);
      return;
    }
    base::File file(path, base::File::FLAG_OPEN | base::File::FLAG_READ);
    if (!file.IsValid()) {
      Finish(NetErrorFromFileError(file.error_details()));
      return;
    }
    const int64_t length = file.GetLength();
    char first[net::kMaxBytesToSniff];
    const int sniffed = length < 0 ? -1 : file.Read(0, first, sizeof(first));
    if (sniffed < 0) {
      // A directory opens but does not read; no listing is made.
      Finish(net::ERR_FILE_NOT_FOUND);
      return;
    }
    const uint64_t size = static_cast<uint64_t>(length);
    network::ByteRangeChoice range =
        network::ChooseByteRange(request.headers, size);
    if (!range.satisfiable) {
      Finish(net::ERR_REQUEST_RANGE_NOT_SATISFIABLE);
      return;
    }
    mojo::ScopedDataPipeProducerHandle producer;
    mojo::ScopedDataPipeConsumerHandle consumer;
    if (mojo::CreateDataPipe(nullptr, producer, consumer) !=
        mojo::MOJO_RESULT_OK) {
      Finish(net::ERR_FAILED);
      return;
    }
    auto head = std::make_unique<network::mojom::URLResponseHead>();
    if (range.partial) {
      network::MarkPartialContent(range, size, &headers);
    }
    head->headers = headers;
    head->content_length = static_cast<int64_t>(
        std::min<uint64_t>(range.length, std::numeric_limits<int64_t>::max()));
    if (!net::GetMimeTypeFromFile(path, &head->mime_type)) {
      net::SniffMimeType(std::string_view(first, static_cast<size_t>(sniffed)),
                         request.url, std::string(),
                         net::ForceSniffFileUrlsForHtml::kDisabled,
                         &head->mime_type);
      head->did_mime_sniff = true;
    }
    if (head->headers) {
      head->headers->AddHeader("Content-Type", head->mime_type);
    }
    total_ = range.length;
    link_->OnReceiveResponse(std::move(head), std::move(consumer));
    auto source = std::make_unique<mojo::FileDataSource>(std::move(file));
    source->SetRange(range.first, range.first + range.length);
    producer_ = std::make_unique<mojo::DataPipeProducer>(std::move(producer));
    producer_->Write(
        std::move(source),
        base::BindOnce(&FileLoad::OnBodyWritten, weak_factory_.GetWeakPtr()));
  }

 private:
  void OnBodyWritten(mojo::MojoResult result) {
    producer_.reset();
    if (result != mojo::MOJO_RESULT_OK) {
      Finish(net::ERR_FAILED);
      return;
    }
    URLLoaderCompletionStatus status(net::OK);
    status.encoded_data_length = static_cast<int64_t>(total_);
    status.encoded_body_length = status.encoded_data_length;
    status.decoded_body_length = status.encoded_data_length;
    link_->OnComplete(status);
    delete this;
  }

  void Finish(int error) {
    link_->OnComplete(URLLoaderCompletionStatus(error));
    delete this;
  }

  void OnRequesterGone() { delete this; }

  const scoped_refptr<network::URLLoaderLink> link_;
  std::unique_ptr<mojo::DataPipeProducer> producer_;
  uint64_t total_ = 0;
  base::WeakPtrFactory<FileLoad> weak_factory_{this};
};

}  // namespace

void StartFileURLLoad(const network::ResourceRequest& request,
                      scoped_refptr<network::URLLoaderLink> link,
                      scoped_refptr<net::HttpResponseHeaders> headers) {
  (new FileLoad(std::move(link)))->Start(request, std::move(headers));
}

std::unique_ptr<network::mojom::URLLoader>
CreateFileURLLoaderBypassingSecurityChecks(
    const network::ResourceRequest& request,
    network::mojom::URLLoaderClient* client,
    scoped_refptr<net::HttpResponseHeaders> extra_response_headers) {
  auto link = base::MakeRefCounted<network::URLLoaderLink>(client);
  std::unique_ptr<network::mojom::URLLoader> loader = link->MakeLoader();
  base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()})
      ->PostTask(
          FROM_HERE,
          base::BindOnce(
              [](scoped_refptr<network::URLLoaderLink> link,
                 network::ResourceRequest request,
                 scoped_refptr<net::HttpResponseHeaders> headers) {
                StartFileURLLoad(request, std::move(link), std::move(headers));
              },
              std::move(link), request, std::move(extra_response_headers)));
  return loader;
}

}  // namespace content
