#ifndef SRC_COMMON_API_COMMON_API_NAMES_H_
#define SRC_COMMON_API_COMMON_API_NAMES_H_

#include <string_view>

// Script-visible names of the modules every process has. The runtime's
// script bundles use the same texts.
namespace vireo::common_api_names {

// Linked-binding names.
inline constexpr char kArchiveModule[] = "archive";
inline constexpr char kCommandLineModule[] = "command_line";
inline constexpr char kEnvironmentModule[] = "environment";
inline constexpr char kBuildFeaturesModule[] = "build_features";
inline constexpr char kScriptUtilitiesModule[] = "script_utilities";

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

// Command-line module.
inline constexpr char kHasSwitch[] = "hasSwitch";
inline constexpr char kGetSwitchValue[] = "getSwitchValue";
inline constexpr char kAppendSwitch[] = "appendSwitch";
inline constexpr char kRemoveSwitch[] = "removeSwitch";
inline constexpr char kAppendArgument[] = "appendArgument";
static_assert(std::string_view(kHasSwitch).size() == 9);
static_assert(std::string_view(kGetSwitchValue).size() == 14);
static_assert(std::string_view(kAppendSwitch).size() == 12);
static_assert(std::string_view(kRemoveSwitch).size() == 12);
static_assert(std::string_view(kAppendArgument).size() == 14);
// Switches whose names end so take a file path as their value.
inline constexpr char kPathSwitchSuffix[] = "-path";
static_assert(std::string_view(kPathSwitchSuffix).size() == 5);
// The engine's switch whose value the network service reads as a path.
inline constexpr char kNetLogSwitch[] = "log-net-log";

// Environment module.
inline constexpr char kGetVar[] = "getVar";
inline constexpr char kHasVar[] = "hasVar";
inline constexpr char kSetVar[] = "setVar";
static_assert(std::string_view(kGetVar).size() == 6);
static_assert(std::string_view(kHasVar).size() == 6);
static_assert(std::string_view(kSetVar).size() == 6);

// Script utilities module.
inline constexpr char kGetHiddenValue[] = "getHiddenValue";
inline constexpr char kSetHiddenValue[] = "setHiddenValue";
inline constexpr char kGetObjectHash[] = "getObjectHash";
inline constexpr char kTakeHeapSnapshot[] = "takeHeapSnapshot";
inline constexpr char kRequestGarbageCollection[] =
    "requestGarbageCollectionForTesting";
inline constexpr char kTriggerFatalError[] = "triggerFatalErrorForTesting";
inline constexpr char kRunUntilIdle[] = "runUntilIdle";
static_assert(std::string_view(kGetHiddenValue).size() == 14);
static_assert(std::string_view(kSetHiddenValue).size() == 14);
static_assert(std::string_view(kGetObjectHash).size() == 13);
static_assert(std::string_view(kTakeHeapSnapshot).size() == 16);
static_assert(std::string_view(kRequestGarbageCollection).size() == 34);
static_assert(std::string_view(kTriggerFatalError).size() == 27);
static_assert(std::string_view(kRunUntilIdle).size() == 12);
// Thrown by the collection request when V8 runs without the flag.
inline constexpr char kGarbageCollectionNeedsFlagError[] =
    "requestGarbageCollectionForTesting needs V8's --expose-gc flag "
    "(--js-flags=--expose-gc, or --expose-gc in script-runtime mode)";

// Build-features module, each answer fixed when the runtime is built.
inline constexpr char kIsBuiltinSpellCheckerEnabled[] =
    "isBuiltinSpellCheckerEnabled";
inline constexpr char kIsPdfViewerEnabled[] = "isPdfViewerEnabled";
inline constexpr char kIsFakeLocationProviderEnabled[] =
    "isFakeLocationProviderEnabled";
inline constexpr char kIsTrayIconEnabled[] = "isTrayIconEnabled";
inline constexpr char kIsTestApiEnabled[] = "isTestApiEnabled";
inline constexpr char kIsExtensionsEnabled[] = "isExtensionsEnabled";
static_assert(std::string_view(kIsBuiltinSpellCheckerEnabled).size() == 28);
static_assert(std::string_view(kIsPdfViewerEnabled).size() == 18);
static_assert(std::string_view(kIsFakeLocationProviderEnabled).size() == 29);
static_assert(std::string_view(kIsTrayIconEnabled).size() == 17);
static_assert(std::string_view(kIsTestApiEnabled).size() == 16);
static_assert(std::string_view(kIsExtensionsEnabled).size() == 19);

}  // namespace vireo::common_api_names

#endif  // SRC_COMMON_API_COMMON_API_NAMES_H_
