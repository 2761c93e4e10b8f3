/*
 * Holds the out-of-line parts of the body elements, chiefly handing out further remotes on a
 * data-pipe getter while the element keeps its own.
 */
#include "platform/network/public/cpp/data_element.h"

#include <utility>

#include "platform/mojo/core/pipe_core.h"

namespace network {

DataElementDataPipe::DataElementDataPipe(
    mojo::PendingRemote<mojom::DataPipeGetter> getter) {
  if (getter.is_valid()) {
    getter_ = std::make_unique<mojo::Remote<mojom::DataPipeGetter>>(
        std::move(getter));
  }
}

DataElementDataPipe::~DataElementDataPipe() = default;

mojo::PendingRemote<mojom::DataPipeGetter>
DataElementDataPipe::CloneDataPipeGetter() const {
  if (!getter_ || !getter_->is_bound()) {
    return {};
  }
  // The getter is sent one end in a Clone message and the caller gets the other at once, without
  // waiting; calls made on it queue in the pipe until the receiving end is bound.
  mojo::MessagePipe pipe;
  (*getter_)->Clone(
      mojo::PendingReceiver<mojom::DataPipeGetter>(std::move(pipe.handle1)));
  return mojo::PendingRemote<mojom::DataPipeGetter>(std::move(pipe.handle0));
}

DataElement::~DataElement() = default;

mojo::PendingRemote<mojom::DataPipeGetter> DataElement::CloneDataPipeGetter()
    const {
  const DataElementDataPipe* pipe = GetIf<DataElementDataPipe>();
  return pipe ? pipe->CloneDataPipeGetter()
              : mojo::PendingRemote<mojom::DataPipeGetter>();
}

}  // namespace network
