/*
 * Turns the elements of a request body into one stream that a transfer pulls from.
 * TakeUploadElements lifts the elements out of the request, and the UploadBody constructor wraps
 * each in a Source that lasts over several starts. Start rewinds everything, finds the sizes and
 * reports through `ready`; after that Read serves the sources in order. When a pipe has nothing
 * yet Read returns kPause, and `on_readable_` later tells the owner to read again. A failure is
 * kept in `error_` and makes Read return kAbort until the next Start.
 */
#include "platform/network/services/upload_body.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/network/net/base/net_errors.h"

namespace network {

UploadElement::UploadElement() = default;
UploadElement::UploadElement(UploadElement&&) = default;
UploadElement& UploadElement::operator=(UploadElement&&) = default;
UploadElement::~UploadElement() = default;

// Not a plain copy: a data pipe getter is cloned and the body keeps its own, but a chunked getter
// is released from the body despite the const reference. Calling this twice on one body therefore
// yields the chunked getter only the first time.
std::vector<UploadElement> TakeUploadElements(const ResourceRequestBody& body) {
  std::vector<UploadElement> elements;
  for (const DataElement& element : body.elements()) {
    UploadElement upload;
    if (element.Is<DataElementBytes>()) {
      upload.kind = UploadElement::Kind::kBytes;
      upload.bytes = element.bytes();
    } else if (const auto* file = element.GetIf<DataElementFile>()) {
      upload.kind = UploadElement::Kind::kFile;
      upload.path = file->path();
      upload.offset = file->offset();
      upload.length = file->length();
    } else if (element.Is<DataElementDataPipe>()) {
      upload.kind = UploadElement::Kind::kDataPipe;
      upload.getter = element.CloneDataPipeGetter();
    } else if (element.Is<DataElementChunkedDataPipe>()) {
      upload.kind = UploadElement::Kind::kChunkedDataPipe;
      upload.chunked_getter = const_cast<DataElementChunkedDataPipe&>(
                                  element.As<DataElementChunkedDataPipe>())
                                  .ReleaseChunkedDataPipeGetter();
    } else {
      // An element of any other type is left out, so the result can be shorter than the body.
      continue;
    }
    elements.push_back(std::move(upload));
  }
  return elements;
}

// One element and how far it has been read. The element and its getter stay for the life of the
// body, while the file, the pipe and the count are renewed by Start.
struct UploadBody::Source {
  UploadElement element;
  std::unique_ptr<mojo::Remote<mojom::DataPipeGetter>> getter;
  base::File file;
  mojo::ScopedDataPipeConsumerHandle pipe;
  // The element's size once known.
  std::optional<uint64_t> size;
  // Bytes handed out from this element since the last Start, not counting a file's own offset.
  uint64_t read = 0;
};

UploadBody::UploadBody(std::vector<UploadElement> elements,
                       base::RepeatingClosure on_readable)
    : on_readable_(std::move(on_readable)) {
  for (UploadElement& element : elements) {
    auto source = std::make_unique<Source>();
    if (element.kind == UploadElement::Kind::kDataPipe &&
        element.getter.is_valid()) {
      source->getter = std::make_unique<mojo::Remote<mojom::DataPipeGetter>>(
          std::move(element.getter));
    }
    // Only the first chunked getter is bound. Start refuses a chunked body with further elements
    // anyway.
    if (element.kind == UploadElement::Kind::kChunkedDataPipe && !chunked_ &&
        element.chunked_getter.is_valid()) {
      chunked_ = std::make_unique<mojo::Remote<mojom::ChunkedDataPipeGetter>>(
          std::move(element.chunked_getter));
      // A getter that goes away before telling its size would leave a paused Read waiting for
      // good, so its loss counts as a failed size. Once the size is known, only the pipe matters.
      chunked_->set_disconnect_handler(base::BindOnce(
          [](base::WeakPtr<UploadBody> self) {
            if (self && !self->chunked_size_) {
              self->OnChunkedSize(net::ERR_FAILED, 0);
            }
          },
          weak_factory_.GetWeakPtr()));
    }
    // Comes after the getters are taken out above, because this moves the rest of the element
    // away.
    source->element = std::move(element);
    sources_.push_back(std::move(source));
  }
}

UploadBody::~UploadBody() = default;

// May be called again to send the same body from its beginning. `ready` is not run from inside
// this call: it comes from a posted task, or from OnDataPipeRead once the last size is in.
void UploadBody::Start(base::OnceCallback<void(int)> ready) {
  // The task posted below compares this number, so one left over from an earlier start cannot run
  // the new `ready`.
  ++generation_;
  watcher_.Cancel();
  ready_ = std::move(ready);
  current_ = 0;
  position_ = 0;
  error_ = net::OK;
  waiting_ = false;
  pending_sizes_ = 0;
  uint64_t total = 0;
  int error = net::OK;
  // A chunked body is the body's only element.
  if (chunked_ && sources_.size() != 1) {
    error = net::ERR_INVALID_ARGUMENT;
  }
  // The breaks below leave only the switch; it is the test of `error` in this condition that ends
  // the walk at the first failure.
  for (size_t i = 0; error == net::OK && i < sources_.size(); ++i) {
    Source& source = *sources_[i];
    source.read = 0;
    source.pipe.reset();
    const UploadElement& element = source.element;
    switch (element.kind) {
      case UploadElement::Kind::kBytes:
        source.size = element.bytes.size();
        break;
      case UploadElement::Kind::kFile: {
        // Opened anew at each start, so the length is measured on the file as it is now.
        source.file = base::File(element.path,
                                 base::File::FLAG_OPEN | base::File::FLAG_READ);
        const int64_t length =
            source.file.IsValid() ? source.file.GetLength() : -1;
        if (length < 0 || element.offset > static_cast<uint64_t>(length)) {
          error = net::ERR_FILE_NOT_FOUND;
          break;
        }
        // Clipped to what the file holds: of 1000 bytes, an offset of 900 with a length of 500
        // gives 100.
        source.size = std::min<uint64_t>(
            element.length, static_cast<uint64_t>(length) - element.offset);
        break;
      }
      case UploadElement::Kind::kDataPipe: {
        mojo::ScopedDataPipeProducerHandle producer;
        if (!source.getter) {
          // A request that names a getter it does not bring.
          error = net::ERR_INVALID_ARGUMENT;
          break;
        }
        if (mojo::CreateDataPipe(nullptr, producer, source.pipe) !=
            mojo::MOJO_RESULT_OK) {
          error = net::ERR_INSUFFICIENT_RESOURCES;
          break;
        }
        // Unset until OnDataPipeRead brings the size, so the sum below leaves this element out for
        // now.
        source.size.reset();
        ++pending_sizes_;
        (*source.getter)
            ->Read(std::move(producer),
                   base::BindOnce(&UploadBody::OnDataPipeRead,
                                  weak_factory_.GetWeakPtr(), i));
        break;
      }
      case UploadElement::Kind::kChunkedDataPipe: {
        mojo::ScopedDataPipeProducerHandle producer;
        if (!chunked_) {
          error = net::ERR_INVALID_ARGUMENT;
          break;
        }
        if (mojo::CreateDataPipe(nullptr, producer, source.pipe) !=
            mojo::MOJO_RESULT_OK) {
          error = net::ERR_INSUFFICIENT_RESOURCES;
          break;
        }
        (*chunked_)->StartReading(std::move(producer));
        // The size is asked for once and kept in `chunked_size_` for later starts, whereas each
        // start needs a fresh pipe. It does not raise `pending_sizes_`, so `ready` does not wait
        // for it.
        if (generation_ == 1) {
          (*chunked_)->GetSize(base::BindOnce(&UploadBody::OnChunkedSize,
                                              weak_factory_.GetWeakPtr()));
        }
        break;
      }
    }
    if (source.size) {
      total += *source.size;
    }
  }
  // A chunked body has no total up front. Otherwise pipe sizes are added as they arrive: 10 bytes
  // and a pipe of 32 give 10 here and 42 by the time `ready` runs.
  if (chunked_) {
    size_.reset();
  } else {
    size_ = total;
  }
  // Zero makes OnDataPipeRead ignore answers still under way, and lets the task below deliver the
  // error.
  if (error != net::OK) {
    pending_sizes_ = 0;
  }
  if (pending_sizes_ == 0) {
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE,
        base::BindOnce(
            [](base::WeakPtr<UploadBody> self, uint64_t generation, int error) {
              if (self && self->generation_ == generation && self->ready_) {
                std::move(self->ready_).Run(error);
              }
            },
            weak_factory_.GetWeakPtr(), generation_, error));
  }
}

