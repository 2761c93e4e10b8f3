/*
 * Offers the Windows shell to scripts: showing an item in its folder, opening paths and URLs,
 * trashing items, beeping, and reading or writing shortcut files. The functions that answer later
 * create a PendingPromise, return its handle and move the promise into the callback that settles
 * it. Beeping and the shortcut functions do their work within the call. Registration links the
 * module's record and also gives the developer tools' front end its own show-in-folder function.
 */
#include "src/api/shell/shell_module.h"

#include <node.h>
#include <v8.h>

#include <string>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/task/thread_pool.h"
#include "platform/gin/arguments.h"
#include "platform/win/shell.h"
#include "platform/win/windows_path.h"
#include "src/api/shell/shell_names.h"
#include "src/api/shell/shell_operations.h"
#include "src/api/shell/shortcut_link.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/node_helpers.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/script_dictionary.h"
#include "src/devtools/devtools_front_end_host.h"
#include "src/win/move_item_to_trash.h"

namespace vireo {
namespace {

namespace names = shell_names;

// No reply is bound, so the script hears nothing of a failure. The separators are normalized
// before posting because the task tests for a trailing backslash only.
void ShowItemInFolder(const base::FilePath& path) {
  base::ThreadPool::CreateCOMSTATaskRunner(
      {base::MayBlock()}, base::SingleThreadTaskRunnerThreadMode::SHARED)
      ->PostTask(FROM_HERE, base::BindOnce(&ShowItemInFolderTask,
                                           win::NormalizePathSeparators(path)));
}

// The developer tools' show-in-folder: the folder opens first, then the
// item is selected in it.
void ShowFrontEndItemInFolder(const base::FilePath& path) {
  // The selection waits for the reply of the opening, and the error text is ignored, so the item
  // is tried even if the folder did not open. For C:\a\b.txt the first step opens C:\a. The path
  // is copied into the callback, which outlives the caller's reference.
  OpenPathAsync(
      win::DirName(path),
      base::BindOnce([](base::FilePath item,
                        std::string /*error*/) { ShowItemInFolder(item); },
                     path));
}

v8::Local<v8::Promise> OpenPath(v8::Isolate* isolate,
                                const base::FilePath& path) {
  PendingPromise promise(isolate);
  // The handle must be taken before the promise moves into the callback, since the local one is
  // given up there.
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  OpenPathAsync(path, base::BindOnce(
                          [](PendingPromise promise, std::string error) {
                            // A failure resolves the promise too: its value is the error text,
                            // empty on success. OpenExternal differs and rejects.
                            promise.ResolveWith(error);
                          },
                          std::move(promise)));
  return handle;
}

OpenExternalOptions ReadOpenExternalOptions(gin::Arguments* args) {
  OpenExternalOptions options;
  ScriptDictionary dictionary(args->isolate());
  // Only peeks, so the argument is not consumed. Without a usable object the defaults stand, with
  // activation on.
  v8::Local<v8::Value> value = args->PeekNext();
  if (value.IsEmpty() ||
      !ConvertToDictionary(args->isolate(), value, &dictionary)) {
    return options;
  }
  // The results of the reads are ignored, so an option that cannot be read does not stop the
  // opening.
  dictionary.Get(names::kActivateKey, &options.activate);
  dictionary.Get(names::kWorkingDirectoryKey, &options.working_directory);
  dictionary.Get(names::kLogUsageKey, &options.log_usage);
  return options;
}

v8::Local<v8::Promise> OpenExternal(const std::string& url,
                                    gin::Arguments* args) {
  PendingPromise promise(args->isolate());
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  // The options are read now, on the script's thread, because the arguments belong to this call
  // and the work runs later elsewhere.
  OpenExternalAsync(url, ReadOpenExternalOptions(args),
                    base::BindOnce(
                        [](PendingPromise promise, std::string error) {
                          if (error.empty()) {
                            promise.Resolve();
                          } else {
                            promise.RejectWithErrorText(error);
                          }
                        },
                        std::move(promise)));
  return handle;
}

v8::Local<v8::Promise> TrashItem(v8::Isolate* isolate,
                                 const base::FilePath& path) {
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  PostBlockingTaskAndReply(
      path, base::BindOnce(
                [](PendingPromise promise, BlockingTaskResult result) {
                  // This result carries its own success flag, whereas the opening functions signal
                  // success by an empty text.
                  if (result.success) {
                    promise.Resolve();
                  } else {
                    promise.RejectWithErrorText(result.error);
                  }
                },
                std::move(promise)));
  return handle;
}

void SystemBeep() {
  // Windows queues the sound and returns, so the script does not wait for it to finish.
  MessageBeep(MB_OK);
}

void FillShellExports(v8::Isolate* isolate,
                      v8::Local<v8::Context> /*context*/,
                      v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, names::kShowItemInFolder,
                  &ShowItemInFolder);
  SetExportMethod(isolate, exports, names::kOpenPath, &OpenPath);
  SetExportMethod(isolate, exports, names::kOpenExternal, &OpenExternal);
  SetExportMethod(isolate, exports, names::kTrashItem, &TrashItem);
  SetExportMethod(isolate, exports, names::kBeep, &SystemBeep);
  SetExportMethod(isolate, exports, names::kWriteShortcutLink,
                  &WriteShortcutLink);
  SetExportMethod(isolate, exports, names::kReadShortcutLink,
                  &ReadShortcutLink);
}

node::node_module g_shell_module =
    VIREO_MODULE_BINDING_RECORD(names::kModuleName,
                                InitializeModuleBinding<&FillShellExports>);

}  // namespace

void RegisterShellModule() {
  RegisterModuleBinding(&g_shell_module);
  // The host keeps to the variant that opens the folder first; the script's showItemInFolder goes
  // straight to the selection.
  DevToolsFrontEndHost::SetItemInFolderShower(&ShowFrontEndItemInFolder);
}

}  // namespace vireo
