/*
 * Builds the ordered element list of a request body: the append methods each add one element at
 * the end and never merge neighbours, while the chunked setter replaces the whole list.
 */
#include "platform/network/public/cpp/resource_request_body.h"

namespace network {

void ResourceRequestBody::AppendBytes(std::vector<uint8_t> bytes) {
  elements_.emplace_back(std::move(bytes));
}

void ResourceRequestBody::AppendFileRange(
    const base::FilePath& path,
    uint64_t offset,
    uint64_t length,
    base::Time expected_modification_time) {
  elements_.emplace_back(
      DataElementFile(path, offset, length, expected_modification_time));
}

void ResourceRequestBody::AppendDataPipe(
    mojo::PendingRemote<mojom::DataPipeGetter> getter) {
  elements_.emplace_back(std::move(getter));
}

void ResourceRequestBody::SetToChunkedDataPipe(
    mojo::PendingRemote<mojom::ChunkedDataPipeGetter> getter,
    ReadOnlyOnce read_only_once,
    bool allow_http1) {
  read_only_once_ = read_only_once == ReadOnlyOnce::kReadOnlyOnce;
  allow_http1_ = allow_http1;
  // A chunked getter stands for the entire body, so elements appended earlier are dropped rather
  // than sent before it.
  elements_.clear();
  elements_.emplace_back(DataElementChunkedDataPipe(std::move(getter)));
}

}  // namespace network
