#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_CHILD_PROCESS_SECURITY_POLICY_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_CHILD_PROCESS_SECURITY_POLICY_H_

#include <map>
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

  // Rights of `child_id` on isolated file system `filesystem_id`
  // (`IsolatedContext`): reading it, writing its files, creating files in
  // it and deleting from it, each granted on its own. A revoked file
  // system grants nothing.
  void GrantReadFileSystem(int child_id, const std::string& filesystem_id);
  void GrantWriteFileSystem(int child_id, const std::string& filesystem_id);
  void GrantCreateFileForFileSystem(int child_id,
                                    const std::string& filesystem_id);
  void GrantDeleteFromFileSystem(int child_id,
                                 const std::string& filesystem_id);
  bool CanReadFileSystem(int child_id, const std::string& filesystem_id) const;
  bool CanWriteFileSystem(int child_id, const std::string& filesystem_id) const;
  bool CanCreateFileForFileSystem(int child_id,
                                  const std::string& filesystem_id) const;
  bool CanDeleteFromFileSystem(int child_id,
                               const std::string& filesystem_id) const;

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

  enum FileSystemRight : int {
    kReadFileSystem = 1 << 0,
    kWriteFileSystem = 1 << 1,
    kCreateFileForFileSystem = 1 << 2,
    kDeleteFromFileSystem = 1 << 3,
  };
  void GrantFileSystem(int child_id,
                       const std::string& filesystem_id,
                       int rights);
  bool HasFileSystemRight(int child_id,
                          const std::string& filesystem_id,
                          int right) const;
  // Rights by child and file-system id.
  std::map<std::pair<int, std::string>, int> file_system_rights_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_CHILD_PROCESS_SECURITY_POLICY_H_
