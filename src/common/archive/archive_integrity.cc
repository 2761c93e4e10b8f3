/*
 * Hashes bytes with SHA-256 and stops the process when the digest differs from the expected
 * record.
 */
#include "src/common/archive/archive_integrity.h"

#include <openssl/sha.h>

#include "platform/base/logging.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/strings/string_util.h"
#include "src/common/archive/archive_names.h"

namespace vireo {

std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
         digest);
  // The 32-byte digest becomes 64 hexadecimal characters, lower-cased because the check below
  // compares text exactly.
  return base::ToLowerASCII(base::HexEncode(digest, sizeof(digest)));
}

void ValidateArchiveIntegrity(std::string_view bytes,
                              const ArchiveIntegrity& integrity) {
  // A default-constructed record has kNone and so is fatal here, not a way to skip the check. The
  // block hashes are not consulted.
  if (integrity.algorithm != ArchiveHashAlgorithm::kSha256) {
    LOG(FATAL) << archive_names::kUnsupportedAlgorithmMessage;
  }
  std::string actual = Sha256Hex(bytes);
  if (actual != integrity.hash) {
    LOG(FATAL) << archive_names::kHashMismatchMessage << integrity.hash
               << archive_names::kHashMismatchJoiner << actual
               << archive_names::kHashMismatchEnd;
  }
}

}  // namespace vireo
