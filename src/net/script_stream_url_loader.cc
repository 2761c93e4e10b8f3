/*
 * Feeds a script's readable stream into a data pipe as the body of a URL load. After the response
 * head is sent, listeners on the stream drive everything: a readable signal starts a read, a chunk
 * goes to the pipe, and a posted task then reads on until the stream has nothing more to give.
 * End, error and disconnect all lead to one completion step, which waits for a read or write in
 * progress, reports to the client and deletes the loader. Calls into the stream run script that
 * can re-enter these handlers, so flags and weak pointers guard the state around them.
 */
#include "src/net/script_stream_url_loader.h"

#include <node_buffer.h>
#include <v8-context.h>
#include <v8-primitive.h>

#include <span>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "platform/network/net/base/net_errors.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/scoped_browser_locker.h"
#include "src/net/protocol_names.h"

namespace vireo {

namespace names = protocol_names;

namespace {

// Calls `stream[method](args...)` in the stream's own context.
v8::Local<v8::Value> CallStream(v8::Isolate* isolate,
                                v8::Local<v8::Object> stream,
                                const char* method,
                                std::span<v8::Local<v8::Value>> args) {
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Context> context;
  // Without a creation context the result is empty, which ReadMore treats like a read that found
  // nothing.
  if (!stream->GetCreationContext().ToLocal(&context)) {
    return scope.Escape(v8::Local<v8::Value>());
  }
  v8::Context::Scope context_scope(context);
  return scope.Escape(InvokeJsMethod(isolate, stream, method, args));
}

}  // namespace

// static
void ScriptStreamUrlLoader::Start(
    mojo::PendingReceiver<network::mojom::URLLoader> loader,
    mojo::PendingRemote<network::mojom::URLLoaderClient> client,
    v8::Isolate* isolate,
    v8::Local<v8::Object> stream,
    network::mojom::URLResponseHeadPtr head) {
  // Nothing here may use the pointer after StartResponse, which can already have completed and
  // deleted the loader.
  auto* stream_loader = new ScriptStreamUrlLoader(
      std::move(loader), std::move(client), isolate, stream);
  stream_loader->StartResponse(std::move(head));
}

ScriptStreamUrlLoader::ScriptStreamUrlLoader(
    mojo::PendingReceiver<network::mojom::URLLoader> loader,
    mojo::PendingRemote<network::mojom::URLLoaderClient> client,
    v8::Isolate* isolate,
    v8::Local<v8::Object> stream)
    : receiver_(this, std::move(loader)),
      client_(std::move(client)),
      isolate_(isolate),
      stream_(isolate, stream) {
  // The other end closing the loader pipe fails the load. `ended_` is normally still false then,
  // so the destructor destroys the stream.
  receiver_.set_disconnect_handler(base::BindOnce(
      [](base::WeakPtr<ScriptStreamUrlLoader> self) {
        if (self) {
          self->NotifyComplete(net::ERR_FAILED);
        }
      },
      weak_factory_.GetWeakPtr()));
}

ScriptStreamUrlLoader::~ScriptStreamUrlLoader() {
  ScopedBrowserLocker locker(isolate_);
  v8::HandleScope scope(isolate_);
  v8::Local<v8::Object> stream = stream_.Get(isolate_);
  // Listeners go before the destroy call, so events it raises no longer reach the handlers of a
  // loader being torn down.
  for (auto& [event, function] : listeners_) {
    v8::Local<v8::Value> args[] = {gin::StringToV8(isolate_, event),
                                   function.Get(isolate_)};
    CallStream(isolate_, stream, names::kStreamRemoveListener, args);
  }
  if (!ended_) {
    CallStream(isolate_, stream, names::kStreamDestroy, {});
  }
  weak_factory_.InvalidateWeakPtrs();
  // The script handles are released here, while the locker is held; the members' own destructors
  // run after it is gone.
  listeners_.clear();
  producer_.reset();
  current_chunk_.Reset();
  stream_.Reset();
}

void ScriptStreamUrlLoader::StartResponse(
    network::mojom::URLResponseHeadPtr head) {
  mojo::ScopedDataPipeConsumerHandle consumer;
  if (mojo::CreateDataPipe(nullptr, producer_, consumer) !=
      mojo::MOJO_RESULT_OK) {
    // This deletes the loader, so nothing may follow but the return.
    NotifyComplete(net::ERR_INSUFFICIENT_RESOURCES);
    return;
  }
  // The head goes out before any listener is attached, because a listener may complete the load at
  // once and the client must see the response first.
  client_->OnReceiveResponse(std::move(head), std::move(consumer));
  // Attaching a listener calls into script, which may fire an event that completes the load and
  // deletes this object; hence the check after each of the first two.
  base::WeakPtr<ScriptStreamUrlLoader> self = weak_factory_.GetWeakPtr();
  auto bind = [&](void (ScriptStreamUrlLoader::*handler)()) {
    return base::BindRepeating(
        [](base::WeakPtr<ScriptStreamUrlLoader> loader,
           void (ScriptStreamUrlLoader::*method)()) {
          if (loader) {
            (loader.get()->*method)();
          }
        },
        self, handler);
  };
  AddStreamListener(names::kStreamEndEvent,
                    bind(&ScriptStreamUrlLoader::HandleStreamEnd));
  if (!self) {
    return;
  }
  AddStreamListener(names::kStreamErrorEvent,
                    bind(&ScriptStreamUrlLoader::HandleStreamError));
  if (!self) {
    return;
  }
  // Attached last because in Node a readable listener sets the stream reading, and by then end and
  // error must have their handlers.
  AddStreamListener(names::kStreamReadableEvent,
                    bind(&ScriptStreamUrlLoader::HandleReadable));
}

void ScriptStreamUrlLoader::AddStreamListener(const char* event,
                                              base::RepeatingClosure handler) {
  ScopedBrowserLocker locker(isolate_);
  v8::HandleScope scope(isolate_);
  v8::Local<v8::Object> stream = stream_.Get(isolate_);
  v8::Local<v8::Context> context;
  if (!stream->GetCreationContext().ToLocal(&context)) {
    return;
  }
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Function> function = CreateFunctionFromNativeCallback(
      isolate_, base::BindRepeating([](const base::RepeatingClosure& handler,
                                       gin::Arguments*) { handler.Run(); },
                                    std::move(handler)));
  // Stored before the call to the stream, which may delete this object. The destructor needs this
  // very function, since a listener is removed by identity.
  listeners_[event].Reset(isolate_, function);
  v8::Local<v8::Value> args[] = {gin::StringToV8(isolate_, event), function};
  CallStream(isolate_, stream, names::kStreamOn, args);
}

void ScriptStreamUrlLoader::HandleStreamEnd() {
  // Tells the destructor not to destroy the stream; an error sets it too.
  ended_ = true;
  NotifyComplete(net::OK);
}

void ScriptStreamUrlLoader::HandleStreamError() {
  ended_ = true;
  NotifyComplete(net::ERR_FAILED);
}

// `readable_pending_` stays true from the first signal until a read finds nothing. A signal during
// a read asks for one more read; a signal during a write needs no note, since HandleChunkWritten
// reads on anyway.
void ScriptStreamUrlLoader::HandleReadable() {
  if (!readable_pending_) {
    readable_pending_ = true;
    ReadMore();
    return;
  }
  if (reading_) {
    read_again_ = true;
  }
}

void ScriptStreamUrlLoader::ReadMore() {
  if (reading_) {
    return;
  }
  base::WeakPtr<ScriptStreamUrlLoader> self = weak_factory_.GetWeakPtr();
  for (;;) {
    reading_ = true;
    ScopedBrowserLocker locker(isolate_);
    v8::HandleScope scope(isolate_);
    // The read may raise events before it returns. With `reading_` set, a readable signal only
    // sets `read_again_`, and an end or error is only noted by NotifyComplete.
    v8::Local<v8::Value> chunk =
        CallStream(isolate_, stream_.Get(isolate_), names::kStreamRead, {});
    if (!self) {
      return;
    }
    std::string text;
    if (!chunk.IsEmpty() && chunk->IsString()) {
      // Text chunks go as UTF-8.
      text = gin::V8ToString(isolate_, chunk);
      // Text becomes a Buffer so that both kinds of chunk share the path below. If the copy fails,
      // the chunk is empty and counts as nothing read.
      chunk = node::Buffer::Copy(isolate_, text.data(), text.size())
                  .FromMaybe(v8::Local<v8::Object>());
    }
    if (!chunk.IsEmpty() && node::Buffer::HasInstance(chunk)) {
      current_chunk_.Reset(isolate_, chunk);
      const size_t length = node::Buffer::Length(chunk);
      bytes_read_ += length;
      // Stays set until the posted task runs, so an end or error arriving in between is held back
      // until then.
      write_in_progress_ = true;
      reading_ = false;
      size_t size = length;
      const bool written =
          size == 0 || producer_.WriteData(node::Buffer::Data(chunk), &size) ==
                           mojo::MOJO_RESULT_OK;
      // A write's completion always comes as a task of its own.
      base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
          FROM_HERE, base::BindOnce(&ScriptStreamUrlLoader::HandleChunkWritten,
                                    weak_factory_.GetWeakPtr(), written));
      return;
    }
    reading_ = false;
    if (!chunk.IsEmpty() && !chunk->IsNullOrUndefined()) {
      // Neither bytes nor text: the stream cannot be served.
      NotifyComplete(net::ERR_FAILED);
      return;
    }
    // A signal came during a read that found nothing, so data may have arrived since; without
    // another read it would sit there until the next signal.
    if (read_again_) {
      read_again_ = false;
      continue;
    }
    // The stream is drained for now. With one chunk the course is: signal, read, write, task,
    // second read finds nothing, flag cleared, and the next signal starts over.
    readable_pending_ = false;
    if (completion_pending_) {
      NotifyComplete(pending_error_);
    }
    return;
  }
}

void ScriptStreamUrlLoader::HandleChunkWritten(bool written) {
  write_in_progress_ = false;
  {
    ScopedBrowserLocker locker(isolate_);
    current_chunk_.Reset();
  }
  // A completion held back during the read or write comes first and ends the load without another
  // read.
  if (completion_pending_) {
    NotifyComplete(pending_error_);
  } else if (!written) {
    NotifyComplete(net::ERR_FAILED);
  } else if (readable_pending_) {
    ReadMore();
  }
  // Otherwise the next readable signal reads on.
}

// Deletes the loader unless a read or write is in progress, so callers must return without
// touching members. A later held-back error replaces an earlier one: an end with OK followed by a
// disconnect reports ERR_FAILED.
void ScriptStreamUrlLoader::NotifyComplete(int error) {
  if (reading_ || write_in_progress_) {
    completion_pending_ = true;
    pending_error_ = error;
    return;
  }
  network::mojom::URLLoaderCompletionStatus status(error);
  status.completion_time = base::TimeTicks::Now();
  status.decoded_body_length = static_cast<int64_t>(bytes_read_);
  client_->OnComplete(status);
  delete this;
}

}  // namespace vireo