void UploadBody::OnDataPipeRead(size_t index, int32_t status, uint64_t size) {
  Source& source = *sources_[index];
  if (source.size || pending_sizes_ == 0) {
    // The answer of an earlier start.
    return;
  }
  if (status != net::OK) {
    // The first failure decides; the answers still to come are then ignored by the check above.
    pending_sizes_ = 0;
    if (ready_) {
      std::move(ready_).Run(status);
    }
    return;
  }
  source.size = size;
  if (size_) {
    *size_ += size;
  }
  if (--pending_sizes_ == 0 && ready_) {
    std::move(ready_).Run(net::OK);
  }
}

void UploadBody::OnChunkedSize(int32_t status, uint64_t size) {
  // The first outcome stands, whether it came from the reply or from the disconnect handler.
  if (chunked_size_ || error_ != net::OK) {
    return;
  }
  if (status != net::OK) {
    error_ = status;
  } else {
    chunked_size_ = size;
  }
  // Read had emptied the pipe and was waiting for the size alone, so no pipe signal would wake it.
  // A failure wakes it too, and the next Read then returns kAbort.
  if (waiting_) {
    waiting_ = false;
    on_readable_.Run();
  }
}

void UploadBody::Watch(const mojo::ScopedDataPipeConsumerHandle& pipe) {
  watcher_.Cancel();
  // The closing of the other end is watched as well, since a writer that leaves without more bytes
  // would otherwise never end the pause.
  watcher_.Watch(
      pipe.pipe(),
      mojo::MOJO_HANDLE_SIGNAL_READABLE | mojo::MOJO_HANDLE_SIGNAL_PEER_CLOSED,
      base::BindRepeating(&UploadBody::OnPipeReady,
                          weak_factory_.GetWeakPtr()));
  // Covers bytes that arrived between the read that found the pipe empty and this call.
  watcher_.ArmOrNotify();
}

