/*
 * Answers a file URL from inside a packed archive, or passes it to the engine's loader when the
 * path names no entry. Create moves the work to a blocking sequence, Begin picks the route, and
 * Start looks up the entry, reads its first bytes, sends the response head and leaves the rest of
 * the body to a pipe producer. The loader owns itself: it lives while either the loader pipe or
 * the client pipe is bound, and DeleteIfUnbound ends it. A call that finishes the load may
 * therefore delete the object, and the caller must return at once.
 */
#include "src/net/archive_file_url_loader.h"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/files/file.h"
#include "platform/base/files/file_path.h"
#include "platform/base/functional/bind.h"
#include "platform/base/task/thread_pool.h"
#include "platform/base/time/time.h"
#include "platform/content/public/browser/file_url_loader.h"
#include "platform/mojo/core/data_pipe_producer.h"
#include "platform/network/net/base/filename_util.h"
#include "platform/network/net/base/mime_util.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/public/cpp/byte_range_response.h"
#include "src/common/archive/archive_registry.h"
#include "src/common/archive/packed_archive.h"
#include "src/net/archive_block_validator.h"

namespace vireo {
namespace {

using network::mojom::URLLoaderCompletionStatus;

// The first read: the start of the body and what sniffing looks at.
constexpr size_t kSniffWindow = 1024;

// Used for the first read only, while the response has not been sent; a later failure in the body
// is reported by HandleBodyWritten as plain ERR_FAILED.
int NetErrorFromReadResult(mojo::MojoResult result) {
  switch (result) {
    case mojo::MOJO_RESULT_NOT_FOUND:
      return net::ERR_FILE_NOT_FOUND;
    case mojo::MOJO_RESULT_PERMISSION_DENIED:
      return net::ERR_ACCESS_DENIED;
    case mojo::MOJO_RESULT_RESOURCE_EXHAUSTED:
      return net::ERR_INSUFFICIENT_RESOURCES;
    case mojo::MOJO_RESULT_ABORTED:
      return net::ERR_ABORTED;
    default:
      return net::ERR_FAILED;
  }
}

}  // namespace

// static
void ArchiveFileUrlLoader::Create(
    const network::ResourceRequest& request,
    mojo::PendingReceiver<network::mojom::URLLoader> loader,
    mojo::PendingRemote<network::mojom::URLLoaderClient> client,
    scoped_refptr<net::HttpResponseHeaders> extra_response_headers) {
  // MayBlock is needed because opening the archive, extracting an entry and reading the file all
  // wait on the disk.
  base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()})
      ->PostTask(FROM_HERE,
                 base::BindOnce(&ArchiveFileUrlLoader::Begin, request,
                                std::move(loader), std::move(client),
                                std::move(extra_response_headers)));
}

ArchiveFileUrlLoader::ArchiveFileUrlLoader() = default;

ArchiveFileUrlLoader::~ArchiveFileUrlLoader() = default;

// static
void ArchiveFileUrlLoader::Begin(
    network::ResourceRequest request,
    mojo::PendingReceiver<network::mojom::URLLoader> loader,
    mojo::PendingRemote<network::mojom::URLLoaderClient> client,
    scoped_refptr<net::HttpResponseHeaders> headers) {
  // Percent-encoding is decoded and "." and ".." resolved here: the file
  // layer refuses paths with "..".
  base::FilePath path;
  if (!net::FileURLToFilePath(request.url, &path)) {
    // No loader object exists yet, so the client is bound just long enough to hear the error; the
    // loader pipe closes when its pending receiver goes out of scope.
    mojo::Remote<network::mojom::URLLoaderClient> temporary(std::move(client));
    temporary->OnComplete(URLLoaderCompletionStatus(net::ERR_FAILED));
    return;
  }
  base::FilePath archive_path;
  base::FilePath inner_path;
  if (!SplitPackedArchivePath(path, &archive_path, &inner_path,
                              WholeArchivePath::kRefused)) {
    content::CreateFileURLLoaderBypassingSecurityChecks(
        request, std::move(loader), std::move(client), std::move(headers));
    return;
  }
  // Held by no smart pointer: from here the object deletes itself through DeleteIfUnbound.
  auto* archive_loader = new ArchiveFileUrlLoader();
  archive_loader->Start(std::move(loader), std::move(client), request, path,
                        archive_path, inner_path, std::move(headers));
}

