/*
 * Hands paths and URLs to the Windows shell on pool threads that belong to a single-threaded COM
 * apartment. The two asynchronous functions bind a task that returns a text, post it to such a
 * thread and have the text delivered to the reply, where an empty one means success.
 * ShowItemInFolderTask is a task itself, which its caller must post to a suitable thread. It has
 * no reply: a window that fails to open is logged, and earlier failures end it quietly.
 */
#include "src/api/shell/shell_operations.h"

#include <memory>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/logging.h"
#include "platform/base/strings/escape.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/thread_pool.h"
#include "platform/base/threading/thread_restrictions.h"
#include "platform/base/win/scoped_com_initializer.h"
#include "platform/ui/base/win/shell.h"
#include "platform/win/last_error.h"
#include "platform/win/shell.h"
#include "platform/win/windows_path.h"
#include "src/api/shell/shell_names.h"

namespace vireo {
namespace {

namespace names = shell_names;

// SHARED lets several runners use one thread, so a slow shell call can hold up other tasks posted
// there.
scoped_refptr<base::SingleThreadTaskRunner> CreateShellTaskRunner() {
  return base::ThreadPool::CreateCOMSTATaskRunner(
      {base::MayBlock()}, base::SingleThreadTaskRunnerThreadMode::SHARED);
}

std::string OpenPathTask(const base::FilePath& path) {
  base::ScopedAllowBlocking may_block;
  // A path that does not exist is no directory, so it takes the file route, whose failure then
  // gives the error text.
  const bool opened = win::DirectoryExists(path)
                          ? ui::win::OpenFolderViaShell(path)
                          : ui::win::OpenFileViaShell(path);
  return opened ? std::string() : std::string(names::kOpenPathFailed);
}

std::string OpenExternalTask(const std::string& url,
                             const OpenExternalOptions& options) {
  base::ScopedAllowBlocking may_block;
  // One quoted name: the shell never splits the escaped URL.
  std::u16string file = u"\"";
  // Escaping turns a space into %20 and a quote into %22, so the URL cannot close the quoted name
  // early: app:a b arrives as "app:a%20b".
  file += base::UTF8ToUTF16(base::EscapeExternalHandlerValue(url));
  file += u'"';
  // The structure below only points into this text and into the file name, so both must live until
  // the call returns.
  const std::u16string directory = options.working_directory.AsUTF16Unsafe();
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof(info);
  // NOASYNC makes the call finish its work before returning, which matters on a thread that may
  // not pump messages afterwards. NO_UI suppresses the system's error dialog; the failure is
  // returned as text instead.
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  if (options.log_usage) {
    info.fMask |= SEE_MASK_FLAG_LOG_USAGE;
  }
  info.lpVerb = names::kOpenVerb;
  info.lpFile = file.c_str();
  // With a null directory the shell uses the process's current one.
  info.lpDirectory = directory.empty() ? nullptr : directory.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info)) {
    return std::string(names::kOpenExternalPrefix) +
           logging::SystemErrorCodeToString(GetLastError());
  }
  return {};
}

// Item-id lists of the shell, freed with their owner.
struct ItemIdListDeleter {
  void operator()(ITEMIDLIST* list) const { ILFree(list); }
};
using ScopedItemIdList = std::unique_ptr<ITEMIDLIST, ItemIdListDeleter>;

// The desktop is the root of the shell's namespace, so a full path parsed from it gives an
// absolute list. The caller owns the result, which is null if the shell cannot parse the name.
ScopedItemIdList ParseWithDesktop(IShellFolder* desktop,
                                  const std::u16string& name) {
  ITEMIDLIST* list = nullptr;
  if (FAILED(desktop->ParseDisplayName(nullptr, nullptr, name.c_str(), nullptr,
                                       &list, nullptr))) {
    return nullptr;
  }
  return ScopedItemIdList(list);
}

}  // namespace

void PostTaskAndReplyWithResult(base::TaskRunner* runner,
                                const base::Location& from_here,
                                base::OnceCallback<std::string()> task,
                                ShellReply reply) {
  runner->PostTaskAndReplyWithResult(from_here, std::move(task),
                                     std::move(reply));
}

void OpenPathAsync(const base::FilePath& path, ShellReply reply) {
  scoped_refptr<base::SingleThreadTaskRunner> runner = CreateShellTaskRunner();
  PostTaskAndReplyWithResult(
      runner.get(), FROM_HERE,
      base::BindOnce(&OpenPathTask, win::NormalizePathSeparators(path)),
      std::move(reply));
}

void OpenExternalAsync(const std::string& url,
                       const OpenExternalOptions& options,
                       ShellReply reply) {
  // The URL and the options are copied into the task, so the caller's may go once this returns.
  scoped_refptr<base::SingleThreadTaskRunner> runner = CreateShellTaskRunner();
  PostTaskAndReplyWithResult(runner.get(), FROM_HERE,
                             base::BindOnce(&OpenExternalTask, url, options),
                             std::move(reply));
}

void ShowItemInFolderTask(const base::FilePath& path) {
  base::ScopedAllowBlocking may_block;
  // COM counts initializations per thread, so entering again on an apartment's thread succeeds and
  // is undone at the end of the scope. Being declared first, this outlives the id lists below.
  base::win::ScopedCOMInitializer com;
  if (!com.Succeeded()) {
    return;
  }
  std::u16string folder = win::DirName(path).AsUTF16Unsafe();
  if (folder.empty()) {
    return;
  }
  // C:\a\b.txt gives C:\a and so C:\a\, while C:\b.txt gives C:\, which already ends in a
  // backslash.
  if (folder.back() != u'\\') {
    folder += u'\\';
  }
  IShellFolder* desktop = nullptr;
  if (FAILED(SHGetDesktopFolder(&desktop))) {
    return;
  }
  ScopedItemIdList folder_list = ParseWithDesktop(desktop, folder);
  ScopedItemIdList item_list;
  if (folder_list) {
    item_list = ParseWithDesktop(desktop, path.AsUTF16Unsafe());
  }
  // An item that the shell cannot parse, such as a deleted file, opens no window at all.
  if (item_list) {
    const ITEMIDLIST* items[] = {item_list.get()};
    const HRESULT result =
        SHOpenFolderAndSelectItems(folder_list.get(), 1, items, 0);
    if (FAILED(result)) {
      LOG(WARNING) << names::kShowItemFailed << path
                   << names::kShowItemFailedSeparator
                   << logging::SystemErrorCodeToString(
                          static_cast<uint32_t>(result));
    }
  }
  // The pointer is a raw one, and this is its only release, so no return may be added between
  // obtaining it and here.
  desktop->Release();
}

}  // namespace vireo
