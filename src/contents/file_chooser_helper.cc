/*
 * Carries one chooser from request to answer through a chain of callbacks. RunForFrame goes
 * through Start, RunDialog and OnDialogAnswered; ListDirectory goes straight to StartEnumeration,
 * where a folder chosen in the dialog arrives too. Every ending passes through EndFlow, which
 * cancels a listener still held and drops flow_, the helper's reference to itself. The frame may
 * vanish between any two steps, so each callback looks it up again before going on.
 */
#include "src/contents/file_chooser_helper.h"

#include <string>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/prefs/pref_service.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/thread_pool.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/browser_context_names.h"
#include "src/browser/file_chooser_file_types.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/contents/window_relay.h"
#include "src/win/file_dialog.h"
#include "src/win/win_names.h"

namespace vireo {
namespace {

using Mode = blink::mojom::FileChooserMode;
using DialogType = ui::SelectFileDialog::Type;

// The dialog's properties for each kind (openFile, multiSelections,
// openDirectory, as the dialog module numbers them).
constexpr int32_t kOpenFileProperty = 0x1;
constexpr int32_t kOpenDirectoryProperty = 0x2;
constexpr int32_t kMultiSelectionsProperty = 0x4;

// The open dialog's settings for the chooser.
FileDialogSettings SettingsFor(DialogType type,
                               const std::u16string& title,
                               const base::FilePath& default_path,
                               const ui::SelectFileDialog::FileTypeInfo* types,
                               HWND owner) {
  FileDialogSettings settings;
  settings.parent_window = owner;
  settings.title = base::UTF16ToUTF8(title);
  settings.default_path = default_path;
  switch (type) {
    case DialogType::kSelectUploadFolder:
      settings.properties = kOpenDirectoryProperty;
      break;
    case DialogType::kSelectOpenMultiFile:
      // Both flags are needed for several files: 0x1 | 0x4 gives 0x5.
      settings.properties = kOpenFileProperty | kMultiSelectionsProperty;
      break;
    default:
      settings.properties = kOpenFileProperty;
      break;
  }
  if (!types) {
    return settings;
  }
  // A list without a description of its own is named by its patterns: png and jpg give
  // "*.png;*.jpg". The descriptions may be fewer than the lists, hence the check on the index.
  for (size_t i = 0; i < types->extensions.size(); ++i) {
    std::string name;
    if (i < types->extension_description_overrides.size()) {
      name = base::UTF16ToUTF8(types->extension_description_overrides[i]);
    } else {
      for (const std::string& extension : types->extensions[i]) {
        name += (name.empty() ? "*." : ";*.") + extension;
      }
    }
    settings.filters.emplace_back(name, types->extensions[i]);
  }
  // The entry for all files is added only beside other filters; without them there is nothing to
  // widen.
  if (types->include_all_files && !types->extensions.empty()) {
    settings.filters.emplace_back(base::UTF16ToUTF8(win_names::kAllFilesName),
                                  std::vector<std::string>{"*"});
  }
  return settings;
}

}  // namespace

FileChooserHelper::FileChooserHelper() = default;

FileChooserHelper::~FileChooserHelper() = default;

// static
void FileChooserHelper::RunForFrame(
    content::RenderFrameHost* frame,
    scoped_refptr<content::FileSelectListener> listener,
    const content::FileChooserParams& params) {
  // This local reference holds the helper only until Start returns; from then on flow_ does.
  scoped_refptr<FileChooserHelper> helper(new FileChooserHelper());
  helper->Start(frame, std::move(listener), params);
}

// static
void FileChooserHelper::ListDirectory(
    content::WebContents* contents,
    scoped_refptr<content::FileSelectListener> listener,
    const base::FilePath& path) {
  scoped_refptr<FileChooserHelper> helper(new FileChooserHelper());
  helper->StartListing(contents, std::move(listener), path);
}

void FileChooserHelper::Start(
    content::RenderFrameHost* frame,
    scoped_refptr<content::FileSelectListener> listener,
    const content::FileChooserParams& params) {
  // The id is kept rather than the pointer, since the frame may be gone by the time the pool or
  // the dialog answers.
  frame_id_ = frame->GetGlobalId();
  web_contents_ = content::WebContents::FromRenderFrameHost(frame);
  listener_ = std::move(listener);
  Observe(web_contents_);
  // From here the helper lives until EndFlow, so a path that skipped EndFlow would leak it and
  // leave the listener waiting.
  flow_ = this;
  base::ThreadPool::PostTaskAndReplyWithResult(
      FROM_HERE, {base::MayBlock()},
      base::BindOnce(&GetFileTypesFromAcceptType, params.accept_types),
      base::BindOnce(&FileChooserHelper::RunDialog,
                     scoped_refptr<FileChooserHelper>(this), params));
}

void FileChooserHelper::StartListing(
    content::WebContents* contents,
    scoped_refptr<content::FileSelectListener> listener,
    const base::FilePath& path) {
  // kSelectNone steers OnListDone past AnswerFiles, which needs the frame that asked; this flow
  // records no frame id.
  dialog_type_ = DialogType::kSelectNone;
  web_contents_ = contents;
  listener_ = std::move(listener);
  Observe(web_contents_);
  flow_ = this;
  StartEnumeration(path);
}

// Null after the contents was destroyed or the flow ended, as both clear web_contents_, and also
// when the frame alone has gone.
content::RenderFrameHost* FileChooserHelper::Frame() const {
  return web_contents_ ? content::RenderFrameHost::FromID(frame_id_.first,
                                                          frame_id_.second)
                       : nullptr;
}

void FileChooserHelper::RunDialog(
    content::FileChooserParams params,
    std::unique_ptr<ui::SelectFileDialog::FileTypeInfo> types) {
  // The page may have closed while the pool worked out the file types; EndFlow then cancels the
  // listener.
  if (!Frame()) {
    EndFlow();
    return;
  }
  base::FilePath directory;
  if (auto* context =
          static_cast<AppBrowserContext*>(web_contents_->GetBrowserContext())) {
    directory = context->prefs()->GetFilePath(
        browser_context_names::kSelectFileLastDirectory);
  }
  // With /home/u as the last directory and a.txt as the default name the dialog starts at
  // /home/u/a.txt; without a last directory the name stands alone.
  const base::FilePath default_path =
      directory.empty() ? params.default_file_name
                        : directory.Append(params.default_file_name);
  dialog_mode_ = params.mode;
  switch (params.mode) {
    case Mode::kOpen:
      dialog_type_ = DialogType::kSelectOpenFile;
      break;
    case Mode::kOpenMultiple:
      dialog_type_ = DialogType::kSelectOpenMultiFile;
      break;
    case Mode::kUploadFolder:
      dialog_type_ = DialogType::kSelectUploadFolder;
      break;
    case Mode::kSave:
      // A save chooser has no form here: it answers cancelled.
      EndFlow();
      return;
  }
  // Without a window to own the dialog, nothing can answer it: the
  // chooser is cancelled rather than left waiting.
  WebContentsWrapper* wrapper = WebContentsWrapper::FindFor(web_contents_);
  WindowRelay* window = wrapper ? wrapper->owner_window() : nullptr;
  if (!window) {
    EndFlow();
    return;
  }
  RunOpenFileDialogAsync(
      SettingsFor(dialog_type_, params.title, default_path, types.get(),
                  window->GetAcceleratedWidget()),
      base::BindOnce(&FileChooserHelper::OnDialogAnswered,
                     scoped_refptr<FileChooserHelper>(this)));
}

void FileChooserHelper::OnDialogAnswered(
    std::optional<std::vector<base::FilePath>> paths) {
  // No paths means the dialog was dismissed. Past this check the list holds at least one path,
  // which front() and resize(1) below rely on.
  if (!paths || paths->empty() || !Frame()) {
    EndFlow();
    return;
  }
  // A folder is not an answer yet: the listener stays held until OnListDone has the files.
  if (dialog_type_ == DialogType::kSelectUploadFolder) {
    StartEnumeration(paths->front());
    return;
  }
  if (dialog_type_ != DialogType::kSelectOpenMultiFile) {
    paths->resize(1);
  }
  AnswerFiles(*paths);
}

void FileChooserHelper::AnswerFiles(const std::vector<base::FilePath>& paths) {
  if (!Frame() || !listener_) {
    EndFlow();
    return;
  }
  std::vector<content::FileChooserFileInfo> files;
  for (const base::FilePath& path : paths) {
    files.push_back({path, base::UTF8ToUTF16(path.BaseName().value())});
  }
  // Moved out before the answer, so that EndFlow finds listener_ empty and does not cancel a
  // chooser that has just been answered.
  scoped_refptr<content::FileSelectListener> listener = std::move(listener_);
  listener->FileSelected(std::move(files), base_dir_, dialog_mode_);
  EndFlow();
}

void FileChooserHelper::StartEnumeration(const base::FilePath& path) {
  base_dir_ = path;
  auto enumeration = std::make_unique<ActiveEnumeration>();
  enumeration->path = path;
  // The lister gets a plain pointer to this helper; flow_ keeps the helper alive while the listing
  // runs.
  enumeration->lister = std::make_unique<net::DirectoryLister>(
      path, net::DirectoryLister::ListingType::kRecursiveNoSort, this);
  enumeration->lister->Start();
  enumeration_ = std::move(enumeration);
}

void FileChooserHelper::OnListFile(
    const net::DirectoryLister::DirectoryListerData& data) {
  // Links are listed but never followed; neither they nor folders are
  // files the page gets.
  if (enumeration_ && !data.is_directory) {
    enumeration_->found.push_back(data.path);
  }
}

void FileChooserHelper::OnListDone(int error) {
  // Taken into a local first: the lister and the found paths then last until this method returns,
  // even if EndFlow gives up the last reference to the helper.
  std::unique_ptr<ActiveEnumeration> enumeration = std::move(enumeration_);
  if (!enumeration || error != 0) {
    EndFlow();
    return;
  }
  // The dialog's folder goes through AnswerFiles, which insists on a living frame and gives each
  // file its base name. The listing asked for by ListDirectory is answered below, with empty
  // display names.
  if (dialog_type_ == DialogType::kSelectUploadFolder) {
    AnswerFiles(enumeration->found);
    return;
  }
  if (!listener_) {
    EndFlow();
    return;
  }
  std::vector<content::FileChooserFileInfo> files;
  for (const base::FilePath& path : enumeration->found) {
    files.push_back({path, std::u16string()});
  }
  scoped_refptr<content::FileSelectListener> listener = std::move(listener_);
  // The mode is spelled out because dialog_mode_ is set in RunDialog, which this flow never runs;
  // it would still be kOpen.
  listener->FileSelected(std::move(files), base_dir_, Mode::kUploadFolder);
  EndFlow();
}

// Only the pointer is dropped here. The flow goes on until its pending callback: in the chooser's
// flow that callback finds no frame and calls EndFlow.
void FileChooserHelper::WebContentsDestroyed() {
  web_contents_ = nullptr;
  Observe(nullptr);
}

void FileChooserHelper::EndFlow() {
  // A listener still held has had no answer, so it gets the cancellation.
  if (listener_) {
    std::move(listener_)->FileSelectionCanceled();
  }
  web_contents_ = nullptr;
  frame_id_ = {-1, -1};
  Observe(nullptr);
  // Last: the helper may go with its reference.
  scoped_refptr<FileChooserHelper> flow = std::move(flow_);
}

}  // namespace vireo
