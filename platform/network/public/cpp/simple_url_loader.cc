/*
 * Runs one network load on a factory and hands its body to a single receiver, either collected
 * into a string or passed on piece by piece. Starting the load binds two pipes, one to steer the
 * loader and one on which it reports redirects, the response, upload progress and completion. The
 * end of the body and the completion status arrive separately and in either order, so the result
 * waits until both are in and no piece is still with the consumer. Options, headers and callbacks
 * belong before the start, since the request is handed to the factory there. User callbacks may
 * delete the loader, so code that goes on after one first checks a weak pointer or touches no
 * members.
 */
#include "platform/network/public/cpp/simple_url_loader.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/net/url_request/redirect_util.h"

namespace network {

// static
std::unique_ptr<SimpleURLLoader> SimpleURLLoader::Create(
    std::unique_ptr<ResourceRequest> request,
    int32_t traffic_annotation) {
  return std::unique_ptr<SimpleURLLoader>(
      new SimpleURLLoader(std::move(request), traffic_annotation));
}

SimpleURLLoader::SimpleURLLoader(std::unique_ptr<ResourceRequest> request,
                                 int32_t traffic_annotation)
    : request_(std::move(request)), traffic_annotation_(traffic_annotation) {
  // Reads the member because the parameter has already been moved from; the request must not be
  // null. Redirects later overwrite the request's URL, so the first one is kept here.
  timing_.initial_url = request_->url;
}

SimpleURLLoader::~SimpleURLLoader() = default;

void SimpleURLLoader::PauseReadingBodyFromNet() {
  // Does nothing before the start or after the end, when no loader is bound.
  if (loader_) {
    loader_->PauseReadingBodyFromNet();
  }
}

void SimpleURLLoader::ResumeReadingBodyFromNet() {
  if (loader_) {
    loader_->ResumeReadingBodyFromNet();
  }
}

void SimpleURLLoader::SetOnResponseStartedCallback(
    ResponseStartedCallback callback) {
  on_response_started_ = std::move(callback);
}

void SimpleURLLoader::SetOnRedirectCallback(OnRedirectCallback callback) {
  on_redirect_ = std::move(callback);
}

void SimpleURLLoader::SetOnUploadProgressCallback(
    UploadProgressCallback callback) {
  on_upload_progress_ = std::move(callback);
  // The flag travels in the request, so setting the callback after the start does not turn reports
  // on for that load.
  request_->enable_upload_progress = !on_upload_progress_.is_null();
}

void SimpleURLLoader::SetOnDownloadProgressCallback(
    DownloadProgressCallback callback) {
  on_download_progress_ = std::move(callback);
}

void SimpleURLLoader::AttachStringForUpload(std::string_view body,
                                            std::string_view content_type) {
  auto upload = base::MakeRefCounted<ResourceRequestBody>();
  upload->AppendBytes(std::vector<uint8_t>(body.begin(), body.end()));
  // The request's method stays as it is; a caller that wants POST has to set it.
  request_->request_body = std::move(upload);
  request_->headers.SetHeader("Content-Type", content_type);
}

void SimpleURLLoader::DownloadToString(mojom::URLLoaderFactory* factory,
                                       BodyAsStringCallback callback) {
  on_string_ = std::move(callback);
  Start(factory);
}

void SimpleURLLoader::DownloadAsStream(
    mojom::URLLoaderFactory* factory,
    SimpleURLLoaderStreamConsumer* consumer) {
  // A set consumer is what switches reading from filling the string to delivering pieces, so it
  // has to be in place before the load starts.
  consumer_ = consumer;
  Start(factory);
}

void SimpleURLLoader::Start(mojom::URLLoaderFactory* factory) {
  // Ids unique in the process let a factory's header client tell its
  // loads apart.
  static std::atomic<int32_t> next_request_id{1};
  timing_.start = base::TimeTicks::Now();
  factory->CreateLoaderAndStart(loader_.BindNewPipeAndPassReceiver(),
                                next_request_id++, factory_options_, *request_,
                                client_receiver_.BindNewPipeAndPassRemote(),
                                traffic_annotation_);
  // A loader that goes away unanswered failed the load.
  client_receiver_.set_disconnect_handler(base::BindOnce(
      [](SimpleURLLoader* self) {
        // After a completion the closing pipe means nothing: the body may still be draining, and
        // its end finishes the load.
        if (!self->completed_) {
          self->completed_ = true;
          self->completion_error_ = net::ERR_FAILED;
          self->body_done_ = true;
          self->MaybeFinish();
        }
      },
      base::Unretained(this)));
}

void SimpleURLLoader::OnReceiveResponse(
    mojom::URLResponseHeadPtr head,
    mojo::ScopedDataPipeConsumerHandle body) {
  timing_.response_start = base::TimeTicks::Now();
  head_ = std::move(head);
  body_pipe_ = std::move(body);
  base::WeakPtr<SimpleURLLoader> self = weak_factory_.GetWeakPtr();
  if (on_response_started_) {
    std::move(on_response_started_).Run(request_->url, *head_);
    if (!self) {
      return;
    }
  }
  // A head without a status line (a file's, say) is no HTTP error.
  const int status = head_->headers ? head_->headers->response_code() : 0;
  // Integer division keeps the whole 2xx class: 204 / 100 is 2 and passes, 304 / 100 is 3 and
  // fails. The failure skips the wait for completion and drops the body unread.
  if (!allow_http_errors_ && status > 0 && status / 100 != 2) {
    body_pipe_.reset();
    Finish(net::ERR_HTTP_RESPONSE_CODE_FAILURE);
    return;
  }
  if (!body_pipe_.is_valid()) {
    body_done_ = true;
    MaybeFinish();
    return;
  }
  // Manual arming means no notification comes until the reader asks for one, which keeps further
  // reads from starting while a consumer holds a piece.
  body_watcher_ = std::make_unique<mojo::SimpleWatcher>(
      mojo::SimpleWatcher::ArmingPolicy::MANUAL);
  body_watcher_->Watch(
      body_pipe_.pipe(),
      mojo::MOJO_HANDLE_SIGNAL_READABLE | mojo::MOJO_HANDLE_SIGNAL_PEER_CLOSED,
      base::BindRepeating(
          [](base::WeakPtr<SimpleURLLoader> loader, mojo::MojoResult,
             mojo::MojoHandleSignals) {
            if (loader) {
              loader->OnBodyReadable();
            }
          },
          weak_factory_.GetWeakPtr()));
  // What came with the head is read at once, in the head's task; the
  // watcher waits for the rest.
  OnBodyReadable();
}

void SimpleURLLoader::OnBodyReadable() {
  // Chunks are taken as they were written: the first one whole, without a
  // copy, the next ones behind it.
  std::vector<uint8_t> piece;
  size_t received = 0;
  for (;;) {
    std::vector<uint8_t> chunk;
    mojo::MojoResult result = body_pipe_.ReadChunk(&chunk);
    if (result == mojo::MOJO_RESULT_OK) {
      received += chunk.size();
      if (!consumer_) {
        body_.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
        continue;
      }
      if (piece.empty()) {
        // Asks how much is still queued so the piece can grow in one allocation: a first chunk of
        // 1,000 bytes with 3,000 queued reserves 4,000, if that is within the cap. The cap is
        // twice the limit because the last chunk added may carry the piece past it.
        size_t queued = 0;
        body_pipe_.ReadData(nullptr, &queued, mojo::MOJO_READ_DATA_FLAG_QUERY);
        piece = std::move(chunk);
        if (queued > 0 && piece.size() < kMaxStreamPieceBytes) {
          piece.reserve(
              std::min(piece.size() + queued, kMaxStreamPieceBytes * 2));
        }
      } else {
        piece.insert(piece.end(), chunk.begin(), chunk.end());
      }
      // A consumer gets what the pipe holds now as one piece, up to about
      // what a full pipe holds, and with it the end of the body when that
      // came too.
      if (piece.size() >= kMaxStreamPieceBytes) {
        break;
      }
      continue;
    }
    // The writer has closed and nothing is left to read, so this is the end of the body. Other
    // results, such as an empty pipe that is still open, just end this round.
    if (result == mojo::MOJO_RESULT_FAILED_PRECONDITION) {
      body_done_ = true;
    }
    break;
  }
  if (received > 0 && on_download_progress_) {
    // The total grows only while a progress callback is set.
    body_received_ += received;
    base::WeakPtr<SimpleURLLoader> self = weak_factory_.GetWeakPtr();
    on_download_progress_.Run(body_received_);
    if (!self) {
      return;
    }
  }
  if (consumer_ && !piece.empty()) {
    // Set before the call, since the consumer may run the callback at once and that clears the
    // flag. Returning without arming the watcher holds back reading until the piece is taken.
    piece_in_consumer_ = true;
    consumer_->OnDataPieceReceived(
        std::move(piece), base::BindOnce(&SimpleURLLoader::OnPieceTaken,
                                         weak_factory_.GetWeakPtr()));
    return;
  }
  if (body_done_) {
    body_watcher_.reset();
    MaybeFinish();
    return;
  }
  // Notifies even if data is already waiting, as after a round that stopped at the piece limit.
  body_watcher_->ArmOrNotify();
}

void SimpleURLLoader::OnPieceTaken() {
  piece_in_consumer_ = false;
  if (body_done_) {
    body_watcher_.reset();
    // In a task of its own, as when the watcher tells of the end: the
    // consumer hears of completion after the call that took the piece.
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, base::BindOnce(&SimpleURLLoader::MaybeFinish,
                                  weak_factory_.GetWeakPtr()));
    return;
  }
  body_watcher_->ArmOrNotify();
}

