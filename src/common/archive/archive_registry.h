#ifndef SRC_COMMON_ARCHIVE_ARCHIVE_REGISTRY_H_
#define SRC_COMMON_ARCHIVE_ARCHIVE_REGISTRY_H_

#include <memory>
#include <string>

#include "platform/base/files/file_path.h"

namespace vireo {

class PackedArchive;

// Process-wide services over packed archives; every one may be called from
// any thread.

// The one parsed reader of the archive at `path` (paths compared exactly),
// opened on first request; empty when it cannot be opened, and the next
// request tries again. Archives stay open until the process ends.
std::shared_ptr<PackedArchive> OpenPackedArchiveCached(
    const base::FilePath& path);

enum class WholeArchivePath {
  kAllowed,
  kRefused,
};

// Cuts `path` into the deepest archive it passes through (a component with
// the archive extension that is not a directory on disk) and the path
// inside it. With `kAllowed`, the archive itself splits with an empty inner
// path. Outputs are written only on success.
bool SplitPackedArchivePath(const base::FilePath& path,
                            base::FilePath* archive_path,
                            base::FilePath* inner_path,
                            WholeArchivePath whole_archive);

// Reads the whole file at `path`, from an archive or from disk; data of a
// checked archive is checked before it is returned.
bool ReadFileThroughArchive(const base::FilePath& path, std::string* contents);

}  // namespace vireo

#endif  // SRC_COMMON_ARCHIVE_ARCHIVE_REGISTRY_H_
