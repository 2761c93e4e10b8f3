#ifndef PLATFORM_NETWORK_PUBLIC_CPP_DATA_ELEMENT_H_
#define PLATFORM_NETWORK_PUBLIC_CPP_DATA_ELEMENT_H_

#include <cstdint>
#include <vector>

#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/public/mojom/data_pipe_getter.h"

namespace network {

// One element of a request body: bytes, or a getter that writes the bytes
// into a data pipe. Lives on the thread that made it.
class DataElement {
 public:
  enum class Tag { kBytes, kDataPipe };

  explicit DataElement(std::vector<uint8_t> bytes);
  // `getter` may be invalid: the element then has nothing to clone.
  explicit DataElement(mojo::PendingRemote<mojom::DataPipeGetter> getter);
  DataElement(const DataElement&) = delete;
  DataElement& operator=(const DataElement&) = delete;
  ~DataElement();

  Tag type() const { return tag_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  // A new remote on the element's getter; invalid for a bytes element or
  // one without a getter.
  mojo::PendingRemote<mojom::DataPipeGetter> CloneDataPipeGetter() const;

 private:
  Tag tag_;
  std::vector<uint8_t> bytes_;
  mojo::Remote<mojom::DataPipeGetter> getter_;
};

}  // namespace network

#endif  // PLATFORM_NETWORK_PUBLIC_CPP_DATA_ELEMENT_H_
