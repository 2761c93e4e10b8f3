#ifndef PLATFORM_BLINK_RENDERER_FRAME_PIECE_LOAD_H_
#define PLATFORM_BLINK_RENDERER_FRAME_PIECE_LOAD_H_

#include <memory>
#include <string>
#include <string_view>

#include "platform/base/functional/callback.h"
#include "platform/blink/renderer/page_fetch.h"
#include "platform/network/public/cpp/simple_url_loader.h"

namespace blink {

class WebLocalFrame;

// One fetch through a frame's subresource factories, from its document's
// origin, whose body is handed over piece by piece for someone on another
// thread (a dedicated worker): each piece waits until `Read()`, and the
// connection is not read meanwhile. Main thread; deleting it cancels the
// load in the browser.
class FramePieceLoad : public network::SimpleURLLoaderStreamConsumer {
 public:
  struct Callbacks {
    Callbacks();
    Callbacks(Callbacks&&);
    Callbacks& operator=(Callbacks&&);
    ~Callbacks();
    // The head as the page may see it; a failure before it has `error`.
    base::OnceCallback<void(FetchAnswer)> head;
    base::RepeatingCallback<void(std::string)> piece;
    // After the last piece: whether the whole body came.
    base::OnceCallback<void(bool)> end;
  };

  // Null when the load is refused at once (see PageFetch::StartFrameLoad):
  // `head` has heard the failure then.
  static std::unique_ptr<FramePieceLoad> Start(WebLocalFrame* frame,
                                               FetchParams params,
                                               Callbacks callbacks);
  FramePieceLoad(const FramePieceLoad&) = delete;
  FramePieceLoad& operator=(const FramePieceLoad&) = delete;
  ~FramePieceLoad() override;

  // The reader took the last piece and wants the next.
  void Read();

  // The load, for its timing; null once it went.
  const network::SimpleURLLoader* loader() const { return loader_.get(); }

  // network::SimpleURLLoaderStreamConsumer:
  void OnDataReceived(std::string_view data, base::OnceClosure resume) override;
  void OnComplete(bool success) override;
  void OnRetry(base::OnceClosure /*start_retry*/) override {}

 private:
  explicit FramePieceLoad(Callbacks callbacks);

  Callbacks callbacks_;
  std::unique_ptr<network::SimpleURLLoader> loader_;
  // The loader's go-ahead for the next piece, until the reader asks.
  base::OnceClosure resume_;
  bool net_paused_ = false;
  bool head_given_ = false;
  base::WeakPtrFactory<FramePieceLoad> weak_factory_{this};
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_FRAME_PIECE_LOAD_H_
