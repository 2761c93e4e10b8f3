/*
 * Records what each child process has been granted and answers whether it may do a thing, for one
 * instance shared by the whole browser. Grants are kept by child id, together with a scheme, a
 * path or a file system id where one applies; web-safe schemes alone hold for every child. A check
 * that finds no matching grant answers no, so a grant has to be recorded before the child's
 * request is checked.
 */
#include "platform/content/public/browser/child_process_security_policy.h"

#include <string>

#include "platform/base/no_destructor.h"
#include "platform/content/public/browser/geolocation_control.h"
#include "platform/content/public/browser/isolated_context.h"

namespace content {

// static
ChildProcessSecurityPolicy* ChildProcessSecurityPolicy::GetInstance() {
  // Built on the first call and never destroyed, so the pointer stays good through shutdown.
  static base::NoDestructor<ChildProcessSecurityPolicy> instance;
  return instance.get();
}

ChildProcessSecurityPolicy::ChildProcessSecurityPolicy() = default;
ChildProcessSecurityPolicy::~ChildProcessSecurityPolicy() = default;

void ChildProcessSecurityPolicy::GrantSendMidiSysExMessage(int child_id) {
  midi_sysex_children_.insert(child_id);
}

bool ChildProcessSecurityPolicy::CanSendMidiSysExMessage(int child_id) const {
  return midi_sysex_children_.contains(child_id);
}

void ChildProcessSecurityPolicy::RegisterWebSafeScheme(
    std::string_view scheme) {
  web_safe_schemes_.emplace(scheme);
}

bool ChildProcessSecurityPolicy::IsWebSafeScheme(
    std::string_view scheme) const {
  return web_safe_schemes_.find(scheme) != web_safe_schemes_.end();
}

void ChildProcessSecurityPolicy::GrantRequestScheme(int child_id,
                                                    std::string_view scheme) {
  granted_schemes_.emplace(child_id, std::string(scheme));
}

bool ChildProcessSecurityPolicy::CanRequestURL(int child_id,
                                               const GURL& url) const {
  // An invalid URL is refused before its scheme is looked at. Otherwise a web-safe scheme passes
  // for any child, and another scheme only for the child it was granted to: a grant of "file" to
  // child 7 does nothing for child 8.
  if (!url.is_valid()) {
    return false;
  }
  return IsWebSafeScheme(url.scheme()) ||
         granted_schemes_.contains({child_id, url.scheme()});
}

void ChildProcessSecurityPolicy::GrantReadFile(int child_id,
                                               const std::string& path) {
  readable_files_.emplace(child_id, path);
}

bool ChildProcessSecurityPolicy::CanReadFile(int child_id,
                                             const std::string& path) const {
  // The path must equal the granted text exactly: a grant for "/a/b" covers neither "/a/b/c" nor
  // "/a/./b". An empty path is refused even if one was granted.
  return !path.empty() && readable_files_.contains({child_id, path});
}

void ChildProcessSecurityPolicy::GrantFileSystem(
    int child_id,
    const std::string& filesystem_id,
    int rights) {
  // A first grant starts from zero and later ones add bits, so read followed by write leaves both
  // rights in place.
  file_system_rights_[{child_id, filesystem_id}] |= rights;
}

bool ChildProcessSecurityPolicy::HasFileSystemRight(
    int child_id,
    const std::string& filesystem_id,
    int right) const {
  // Looked up with find, so that asking leaves no empty entry behind. One shared bit is enough for
  // a yes, which is why the callers below ask about one right at a time. The file system must also
  // still be registered: once its path is gone from IsolatedContext, the recorded bits no longer
  // count.
  auto found = file_system_rights_.find({child_id, filesystem_id});
  return found != file_system_rights_.end() && (found->second & right) &&
         IsolatedContext::GetInstance()->GetRegisteredPath(filesystem_id);
}

void ChildProcessSecurityPolicy::GrantReadFileSystem(
    int child_id,
    const std::string& filesystem_id) {
  GrantFileSystem(child_id, filesystem_id, kReadFileSystem);
}

void ChildProcessSecurityPolicy::GrantWriteFileSystem(
    int child_id,
    const std::string& filesystem_id) {
  GrantFileSystem(child_id, filesystem_id, kWriteFileSystem);
}

void ChildProcessSecurityPolicy::GrantCreateFileForFileSystem(
    int child_id,
    const std::string& filesystem_id) {
  GrantFileSystem(child_id, filesystem_id, kCreateFileForFileSystem);
}

void ChildProcessSecurityPolicy::GrantDeleteFromFileSystem(
    int child_id,
    const std::string& filesystem_id) {
  GrantFileSystem(child_id, filesystem_id, kDeleteFromFileSystem);
}

bool ChildProcessSecurityPolicy::CanReadFileSystem(
    int child_id,
    const std::string& filesystem_id) const {
  return HasFileSystemRight(child_id, filesystem_id, kReadFileSystem);
}

bool ChildProcessSecurityPolicy::CanWriteFileSystem(
    int child_id,
    const std::string& filesystem_id) const {
  return HasFileSystemRight(child_id, filesystem_id, kWriteFileSystem);
}

bool ChildProcessSecurityPolicy::CanCreateFileForFileSystem(
    int child_id,
    const std::string& filesystem_id) const {
  return HasFileSystemRight(child_id, filesystem_id, kCreateFileForFileSystem);
}

bool ChildProcessSecurityPolicy::CanDeleteFromFileSystem(
    int child_id,
    const std::string& filesystem_id) const {
  return HasFileSystemRight(child_id, filesystem_id, kDeleteFromFileSystem);
}

#if defined(VIREO_TESTING)
// Drops the web-safe schemes along with the grants, so a test that needs them must register them
// again. Registrations in IsolatedContext are left alone.
void ChildProcessSecurityPolicy::ResetForTesting() {
  readable_files_.clear();
  file_system_rights_.clear();
  midi_sysex_children_.clear();
  web_safe_schemes_.clear();
  granted_schemes_.clear();
}
#endif

// static
GeolocationControl* GeolocationControl::GetInstance() {
  static base::NoDestructor<GeolocationControl> instance;
  return instance.get();
}

}  // namespace content
