// The loader's side of the HTTP cache: an attempt answered from it.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/network/net/base/mime_util.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/services/curl_url_loader.h"
#include "platform/network/services/response_head_reader.h"

namespace network {

// True means the attempt needs no transfer: it was completed with an error or is being served. On
// false, `headers_` may have gained validators for the request that follows.
bool CurlURLLoader::MaybeAnswerFromCache() {
  switch (cache_->BeforeSend(request_, &headers_)) {
    case HttpCacheTransaction::Decision::kNetwork:
      return false;
    case HttpCacheTransaction::Decision::kMiss:
      Complete(net::ERR_CACHE_MISS);
      return true;
    case HttpCacheTransaction::Decision::kServe:
      ServeCachedEntry();
      return true;
  }
  return false;
}

void CurlURLLoader::ServeCachedEntry() {
  const net::HttpCache::Entry& entry = cache_->entry();
  head_ = std::make_unique<mojom::URLResponseHead>();
  if (!ReadResponseHead(entry.head, cache_->TakeEntryHeaders(), head_.get())) {
    Complete(net::ERR_CACHE_READ_FAILURE);
    return;
  }
  head_->served_from_cache = true;
  if (is_trusted_) {
    head_->raw_response_headers = entry.head;
  }
  scoped_refptr<net::HttpCache::Body> body = entry.stored_body;
  // A 300-byte body is sniffed whole, a 5000-byte one from its first 1024 bytes.
  if (head_->mime_type.empty()) {
    // From as many first bytes as a network response is sniffed from.
    std::string first(
        static_cast<size_t>(std::min<int64_t>(body->size(), 1024)), '\0');
    if (!body->Read(0, first.data(), static_cast<int>(first.size()))) {
      Complete(net::ERR_CACHE_READ_FAILURE);
      return;
    }
    head_->mime_type = net::SniffMimeType(first);
    head_->did_mime_sniff = true;
  }
  gate_closed_ = false;
  // No transfer runs to set a result, so success is recorded before the body is pumped.
  transfer_result_ = CURLE_OK;
  if (!SendResponseHead({})) {
    Complete(net::ERR_INSUFFICIENT_RESOURCES);
    return;
  }
  cached_body_ = std::move(body);
  cached_body_sent_ = 0;
  const int error = PumpCachedBody();
  if (error != net::OK) {
    Complete(error);
    return;
  }
  MaybeFinish();
}

// Resumes at `cached_body_sent_`. OK means finished or waiting for room; only a finished body
// clears `cached_body_`. With 100 bytes stored and room for 64, the first call sends 64 and arms
// the watcher, and a later one sends 36.
int CurlURLLoader::PumpCachedBody() {
  // Each chunk is filled from the file and handed to the pipe whole: the
  // body is copied once on its way to the requester.
  while (cached_body_ && cached_body_sent_ < cached_body_->size()) {
    const size_t room = producer_.WritableBytes();
    if (room == 0) {
      size_t none = 0;
      // No room can mean a full pipe or a closed one; the empty write tells them apart, so a
      // closed pipe is not waited on.
      if (producer_.WriteData(nullptr, &none) ==
          mojo::MOJO_RESULT_FAILED_PRECONDITION) {
        return net::ERR_ABORTED;
      }
      writable_watcher_.ArmOrNotify();
      return net::OK;
    }
    const size_t size = static_cast<size_t>(std::min<int64_t>(
        static_cast<int64_t>(room), cached_body_->size() - cached_body_sent_));
    std::vector<uint8_t> chunk;
    if (!cached_body_->ReadInto(cached_body_sent_, size, &chunk)) {
      return net::ERR_CACHE_READ_FAILURE;
    }
    const mojo::MojoResult result = producer_.WriteChunk(std::move(chunk));
    if (result == mojo::MOJO_RESULT_FAILED_PRECONDITION) {
      return net::ERR_ABORTED;
    }
    // The refused chunk is dropped with the counters unchanged, so the next call reads the same
    // range again.
    if (result != mojo::MOJO_RESULT_OK) {
      writable_watcher_.ArmOrNotify();
      return net::OK;
    }
    decoded_body_length_ += static_cast<int64_t>(size);
    cached_body_sent_ += static_cast<int64_t>(size);
  }
  // An empty body comes straight here, as the loop never runs.
  cached_body_ = nullptr;
  return net::OK;
}

}  // namespace network
