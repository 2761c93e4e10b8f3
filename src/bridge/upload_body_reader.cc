/*
 * Feeds a chunked upload body to script, one promise per `Read`, from a Mojo data pipe. The first
 * read runs `Start`, which takes the getter out of the body, asks it for the size and gives it the
 * pipe's writing end. `TryRead` then fetches what is there; if nothing is, the read is parked
 * until `OnPipeReadable`, `OnBodySize` or `OnGetterDisconnected` settles it. Results are byte
 * counts, with 0 for the end of the body, or negative net errors. The size may arrive before or
 * after the bytes, so `size_known_` steers both `TryRead` and `OnBodySize`.
 */
#include "src/bridge/upload_body_reader.h"

#include <v8-array-buffer.h>

#include <algorithm>
#include <limits>
#include <utility>
#include <variant>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/gin/object_template_builder.h"
#include "platform/network/net/base/net_errors.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/upload_body_reader_names.h"

namespace vireo {
namespace {

namespace names = upload_body_reader_names;

constexpr int32_t kWait = -1;
constexpr mojo::MojoHandleSignals kReadableOrClosed =
    mojo::MOJO_HANDLE_SIGNAL_READABLE | mojo::MOJO_HANDLE_SIGNAL_PEER_CLOSED;
static_assert(kReadableOrClosed == 5);

uint8_t* ViewBytes(v8::Local<v8::ArrayBufferView> view) {
  // A view may start inside its buffer, so `ByteOffset` is added; the pointer outlives `store`
  // only because the view's buffer keeps the memory.
  std::shared_ptr<v8::BackingStore> store = view->Buffer()->GetBackingStore();
  return static_cast<uint8_t*>(store->Data()) + view->ByteOffset();
}

}  // namespace

gin::WrapperInfo UploadBodyReader::kWrapperInfo = {};

// static
v8::Local<v8::Object> UploadBodyReader::Create(
    v8::Isolate* isolate,
    scoped_refptr<network::ResourceRequestBody> body,
    network::DataElementChunkedDataPipe* element) {
  auto* reader = new UploadBodyReader(isolate, std::move(body), element);
  return reader->EnsureWrapper(isolate, &kWrapperInfo);
}

UploadBodyReader::UploadBodyReader(
    v8::Isolate* isolate,
    scoped_refptr<network::ResourceRequestBody> body,
    network::DataElementChunkedDataPipe* element)
    : isolate_(isolate), body_(std::move(body)), element_(element) {}

UploadBodyReader::~UploadBodyReader() {
  pending_promise_.reset();
  pending_buffer_.Reset();
  watcher_.Cancel();
  consumer_.reset();
  getter_.reset();
  element_ = nullptr;
  body_ = nullptr;
}

gin::ObjectTemplateBuilder UploadBodyReader::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  const MethodBindingOptions options = {true, names::kTypeName};
  return WrappedObjectBase::MakeTemplateBuilder(isolate).SetMethod(
      names::kRead,
      CreateMethodTemplate(isolate, &UploadBodyReader::Read, options));
}

const char* UploadBodyReader::GetTypeName() {
  return names::kTypeName;
}

v8::Local<v8::Promise> UploadBodyReader::Read(
    v8::Local<v8::ArrayBufferView> view) {
  PendingPromise promise(isolate_);
  v8::Local<v8::Promise> result = promise.PromiseObject();
  // A second waiting read would leave the first unsettled for ever.
  if (HasPendingRead()) {
    promise.RejectWithErrorText(names::kReadPendingError);
    return result;
  }
  const int32_t read = TryRead(view);
  // `kWait` is negative too, so it must be tested before the error case.
  if (read == kWait) {
    pending_promise_ = std::move(promise);
  } else if (read < 0) {
    promise.RejectWithErrorText(net::ErrorToString(read));
  } else {
    promise.ResolveWith(read);
  }
  return result;
}

int32_t UploadBodyReader::Start() {
  // Set before anything can fail, so `Start` runs once whatever it returns.
  started_ = true;
  auto& elements = *body_->elements_mutable();
  // Matches by address only. `GetIf` gives null for other kinds of element, which would equal a
  // null `element_`, hence the extra test below.
  auto it = std::find_if(
      elements.begin(), elements.end(),
      [this](const network::DataElement& element) {
        return element.GetIf<network::DataElementChunkedDataPipe>() == element_;
      });
  if (!element_ || it == elements.end()) {
    return net::ERR_FAILED;
  }
  mojo::PendingRemote<network::mojom::ChunkedDataPipeGetter> pending =
      element_->ReleaseChunkedDataPipeGetter();
  // The body no longer refers to the getter.
  *it = network::DataElement(std::vector<uint8_t>());
  element_ = nullptr;
  if (!pending.is_valid()) {
    return net::ERR_FAILED;
  }
  getter_.Bind(std::move(pending));
  getter_.set_disconnect_handler(base::BindOnce(
      &UploadBodyReader::OnGetterDisconnected, weak_factory_.GetWeakPtr()));
  getter_->GetSize(base::BindOnce(&UploadBodyReader::OnBodySize,
                                  weak_factory_.GetWeakPtr()));
  mojo::ScopedDataPipeProducerHandle producer;
  mojo::ScopedDataPipeConsumerHandle consumer;
  if (mojo::CreateDataPipe(nullptr, producer, consumer) !=
      mojo::MOJO_RESULT_OK) {
    producer.reset();
    consumer.reset();
    return net::ERR_INSUFFICIENT_RESOURCES;
  }
  getter_->StartReading(std::move(producer));
  consumer_ = std::move(consumer);
  return net::OK;
}

