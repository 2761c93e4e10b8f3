#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_RENDER_PROCESS_HOST_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_RENDER_PROCESS_HOST_H_

#include <sys/types.h>

#include <optional>
#include <string>

#include "platform/base/functional/callback.h"
#include "platform/base/unguessable_token.h"

namespace mojo {
class AssociatedInterfaceChannel;
}  // namespace mojo

namespace content {

class BrowserContext;
class RenderProcessHostObserver;
struct ChildProcessTerminationInfo;

// The browser side of one renderer process, known by its id (ids start at
// 1 and are never reused). Lives on the UI thread.
class RenderProcessHost {
 public:
  RenderProcessHost(const RenderProcessHost&) = delete;
  RenderProcessHost& operator=(const RenderProcessHost&) = delete;
  virtual ~RenderProcessHost();

  // The live host with `render_process_id`, or null.
  static RenderProcessHost* FromID(int render_process_id);

  virtual int GetID() const = 0;
  // The operating-system process serving the host; 0 while it has none.
  virtual pid_t GetProcessPid() const { return 0; }
  // The browser context whose pages the process serves; null while the
  // host has none.
  virtual BrowserContext* GetBrowserContext() = 0;
  // `observer` is not owned and must be removed before it goes.
  virtual void AddObserver(RenderProcessHostObserver* observer) = 0;
  virtual void RemoveObserver(RenderProcessHostObserver* observer) = 0;
  // The host's process ended as `info` says; its observers hear it.
  virtual void ProcessExited(const ChildProcessTerminationInfo& /*info*/) {}
  // The channel to the host's renderer child, for the embedder's own
  // interfaces; null while no child runs.
  virtual mojo::AssociatedInterfaceChannel* GetChannel() { return nullptr; }
  // True while a renderer serves the host.
  virtual bool IsReady() const { return false; }
  // Ends the host's renderer; its observers hear it gone with
  // `exit_code`. False when no renderer runs.
  virtual bool Shutdown(int /*exit_code*/) { return false; }

  // The script call stack the renderer runs now, with the token of the
  // frame running it (none when no frame script runs).
  using CallStackCallback =
      base::OnceCallback<void(const std::string&,
                              const std::optional<base::UnguessableToken>&)>;
  // Asks the process's call-stack generator; the answer comes in a later
  // task (see `SetCallStackAnswerForTesting`), dropped when the host goes.
  virtual void CollectJavaScriptCallStack(CallStackCallback callback);

#if defined(VIREO_TESTING)
  // What every generator answers from now on; by default an empty stack
  // without a frame.
  static void SetCallStackAnswerForTesting(
      const std::string& stack,
      const std::optional<base::UnguessableToken>& frame_token);
#endif

  // Whether pages' hosts start real renderer children (the browser's
  // executable in its renderer role) for the documents they commit. Off by
  // default: tests play the renderer themselves; the browser process turns
  // it on.
  static void SetRunRendererChildren(bool run);
  static bool run_renderer_children();

 protected:
  // Lists the host under `render_process_id` for `FromID` until it goes.
  explicit RenderProcessHost(int render_process_id);

 private:
  const int listed_id_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_RENDER_PROCESS_HOST_H_
