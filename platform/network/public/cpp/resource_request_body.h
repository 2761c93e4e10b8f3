#ifndef PLATFORM_NETWORK_PUBLIC_CPP_RESOURCE_REQUEST_BODY_H_
#define PLATFORM_NETWORK_PUBLIC_CPP_RESOURCE_REQUEST_BODY_H_

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/base/time/time.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/network/public/mojom/chunked_data_pipe_getter.h"

namespace network {

// Bytes held in the body itself.
class DataElementBytes {
 public:
  DataElementBytes() = default;
  explicit DataElementBytes(std::vector<uint8_t> bytes)
      : bytes_(std::move(bytes)) {}
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// Bytes read through a data pipe from a blob-like source, named by a token.
class DataElementDataPipe {
 public:
  DataElementDataPipe() = default;
  explicit DataElementDataPipe(std::string token) : token_(std::move(token)) {}
  const std::string& token() const { return token_; }

 private:
  std::string token_;
};

// Bytes produced on demand by a getter; whoever takes the getter reads the
// body.
class DataElementChunkedDataPipe {
 public:
  DataElementChunkedDataPipe() = default;
  explicit DataElementChunkedDataPipe(
      mojo::PendingRemote<mojom::ChunkedDataPipeGetter> getter)
      : getter_(std::move(getter)) {}
  DataElementChunkedDataPipe(DataElementChunkedDataPipe&&) = default;
  DataElementChunkedDataPipe& operator=(DataElementChunkedDataPipe&&) = default;

  // Invalid once taken.
  mojo::PendingRemote<mojom::ChunkedDataPipeGetter>
  ReleaseChunkedDataPipeGetter() {
    return std::move(getter_);
  }

 private:
  mojo::PendingRemote<mojom::ChunkedDataPipeGetter> getter_;
};

// A range of a file; a length of all ones reads to the end.
class DataElementFile {
 public:
  DataElementFile(base::FilePath path,
                  uint64_t offset,
                  uint64_t length,
                  base::Time expected_modification_time)
      : path_(std::move(path)),
        offset_(offset),
        length_(length),
        expected_modification_time_(expected_modification_time) {}

  const base::FilePath& path() const { return path_; }
  uint64_t offset() const { return offset_; }
  uint64_t length() const { return length_; }
  base::Time expected_modification_time() const {
    return expected_modification_time_;
  }

 private:
  base::FilePath path_;
  uint64_t offset_;
  uint64_t length_;
  base::Time expected_modification_time_;
};

// One element of a body. The variant's indices are fixed: 0 empty, 1
// bytes, 2 data pipe, 3 chunked data pipe, 4 file.
using DataElement = std::variant<std::monostate,
                                 DataElementBytes,
                                 DataElementDataPipe,
                                 DataElementChunkedDataPipe,
                                 DataElementFile>;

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
  void AppendDataPipe(std::string token);
  void SetToChunkedDataPipe(
      mojo::PendingRemote<mojom::ChunkedDataPipeGetter> getter);

  const std::vector<DataElement>& elements() const { return elements_; }
  std::vector<DataElement>* elements_mutable() { return &elements_; }

 private:
  friend class base::RefCountedThreadSafe<ResourceRequestBody>;
  ~ResourceRequestBody() = default;

  std::vector<DataElement> elements_;
};

}  // namespace network

#endif  // PLATFORM_NETWORK_PUBLIC_CPP_RESOURCE_REQUEST_BODY_H_
