#ifndef PLATFORM_CONTENT_BROWSER_SPARE_RENDER_PROCESS_H_
#define PLATFORM_CONTENT_BROWSER_SPARE_RENDER_PROCESS_H_

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/content/public/browser/child_process_launcher.h"

namespace content {

// One renderer child started ahead of need: its V8, Node and bundles are up
// before any page is known, so the next window whose renderer would start
// with the same switches takes it instead of waiting for a fresh one. The
// spare takes the switches of the last renderer started fresh, and is
// started after a document of the application has loaded, off the path of
// any window. It serves a page only while the browser's environment and
// working directory are still those it started with, as a fresh child
// would inherit them. Each spare serves one page process, through its own
// pipes; a spare that ends before it is taken is forgotten. Off with the
// `kDisableSpareRenderer` switch. Lives on the UI thread.
class SpareRenderProcess : public ChildProcessLauncher::Client {
 public:
  static SpareRenderProcess& Get();

  SpareRenderProcess(const SpareRenderProcess&) = delete;
  SpareRenderProcess& operator=(const SpareRenderProcess&) = delete;

  // Whether the browser keeps a spare at all.
  static bool Enabled();

  // The spare when it would have started with `command_line` (the one a
  // fresh child for the page would get); null otherwise, the spare kept.
  // The taker sets itself as the launcher's client.
  std::unique_ptr<ChildProcessLauncher> Take(
      const base::CommandLine& command_line);
  // A renderer of `command_line`'s kind started fresh: the next spare is
  // of that kind.
  void NoteFreshLaunch(const base::CommandLine& command_line);
  // A document loaded: time to start a spare off the window's path when
  // none waits.
  void OnDocumentLoaded();
  // Ends the spare (the browser quits, or renderer children stop).
  void Discard();

  // The waiting spare's pid, 0 with none.
  pid_t pid() const;

  // ChildProcessLauncher::Client:
  void OnChildProcessExited(int exit_code) override;
  void OnChildProcessCrashed(int signal) override;

 private:
  SpareRenderProcess();
  ~SpareRenderProcess() override;

  void Start();
  bool Inherits() const;

  std::optional<base::CommandLine> kind_;
  std::unique_ptr<ChildProcessLauncher> spare_;
  // What the spare inherited.
  std::vector<std::string> environment_;
  std::string current_directory_;
  bool start_pending_ = false;
  base::WeakPtrFactory<SpareRenderProcess> weak_factory_{this};
};

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_SPARE_RENDER_PROCESS_H_