int32_t UploadBodyReader::TryRead(v8::Local<v8::ArrayBufferView> view) {
  if (!started_) {
    status_ = Start();
  }
  if (status_ != net::OK) {
    return status_;
  }
  if (size_known_ && bytes_read_ == total_size_) {
    complete_ = true;
    return 0;
  }
  if (!consumer_.is_valid()) {
    // Closed early: only the size answer or a disconnect decides now.
    return kWait;
  }
  if (!watcher_.IsWatching()) {
    watcher_.Watch(consumer_.pipe(), kReadableOrClosed,
                   base::BindRepeating(&UploadBodyReader::OnPipeReadable,
                                       weak_factory_.GetWeakPtr()));
  }
  uint64_t wanted = view->ByteLength();
  if (size_known_) {
    // With 100 bytes in all, 90 read and a 64-byte view, 10 are asked for. `OnBodySize` fails the
    // reader if the size is below `bytes_read_`, so the subtraction cannot wrap.
    wanted = std::min(wanted, total_size_ - bytes_read_);
  }
  CHECK_LE(wanted, view->ByteLength());
  size_t count = static_cast<size_t>(
      std::min<uint64_t>(wanted, std::numeric_limits<uint32_t>::max()));
  const mojo::MojoResult result = consumer_.ReadData(ViewBytes(view), &count);
  if (result == mojo::MOJO_RESULT_SHOULD_WAIT) {
    // Also notifies when bytes arrived after `ReadData` found none, so that wake-up is not lost.
    watcher_.ArmOrNotify();
    pending_buffer_.Reset(isolate_, view);
    return kWait;
  }
  if (result == mojo::MOJO_RESULT_OK) {
    bytes_read_ += count;
    if (size_known_ && bytes_read_ == total_size_) {
      complete_ = true;
    }
    return static_cast<int32_t>(
        std::min<size_t>(count, std::numeric_limits<int32_t>::max()));
  }
  // `ReadData` failed, as it does once the writer has closed and the pipe is drained. With a known
  // size, bytes are still missing; without one this may be the true end, so the read waits: after
  // 90 bytes, a size of 90 resolves it with 0 and a size of 100 rejects it.
  if (size_known_) {
    return net::ERR_FAILED;
  }
  pending_buffer_.Reset(isolate_, view);
  watcher_.Cancel();
  consumer_.reset();
  return kWait;
}

void UploadBodyReader::OnPipeReadable(mojo::MojoResult,
                                      mojo::MojoHandleSignals) {
  if (pending_buffer_.IsEmpty()) {
    return;
  }
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::ArrayBufferView> view = pending_buffer_.Get(isolate_);
  // Emptied first, because `TryRead` parks the view again if the pipe is still empty.
  pending_buffer_.Reset();
  const int32_t read = TryRead(view);
  if (read != kWait) {
    SettlePendingRead(read);
  }
}

void UploadBodyReader::OnBodySize(int32_t error, uint64_t size) {
  status_ = error;
  if (error == net::OK) {
    total_size_ = size;
    size_known_ = true;
    if (size == bytes_read_) {
      // With no read waiting, the next `TryRead` reports the end itself.
      if (HasPendingRead()) {
        complete_ = true;
      }
    } else if (size < bytes_read_ ||
               (HasPendingRead() && !consumer_.is_valid())) {
      status_ = net::ERR_FAILED;
    }
  }
  if (HasPendingRead() && (status_ != net::OK || complete_)) {
    // With `status_` OK this passes 0, which script sees as the end.
    FinishPendingRead(status_);
  }
}

void UploadBodyReader::OnGetterDisconnected() {
  // Once the size is known the getter is no longer needed; the bytes come through the pipe.
  if (status_ != net::OK || size_known_) {
    return;
  }
  status_ = net::ERR_FAILED;
  if (HasPendingRead()) {
    FinishPendingRead(status_);
  }
}

// Ends the whole body, not just this read: pipe and getter go too.
void UploadBodyReader::FinishPendingRead(int32_t result) {
  watcher_.Cancel();
  consumer_.reset();
  pending_buffer_.Reset();
  getter_.reset();
  SettlePendingRead(result);
}

void UploadBodyReader::SettlePendingRead(int32_t result) {
  if (!HasPendingRead()) {
    return;
  }
  v8::HandleScope handle_scope(isolate_);
  PendingPromise promise = std::move(*pending_promise_);
  // A moved-from optional still counts as set; clearing it before settling lets a `Read` made by
  // the promise's handlers go ahead.
  pending_promise_.reset();
  if (result < 0) {
    promise.RejectWithErrorText(net::ErrorToString(result));
    return;
  }
  promise.ResolveWith(result);
}

}  // namespace vireo
