#ifndef SRC_WIN_FILE_DIALOG_H_
#define SRC_WIN_FILE_DIALOG_H_

#include <optional>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"
#include "platform/win/file_dialog.h"
#include "src/bridge/pending_promise.h"
#include "src/win/file_dialog_settings.h"

namespace vireo {

// The shell's open and save dialogs. The synchronous forms run on the
// calling thread (the UI thread, which has joined a COM apartment) in the
// dialog's modal loop; the asynchronous forms run the same on a dialog
// thread of their own and settle the promise on the UI thread. A failing
// dialog answers like a cancelled one; nothing is logged or thrown.

// True when the user chose; the chosen paths are appended to `paths`.
bool RunOpenFileDialog(const FileDialogSettings& settings,
                       std::vector<base::FilePath>* paths);
// None when cancelled or failed.
std::optional<base::FilePath> RunSaveFileDialog(
    const FileDialogSettings& settings);
// Resolves with {canceled, filePaths}.
void RunOpenFileDialogAsync(const FileDialogSettings& settings,
                            PendingPromise promise);
// Resolves with {canceled, filePath}; the path is "" when cancelled.
void RunSaveFileDialogAsync(const FileDialogSettings& settings,
                            PendingPromise promise);
// As above, answering `callback` on the UI thread: none when cancelled.
using SaveFileDialogCallback =
    base::OnceCallback<void(std::optional<base::FilePath>)>;
void RunSaveFileDialogAsync(const FileDialogSettings& settings,
                            SaveFileDialogCallback callback);
// The open dialog answering `callback` on the UI thread: the chosen paths,
// none when cancelled.
using OpenFileDialogCallback =
    base::OnceCallback<void(std::optional<std::vector<base::FilePath>>)>;
void RunOpenFileDialogAsync(const FileDialogSettings& settings,
                            OpenFileDialogCallback callback);

// The steps both dialogs share: file name, title, button label, file types,
// the selected type with its default extension, and the folder. Failures
// of single setters are ignored.
void ApplyFileDialogSettings(IFileDialog* dialog,
                             const FileDialogSettings& settings);

}  // namespace vireo

#endif  // SRC_WIN_FILE_DIALOG_H_
