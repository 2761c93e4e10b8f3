#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_DOWNLOAD_ITEM_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_DOWNLOAD_ITEM_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/observer_list_types.h"
#include "platform/base/supports_user_data.h"
#include "platform/base/time/time.h"
#include "platform/network/url/gurl.h"

namespace content {
class WebContents;
}

namespace download {

// The engine's values: scripts and stored facts carry them as numbers.
enum class DownloadState : int32_t {
  kInProgress = 0,
  kComplete = 1,
  kCancelled = 2,
  kInterrupted = 3,
};

// Why a download stopped; 0 while nothing went wrong.
enum DownloadInterruptReason : int32_t {
  kInterruptReasonNone = 0,
  kInterruptReasonFileFailed = 1,
  kInterruptReasonFileAccessDenied = 2,
  kInterruptReasonFileTooShort = 13,
  kInterruptReasonNetworkFailed = 20,
  kInterruptReasonNetworkTimeout = 21,
  kInterruptReasonNetworkDisconnected = 22,
  kInterruptReasonServerFailed = 30,
  kInterruptReasonServerNoRange = 31,
  kInterruptReasonServerBadContent = 33,
  kInterruptReasonServerUnauthorized = 34,
  kInterruptReasonServerForbidden = 36,
  kInterruptReasonServerUnreachable = 37,
  kInterruptReasonUserCanceled = 40,
  kInterruptReasonUserShutdown = 41,
};

// 0: nothing found dangerous (no danger checks are made).
using DownloadDangerType = int32_t;

inline constexpr uint32_t kInvalidDownloadId = 0;

// One download of a browser context's manager: its facts, its state and
// the transfer behind it. The manager owns it; `Remove` deletes it.
// Lives on the UI thread.
class DownloadItem : public base::SupportsUserData {
 public:
  class Observer : public base::CheckedObserver {
   public:
    virtual void OnDownloadUpdated(DownloadItem* /*item*/) {}
    // The item is about to be deleted; observers stop observing.
    virtual void OnDownloadDestroyed(DownloadItem* /*item*/) {}
  };

  ~DownloadItem() override = default;

  virtual void AddObserver(Observer* observer) = 0;
  virtual void RemoveObserver(Observer* observer) = 0;

  // Holds the transfer: no byte is read until `Resume`.
  virtual void Pause() = 0;
  virtual bool IsPaused() const = 0;
  // Goes on after a pause, or starts again after an interruption, from
  // the received bytes when the server allows.
  virtual void Resume(bool user_resume) = 0;
  virtual bool CanResume() const = 0;
  // Stops the transfer and deletes the partial file.
  virtual void Cancel(bool user_cancel) = 0;
  // Cancels an unfinished download and deletes the item.
  virtual void Remove() = 0;

  virtual uint32_t GetId() const = 0;
  virtual const std::string& GetGuid() const = 0;
  virtual DownloadState GetState() const = 0;
  virtual DownloadInterruptReason GetLastReason() const = 0;
  // Complete, cancelled, or interrupted with no way to resume.
  virtual bool IsDone() const = 0;
  virtual bool IsSavePackageDownload() const = 0;

  virtual int64_t CurrentSpeed() const = 0;
  virtual int64_t GetReceivedBytes() const = 0;
  // 0 when the server did not say.
  virtual int64_t GetTotalBytes() const = 0;
  // -1 when the total is unknown.
  virtual int PercentComplete() const = 0;

  // The last URL of the chain; empty for an empty chain.
  virtual const GURL& GetURL() const = 0;
  virtual const std::vector<GURL>& GetUrlChain() const = 0;
  virtual const std::string& GetMimeType() const = 0;
  virtual bool HasUserGesture() const = 0;
  virtual const std::string& GetContentDisposition() const = 0;
  virtual const std::string& GetSuggestedFilename() const = 0;
  virtual const std::string& GetLastModifiedTime() const = 0;
  virtual const std::string& GetETag() const = 0;
  virtual base::Time GetStartTime() const = 0;
  virtual base::Time GetEndTime() const = 0;
  virtual DownloadDangerType GetDangerType() const = 0;

  // Where the bytes are written now, and where the file ends up.
  virtual const base::FilePath& GetFullPath() const = 0;
  virtual const base::FilePath& GetTargetFilePath() const = 0;
  // Set by the engine to skip target determination; empty for none.
  virtual const base::FilePath& GetForcedFilePath() const = 0;

  // The contents whose page started the download, or null.
  virtual content::WebContents* GetWebContents() const = 0;
};

}  // namespace download

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_DOWNLOAD_ITEM_H_
