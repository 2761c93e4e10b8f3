#ifndef SRC_API_ARCHIVE_ARCHIVE_BINDING_NAMES_H_
#define SRC_API_ARCHIVE_ARCHIVE_BINDING_NAMES_H_

#include <string_view>

// Script-visible names of the archive module, which every process has. The
// runtime's script bundles use the same texts.
namespace vireo::archive_binding_names {

// Linked-binding name.
inline constexpr char kArchiveModule[] = "archive";

// The archive class, its methods and the split function.
inline constexpr char kArchiveClass[] = "Archive";
inline constexpr char kGetFileInfo[] = "getFileInfo";
inline constexpr char kStat[] = "stat";
inline constexpr char kReaddir[] = "readdir";
inline constexpr char kRealpath[] = "realpath";
inline constexpr char kCopyFileOut[] = "copyFileOut";
inline constexpr char kGetDescriptor[] = "getDescriptor";
inline constexpr char kSplitPath[] = "splitPath";
// Reads a whole file, checked against its record in a checked archive: the
// bundles' fast road for whole-file reads.
inline constexpr char kReadFile[] = "readFile";
// Installs the archive layer (the common bundle) in a worker thread's
// environment, given its process object and a require that reaches Node's
// internals; returns what the bundle returned.
inline constexpr char kInstallLayer[] = "installLayer";
static_assert(std::string_view(kArchiveClass).size() == 7);
static_assert(std::string_view(kGetFileInfo).size() <= 11);
static_assert(std::string_view(kStat).size() <= 4);
static_assert(std::string_view(kReaddir).size() <= 7);
static_assert(std::string_view(kRealpath).size() <= 8);
static_assert(std::string_view(kCopyFileOut).size() <= 11);
static_assert(std::string_view(kGetDescriptor).size() <= 30);
static_assert(std::string_view(kSplitPath).size() <= 9);

// Result keys. The block keys carry what the bundles need to check reads
// through the archive's descriptor block by block.
inline constexpr char kSizeKey[] = "size";
inline constexpr char kUnpackedKey[] = "unpacked";
inline constexpr char kOffsetKey[] = "offset";
inline constexpr char kIntegrityKey[] = "integrity";
inline constexpr char kAlgorithmKey[] = "algorithm";
inline constexpr char kHashKey[] = "hash";
inline constexpr char kBlockSizeKey[] = "blockSize";
inline constexpr char kBlocksKey[] = "blocks";
inline constexpr char kTypeKey[] = "type";
inline constexpr char kIsArchiveKey[] = "isTova";
inline constexpr char kArchivePathKey[] = "tovaPath";
inline constexpr char kInnerPathKey[] = "filePath";
static_assert(std::string_view(kIsArchiveKey).size() == 6);
static_assert(std::string_view(kArchivePathKey).size() == 8);
static_assert(std::string_view(kInnerPathKey).size() == 8);

inline constexpr char kBadArchivePathError[] = "Archive path is not a string";
inline constexpr char kArchiveNotOpenedError[] = "Archive could not be opened.";
static_assert(std::string_view(kBadArchivePathError).size() == 28);
static_assert(std::string_view(kArchiveNotOpenedError).size() == 28);

}  // namespace vireo::archive_binding_names

#endif  // SRC_API_ARCHIVE_ARCHIVE_BINDING_NAMES_H_
