/*
 * Streams one fetch made for a frame to a reader, a piece at a time. `Start` sends the head, or a
 * failure in its place, to `head`; the body then goes back and forth between `OnDataReceived`,
 * which hands over a piece and pauses the network, and `Read`, which lets both go on. `OnComplete`
 * ends it through `end`, or through `head` if no head came.
 */
#include "platform/blink/renderer/frame_piece_load.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/blink/public/common/loader/url_loader_factory_bundle.h"
#include "platform/blink/renderer/web_local_frame.h"

namespace blink {

FramePieceLoad::Callbacks::Callbacks() = default;
FramePieceLoad::Callbacks::Callbacks(Callbacks&&) = default;
FramePieceLoad::Callbacks& FramePieceLoad::Callbacks::operator=(Callbacks&&) =
    default;
FramePieceLoad::Callbacks::~Callbacks() = default;

FramePieceLoad::FramePieceLoad(Callbacks callbacks)
    : callbacks_(std::move(callbacks)) {}

// Members go in reverse order: the weak pointers are void before the loader goes, and the loader
// before the callbacks.
FramePieceLoad::~FramePieceLoad() = default;

// static
std::unique_ptr<FramePieceLoad> FramePieceLoad::Start(WebLocalFrame* frame,
                                                      FetchParams params,
                                                      Callbacks callbacks) {
  int32_t mode = 0;
  std::unique_ptr<network::ResourceRequest> request =
      PageFetch::MakeFrameRequest(frame, std::move(params), &mode);
  if (!request) {
    FetchAnswer failed;
    failed.error = "Failed to fetch";
    // Runs before `Start` returns, so the caller hears the failure while it has no load yet.
    std::move(callbacks.head).Run(std::move(failed));
    return nullptr;
  }
  std::unique_ptr<FramePieceLoad> load(
      new FramePieceLoad(std::move(callbacks)));
  load->loader_ = network::SimpleURLLoader::Create(std::move(request), 0);
  // A 404, say, still gives a head and a body instead of ending as a failed load.
  load->loader_->SetAllowHttpErrorResults(true);
  load->loader_->SetOnResponseStartedCallback(base::BindOnce(
      [](base::WeakPtr<FramePieceLoad> load, GURL document_url, int32_t mode,
         const GURL& final_url, const network::mojom::URLResponseHead& head) {
        if (!load || !load->callbacks_.head) {
          return;
        }
        load->head_given_ = true;
        std::move(load->callbacks_.head)
            .Run(PageFetch::HeadAnswer(document_url, mode, final_url, &head));
      },
      load->weak_factory_.GetWeakPtr(), frame->GetDocumentUrl(), mode));
  // The loader keeps a plain pointer to its consumer; it holds because the load owns the loader.
  load->loader_->DownloadAsStream(frame->subresource_loader_factories(),
                                  load.get());
  return load;
}

void FramePieceLoad::Read() {
  if (net_paused_) {
    net_paused_ = false;
    loader_->ResumeReadingBodyFromNet();
  }
  // The move empties `resume_`, so a second `Read` before the next piece does nothing.
  if (resume_) {
    // Later, not from inside the loader's hand-over of the piece before.
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, std::move(resume_));
  }
}

void FramePieceLoad::OnDataReceived(std::string_view data,
                                    base::OnceClosure resume) {
  resume_ = std::move(resume);
  // The reader is a thread away: the connection waits until it took the
  // piece, so what waits for it stays the pipes' worth however slow it is.
  if (!net_paused_) {
    net_paused_ = true;
    loader_->PauseReadingBodyFromNet();
  }
  // `data` is only a view, so the piece gets its own copy.
  callbacks_.piece.Run(std::string(data));
}

void FramePieceLoad::OnComplete(bool success) {
  if (!head_given_) {
    head_given_ = true;
    if (callbacks_.head) {
      FetchAnswer failed;
      failed.error = "Failed to fetch";
      std::move(callbacks_.head).Run(std::move(failed));
    }
    // `end` stays unrun here: a reader that got no head hears of the failure once, from `head`.
    return;
  }
  if (callbacks_.end) {
    std::move(callbacks_.end).Run(success);
  }
}

}  // namespace blink
