/*
 * Finds the archive inside a path, keeps one parsed reader per archive path, and reads whole files
 * from an archive or from disk. A read first splits the path, then takes the reader from the
 * registry, looks up the entry, and either opens the side file or reads the byte range from the
 * archive. The two process-wide maps have a lock each.
 */
#include "src/common/archive/archive_registry.h"

#include <limits>
#include <map>
#include <mutex>

#include "platform/base/files/file.h"
#include "platform/base/files/file_util.h"
#include "platform/base/no_destructor.h"
#include "platform/base/strings/string_util.h"
#include "platform/base/threading/thread_restrictions.h"
#include "src/common/archive/archive_names.h"
#include "src/common/archive/packed_archive.h"

namespace vireo {
namespace {

struct Registry {
  std::mutex lock;
  // Guarded by `lock`.
  std::map<base::FilePath, std::shared_ptr<PackedArchive>> archives;
};

struct DirectoryCache {
  std::mutex lock;
  // Guarded by `lock`. An answer, once made, stays.
  std::map<base::FilePath, bool> is_directory;
};

// Built on first use and not destroyed at exit, so threads still running then can use it; the
// archives it holds are not destroyed either.
Registry& GetRegistry() {
  static base::NoDestructor<Registry> registry;
  return *registry;
}

DirectoryCache& GetDirectoryCache() {
  static base::NoDestructor<DirectoryCache> cache;
  return *cache;
}

bool IsCachedDirectory(const base::FilePath& path) {
  DirectoryCache& cache = GetDirectoryCache();
  std::lock_guard<std::mutex> lock(cache.lock);
  auto it = cache.is_directory.find(path);
  if (it != cache.is_directory.end()) {
    return it->second;
  }
  base::ScopedAllowBlocking allow_blocking;
  // The lock is held over the disk check, so a path is asked about once. A missing path is stored
  // as false too, and stays so if a directory appears there later.
  bool is_directory = base::DirectoryExists(path);
  cache.is_directory[path] = is_directory;
  return is_directory;
}

bool HasArchiveExtension(const base::FilePath& path) {
  return base::EqualsCaseInsensitiveASCII(path.Extension(),
                                          archive_names::kArchiveExtension);
}

}  // namespace

std::shared_ptr<PackedArchive> OpenPackedArchiveCached(
    const base::FilePath& path) {
  Registry& registry = GetRegistry();
  // Held while the header is read, so two threads asking for one archive get the same reader;
  // requests for other archives wait meanwhile.
  std::lock_guard<std::mutex> lock(registry.lock);
  auto it = registry.archives.find(path);
  if (it != registry.archives.end()) {
    return it->second;
  }
  auto archive = std::make_shared<PackedArchive>(path);
  if (!archive->ReadHeader()) {
    return nullptr;
  }
  registry.archives[path] = archive;
  return archive;
}

bool SplitPackedArchivePath(const base::FilePath& path,
                            base::FilePath* archive_path,
                            base::FilePath* inner_path,
                            WholeArchivePath whole_archive) {
  base::FilePath candidate = path;
  // Walks up from the full path, so the deepest archive wins: "/x/app.tova/lib/a.js" is tried as
  // a.js, lib, then app.tova, giving the inner path "lib/a.js". Names without the extension cost
  // no disk check.
  while (true) {
    base::FilePath parent = candidate.DirName();
    if (HasArchiveExtension(candidate) && !IsCachedDirectory(candidate)) {
      break;
    }
    // The root is its own parent; reaching it means no archive.
    if (candidate == parent) {
      return false;
    }
    candidate = parent;
  }
  if (whole_archive == WholeArchivePath::kAllowed && candidate == path) {
    *archive_path = path;
    *inner_path = base::FilePath();
    return true;
  }
  base::FilePath inner;
  if (!candidate.AppendRelativePath(path, &inner)) {
    return false;
  }
  *archive_path = candidate;
  *inner_path = inner;
  return true;
}

bool ReadFileThroughArchive(const base::FilePath& path, std::string* contents) {
  base::FilePath archive_path;
  base::FilePath inner_path;
  base::ScopedAllowBlocking allow_blocking;
  if (!SplitPackedArchivePath(path, &archive_path, &inner_path,
                              WholeArchivePath::kRefused)) {
    return base::ReadFileToString(path, contents);
  }
  std::shared_ptr<PackedArchive> archive =
      OpenPackedArchiveCached(archive_path);
  if (!archive) {
    return false;
  }
  PackedArchiveEntryInfo info;
  if (!archive->LookupFile(inner_path, &info)) {
    return false;
  }
  if (info.unpacked) {
    base::FilePath unpacked;
    if (!archive->ExtractToTempFile(inner_path, &unpacked) ||
        !base::ReadFileToString(unpacked, contents)) {
      return false;
    }
    // ExtractToTempFile checked its own read of the side file; these bytes come from a second
    // read, so they are checked themselves.
    if (info.integrity) {
      ValidateArchiveIntegrity(*contents, *info.integrity);
    }
    return true;
  }
  base::File file(archive_path, base::File::FLAG_OPEN | base::File::FLAG_READ);
  if (!file.IsValid()) {
    return false;
  }
  // Nothing is read, or allocated, past the end of the archive.
  int64_t length = file.GetLength();
  // The offset is compared before it is subtracted, so the difference cannot wrap: with length
  // 1000 and offset 900, size 200 exceeds the remaining 100 and fails.
  if (length < 0 ||
      info.size > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ||
      info.offset > static_cast<uint64_t>(length) ||
      info.size > static_cast<uint64_t>(length) - info.offset) {
    return false;
  }
  // Filled and checked apart from `contents`, which a failed read here leaves unchanged.
  std::string buffer(info.size, '\0');
  if (info.size > 0 &&
      file.Read(static_cast<int64_t>(info.offset), buffer.data(),
                static_cast<int>(info.size)) != static_cast<int>(info.size)) {
    return false;
  }
  if (info.integrity) {
    ValidateArchiveIntegrity(buffer, *info.integrity);
  }
  *contents = std::move(buffer);
  return true;
}

}  // namespace vireo
