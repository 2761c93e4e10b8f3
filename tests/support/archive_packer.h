#ifndef TESTS_SUPPORT_ARCHIVE_PACKER_H_
#define TESTS_SUPPORT_ARCHIVE_PACKER_H_

#include <string>
#include <vector>

namespace vireo::test {

// Writes archives in the reader's format, to make test fixtures: a JSON
// header in two pickles, then the packed files' bytes. Unpacked files go
// into the side folder beside the archive.
class ArchivePacker {
 public:
  struct FileOptions {
    bool unpacked = false;
    bool executable = false;
  };

  // With integrity records, every file carries its hash and block hashes
  // of `block_size` bytes.
  explicit ArchivePacker(bool with_integrity = false, int block_size = 4096);

  // Paths use '/' and are relative to the archive root; parent directories
  // are made as needed.
  void AddFile(const std::string& path,
               const std::string& contents,
               FileOptions options);
  void AddFile(const std::string& path, const std::string& contents) {
    AddFile(path, contents, FileOptions());
  }
  void AddDirectory(const std::string& path);
  void AddLink(const std::string& path, const std::string& target);
  // Adds every file and directory below `dir` on disk.
  bool AddTree(const std::string& dir);

  // The header text as it will be written.
  std::string HeaderText() const;
  // Writes the archive and its side folder. False on any failure.
  bool Write(const std::string& archive_path) const;

 private:
  struct Entry {
    std::string path;
    std::string contents;
    FileOptions options;
    std::string link;
    bool directory = false;
  };

  bool with_integrity_;
  int block_size_;
  std::vector<Entry> entries_;
};

// Writes an archive from a header text and data region as given, for
// headers no packer makes.
bool WriteRawArchive(const std::string& archive_path,
                     const std::string& header_text,
                     const std::string& data);

// The size pickle and header pickle of `header_text`, as the archive
// starts.
std::string ArchiveHeaderPickles(const std::string& header_text);

// Lower-case hexadecimal SHA-256 of `bytes`.
std::string Sha256HexForTesting(const std::string& bytes);

}  // namespace vireo::test

#endif  // TESTS_SUPPORT_ARCHIVE_PACKER_H_
