#include "src/session/app_download_manager_delegate.h"

#include <utility>
#include <vector>

#include "platform/base/files/file_util.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/no_destructor.h"
#include "platform/base/prefs/pref_service.h"
#include "platform/base/strings/string_util.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/task/thread_pool.h"
#include "platform/network/net/base/filename_util.h"
#include "platform/win/last_error.h"
#include "platform/win/registry.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/browser_context_names.h"
#include "src/session/download_item_wrapper.h"
#include "src/session/download_names.h"
#include "src/win/file_dialog.h"

namespace vireo {

namespace names = download_names;

namespace {

// Only the address matters: it identifies this service to GetKeyedService, and the value is not
// read here.
const char kServiceKey = 0;

AppDownloadManagerDelegate::OwnerWindowGetter g_owner_window_getter = nullptr;

// Set by tests only.
AppDownloadManagerDelegate::NameGenerationHook& NameGenerationHookSlot() {
  static base::NoDestructor<AppDownloadManagerDelegate::NameGenerationHook>
      hook;
  return *hook;
}

// Ids are the process's, shared by every context.
uint32_t g_next_download_id = 1;

// The default value of `subkey` under `root`; empty when missing.
std::u16string ReadDefaultValue(HKEY root, const std::u16string& subkey) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return {};
  }
  DWORD type = 0;
  DWORD size = 0;
  std::u16string text;
  // The first query fetches only the type and the size in bytes. Types other than REG_SZ are
  // treated as missing.
  if (RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size) ==
          ERROR_SUCCESS &&
      type == REG_SZ && size >= sizeof(char16_t)) {
    // The extra zeroed element guarantees a terminator, which registry strings may lack. For 8
    // bytes the buffer has 8 / 2 + 1 = 5 elements, of which the query may fill 4.
    std::vector<char16_t> buffer(size / sizeof(char16_t) + 1, u'\0');
    if (RegQueryValueExW(key, nullptr, nullptr, &type,
                         reinterpret_cast<BYTE*>(buffer.data()),
                         &size) == ERROR_SUCCESS) {
      text.assign(buffer.data());
    }
  }
  RegCloseKey(key);
  return text;
}

// Copies of what the path needs, so that the pool task does not touch the download item or the
// preferences.
struct DefaultPathFacts {
  GURL url;
  std::string content_disposition;
  std::string suggested_name;
  std::string mime_type;
  base::FilePath last_directory;
  base::FilePath default_directory;
};

// On the thread pool: it touches the file system.
base::FilePath GenerateDefaultDownloadPath(DefaultPathFacts facts) {
  const base::FilePath name = net::GenerateFileName(
      facts.url, facts.content_disposition, std::string(), facts.suggested_name,
      facts.mime_type, names::kDefaultFileName);
  base::FilePath directory = facts.last_directory;
  // The last directory may have been removed since it was used. The default is then taken and
  // created if necessary; the last one is not recreated. With no default either, the result is the
  // bare file name.
  if (directory.empty() || !base::DirectoryExists(directory)) {
    directory = facts.default_directory;
    if (!directory.empty() && !base::DirectoryExists(directory)) {
      base::CreateDirectory(directory);
    }
  }
  return directory.Append(name);
}

// An empty path is how a cancelled dialog is expressed: both paths stay empty and the interrupt
// reason says that the user cancelled. Otherwise data goes first to the same path with
// kIntermediateSuffix appended.
content::DownloadTargetInfo TargetAt(const base::FilePath& path,
                                     download::DownloadItem* item) {
  content::DownloadTargetInfo target;
  target.target_path = path;
  target.intermediate_path =
      path.empty()
          ? path
          : base::FilePath(path.value() +
                           AppDownloadManagerDelegate::kIntermediateSuffix);
  target.danger_type = item ? item->GetDangerType() : 0;
  target.interrupt_reason = path.empty()
                                ? download::kInterruptReasonUserCanceled
                                : download::kInterruptReasonNone;
  return target;
}

}  // namespace

// static
void AppDownloadManagerDelegate::AttachTo(AppBrowserContext* browser_context) {
  content::KeyedService* service = browser_context->GetKeyedService(
      &kServiceKey,
      base::BindOnce(
          [](AppBrowserContext* context)
              -> std::unique_ptr<content::KeyedService> {
            return std::make_unique<AppDownloadManagerDelegate>(context);
          },
          browser_context));
  if (service) {
    browser_context->GetDownloadManager()->SetDelegate(
        static_cast<AppDownloadManagerDelegate*>(service));
  }
}

// static
void AppDownloadManagerDelegate::SetOwnerWindowGetter(
    OwnerWindowGetter getter) {
  g_owner_window_getter = getter;
}

AppDownloadManagerDelegate::AppDownloadManagerDelegate(
    AppBrowserContext* browser_context)
    : browser_context_(browser_context),
      manager_(browser_context->GetDownloadManager()) {}

AppDownloadManagerDelegate::~AppDownloadManagerDelegate() {
  Shutdown();
}

// The destructor calls this as well, so it must work twice: the cleared `manager_` makes the
// second call skip the manager. The delegate is reset only if it is still this object, which
// leaves a later replacement in place.
void AppDownloadManagerDelegate::Shutdown() {
  weak_factory_.InvalidateWeakPtrs();
  if (manager_ && manager_->GetDelegate() == this) {
    manager_->SetDelegate(nullptr);
  }
  manager_ = nullptr;
}

