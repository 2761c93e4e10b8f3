#ifndef SRC_COMMON_ARCHIVE_PACKED_ARCHIVE_H_
#define SRC_COMMON_ARCHIVE_PACKED_ARCHIVE_H_

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/files/file.h"
#include "platform/base/files/file_path.h"
#include "platform/base/values.h"
#include "src/common/archive/archive_integrity.h"

namespace vireo {

// What the reader knows of one file of an archive.
struct PackedArchiveEntryInfo {
  bool unpacked = false;
  bool executable = false;
  uint32_t size = 0;
  // Absolute position of the file's first byte in the archive file; not set
  // for an unpacked file.
  uint64_t offset = 0;
  // Set only in an archive whose header passed its integrity check.
  std::optional<ArchiveIntegrity> integrity;
};

enum class PackedArchiveNodeType : int32_t {
  kFile = 1,
  kDirectory = 2,
  kLink = 3,
};

struct PackedArchiveStats : PackedArchiveEntryInfo {
  PackedArchiveNodeType type = PackedArchiveNodeType::kFile;
};

// A temporary copy of one archive file; deletes it when destroyed.
class ExtractedArchiveFile {
 public:
  ExtractedArchiveFile();
  ExtractedArchiveFile(const ExtractedArchiveFile&) = delete;
  ExtractedArchiveFile& operator=(const ExtractedArchiveFile&) = delete;
  ~ExtractedArchiveFile();

  // Fills a new temporary file (named with `extension`, which may be empty)
  // with `size` bytes at `offset` of `archive`, checked against `integrity`
  // when given. False on any failure.
  bool CopyFromArchive(base::File& archive,
                       const std::string& extension,
                       uint64_t offset,
                       uint32_t size,
                       const std::optional<ArchiveIntegrity>& integrity);

  const base::FilePath& path() const { return path_; }

 private:
  bool Create(const std::string& extension);

  base::FilePath path_;
};

// One open archive "app.tova": a JSON header describing a tree of files and
// a data region holding their bytes. Usable once `ReadHeader` succeeded; the
// registry hands out only such archives. The header is immutable after
// parsing, so queries run on any thread without a lock; extraction takes
// `extraction_lock_`.
class PackedArchive {
 public:
  explicit PackedArchive(const base::FilePath& path);
  PackedArchive(const PackedArchive&) = delete;
  PackedArchive& operator=(const PackedArchive&) = delete;
  ~PackedArchive();

  // Reads, checks and parses the header; once per object. False (with a log
  // line, except for a missing file) when the header cannot be read.
  bool ReadHeader();

  // Each query is false when the header is not parsed or the path is not
  // found; paths are relative to the archive root.
  bool LookupFile(const base::FilePath& path, PackedArchiveEntryInfo* info);
  // `stats->type` must be preset to `kFile`.
  bool StatPath(const base::FilePath& path, PackedArchiveStats* stats);
  bool ListDirectory(const base::FilePath& path,
                     std::vector<base::FilePath>* names);
  bool ResolveRealPath(const base::FilePath& path, base::FilePath* real_path);
  // A real file with the contents of the file at `path`: a temporary copy
  // made once per path, or the file in the side folder for an unpacked one.
  bool ExtractToTempFile(const base::FilePath& path, base::FilePath* out);

  int GetDescriptor() const { return descriptor_; }
  const base::FilePath& path() const { return path_; }
  // The folder beside the archive that holds its unpacked files.
  base::FilePath UnpackedFolder() const;
  bool header_validated() const { return header_validated_; }

 private:
  const base::Value::Dict* FindHeaderNode(const std::string& path) const;
  const base::Value::Dict* FindFilesNode(const base::Value::Dict* node) const;
  bool LookupFileWithDepth(const base::FilePath& path,
                           PackedArchiveEntryInfo* info,
                           int links_followed);
  bool FillEntryInfo(const base::Value::Dict& node,
                     PackedArchiveEntryInfo* info) const;
  void CheckUnpackedFile(const base::FilePath& path,
                         const PackedArchiveEntryInfo& info) const;

  bool header_read_ = false;
  bool header_validated_ = false;
  const base::FilePath path_;
  base::File file_;
  int descriptor_ = -1;
  uint32_t header_size_ = 0;
  std::optional<base::Value::Dict> header_;

  std::mutex extraction_lock_;
  // Guarded by `extraction_lock_`.
  std::unordered_map<std::string, std::unique_ptr<ExtractedArchiveFile>>
      extracted_files_;
};

}  // namespace vireo

#endif  // SRC_COMMON_ARCHIVE_PACKED_ARCHIVE_H_
