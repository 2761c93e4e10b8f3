#ifndef PLATFORM_CONTENT_BROWSER_DOWNLOAD_DOWNLOAD_ITEM_IMPL_H_
#define PLATFORM_CONTENT_BROWSER_DOWNLOAD_DOWNLOAD_ITEM_IMPL_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/observer_list.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/time/time.h"
#include "platform/content/public/browser/download_item.h"
#include "platform/content/public/browser/download_manager.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/public/cpp/simple_url_loader.h"
#include "platform/network/public/mojom/url_loader.h"

namespace content {

class DownloadFileSink;

// One download: its facts, its state, and the load that fills its file.
// The body goes through the context's network context; each piece is
// written on a blocking sequence before the next is taken, so a pause
// holds the transfer by back-pressure. Bytes go to the intermediate path
// until completion renames them onto the target. Owned by its manager.
// Lives on the UI thread.
class DownloadItemImpl : public download::DownloadItem,
                         public network::SimpleURLLoaderStreamConsumer {
 public:
  // A download of a URL, not yet announced; `Start` loads it.
  DownloadItemImpl(DownloadManager* manager,
                   uint32_t id,
                   DownloadUrlParameters parameters);
  // A download from kept facts, in the state they give.
  DownloadItemImpl(DownloadManager* manager, DownloadCreateInfo info);
  ~DownloadItemImpl() override;

  // Sends the request; the manager is told when the item is to be
  // announced.
  void Start(base::OnceClosure announce);
  // Interrupts a running download, keeping its partial file.
  void OnManagerShutdown();

  // download::DownloadItem:
  void AddObserver(Observer* observer) override;
  void RemoveObserver(Observer* observer) override;
  void Pause() override;
  bool IsPaused() const override;
  void Resume(bool user_resume) override;
  bool CanResume() const override;
  void Cancel(bool user_cancel) override;
  void Remove() override;
  uint32_t GetId() const override;
  const std::string& GetGuid() const override;
  download::DownloadState GetState() const override;
  download::DownloadInterruptReason GetLastReason() const override;
  bool IsDone() const override;
  bool IsSavePackageDownload() const override;
  int64_t CurrentSpeed() const override;
  int64_t GetReceivedBytes() const override;
  int64_t GetTotalBytes() const override;
  int PercentComplete() const override;
  const GURL& GetURL() const override;
  const std::vector<GURL>& GetUrlChain() const override;
  const std::string& GetMimeType() const override;
  bool HasUserGesture() const override;
  const std::string& GetContentDisposition() const override;
  const std::string& GetSuggestedFilename() const override;
  const std::string& GetLastModifiedTime() const override;
  const std::string& GetETag() const override;
  base::Time GetStartTime() const override;
  base::Time GetEndTime() const override;
  download::DownloadDangerType GetDangerType() const override;
  const base::FilePath& GetFullPath() const override;
  const base::FilePath& GetTargetFilePath() const override;
  const base::FilePath& GetForcedFilePath() const override;
  WebContents* GetWebContents() const override;

  // network::SimpleURLLoaderStreamConsumer:
  void OnDataReceived(std::string_view data, base::OnceClosure resume) override;
  void OnComplete(bool success) override;
  void OnRetry(base::OnceClosure start_retry) override;

 private:
  void SendRequest();
  void HandleResponseStarted(const GURL& final_url,
                             const network::mojom::URLResponseHead& head);
  // False when the response cannot go on (the item was interrupted).
  bool TakeResponseFacts(const network::mojom::URLResponseHead& head);
  void AnnounceOnce();
  void HandleTarget(DownloadTargetInfo target);
  void OpenFile();
  void HandleFileOpened(download::DownloadInterruptReason reason);
  void WriteNextPiece();
  void HandlePieceWritten(bool written);
  void MaybeFinish();
  void HandleRenamed(bool renamed);
  void Interrupt(download::DownloadInterruptReason reason);
  // Stops the load and closes the file; deletes it when asked.
  void StopTransfer(bool delete_file);
  void NotifyUpdated();

  DownloadManager* manager_;  // Owns this item.
  const uint32_t id_;
  std::string guid_;
  std::vector<GURL> url_chain_;
  std::vector<std::pair<std::string, std::string>> request_headers_;
  GURL referrer_;
  int32_t traffic_annotation_ = 0;
  bool has_user_gesture_ = false;
  std::string suggested_name_;
  base::WeakPtr<WebContents> web_contents_;

  std::string mime_type_;
  std::string content_disposition_;
  std::string etag_;
  std::string last_modified_;
  base::Time start_time_;
  base::Time end_time_;
  base::TimeTicks transfer_start_;
  int64_t transfer_start_bytes_ = 0;
  int64_t received_bytes_ = 0;
  int64_t total_bytes_ = 0;
  download::DownloadState state_ = download::DownloadState::kInProgress;
  download::DownloadInterruptReason reason_ = download::kInterruptReasonNone;
  bool paused_ = false;
  base::FilePath full_path_;
  base::FilePath target_path_;
  base::FilePath forced_path_;

  base::OnceClosure announce_;
  bool announced_ = false;
  bool asking_target_ = false;
  // The response restarts the file rather than appending to it.
  bool restart_file_ = true;
  bool file_open_ = false;
  bool opening_file_ = false;
  bool write_in_flight_ = false;
  int64_t in_flight_size_ = 0;
  bool load_complete_ = false;
  bool load_success_ = false;
  bool finishing_ = false;
  std::string pending_piece_;
  base::OnceClosure pending_resume_;

  mojo::Remote<network::mojom::URLLoaderFactory> factory_;
  std::unique_ptr<network::SimpleURLLoader> loader_;
  scoped_refptr<base::SequencedTaskRunner> file_runner_;
  // Used and deleted on `file_runner_` only.
  DownloadFileSink* sink_ = nullptr;
  base::ObserverList<Observer> observers_;
  base::WeakPtrFactory<DownloadItemImpl> weak_factory_{this};
};

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_DOWNLOAD_DOWNLOAD_ITEM_IMPL_H_
