#ifndef SRC_API_SHELL_SHELL_OPERATIONS_H_
#define SRC_API_SHELL_SHELL_OPERATIONS_H_

#include <string>

#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"
#include "platform/base/location.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/task/task_runner.h"

// The shell operations that hand a path or a URL to the Windows shell. Each
// runs on a thread of the pool that has joined a single-threaded COM
// apartment, never on the caller's; the ones with a reply answer on the
// caller's sequence with one text, empty on success and the script's error
// message otherwise.

namespace vireo {

struct OpenExternalOptions {
  // Carried to the shell's thread; Windows brings the handler forward
  // anyway.
  bool activate = true;
  base::FilePath working_directory;
  bool log_usage = false;
};

using ShellReply = base::OnceCallback<void(std::string)>;

// Posts `task` to `runner` and `reply`, with the task's text, to the
// caller's sequence.
void PostTaskAndReplyWithResult(base::TaskRunner* runner,
                                const base::Location& from_here,
                                base::OnceCallback<std::string()> task,
                                ShellReply reply);

// Opens a file with its associated application or a folder in a folder
// window.
void OpenPathAsync(const base::FilePath& path, ShellReply reply);

// Opens `url`, of any scheme, with the application registered for it. The
// URL reaches the shell escaped and quoted, as one file name; no command
// line is built from it.
void OpenExternalAsync(const std::string& url,
                       const OpenExternalOptions& options,
                       ShellReply reply);

// Opens the folder of `path` with the item selected. Failures are only
// logged. Runs on a COM single-threaded apartment's thread.
void ShowItemInFolderTask(const base::FilePath& path);

}  // namespace vireo

#endif  // SRC_API_SHELL_SHELL_OPERATIONS_H_
