#ifndef PLATFORM_CONTENT_BROWSER_FILE_CHOOSER_HOST_H_
#define PLATFORM_CONTENT_BROWSER_FILE_CHOOSER_HOST_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/public/common/file_chooser/file_chooser_ipc.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/receiver.h"

namespace content {

class RenderFrameHost;

// A frame's file inputs, browser end: a chooser goes to the delegate of
// the frame's contents, one at a time (another one meanwhile is cancelled);
// each file it answers with becomes readable by the frame's process, and
// only those. Reads run on the thread pool. Owned by its frame host; lives
// on the UI thread.
class FileChooserHostImpl : public blink::mojom::FileChooserHost {
 public:
  FileChooserHostImpl(
      RenderFrameHost* frame,
      mojo::PendingReceiver<blink::mojom::FileChooserHost> receiver);
  FileChooserHostImpl(const FileChooserHostImpl&) = delete;
  FileChooserHostImpl& operator=(const FileChooserHostImpl&) = delete;
  ~FileChooserHostImpl() override;

  // blink::mojom::FileChooserHost:
  void OpenFileChooser(const blink::mojom::FileChooserParams& params,
                       OpenCallback callback) override;
  void ReadChosenFile(const std::string& path, ReadCallback callback) override;
  using blink::mojom::FileChooserHost::ReadChosenFile;

 private:
  class Listener;

  // The listener's answer: grants the files, then replies.
  void OnChosen(OpenCallback callback,
                bool chosen,
                std::vector<blink::mojom::ChosenFile> files);

  const int process_id_;
  const int routing_id_;
  bool choosing_ = false;
  mojo::Receiver<blink::mojom::FileChooserHost> receiver_{this};
  base::WeakPtrFactory<FileChooserHostImpl> weak_factory_{this};
};

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_FILE_CHOOSER_HOST_H_
