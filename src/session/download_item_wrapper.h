#ifndef SRC_SESSION_DOWNLOAD_ITEM_WRAPPER_H_
#define SRC_SESSION_DOWNLOAD_ITEM_WRAPPER_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>

#include <string>
#include <utility>

#include "platform/base/files/file_path.h"
#include "platform/base/memory/raw_ptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/content/public/browser/download_item.h"
#include "platform/gin/arguments.h"
#include "platform/gin/wrapper_info.h"
#include "src/bridge/wrapped_object_base.h"
#include "src/win/file_dialog_settings.h"

namespace vireo {

// The script's object of one engine download: progress, control, and the
// save path and save-dialog settings the download manager's delegate reads.
// Pinned from creation until the download is done or the engine item
// goes; when its wrapper is collected with the item still there, the item
// is removed. At most one per item. Lives on the UI thread.
class DownloadItemWrapper : public WrappedObjectBase,
                            public download::DownloadItem::Observer {
 public:
  static gin::WrapperInfo kWrapperInfo;
  static const char kUserDataKey;

  using Created = std::pair<v8::Local<v8::Object>, DownloadItemWrapper*>;

  // The item's object, made (and pinned) when it has none; both members
  // empty when no wrapper can be had.
  static Created GetOrCreate(v8::Isolate* isolate,
                             download::DownloadItem* item);
  // The item's object, or null; never makes one.
  static DownloadItemWrapper* Lookup(download::DownloadItem* item);

  // The dialog module sits above sessions: it hands over the readers of
  // its settings objects. Without them the dialog options are refused.
  using DialogSettingsReader = bool (*)(v8::Isolate* isolate,
                                        v8::Local<v8::Value> value,
                                        FileDialogSettings* out);
  using DialogSettingsWriter =
      v8::Local<v8::Value> (*)(v8::Isolate* isolate,
                               const FileDialogSettings& settings);
  static void SetDialogSettingsConverters(DialogSettingsReader reader,
                                          DialogSettingsWriter writer);

  DownloadItemWrapper(const DownloadItemWrapper&) = delete;
  DownloadItemWrapper& operator=(const DownloadItemWrapper&) = delete;

  // Stored only: no check, no effect on the item.
  void SetSavePath(const base::FilePath& path);
  base::FilePath GetSavePath() const { return save_path_; }
  FileDialogSettings GetSaveDialogOptions() const { return dialog_settings_; }
  void StoreSaveDialogOptions(const FileDialogSettings& settings);

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

  // download::DownloadItem::Observer:
  void OnDownloadUpdated(download::DownloadItem* item) override;
  void OnDownloadDestroyed(download::DownloadItem* item) override;

 private:
  DownloadItemWrapper(v8::Isolate* isolate, download::DownloadItem* item);
  ~DownloadItemWrapper() override;

  void Pin(v8::Isolate* isolate);
  void Unpin();
  // The item, or null with the item-gone error thrown.
  download::DownloadItem* ItemOrThrow(v8::Isolate* isolate);

  // Script methods.
  void PauseItem(v8::Isolate* isolate);
  bool IsPausedItem(v8::Isolate* isolate);
  void ResumeItem(v8::Isolate* isolate);
  bool CanResumeItem(v8::Isolate* isolate);
  void CancelItem(v8::Isolate* isolate);
  double GetCurrentSpeed(v8::Isolate* isolate);
  double GetReceivedBytes(v8::Isolate* isolate);
  double GetTotalBytes(v8::Isolate* isolate);
  int32_t GetPercentComplete(v8::Isolate* isolate);
  std::string GetMimeType(v8::Isolate* isolate);
  bool HasUserGesture(v8::Isolate* isolate);
  std::string GetFilename(v8::Isolate* isolate);
  std::string GetContentDisposition(v8::Isolate* isolate);
  std::string GetUrl(v8::Isolate* isolate);
  v8::Local<v8::Value> GetUrlChain(v8::Isolate* isolate);
  std::string GetStateText(v8::Isolate* isolate);
  bool IsDoneItem(v8::Isolate* isolate);
  void SetSavePathFromScript(gin::Arguments* args);
  v8::Local<v8::Value> GetSavePathForScript(v8::Isolate* isolate);
  void SetSaveDialogOptionsFromScript(gin::Arguments* args);
  v8::Local<v8::Value> GetSaveDialogOptionsForScript(v8::Isolate* isolate);
  std::string GetLastModifiedTime(v8::Isolate* isolate);
  std::string GetETag(v8::Isolate* isolate);
  double GetStartTime(v8::Isolate* isolate);
  double GetEndTime(v8::Isolate* isolate);

  base::FilePath save_path_;
  FileDialogSettings dialog_settings_;
  raw_ptr<download::DownloadItem> item_;  // Null once the engine deleted it.
  raw_ptr<v8::Isolate> isolate_;
  v8::Global<v8::Object> pin_;
  base::WeakPtrFactory<DownloadItemWrapper> weak_factory_{this};
};

// The state's script text; "" for a value outside the engine's.
const char* DownloadStateToText(download::DownloadState state);
// Seconds since the Unix epoch: 0 for the null time, infinities for the
// largest and smallest.
double DownloadTimeToSeconds(base::Time time);

}  // namespace vireo

#endif  // SRC_SESSION_DOWNLOAD_ITEM_WRAPPER_H_
