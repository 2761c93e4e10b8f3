/*
 * Turns one load into a journal and stored results that can be inspected afterwards. Start binds
 * the loader and client pipes, the client calls append to the journal, and a response body flows
 * through a watcher into Drain, which fills body_. Completion, the end of the body and the loss of
 * the client pipe may come in different orders, so each updates its own state and then asks
 * MaybeDone whether the load is over.
 */
#include "platform/network/public/cpp/recording_url_loader_client.h"

#include <utility>

#include "platform/base/functional/bind.h"

namespace network {

RecordingURLLoaderClient::RecordingURLLoaderClient() = default;
RecordingURLLoaderClient::~RecordingURLLoaderClient() = default;

void RecordingURLLoaderClient::Start(mojom::URLLoaderFactory* factory,
                                     const ResourceRequest& request,
                                     uint32_t options,
                                     int32_t request_id,
                                     bool follow_redirects) {
  follow_redirects_ = follow_redirects;
  factory->CreateLoaderAndStart(loader_.BindNewPipeAndPassReceiver(),
                                request_id, options, request,
                                receiver_.BindNewPipeAndPassRemote(), 0);
  receiver_.set_disconnect_handler(base::BindOnce(
      [](RecordingURLLoaderClient* self) {
        // Losing the pipe after OnComplete is an ordinary end, so only a loss with no status yet
        // is journaled as "closed".
        if (!self->status_) {
          self->closed_ = true;
          self->journal_.push_back("closed");
        }
        self->body_open_ = false;
        self->MaybeDone();
      },
      base::Unretained(this)));
}

void RecordingURLLoaderClient::FollowRedirect() {
  loader_->FollowRedirect({}, net::HttpRequestHeaders(),
                          net::HttpRequestHeaders(), std::nullopt);
}

void RecordingURLLoaderClient::Close() {
  // The watcher goes before the pipe it watches. Resetting receiver_ drops its disconnect handler
  // too, so closing from this side neither journals "closed" nor runs on_done_.
  watcher_.reset();
  body_pipe_.reset();
  loader_.reset();
  receiver_.reset();
}

void RecordingURLLoaderClient::OnReceiveResponse(
    mojom::URLResponseHeadPtr head,
    mojo::ScopedDataPipeConsumerHandle body) {
  journal_.push_back("response");
  head_ = std::move(head);
  body_pipe_ = std::move(body);
  // Without a body pipe body_open_ stays false, so the completion alone can end the load.
  if (!body_pipe_.is_valid()) {
    return;
  }
  body_open_ = true;
  watcher_ = std::make_unique<mojo::SimpleWatcher>(
      mojo::SimpleWatcher::ArmingPolicy::MANUAL);
  watcher_->Watch(
      body_pipe_.pipe(),
      mojo::MOJO_HANDLE_SIGNAL_READABLE | mojo::MOJO_HANDLE_SIGNAL_PEER_CLOSED,
      base::BindRepeating(
          [](base::WeakPtr<RecordingURLLoaderClient> self, mojo::MojoResult,
             mojo::MojoHandleSignals) {
            if (self) {
              self->Drain();
            }
          },
          weak_factory_.GetWeakPtr()));
  watcher_->ArmOrNotify();
}

void RecordingURLLoaderClient::Drain() {
  char buffer[16 * 1024];
  for (;;) {
    size_t size = sizeof(buffer);
    mojo::MojoResult result = body_pipe_.ReadData(buffer, &size);
    if (result == mojo::MOJO_RESULT_OK) {
      body_.append(buffer, size);
      continue;
    }
    // The writer has closed and nothing is left to read. Other failures, such as a pipe that is
    // empty for now, leave the loop and arm the watcher again.
    if (result == mojo::MOJO_RESULT_FAILED_PRECONDITION) {
      body_open_ = false;
      watcher_.reset();
      MaybeDone();
      return;
    }
    break;
  }
  watcher_->ArmOrNotify();
}

void RecordingURLLoaderClient::OnReceiveRedirect(
    const net::RedirectInfo& redirect_info,
    mojom::URLResponseHeadPtr /*head*/) {
  journal_.push_back("redirect " + redirect_info.new_url.spec());
  if (follow_redirects_) {
    FollowRedirect();
  }
}

void RecordingURLLoaderClient::OnComplete(
    const mojom::URLLoaderCompletionStatus& status) {
  journal_.push_back("complete " + std::to_string(status.error_code));
  status_ = status;
  MaybeDone();
}

void RecordingURLLoaderClient::MaybeDone() {
  // For example, an OnComplete that arrives while body_open_ is set returns here, and Drain's call
  // at the end of the body gets through. done_ keeps a later call from finishing twice.
  if (done_ || body_open_ || (!status_ && !closed_)) {
    return;
  }
  done_ = true;
  if (on_done_) {
    std::move(on_done_).Run();
  }
}

}  // namespace network
