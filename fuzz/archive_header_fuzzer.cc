// Feeds arbitrary archive files to the archive reader: the header pickles,
// the JSON header and its file table, then every query over the paths the
// table lists. Input: the archive file's bytes.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/check.h"
#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"
#include "platform/base/logging.h"
#include "src/common/archive/packed_archive.h"

namespace {

// Queries stop after this many paths: a header may list many.
constexpr size_t kMaxPaths = 256;

const base::FilePath& ArchivePath() {
  static const base::FilePath* path = [] {
    base::FilePath dir;
    CHECK(base::CreateNewTempDirectory("archive-fuzz", &dir));
    logging::SetMinLogLevel(logging::LOGGING_FATAL);
    static const base::FilePath* scratch = new base::FilePath(dir);
    // Every run makes its own folder: leave none behind.
    std::atexit([] { base::DeletePathRecursively(*scratch); });
    return new base::FilePath(dir.Append("input.tova"));
  }();
  return *path;
}

void QueryEverything(vireo::PackedArchive& archive) {
  std::vector<std::string> pending = {"", "a/b/", "/", "..", "a\\b"};
  size_t visited = 0;
  while (!pending.empty() && visited++ < kMaxPaths) {
    base::FilePath path(pending.back());
    pending.pop_back();
    vireo::PackedArchiveEntryInfo info;
    // Packed files lie in the data region, after both header pickles.
    if (archive.LookupFile(path, &info) && !info.unpacked && info.offset < 16) {
      abort();
    }
    vireo::PackedArchiveStats stats;
    archive.StatPath(path, &stats);
    base::FilePath real;
    archive.ResolveRealPath(path, &real);
    base::FilePath copy;
    archive.ExtractToTempFile(path, &copy);
    std::vector<base::FilePath> names;
    if (archive.ListDirectory(path, &names)) {
      for (const base::FilePath& name : names) {
        pending.push_back(path.empty() ? name.value()
                                       : path.value() + "/" + name.value());
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const base::FilePath& path = ArchivePath();
  if (!base::WriteFile(
          path, std::string_view(reinterpret_cast<const char*>(data), size))) {
    abort();
  }
  vireo::PackedArchive archive(path);
  if (archive.ReadHeader()) {
    QueryEverything(archive);
  }
  return 0;
}
