#ifndef SRC_COMMON_ARCHIVE_ARCHIVE_INTEGRITY_H_
#define SRC_COMMON_ARCHIVE_ARCHIVE_INTEGRITY_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vireo {

enum class ArchiveHashAlgorithm : int32_t {
  kSha256 = 0,
  kNone = 1,
};

// The integrity record of one archive file, or of an archive header (which
// has no blocks).
struct ArchiveIntegrity {
  ArchiveHashAlgorithm algorithm = ArchiveHashAlgorithm::kNone;
  // Lower-case hexadecimal digest of the whole data.
  std::string hash;
  // Bytes each block hash covers; the last block holds the remainder.
  int32_t block_size = 0;
  std::vector<std::string> block_hashes;
};

// Lower-case hexadecimal SHA-256 of `bytes`.
std::string Sha256Hex(std::string_view bytes);

// Returns only when `bytes` match `integrity`; otherwise the process stops
// with a fatal log message. Any thread.
void ValidateArchiveIntegrity(std::string_view bytes,
                              const ArchiveIntegrity& integrity);

}  // namespace vireo

#endif  // SRC_COMMON_ARCHIVE_ARCHIVE_INTEGRITY_H_
