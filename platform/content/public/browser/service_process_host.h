#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_SERVICE_PROCESS_HOST_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_SERVICE_PROCESS_HOST_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"
#include "platform/base/observer_list_types.h"
#include "platform/base/process/process.h"
#include "platform/base/time/time.h"
#include "platform/content/public/common/sandbox_type.h"
#include "platform/mojo/bindings/pending.h"

namespace content {

// How a service process ended, as its observers hear it.
struct ServiceProcessInfo {
  // The exit status, or on this system the signal that ended it.
  int32_t exit_code = 0;
  std::string service_interface_name;
  base::ProcessId pid = 0;
};

// Starts service processes: utility children of the browser's executable
// that serve one interface, asked for by name. Lives on the UI thread.
class ServiceProcessHost {
 public:
  struct Options {
    Options();
    Options(Options&&);
    Options& operator=(Options&&);
    ~Options();

    // For people; also what the child's figures are reported under.
    std::u16string display_name;
    // Appended to the child's command line as they are.
    std::vector<std::string> extra_switches;
    // Empty: the browser's own.
    base::FilePath current_directory;
    // With `clear_environment` the child's whole environment, else added to
    // the browser's.
    std::map<std::string, std::string> environment;
    bool clear_environment = false;
    // The child's standard output and error; -1 inherits the browser's.
    // The launch takes and closes them.
    int stdout_fd = -1;
    int stderr_fd = -1;
    // Whether the child may start work before the browser asks for it; kept
    // for the launch's record only on this build.
    bool allow_early_start = false;
    // Runs on the UI thread, after `Launch` has returned, with the started
    // process; never when the child cannot start.
    base::OnceCallback<void(const base::Process&)> process_callback;
  };

  // Told of every service process that ends, after it has been reaped.
  class Observer : public base::CheckedObserver {
   public:
    virtual void OnServiceProcessTerminatedNormally(
        const ServiceProcessInfo& /*info*/) {}
    virtual void OnServiceProcessCrashed(const ServiceProcessInfo& /*info*/) {}

   protected:
    ~Observer() override = default;
  };

  ServiceProcessHost() = delete;

  // Starts a utility child in `sandbox` and hands `receiver` to the child's
  // service of `receiver.name`. A child that cannot start is logged and
  // `receiver`'s pipe closed.
  static void Launch(mojo::GenericPendingReceiver receiver,
                     Options options,
                     SandboxType sandbox);

  // `observer` is not owned and must be removed before it goes.
  static void AddObserver(Observer* observer);
  static void RemoveObserver(Observer* observer);

  // The processes of the service children still running.
  static std::vector<base::ProcessId> GetRunningProcessIds();

  // Browser shutdown: closes every child's channel, waits up to `bound` for
  // each child to end by itself, then kills the ones still running. No
  // observer hears of these ends.
  static void ShutDownAll(base::TimeDelta bound);
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_SERVICE_PROCESS_HOST_H_
