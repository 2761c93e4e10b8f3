#ifndef SRC_API_APP_RECENT_DOCUMENTS_H_
#define SRC_API_APP_RECENT_DOCUMENTS_H_

#include <string>
#include <vector>

#include "platform/base/files/file_path.h"

namespace vireo {

// The shell's recent documents: shortcuts in the user's recent-items
// folder. UI thread.

// Adds `path` with the application user-model id; a path that names no
// file adds nothing.
void RecordRecentDocument(const base::FilePath& path);
void ClearRecentDocuments();
// The targets of the folder's shortcuts in the order of their names. Targets
// are ASCII only: a shortcut whose target is not, or that cannot be read, is
// left out.
std::vector<std::string> GetRecentDocuments();
// The target of one shortcut file as ASCII; empty on any failure.
std::string ResolveShortcutTarget(const std::u16string& path);

}  // namespace vireo

#endif  // SRC_API_APP_RECENT_DOCUMENTS_H_
