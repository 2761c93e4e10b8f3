/*
 * Finds the expected header hash of an archive in the list the executable carries. The first
 * lookup parses the JSON into a map keyed by lower-cased relative path, and later lookups reuse
 * that map. A list that is unusable as a whole stops the process, while a single bad element is
 * logged and skipped.
 */
#include "src/common/archive/archive_integrity_list.h"

#include <string>
#include <unordered_map>

#include "platform/base/base_paths.h"
#include "platform/base/check.h"
#include "platform/base/environment.h"
#include "platform/base/files/file_util.h"
#include "platform/base/json/json_reader.h"
#include "platform/base/logging.h"
#include "platform/base/no_destructor.h"
#include "platform/base/path_service.h"
#include "platform/base/strings/string_util.h"
#include "platform/base/threading/thread_restrictions.h"
#include "src/common/archive/archive_names.h"
#include "src/common/archive/packed_archive.h"

namespace vireo {

// Generated from the list file the build names.
extern const unsigned char kEmbeddedArchiveIntegrityList[];
extern const size_t kEmbeddedArchiveIntegrityListSize;

namespace {

constexpr int kListJsonOptions = 52;
constexpr size_t kListJsonDepth = 200;

using IntegrityMap = std::unordered_map<std::string, ArchiveIntegrity>;

std::string ListBytes() {
#if defined(VIREO_TESTING)
  std::string file;
  if (base::Environment::Create()->GetVar(kIntegrityListFileVariableForTesting,
                                          &file)) {
    base::ScopedAllowBlocking allow_blocking;
    std::string contents;
    // A variable that is set but empty, or names an unreadable file, yields no bytes, which
    // BuildMap treats as a missing list; it does not fall back to the embedded one.
    if (file.empty() ||
        !base::ReadFileToString(base::FilePath(file), &contents)) {
      return {};
    }
    return contents;
  }
#endif
  return std::string(GetEmbeddedArchiveIntegrityList());
}

// Adds one list element, or warns why it is skipped.
void AddElement(const base::Value& element, size_t index, IntegrityMap* map) {
  const base::Value::Dict* dict = element.GetIfDict();
  if (!dict) {
    LOG(WARNING) << archive_names::kListElementWarning << index
                 << archive_names::kListNotObjectWarning;
    return;
  }
  const std::string* path = dict->FindString(archive_names::kListPathKey);
  if (!path || path->empty()) {
    LOG(WARNING) << archive_names::kListElementWarning << index
                 << archive_names::kListNoPathWarning;
    return;
  }
  const std::string* algorithm =
      dict->FindString(archive_names::kListAlgorithmKey);
  // Lower-casing first means "SHA256" and "sha256" are both accepted.
  if (!algorithm ||
      base::ToLowerASCII(*algorithm) != archive_names::kListSha256Name) {
    LOG(WARNING) << archive_names::kListElementWarning << index
                 << archive_names::kListNoAlgorithmWarning;
    return;
  }
  const std::string* hash = dict->FindString(archive_names::kListHashKey);
  if (!hash || hash->empty()) {
    LOG(WARNING) << archive_names::kListElementWarning << index
                 << archive_names::kListNoHashWarning;
    return;
  }
  // The block fields keep their defaults, since a header has no blocks. Path and hash are
  // lower-cased: the path to match the lookup key, the hash to match the output of Sha256Hex. When
  // two elements name the same path, the later one wins.
  ArchiveIntegrity record;
  record.algorithm = ArchiveHashAlgorithm::kSha256;
  record.hash = base::ToLowerASCII(*hash);
  (*map)[base::ToLowerASCII(*path)] = std::move(record);
}

IntegrityMap BuildMap() {
  std::string bytes = ListBytes();
  if (bytes.empty()) {
    LOG(FATAL) << archive_names::kListMissingMessage;
  }
  std::optional<base::Value> list =
      base::JSONReader::Read(bytes, kListJsonOptions, kListJsonDepth);
  // An empty array passes this test and gives an empty map, so each lookup then finds nothing.
  if (!list || !list->is_list()) {
    LOG(FATAL) << archive_names::kListMalformedMessage;
  }
  IntegrityMap map;
  map.reserve(list->GetList().size());
  // Counts from zero and advances for skipped elements too, so a warning's index is the element's
  // position in the array.
  size_t index = 0;
  for (const base::Value& element : list->GetList()) {
    AddElement(element, index++, &map);
  }
  return map;
}

}  // namespace

std::string_view GetEmbeddedArchiveIntegrityList() {
  // The length comes from the generated size, so the bytes need no terminator.
  return std::string_view(
      reinterpret_cast<const char*>(kEmbeddedArchiveIntegrityList),
      kEmbeddedArchiveIntegrityListSize);
}

std::optional<base::FilePath> GetArchiveRelativePath(
    const PackedArchive& archive) {
  base::FilePath assets;
  if (!base::PathService::Get(base::DIR_ASSETS, &assets)) {
    LOG(FATAL) << archive_names::kNoAssetsDirectoryMessage;
  }
  base::FilePath relative;
  // Fails when the archive is not below the assets directory, which callers see as an empty result
  // rather than a fatal stop.
  if (!assets.AppendRelativePath(archive.path(), &relative)) {
    return std::nullopt;
  }
  return relative;
}

std::optional<ArchiveIntegrity> LookupArchiveHeaderIntegrity(
    const PackedArchive& archive) {
  std::optional<base::FilePath> relative = GetArchiveRelativePath(archive);
  // Callers must already know that the archive lies below the assets directory, for instance from
  // GetArchiveRelativePath; otherwise the process stops here.
  CHECK(relative);
  // Built once, thread-safely, on the first request.
  static const base::NoDestructor<IntegrityMap> map(BuildMap());
  // Matching ignores ASCII case only: "Foo.tova" finds "foo.tova", but separators must be written
  // alike. An absent entry is not fatal here; the caller decides what it means.
  auto it = map->find(base::ToLowerASCII(relative->value()));
  if (it == map->end()) {
    return std::nullopt;
  }
  return it->second;
}

}  // namespace vireo