void ArchiveFileUrlLoader::Start(
    mojo::PendingReceiver<network::mojom::URLLoader> loader,
    mojo::PendingRemote<network::mojom::URLLoaderClient> client,
    const network::ResourceRequest& request,
    const base::FilePath& path,
    const base::FilePath& archive_path,
    const base::FilePath& inner_path,
    scoped_refptr<net::HttpResponseHeaders> headers) {
  // Bound before anything can fail, since FinishWithError reports through client_.
  client_.Bind(std::move(client));
  // An invalid pending receiver leaves the receiver unbound.
  if (loader.is_valid()) {
    receiver_.Bind(std::move(loader));
    receiver_.set_disconnect_handler(
        base::BindOnce(&ArchiveFileUrlLoader::HandleReceiverDisconnect,
                       weak_factory_.GetWeakPtr()));
  }

  std::shared_ptr<PackedArchive> archive =
      OpenPackedArchiveCached(archive_path);
  PackedArchiveEntryInfo info;
  if (!archive || !archive->LookupFile(inner_path, &info)) {
    FinishWithError(net::ERR_FILE_NOT_FOUND);
    return;
  }
  // The size always comes from the header, for unpacked entries too.
  base::FilePath source_path = archive_path;
  // A packed entry is read in place from the archive. An unpacked one is read from the extracted
  // file, where it starts at offset 0.
  uint64_t read_offset = info.offset;
  if (info.unpacked) {
    if (!archive->ExtractToTempFile(inner_path, &source_path)) {
      FinishWithError(net::ERR_FILE_NOT_FOUND);
      return;
    }
    read_offset = 0;
  }

  mojo::ScopedDataPipeProducerHandle producer;
  mojo::ScopedDataPipeConsumerHandle consumer;
  if (mojo::CreateDataPipe(nullptr, producer, consumer) !=
      mojo::MOJO_RESULT_OK) {
    FinishWithError(net::ERR_FAILED);
    return;
  }

  // The open is not tested here; with the validator, a failed open comes back as the result of the
  // first Read.
  base::File file(source_path, base::File::FLAG_OPEN | base::File::FLAG_READ);
  std::unique_ptr<mojo::DataSource> source;
  // Exactly one of these two is set. They point into `source` so that its range can be narrowed
  // after the first read, and must not be used once `source` has moved to the producer.
  ArchiveBlockValidator* validator = nullptr;
  mojo::FileDataSource* file_source = nullptr;
  // The block size is tested here because the validator's constructor CHECKs that it is positive.
  if (info.integrity && info.integrity->block_size > 0) {
    auto checked = std::make_unique<ArchiveBlockValidator>(
        std::move(file), read_offset, info.size, *info.integrity);
    validator = checked.get();
    source = std::move(checked);
  } else {
    auto plain = std::make_unique<mojo::FileDataSource>(std::move(file));
    plain->SetRange(read_offset, read_offset + info.size);
    file_source = plain.get();
    source = std::move(plain);
  }

  // The first bytes: the start of the body and what sniffing looks at.
  // Through the validator they are checked block 0 whole.
  std::vector<char> first(std::min<size_t>(info.size, kSniffWindow));
  size_t first_read = 0;
  if (!first.empty()) {
    mojo::DataSource::ReadResult read =
        source->Read(0, first.data(), first.size());
    if (read.result != mojo::MOJO_RESULT_OK) {
      FinishWithError(NetErrorFromReadResult(read.result));
      return;
    }
    first_read = read.bytes_read;
  }

  // The range is chosen against the entry's size, not that of the archive file around it.
  network::ByteRangeChoice range =
      network::ChooseByteRange(request.headers, info.size);
  if (!range.satisfiable) {
    FinishWithError(net::ERR_REQUEST_RANGE_NOT_SATISFIABLE);
    return;
  }
  total_body_length_ = range.length;
  auto head = std::make_unique<network::mojom::URLResponseHead>();
  head->content_length = static_cast<int64_t>(
      std::min<uint64_t>(range.length, std::numeric_limits<int64_t>::max()));

  // The slice of the first bytes the answer starts with.
  uint64_t stream_start = range.first;
  // For bytes 1000-1999 of a 5000-byte entry, the first read holds 1024 bytes, so 24 of them go
  // out now, streaming resumes at 1024 and 976 bytes remain. A range starting at 1024 or later
  // takes nothing from the buffer.
  uint64_t remaining = range.length;
  if (first_read > range.first) {
    size_t slice = static_cast<size_t>(
        std::min<uint64_t>(first_read - range.first, range.length));
    if (slice > 0) {
      // All or nothing, so that a short write cannot make `remaining` wrong.
      mojo::MojoResult written =
          producer.WriteData(first.data() + range.first, &slice,
                             mojo::MOJO_WRITE_DATA_FLAG_ALL_OR_NONE);
      if (written != mojo::MOJO_RESULT_OK) {
        HandleBodyWritten(written);
        return;
      }
    }
    stream_start = first_read;
    remaining = range.length - slice;
  }

  // The type by the entry's own name, else by its first bytes.
  if (!net::GetMimeTypeFromFile(path, &head->mime_type)) {
    // Sniffing looks at the start of the entry even when the requested range begins further in, so
    // each part of a file gets the same type.
    head->mime_type =
        net::SniffMimeType(std::string_view(first.data(), first_read));
    head->did_mime_sniff = true;
  }
  // A part of a body goes out as one, never as a whole body.
  if (range.partial) {
    network::MarkPartialContent(range, info.size, &headers);
  }
  if (headers) {
    headers->AddHeader("Content-Type", head->mime_type);
  }
  head->headers = std::move(headers);
  // Sent before the rest of the body is written, so the client can drain the pipe while the
  // producer fills it.
  client_->OnReceiveResponse(std::move(head), std::move(consumer));

  if (remaining == 0) {
    // `producer` closes the pipe when this returns.
    HandleBodyWritten(mojo::MOJO_RESULT_OK);
    return;
  }
  // The validator's range counts from the start of the entry, the plain source's from the start of
  // the file. With the entry at 4096 and the numbers above, the plain range is 5120 to 6096.
  if (validator) {
    validator->SetStreamRange(stream_start, remaining);
  } else {
    file_source->SetRange(read_offset + stream_start,
                          read_offset + stream_start + remaining);
  }
  // Kept as a member so that the write outlives this method; HandleBodyWritten releases it.
  producer_ = std::make_unique<mojo::DataPipeProducer>(std::move(producer));
  producer_->Write(std::move(source),
                   base::BindOnce(&ArchiveFileUrlLoader::HandleBodyWritten,
                                  weak_factory_.GetWeakPtr()));
}

