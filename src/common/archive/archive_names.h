#ifndef SRC_COMMON_ARCHIVE_ARCHIVE_NAMES_H_
#define SRC_COMMON_ARCHIVE_ARCHIVE_NAMES_H_

#include <string_view>

namespace vireo::archive_names {

// The archive file's extension, compared without regard to case.
inline constexpr char kArchiveExtension[] = ".tova";
// Added to the archive's file name to name the folder of its unpacked files.
inline constexpr char kUnpackedExtension[] = "unpacked";
static_assert(std::string_view(kUnpackedExtension).size() == 8);

// Keys of the header's nodes.
inline constexpr char kFilesKey[] = "files";
inline constexpr char kLinkKey[] = "link";
inline constexpr char kSizeKey[] = "size";
inline constexpr char kUnpackedKey[] = "unpacked";
inline constexpr char kOffsetKey[] = "offset";
inline constexpr char kExecutableKey[] = "executable";
inline constexpr char kIntegrityKey[] = "integrity";
static_assert(std::string_view(kFilesKey).size() == 5);
static_assert(std::string_view(kLinkKey).size() == 4);
static_assert(std::string_view(kSizeKey).size() == 4);
static_assert(std::string_view(kUnpackedKey).size() == 8);
static_assert(std::string_view(kOffsetKey).size() == 6);
static_assert(std::string_view(kExecutableKey).size() == 10);
static_assert(std::string_view(kIntegrityKey).size() == 9);

// Keys of a file's integrity record, and the one algorithm it names.
inline constexpr char kAlgorithmKey[] = "algorithm";
inline constexpr char kHashKey[] = "hash";
inline constexpr char kBlockSizeKey[] = "blockSize";
inline constexpr char kBlocksKey[] = "blocks";
inline constexpr char kSha256Name[] = "SHA256";
static_assert(std::string_view(kAlgorithmKey).size() == 9);
static_assert(std::string_view(kHashKey).size() == 4);
static_assert(std::string_view(kBlockSizeKey).size() == 9);
static_assert(std::string_view(kBlocksKey).size() == 6);
static_assert(std::string_view(kSha256Name).size() == 6);

// Log texts of header reading; most are followed by the archive path.
inline constexpr char kOpenWarning[] = "Opening ";
inline constexpr char kOpenWarningJoiner[] = ": ";
inline constexpr char kReadSizeError[] = "Failed to read header size from ";
inline constexpr char kParseSizeError[] = "Failed to parse header size from ";
inline constexpr char kReadHeaderError[] = "Failed to read header from ";
inline constexpr char kParseHeaderPickleError[] =
    "Failed to parse header from ";
inline constexpr char kParseHeaderError[] = "Failed to parse header";
static_assert(std::string_view(kOpenWarning).size() == 8);
static_assert(std::string_view(kOpenWarningJoiner).size() == 2);
static_assert(std::string_view(kReadSizeError).size() == 32);
static_assert(std::string_view(kParseSizeError).size() == 33);
static_assert(std::string_view(kReadHeaderError).size() == 27);
static_assert(std::string_view(kParseHeaderPickleError).size() == 28);
static_assert(std::string_view(kParseHeaderError).size() == 22);

// Fatal texts of the integrity checks.
inline constexpr char kNoHeaderRecordMessage[] =
    "No integrity record for the archive ";
inline constexpr char kNoHeaderAlgorithmMessage[] =
    "No hash algorithm for the archive ";
inline constexpr char kBadFileRecordMessage[] =
    "Missing or incomplete integrity record of a file";
inline constexpr char kBadBlockHashMessage[] =
    "Block hash of a file's integrity record is no string";
inline constexpr char kUnsupportedAlgorithmMessage[] =
    "Unsupported hash algorithm in an integrity check";
inline constexpr char kHashMismatchMessage[] =
    "Integrity check failed: expected ";
inline constexpr char kHashMismatchJoiner[] = " != ";
// A block of a packed file whose bytes do not match its hash, or that the
// record does not cover, or that cannot be read whole: "... block 2 of a
// packed file".
inline constexpr char kBlockMismatchMessage[] =
    "Integrity check failed for block ";
inline constexpr char kBlockUncoveredMessage[] =
    "No integrity record covers block ";
inline constexpr char kBlockCutShortMessage[] = "Cannot read whole block ";
inline constexpr char kBlockMessageEnd[] = " of a packed file";
inline constexpr char kHashMismatchEnd[] = ".";
static_assert(std::string_view(kNoHeaderRecordMessage).size() <= 54);
static_assert(std::string_view(kNoHeaderAlgorithmMessage).size() <= 47);
static_assert(std::string_view(kBadFileRecordMessage).size() <= 52);
static_assert(std::string_view(kBadBlockHashMessage).size() <= 54);
static_assert(std::string_view(kUnsupportedAlgorithmMessage).size() <= 55);
static_assert(std::string_view(kHashMismatchMessage).size() <= 41);
static_assert(std::string_view(kHashMismatchJoiner).size() <= 4);
static_assert(std::string_view(kHashMismatchEnd).size() <= 1);

// The embedded list of expected header hashes: member keys, the one
// algorithm it accepts (after lower-casing) and its texts.
inline constexpr char kListPathKey[] = "file";
inline constexpr char kListAlgorithmKey[] = "alg";
inline constexpr char kListHashKey[] = "value";
inline constexpr char kListSha256Name[] = "sha256";
static_assert(std::string_view(kListPathKey).size() == 4);
static_assert(std::string_view(kListAlgorithmKey).size() == 3);
static_assert(std::string_view(kListHashKey).size() == 5);
inline constexpr char kListElementWarning[] = "Entry index ";
inline constexpr char kListNotObjectWarning[] = " is not an object.";
inline constexpr char kListNoPathWarning[] = " lacks a path.";
inline constexpr char kListNoAlgorithmWarning[] = " is no sha256";
inline constexpr char kListNoHashWarning[] = " has no header hash.";
static_assert(std::string_view(kListElementWarning).size() == 12);
static_assert(std::string_view(kListNotObjectWarning).size() == 18);
static_assert(std::string_view(kListNoPathWarning).size() == 14);
static_assert(std::string_view(kListNoAlgorithmWarning).size() == 13);
static_assert(std::string_view(kListNoHashWarning).size() == 20);
inline constexpr char kListMissingMessage[] =
    "The archive integrity list is missing or empty";
inline constexpr char kListMalformedMessage[] =
    "The archive integrity list is not a JSON array";
inline constexpr char kNoAssetsDirectoryMessage[] =
    "The application-assets directory is unknown";

}  // namespace vireo::archive_names

#endif  // SRC_COMMON_ARCHIVE_ARCHIVE_NAMES_H_