// static
void AppDownloadManagerDelegate::SetNameGenerationHookForTesting(
    NameGenerationHook hook) {
  NameGenerationHookSlot() = std::move(hook);
}

// static
std::string AppDownloadManagerDelegate::DescribeExtension(
    const std::string& extension) {
  // The lookup takes two steps: the key ".txt", for example, names a file type, and that type's
  // own key holds the readable description. If either is empty, the text is built from the
  // extension instead.
  const std::u16string type =
      ReadDefaultValue(HKEY_CLASSES_ROOT, u"." + base::UTF8ToUTF16(extension));
  if (!type.empty()) {
    const std::u16string friendly = ReadDefaultValue(HKEY_CLASSES_ROOT, type);
    if (!friendly.empty()) {
      return base::UTF16ToUTF8(friendly);
    }
  }
  std::string text = names::kExtensionFileFormat;
  // kExtensionFileFormat must contain "%s"; replace() cannot work at the position find() returns
  // for a miss.
  const size_t slot = text.find("%s");
  text.replace(slot, 2, base::ToUpperASCII(extension));
  return text;
}

bool AppDownloadManagerDelegate::DetermineDownloadTarget(
    download::DownloadItem* item,
    content::DownloadTargetCallback* callback) {
  if (!item->GetForcedFilePath().empty()) {
    std::move(*callback).Run(TargetAt(item->GetForcedFilePath(), item));
    return true;
  }
  DownloadItemWrapper* wrapper = DownloadItemWrapper::Lookup(item);
  if (wrapper && !wrapper->GetSavePath().empty()) {
    std::move(*callback).Run(TargetAt(wrapper->GetSavePath(), item));
    return true;
  }
  DefaultPathFacts facts;
  facts.url = item->GetURL();
  facts.content_disposition = item->GetContentDisposition();
  facts.suggested_name = item->GetSuggestedFilename();
  facts.mime_type = item->GetMimeType();
  facts.last_directory = last_directory_;
  facts.default_directory = browser_context_->prefs()->GetFilePath(
      browser_context_names::kDownloadDefaultDirectory);
  base::ThreadPool::PostTaskAndReplyWithResult(
      FROM_HERE, {base::MayBlock()},
      base::BindOnce(&GenerateDefaultDownloadPath, std::move(facts)),
      base::BindOnce(&AppDownloadManagerDelegate::ShowSaveDialog,
                     weak_factory_.GetWeakPtr(), item->GetId(),
                     std::move(*callback)));
  // A copy: the hook may replace itself.
  if (NameGenerationHook hook = NameGenerationHookSlot()) {
    hook.Run(item);
  }
  return true;
}

void AppDownloadManagerDelegate::GetNextId(
    content::DownloadIdCallback callback) {
  // The id is taken now and only the callback waits, so the first two requests get 1 and 2 in the
  // order they were made.
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(std::move(callback), g_next_download_id++));
}

void AppDownloadManagerDelegate::ShowSaveDialog(
    uint32_t id,
    content::DownloadTargetCallback callback,
    base::FilePath generated) {
  download::DownloadItem* item = manager_ ? manager_->GetDownload(id) : nullptr;
  if (!item) {
    return;
  }
  DownloadItemWrapper* wrapper = DownloadItemWrapper::Lookup(item);
  // Set while the name was being made: no dialog.
  if (wrapper && !wrapper->GetSavePath().empty()) {
    std::move(callback).Run(TargetAt(wrapper->GetSavePath(), item));
    return;
  }
  FileDialogSettings settings;
  if (wrapper) {
    settings = wrapper->GetSaveDialogOptions();
  }
  // A parent window from the wrapper's options wins; the getter is asked only when there is none
  // and the download has web contents.
  if (!settings.parent_window && g_owner_window_getter &&
      item->GetWebContents()) {
    settings.parent_window = g_owner_window_getter(item->GetWebContents());
  }
  if (settings.title.empty()) {
    settings.title = item->GetURL().spec();
  }
  if (settings.default_path.empty()) {
    settings.default_path = generated;
  }
  std::string extension = settings.default_path.Extension();
  // The size check rules out a lone dot. For "report.pdf" the extension ".pdf" becomes "pdf" and
  // gives a filter for that type, followed by one for all files. Filters supplied by the options
  // are left alone.
  if (settings.filters.empty() && extension.size() > 1) {
    extension.erase(0, 1);
    settings.filters.push_back({DescribeExtension(extension), {extension}});
    settings.filters.push_back({names::kAllFilesText, {"*"}});
  }
  RunSaveFileDialogAsync(
      settings,
      base::BindOnce(&AppDownloadManagerDelegate::OnSaveDialogDone,
                     weak_factory_.GetWeakPtr(), id, std::move(callback)));
}

void AppDownloadManagerDelegate::OnSaveDialogDone(
    uint32_t id,
    content::DownloadTargetCallback callback,
    std::optional<base::FilePath> chosen) {
  download::DownloadItem* item = manager_ ? manager_->GetDownload(id) : nullptr;
  if (!item) {
    return;
  }
  base::FilePath path;
  // No answer and an empty path both count as cancelling: `path` stays empty, and neither the
  // remembered directory nor the wrapper changes.
  if (chosen && !chosen->empty()) {
    path = *chosen;
    last_directory_ = path.DirName();
    if (DownloadItemWrapper* wrapper = DownloadItemWrapper::Lookup(item)) {
      wrapper->SetSavePath(path);
    }
  }
  std::move(callback).Run(TargetAt(path, item));
}

}  // namespace vireo