void SimpleURLLoader::OnReceiveRedirect(const net::RedirectInfo& redirect_info,
                                        mojom::URLResponseHeadPtr head) {
  timing_.last_redirect = base::TimeTicks::Now();
  ++timing_.redirects;
  std::string allowed;
  if (head && head->headers) {
    head->headers->GetNormalizedHeader("Timing-Allow-Origin", &allowed);
  }
  // Records the URL being left, so this must come before the request takes the new one.
  timing_.redirected_from.push_back({request_->url, std::move(allowed)});
  std::vector<std::string> removed;
  if (on_redirect_) {
    base::WeakPtr<SimpleURLLoader> self = weak_factory_.GetWeakPtr();
    on_redirect_.Run(request_->url, redirect_info, *head, &removed);
    if (!self) {
      return;
    }
  }
  for (const std::string& name : removed) {
    request_->headers.RemoveHeader(name);
  }
  bool clear_body = false;
  // Compares the old URL and method with the new ones, so it has to run before they are
  // overwritten below. The removed names are already gone from the headers, hence no list here.
  net::RedirectUtil::UpdateHttpRequest(
      request_->url, request_->method, redirect_info, std::nullopt,
      std::nullopt, &request_->headers, &clear_body);
  if (clear_body) {
    request_->request_body = nullptr;
  }
  request_->url = redirect_info.new_url;
  request_->method = redirect_info.new_method;
  request_->site_for_cookies = redirect_info.new_site_for_cookies;
  request_->referrer = GURL(redirect_info.new_referrer);
  // The loader gets the same removed names, so its headers lose what the local copy lost.
  loader_->FollowRedirect(removed, net::HttpRequestHeaders(),
                          net::HttpRequestHeaders(), std::nullopt);
}

