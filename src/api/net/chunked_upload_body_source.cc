/*
 * Feeds a request body from script into a Mojo data pipe, one chunk at a time. The network's
 * StartReading wraps the pipe in a producer and calls the body function; Write then copies a chunk
 * into an UploadChunkSource and hands it to the producer, and OnWriteDone settles that chunk's
 * promise. Done fixes the total that GetSize reports, whichever of the two comes first. The flags
 * writing_, done_ and closed_ decide whether a Write is accepted and when the producer may be
 * dropped.
 */
#include "src/api/net/chunked_upload_body_source.h"

#include <node.h>
#include <v8.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/logging.h"
#include "src/bridge/method_binding.h"
#include "src/common/net/net_names.h"

namespace vireo {
namespace {

namespace names = net_names;

}  // namespace

UploadChunkSource::UploadChunkSource(std::vector<uint8_t> bytes)
    : bytes_(std::move(bytes)) {}

UploadChunkSource::~UploadChunkSource() = default;

uint64_t UploadChunkSource::GetLength() const {
  return bytes_.size();
}

mojo::DataSource::ReadResult UploadChunkSource::Read(uint64_t offset,
                                                     char* buffer,
                                                     size_t size) {
  // An offset equal to the length is allowed and reads zero bytes; a larger one would make the
  // subtraction below wrap around, so it stops the process. With 10 bytes held, offset 8 and size
  // 4, min(4, 2) gives 2.
  CHECK_LE(offset, bytes_.size());
  ReadResult result;
  result.bytes_read =
      std::min<size_t>(size, bytes_.size() - static_cast<size_t>(offset));
  if (result.bytes_read) {
    std::memcpy(buffer, bytes_.data() + offset, result.bytes_read);
  }
  return result;
}

gin::WrapperInfo ChunkedUploadBodySource::kWrapperInfo;

// static
mojo::PendingRemote<network::mojom::ChunkedDataPipeGetter>
ChunkedUploadBodySource::Create(v8::Isolate* isolate,
                                v8::Local<v8::Function> body_function,
                                v8::Local<v8::Object>* object) {
  auto* source = new ChunkedUploadBodySource(isolate, body_function);
  mojo::PendingRemote<network::mojom::ChunkedDataPipeGetter> remote =
      source->receiver_.BindNewPipeAndPassRemote();
  *object = source->EnsureWrapper(isolate, &kWrapperInfo);
  // On failure `source` must not be touched again; the remote bound above is dropped and the
  // caller gets an unbound one.
  if (object->IsEmpty()) {
    return {};
  }
  return remote;
}

ChunkedUploadBodySource::ChunkedUploadBodySource(
    v8::Isolate* isolate,
    v8::Local<v8::Function> body_function)
    : isolate_(isolate), body_function_(isolate, body_function) {}

ChunkedUploadBodySource::~ChunkedUploadBodySource() = default;

gin::ObjectTemplateBuilder ChunkedUploadBodySource::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  const MethodBindingOptions options = {true, names::kBodySourceClass};
  using S = ChunkedUploadBodySource;
  return WrappedObjectBase::MakeTemplateBuilder(isolate)
      .SetMethod(names::kWrite,
                 CreateMethodTemplate(isolate, &S::Write, options))
      .SetMethod(names::kDone,
                 CreateMethodTemplate(isolate, &S::Done, options));
}

const char* ChunkedUploadBodySource::GetTypeName() {
  return names::kBodySourceClass;
}

void ChunkedUploadBodySource::GetSize(GetSizeCallback callback) {
  // The network may ask only once the body is done.
  if (done_) {
    std::move(callback).Run(0, bytes_written_);
    return;
  }
  // Kept until Done runs it with the final count; Close drops it unanswered.
  size_callback_ = std::move(callback);
}

