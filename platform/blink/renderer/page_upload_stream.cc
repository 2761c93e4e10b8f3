/*
 * Feeds a request body from the page into a data pipe at the pace the network reads it. Push and
 * End record what the page gave, and Pump writes it, asks for more, or closes the pipe once the
 * stream ended. The size is answered only after an end or failure, with no pipe open.
 */
#include "platform/blink/renderer/page_upload_stream.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/network/net/base/net_errors.h"

namespace blink {

PageUploadStream::PageUploadStream(base::RepeatingClosure pull)
    : pull_(std::move(pull)) {}

PageUploadStream::~PageUploadStream() {
  watcher_.Cancel();
}

mojo::PendingRemote<network::mojom::ChunkedDataPipeGetter>
PageUploadStream::Bind() {
  return receiver_.BindNewPipeAndPassRemote();
}

void PageUploadStream::Push(std::string chunk) {
  if (status_) {
    return;
  }
  asked_ = false;
  pending_ = std::move(chunk);
  offset_ = 0;
  Pump();
}

void PageUploadStream::End() {
  if (status_) {
    return;
  }
  asked_ = false;
  status_ = net::OK;
  Pump();
}

void PageUploadStream::Fail() {
  // A failure still overrides a clean end, but the first failure stands.
  if (status_ && *status_ != net::OK) {
    return;
  }
  status_ = net::ERR_FAILED;
  pending_.clear();
  watcher_.Cancel();
  pipe_.reset();
  MaybeAnswerSize();
}

void PageUploadStream::GetSize(GetSizeCallback callback) {
  size_callback_ = std::move(callback);
  MaybeAnswerSize();
}

void PageUploadStream::StartReading(mojo::ScopedDataPipeProducerHandle pipe) {
  if (started_) {
    // The body cannot be read again.
    Fail();
    return;
  }
  started_ = true;
  pipe_ = std::move(pipe);
  watcher_.Watch(pipe_.pipe(), mojo::MOJO_HANDLE_SIGNAL_WRITABLE,
                 base::BindRepeating(&PageUploadStream::OnWritable,
                                     base::Unretained(this)));
  // With nothing pending, this asks the page for its first chunk.
  Pump();
}

void PageUploadStream::OnWritable(mojo::MojoResult result,
                                  mojo::MojoHandleSignals /*signals*/) {
  if (result == mojo::MOJO_RESULT_OK) {
    Pump();
  } else {
    Fail();
  }
}

void PageUploadStream::Pump() {
  if (!pipe_.is_valid()) {
    return;
  }
  while (offset_ < pending_.size()) {
    // The pipe may take less than offered: if 60 of 100 bytes go, the next round offers 40.
    size_t count = pending_.size() - offset_;
    const mojo::MojoResult result =
        pipe_.WriteData(pending_.data() + offset_, &count);
    if (result == mojo::MOJO_RESULT_SHOULD_WAIT) {
      watcher_.ArmOrNotify();
      return;
    }
    if (result != mojo::MOJO_RESULT_OK) {
      // The network stopped reading.
      Fail();
      return;
    }
    offset_ += count;
    total_ += count;
  }
  pending_.clear();
  offset_ = 0;
  if (status_) {
    watcher_.Cancel();
    pipe_.reset();
    MaybeAnswerSize();
    return;
  }
  if (!asked_) {
    // Set before the call, since the page may push from within it, which clears the flag again.
    asked_ = true;
    pull_.Run();
  }
}

void PageUploadStream::MaybeAnswerSize() {
  // Running the callback empties it, so each is answered once.
  if (status_ && size_callback_ && !pipe_.is_valid()) {
    std::move(size_callback_).Run(*status_, total_);
  }
}

}  // namespace blink