void SimpleURLLoader::OnUploadProgress(int64_t position,
                                       int64_t total,
                                       OnUploadProgressCallback ack) {
  // Acknowledged first: the callback may delete this loader.
  std::move(ack).Run();
  // Negative numbers would turn into huge ones in the unsigned casts, so such reports are not
  // passed on.
  if (on_upload_progress_ && position >= 0 && total >= 0) {
    on_upload_progress_.Run(static_cast<uint64_t>(position),
                            static_cast<uint64_t>(total));
  }
}

void SimpleURLLoader::OnComplete(
    const mojom::URLLoaderCompletionStatus& status) {
  completed_ = true;
  completion_error_ = status.error_code;
  timing_.encoded_data_length = status.encoded_data_length;
  timing_.encoded_body_length = status.encoded_body_length;
  timing_.decoded_body_length = status.decoded_body_length;
  // Without a head no body will come, and after an error the rest is not awaited. A successful
  // load with a head still waits for its pipe to be read to the end.
  if (!head_ || status.error_code != net::OK) {
    body_done_ = true;
  }
  MaybeFinish();
}

void SimpleURLLoader::MaybeFinish() {
  // An error other than -1 means the result is already out, which stops a late or posted call from
  // reporting twice.
  if (!completed_ || !body_done_ || piece_in_consumer_ || net_error_ != -1) {
    return;
  }
  Finish(completion_error_);
}

void SimpleURLLoader::Finish(int error) {
  // State is recorded and the pipes are closed before the receiver hears the result, because it
  // may delete this loader; nothing here touches a member afterwards. On an error the string
  // callback gets null, even if part of the body had arrived.
  net_error_ = error;
  timing_.end = base::TimeTicks::Now();
  body_watcher_.reset();
  loader_.reset();
  client_receiver_.reset();
  if (consumer_) {
    consumer_->OnComplete(error == net::OK);
    return;
  }
  if (on_string_) {
    std::move(on_string_)
        .Run(error == net::OK ? std::make_unique<std::string>(std::move(body_))
                              : nullptr);
  }
}

}  // namespace network