void ChunkedUploadBodySource::StartReading(
    mojo::ScopedDataPipeProducerHandle pipe) {
  if (body_function_.IsEmpty()) {
    // Asked again once the body is done (a redirect that keeps it): the
    // bytes are gone, and the pipe closes unwritten.
    LOG(ERROR) << names::kBodyReadTwice;
    return;
  }
  // Must be set before the body function runs, since that may call Write at once and Write rejects
  // while producer_ is null.
  producer_ = std::make_unique<mojo::DataPipeProducer>(std::move(pipe));
  // This is reached through the Mojo receiver rather than from script, so the handle scope and
  // context are entered here, the context being the one the script object was created in.
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Object> object = EnsureWrapper(isolate_, &kWrapperInfo);
  if (object.IsEmpty()) {
    return;
  }
  v8::Local<v8::Context> context = object->GetCreationContextChecked();
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Value> argv[] = {object};
  v8::Local<v8::Function> function = body_function_.Get(isolate_);
  // When this scope closes, Node drains its tick queue and microtasks, so promise reactions set up
  // by the body function go on without waiting for other script.
  node::CallbackScope callback_scope(isolate_, v8::Object::New(isolate_),
                                     {0, 0});
  // A throw reaches Node's uncaught-exception handling.
  node::MakeCallback(isolate_, context->Global(), function, 1, argv, {0, 0})
      .IsEmpty();
}

v8::Local<v8::Promise> ChunkedUploadBodySource::Write(gin::Arguments* args) {
  PendingPromise promise(isolate_);
  v8::Local<v8::Promise> result = promise.PromiseObject();
  v8::Local<v8::Value> chunk;
  if (!args->GetNext(&chunk) || !chunk->IsArrayBufferView()) {
    promise.RejectWithErrorText(names::kChunkNotView);
    return result;
  }
  // A second chunk is refused, not queued, while one is in flight. This test comes first, so a
  // Write made after Done with the last chunk still pending gets the pending error, not the
  // finished one.
  if (writing_) {
    promise.RejectWithErrorText(names::kWritePending);
    return result;
  }
  if (done_ || closed_ || !producer_) {
    promise.RejectWithErrorText(names::kUploadDone);
    return result;
  }
  v8::Local<v8::ArrayBufferView> view = chunk.As<v8::ArrayBufferView>();
  // Copied because the producer may read after this call returns, when script can already have
  // changed or detached the buffer. A zero-length view skips the copy but still goes through the
  // producer as an empty write.
  std::vector<uint8_t> bytes(view->ByteLength());
  if (!bytes.empty()) {
    view->CopyContents(bytes.data(), bytes.size());
  }
  writing_ = true;
  // Counted before the move below empties `bytes`. Chunks of 3 and 5 bytes make the reported size
  // 8.
  bytes_written_ += bytes.size();
  // The weak pointer turns a completion that arrives after this object is gone into a no-op. The
  // promise travels inside the callback.
  producer_->WriteAndKeepOpen(
      std::make_unique<UploadChunkSource>(std::move(bytes)),
      base::BindOnce(&ChunkedUploadBodySource::OnWriteDone,
                     weak_factory_.GetWeakPtr(), std::move(promise)));
  return result;
}

void ChunkedUploadBodySource::OnWriteDone(PendingPromise promise,
                                          mojo::MojoResult result) {
  // The state is settled before the promise: its reactions run at once
  // and may write again.
  writing_ = false;
  if (result != mojo::MOJO_RESULT_OK) {
    Close();
    promise.RejectWithErrorText(names::kWriteFailedPrefix +
                                std::to_string(static_cast<int>(result)));
    return;
  }
  if (done_) {
    // `done` waited for this write to leave the producer.
    producer_.reset();
  }
  promise.Resolve();
}

void ChunkedUploadBodySource::Done() {
  if (done_ || closed_) {
    return;
  }
  done_ = true;
  if (size_callback_) {
    std::move(size_callback_).Run(0, bytes_written_);
  }
  // The empty body_function_ is what makes a later StartReading refuse to run the body again.
  body_function_.Reset();
  // Dropping the producer closes the pipe, which marks the end of the body for the reader. With a
  // chunk in flight that would cut it short, so OnWriteDone does it instead.
  if (!writing_) {
    producer_.reset();
  }
}

void ChunkedUploadBodySource::Close() {
  closed_ = true;
  body_function_.Reset();
  producer_.reset();
  // Disconnects the network's remote, so neither GetSize nor StartReading arrives after this.
  receiver_.reset();
  size_callback_.Reset();
}

}  // namespace vireo
