#ifndef PLATFORM_NETWORK_PUBLIC_CPP_RESOURCE_REQUEST_BODY_H_
#define PLATFORM_NETWORK_PUBLIC_CPP_RESOURCE_REQUEST_BODY_H_

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/base/time/time.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/network/public/cpp/data_element.h"
#include "platform/network/public/mojom/chunked_data_pipe_getter.h"
#include "platform/network/public/mojom/data_pipe_getter.h"

namespace network {

// The body of a request: its elements in order. Shared between the request
// and those who read it; any thread, one at a time.
class ResourceRequestBody
    : public base::RefCountedThreadSafe<ResourceRequestBody> {
 public:
  ResourceRequestBody() = default;
  ResourceRequestBody(const ResourceRequestBody&) = delete;
  ResourceRequestBody& operator=(const ResourceRequestBody&) = delete;

  void AppendBytes(std::vector<uint8_t> bytes);
  void AppendFileRange(const base::FilePath& path,
                       uint64_t offset,
                       uint64_t length,
                       base::Time expected_modification_time);
  void AppendDataPipe(mojo::PendingRemote<mojom::DataPipeGetter> getter);
  // Whether the network may ask a chunked body's getter for its bytes
  // again (after a redirect that keeps the body, say).
  enum class ReadOnlyOnce { kMayRestart, kReadOnlyOnce };
  // The body becomes one chunked element; `allow_http1` lets it go over
  // HTTP/1.1 chunked transfer coding, not only a stream of a later
  // protocol.
  void SetToChunkedDataPipe(
      mojo::PendingRemote<mojom::ChunkedDataPipeGetter> getter,
      ReadOnlyOnce read_only_once = ReadOnlyOnce::kMayRestart,
      bool allow_http1 = true);
  bool read_only_once() const { return read_only_once_; }
  bool allow_http1_for_streaming_upload() const { return allow_http1_; }

  const std::vector<DataElement>& elements() const { return elements_; }
  std::vector<DataElement>* elements_mutable() { return &elements_; }

 private:
  friend class base::RefCountedThreadSafe<ResourceRequestBody>;
  ~ResourceRequestBody() = default;

  std::vector<DataElement> elements_;
  bool read_only_once_ = false;
  bool allow_http1_ = true;
};

}  // namespace network

#endif  // PLATFORM_NETWORK_PUBLIC_CPP_RESOURCE_REQUEST_BODY_H_
