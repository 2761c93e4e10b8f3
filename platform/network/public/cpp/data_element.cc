#include "platform/network/public/cpp/data_element.h"

#include <utility>

#include "platform/mojo/core/pipe_core.h"

namespace network {

DataElement::DataElement(std::vector<uint8_t> bytes)
    : tag_(Tag::kBytes), bytes_(std::move(bytes)) {}

DataElement::DataElement(mojo::PendingRemote<mojom::DataPipeGetter> getter)
    : tag_(Tag::kDataPipe) {
  if (getter.is_valid()) {
    getter_.Bind(std::move(getter));
  }
}

DataElement::~DataElement() = default;

mojo::PendingRemote<mojom::DataPipeGetter> DataElement::CloneDataPipeGetter()
    const {
  if (!getter_.is_bound()) {
    return {};
  }
  mojo::MessagePipe pipe;
  getter_->Clone(
      mojo::PendingReceiver<mojom::DataPipeGetter>(std::move(pipe.handle1)));
  return mojo::PendingRemote<mojom::DataPipeGetter>(std::move(pipe.handle0));
}

}  // namespace network
