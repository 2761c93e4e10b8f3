#ifndef SRC_COMMON_ARCHIVE_ARCHIVE_INTEGRITY_LIST_H_
#define SRC_COMMON_ARCHIVE_ARCHIVE_INTEGRITY_LIST_H_

#include <optional>
#include <string_view>

#include "platform/base/files/file_path.h"
#include "src/common/archive/archive_integrity.h"

namespace vireo {

class PackedArchive;

// The expected header hashes of the application's archives live in a
// section of the executable: UTF-8 JSON, an array of objects naming an
// archive by its path relative to the application-assets directory, the
// algorithm and the header hash.

// The archive's path relative to the application-assets directory, when it
// lies below it. Stops the process when that directory is unknown.
std::optional<base::FilePath> GetArchiveRelativePath(
    const PackedArchive& archive);

// The expected header record of `archive`, which must lie below the
// application-assets directory; empty when the list does not name it. The
// list is read once per process; a missing, empty or malformed list stops
// the process. Any thread.
std::optional<ArchiveIntegrity> LookupArchiveHeaderIntegrity(
    const PackedArchive& archive);

// The list's bytes as the executable carries them.
std::string_view GetEmbeddedArchiveIntegrityList();

#if defined(VIREO_TESTING)
// Test builds read the list from the file this variable names instead; an
// empty value removes it.
inline constexpr char kIntegrityListFileVariableForTesting[] =
    "VIREO_TEST_ARCHIVE_INTEGRITY_LIST";
#endif

}  // namespace vireo

#endif  // SRC_COMMON_ARCHIVE_ARCHIVE_INTEGRITY_LIST_H_