// While client_ is still bound the object stays, so a body being written runs on until
// HandleBodyWritten.
void ArchiveFileUrlLoader::HandleReceiverDisconnect() {
  receiver_.reset();
  DeleteIfUnbound();
}

// Ends a load that has sent no response head. The object may be gone on return.
void ArchiveFileUrlLoader::FinishWithError(int error) {
  URLLoaderCompletionStatus status(error);
  status.completion_time = base::TimeTicks::Now();
  client_->OnComplete(status);
  client_.reset();
  DeleteIfUnbound();
}

// Also called straight from Start when no producer was needed or the first write failed. The
// lengths are those of the whole range, including the bytes Start wrote itself, and are set on
// success only.
void ArchiveFileUrlLoader::HandleBodyWritten(mojo::MojoResult result) {
  producer_.reset();
  URLLoaderCompletionStatus status(
      result == mojo::MOJO_RESULT_OK ? net::OK : net::ERR_FAILED);
  if (result == mojo::MOJO_RESULT_OK) {
    status.encoded_data_length = static_cast<int64_t>(total_body_length_);
    status.encoded_body_length = status.encoded_data_length;
    status.decoded_body_length = status.encoded_data_length;
  }
  status.completion_time = base::TimeTicks::Now();
  client_->OnComplete(status);
  client_.reset();
  DeleteIfUnbound();
}

void ArchiveFileUrlLoader::DeleteIfUnbound() {
  // After the body is done, a receiver that is still bound keeps the object until the other side
  // closes the loader pipe.
  if (!receiver_.is_bound() && !client_.is_bound()) {
    delete this;
  }
}

}  // namespace vireo
