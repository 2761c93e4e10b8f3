#ifndef PLATFORM_NETWORK_PUBLIC_CPP_DATA_ELEMENT_H_
#define PLATFORM_NETWORK_PUBLIC_CPP_DATA_ELEMENT_H_

#include <cstdint>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include "platform/base/check.h"
#include "platform/base/files/file_path.h"
#include "platform/base/time/time.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/public/mojom/chunked_data_pipe_getter.h"
#include "platform/network/public/mojom/data_pipe_getter.h"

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

// Bytes that a getter writes into a data pipe, as often as asked.
class DataElementDataPipe {
 public:
  // `getter` may be invalid: the element then has nothing to clone.
  explicit DataElementDataPipe(
      mojo::PendingRemote<mojom::DataPipeGetter> getter);
  DataElementDataPipe(DataElementDataPipe&&) = default;
  DataElementDataPipe& operator=(DataElementDataPipe&&) = default;
  ~DataElementDataPipe();

  // A new remote on the getter; invalid without one.
  mojo::PendingRemote<mojom::DataPipeGetter> CloneDataPipeGetter() const;

 private:
  // Boxed: remotes do not move.
  std::unique_ptr<mojo::Remote<mojom::DataPipeGetter>> getter_;
};

// Bytes produced once, on demand, by a getter; whoever takes the getter
// reads the body.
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

// One element of a request body: one of the kinds above, or empty. Move-
// only; lives on the thread that made it.
class DataElement {
 public:
  // The kinds, numbered as the element's variant is.
  enum class Tag { kEmpty = 0, kBytes, kDataPipe, kChunkedDataPipe, kFile };

  DataElement() = default;
  explicit DataElement(std::vector<uint8_t> bytes)
      : storage_(DataElementBytes(std::move(bytes))) {}
  explicit DataElement(mojo::PendingRemote<mojom::DataPipeGetter> getter)
      : storage_(DataElementDataPipe(std::move(getter))) {}
  template <typename Kind>
  explicit DataElement(Kind kind) : storage_(std::move(kind)) {}
  DataElement(DataElement&&) = default;
  DataElement& operator=(DataElement&&) = default;
  ~DataElement();

  Tag type() const { return static_cast<Tag>(storage_.index()); }

  template <typename Kind>
  bool Is() const {
    return std::holds_alternative<Kind>(storage_);
  }
  // Null for an element of another kind.
  template <typename Kind>
  Kind* GetIf() {
    return std::get_if<Kind>(&storage_);
  }
  template <typename Kind>
  const Kind* GetIf() const {
    return std::get_if<Kind>(&storage_);
  }
  // The element must be of that kind.
  template <typename Kind>
  const Kind& As() const {
    CHECK(Is<Kind>());
    return std::get<Kind>(storage_);
  }

  // Of a bytes element.
  const std::vector<uint8_t>& bytes() const {
    return As<DataElementBytes>().bytes();
  }
  // Of a data-pipe element; invalid for other kinds and without a getter.
  mojo::PendingRemote<mojom::DataPipeGetter> CloneDataPipeGetter() const;

 private:
  std::variant<std::monostate,
               DataElementBytes,
               DataElementDataPipe,
               DataElementChunkedDataPipe,
               DataElementFile>
      storage_;
};

}  // namespace network

#endif  // PLATFORM_NETWORK_PUBLIC_CPP_DATA_ELEMENT_H_
