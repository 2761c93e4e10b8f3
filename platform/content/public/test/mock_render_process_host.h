#ifndef PLATFORM_CONTENT_PUBLIC_TEST_MOCK_RENDER_PROCESS_HOST_H_
#define PLATFORM_CONTENT_PUBLIC_TEST_MOCK_RENDER_PROCESS_HOST_H_

#include "platform/base/observer_list.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/render_process_host_observer.h"

namespace content {

// A render process host without a process, for tests: its events are
// injected. Destruction tells observers first. Lives on the UI thread.
class MockRenderProcessHost : public RenderProcessHost {
 public:
  // `browser_context` may be null; it is not owned.
  explicit MockRenderProcessHost(int render_process_id,
                                 BrowserContext* browser_context = nullptr);
  ~MockRenderProcessHost() override;

  // content::RenderProcessHost:
  int GetID() const override;
  pid_t GetProcessPid() const override;
  BrowserContext* GetBrowserContext() override;
  void AddObserver(RenderProcessHostObserver* observer) override;
  void RemoveObserver(RenderProcessHostObserver* observer) override;

  // The process the host reports; a real one lets observers measure it.
  void set_process_pid(pid_t pid) { pid_ = pid; }
  void SimulateReady();
  void SimulateExit(const ChildProcessTerminationInfo& info);
  bool HasObserverForTesting(const RenderProcessHostObserver* observer) const;
  int ObserverCountForTesting();

 private:
  const int id_;
  BrowserContext* const browser_context_;
  pid_t pid_ = 0;  // Not owned; outlives the host.
  base::ObserverList<RenderProcessHostObserver> observers_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_TEST_MOCK_RENDER_PROCESS_HOST_H_