void UploadBody::OnPipeReady(mojo::MojoResult /*result*/,
                             mojo::MojoHandleSignals /*signals*/) {
  // One notice for each pause: the next Read watches again if it finds the pipe empty once more.
  watcher_.Cancel();
  on_readable_.Run();
}

size_t UploadBody::Fail(int error) {
  error_ = error;
  return kAbort;
}

// `capacity` must be above zero, because a source that returns 0 is taken as finished. One call
// never joins two sources: elements of 5 and 3 bytes read with a capacity of 4 give 4, 1, 3 and
// then 0 for the end.
size_t UploadBody::Read(char* buffer, size_t capacity) {
  if (error_ != net::OK) {
    return kAbort;
  }
  while (current_ < sources_.size()) {
    const size_t read = ReadSource(*sources_[current_], buffer, capacity);
    if (read == kPause || read == kAbort) {
      return read;
    }
    if (read > 0) {
      position_ += read;
      return read;
    }
    ++current_;
  }
  return 0;
}

size_t UploadBody::ReadSource(Source& source, char* buffer, size_t capacity) {
  const UploadElement& element = source.element;
  switch (element.kind) {
    case UploadElement::Kind::kBytes: {
      const size_t count = std::min<size_t>(
          capacity, element.bytes.size() - static_cast<size_t>(source.read));
      std::memcpy(buffer, element.bytes.data() + source.read, count);
      source.read += count;
      return count;
    }
    case UploadElement::Kind::kFile: {
      const uint64_t left = *source.size - source.read;
      if (left == 0) {
        return 0;
      }
      // The cap of 1 MiB keeps the value within an int however large the buffer or the file is. A
      // shorter read is fine, since `read` grows only by what was got.
      const int want = static_cast<int>(
          std::min<uint64_t>({left, capacity, static_cast<uint64_t>(1 << 20)}));
      const int got = source.file.Read(
          static_cast<int64_t>(element.offset + source.read), buffer, want);
      if (got <= 0) {
        // The file is shorter than when the load started.
        return Fail(net::ERR_UPLOAD_FILE_CHANGED);
      }
      source.read += static_cast<uint64_t>(got);
      return static_cast<size_t>(got);
    }
    case UploadElement::Kind::kDataPipe:
    case UploadElement::Kind::kChunkedDataPipe: {
      const bool chunked =
          element.kind == UploadElement::Kind::kChunkedDataPipe;
      // A chunked body's size may still be unknown here and arrive between two reads.
      const std::optional<uint64_t> size =
          chunked ? chunked_size_ : source.size;
      // The end is found by counting, not by the pipe closing, so a writer that keeps its end open
      // does not hold up the upload.
      if (size && source.read >= *size) {
        return 0;
      }
      size_t count = capacity;
      if (size) {
        // Never takes more than was promised, even if the pipe holds more: with a size of 10 and 8
        // read, a buffer of 4096 gets 2.
        count = static_cast<size_t>(
            std::min<uint64_t>(capacity, *size - source.read));
      }
      const mojo::MojoResult result = source.pipe.ReadData(buffer, &count);
      if (result == mojo::MOJO_RESULT_OK) {
        source.read += count;
        return count;
      }
      // The pipe is empty but its writer is still there. Any other failure goes on to the cases
      // below.
      if (result == mojo::MOJO_RESULT_SHOULD_WAIT) {
        Watch(source.pipe);
        return kPause;
      }
      if (chunked && !size) {
        // Every byte is there; the size still has to come.
        waiting_ = true;
        return kPause;
      }
      // The writer went before the bytes it promised.
      return Fail(net::ERR_FAILED);
    }
  }
  return 0;
}

}  // namespace network
