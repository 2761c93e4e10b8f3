#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_CHILD_PROCESS_SECURITY_POLICY_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_CHILD_PROCESS_SECURITY_POLICY_H_

#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/network/url/gurl.h"

namespace base {
template <typename T>
class NoDestructor;
}  // namespace base

namespace content {

// What each child process may do, process-wide. Lives on the UI thread.
class ChildProcessSecurityPolicy {
 public:
  static ChildProcessSecurityPolicy* GetInstance();

  ChildProcessSecurityPolicy(const ChildProcessSecurityPolicy&) = delete;
  ChildProcessSecurityPolicy& operator=(const ChildProcessSecurityPolicy&) =
      delete;

  // Lets renderer `child_id` send system-exclusive MIDI messages.
  void GrantSendMidiSysExMessage(int child_id);
  bool CanSendMidiSysExMessage(int child_id) const;

  // Any renderer may request URLs of a web-safe scheme.
  void RegisterWebSafeScheme(std::string_view scheme);
  bool IsWebSafeScheme(std::string_view scheme) const;
  // Lets `child_id` request URLs of `scheme` besides the web-safe ones.
  void GrantRequestScheme(int child_id, std::string_view scheme);
  bool CanRequestURL(int child_id, const GURL& url) const;

  // Lets `child_id` read the one file at `path` (absolute, as the user
  // chose it); nothing else of the file system.
  void GrantReadFile(int child_id, const std::string& path);
  bool CanReadFile(int child_id, const std::string& path) const;

#if defined(VIREO_TESTING)
  void ResetForTesting();
#endif

 private:
  friend class base::NoDestructor<ChildProcessSecurityPolicy>;

  ChildProcessSecurityPolicy();
  ~ChildProcessSecurityPolicy();

  std::set<int> midi_sysex_children_;
  std::set<std::string, std::less<>> web_safe_schemes_;
  std::set<std::pair<int, std::string>> granted_schemes_;
  std::set<std::pair<int, std::string>> readable_files_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_CHILD_PROCESS_SECURITY_POLICY_H_
