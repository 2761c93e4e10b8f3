#ifndef SRC_SESSION_APP_DOWNLOAD_MANAGER_DELEGATE_H_
#define SRC_SESSION_APP_DOWNLOAD_MANAGER_DELEGATE_H_

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/content/public/browser/download_manager.h"
#include "platform/win/windows_types.h"

namespace content {
class WebContents;
}

namespace vireo {

class AppBrowserContext;

// Places each download of one browser context: at the save path the
// application set on its item, else where the user picks in a save dialog
// that starts at a generated name in the last used or the default folder.
// The bytes go to the target plus a fixed suffix until completion. Hands
// out the process's download ids. A service of its context, attached on
// the context's first session. Lives on the UI thread.
class AppDownloadManagerDelegate : public content::DownloadManagerDelegate,
                                   public content::KeyedService {
 public:
  // Where the bytes wait for completion, beside the target.
  static constexpr char kIntermediateSuffix[] = ".vdownload";

  // Makes the context's delegate when it has none, and sets it on the
  // context's manager.
  static void AttachTo(AppBrowserContext* browser_context);

  // The window showing a page's contents, or null. The contents module sits
  // above sessions and hands it over when it registers.
  using OwnerWindowGetter = HWND (*)(content::WebContents* web_contents);
  static void SetOwnerWindowGetter(OwnerWindowGetter getter);

  explicit AppDownloadManagerDelegate(AppBrowserContext* browser_context);
  AppDownloadManagerDelegate(const AppDownloadManagerDelegate&) = delete;
  AppDownloadManagerDelegate& operator=(const AppDownloadManagerDelegate&) =
      delete;
  ~AppDownloadManagerDelegate() override;

  // The description of a save dialog's filter for `extension` (no dot):
  // the file type's name in the registry, else the built-in "<EXT> File".
  static std::string DescribeExtension(const std::string& extension);

  // Runs `hook` on the UI thread each time an item's default name starts
  // being made (the dialog waits for it); a null hook, the default, runs
  // nothing.
  using NameGenerationHook =
      base::RepeatingCallback<void(download::DownloadItem* item)>;
  static void SetNameGenerationHookForTesting(NameGenerationHook hook);

  // content::DownloadManagerDelegate:
  bool DetermineDownloadTarget(
      download::DownloadItem* item,
      content::DownloadTargetCallback* callback) override;
  void GetNextId(content::DownloadIdCallback callback) override;

  // content::KeyedService:
  void Shutdown() override;

 private:
  void ShowSaveDialog(uint32_t id,
                      content::DownloadTargetCallback callback,
                      base::FilePath generated);
  void OnSaveDialogDone(uint32_t id,
                        content::DownloadTargetCallback callback,
                        std::optional<base::FilePath> chosen);

  AppBrowserContext* browser_context_;  // Owns this service.
  content::DownloadManager* manager_;   // Of the context; null once shut down.
  base::FilePath last_directory_;
  base::WeakPtrFactory<AppDownloadManagerDelegate> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_SESSION_APP_DOWNLOAD_MANAGER_DELEGATE_H_
