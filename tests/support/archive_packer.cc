/*
 * Collects entries in memory and serialises them as a JSON header followed by the joined bytes of
 * the packed files. HeaderText and Write both walk the entries in the order they were added and
 * must skip the same ones, because the header's offsets are running sums over the contents that
 * Write joins. Output reaches the disk only in Write, which puts out the unpacked files first and
 * the archive last, so a failed Write can leave side files behind.
 */
#include "tests/support/archive_packer.h"

#include <nlohmann/json.hpp>
#include <openssl/sha.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace vireo::test {
namespace {

// Puts the lowest byte first whatever the host's byte order: 260 (0x104) becomes 04 01 00 00.
void AppendUint32(std::string* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    out->push_back(static_cast<char>((value >> (8 * i)) & 0xff));
  }
}

bool WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::error_code error;
  // The error is ignored because a path without a parent part needs no directory, and a directory
  // that is really missing makes the open below fail.
  std::filesystem::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// The node for `path`, making the directories above it.
nlohmann::json& NodeFor(nlohmann::json& root, const std::string& path) {
  nlohmann::json* node = &root;
  size_t start = 0;
  while (true) {
    size_t slash = path.find('/', start);
    // At the last part slash is npos, and substr cuts the huge count down to the rest of the path.
    std::string name = path.substr(start, slash - start);
    nlohmann::json& files = (*node)["files"];
    if (!files.is_object()) {
      files = nlohmann::json::object();
    }
    // A new name starts as a null node, which the next round's subscript turns into an object.
    // "a/b" thus leads through files, a, files, b.
    node = &files[name];
    if (slash == std::string::npos) {
      return *node;
    }
    start = slash + 1;
  }
}

}  // namespace

std::string Sha256HexForTesting(const std::string& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
         digest);
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : digest) {
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 0xf]);
  }
  return hex;
}

// A text of 5 bytes makes a header pickle of 4 + 4 + 5 = 13 bytes, padded to 16. Its payload size
// is then 12, the text length stays 5, and the size pickle in front holds 4 and 16, so the data
// region starts at byte 24.
std::string ArchiveHeaderPickles(const std::string& header_text) {
  std::string header_pickle;
  AppendUint32(&header_pickle, 0);  // Payload size, set below.
  AppendUint32(&header_pickle, static_cast<uint32_t>(header_text.size()));
  header_pickle += header_text;
  while (header_pickle.size() % 4 != 0) {
    header_pickle.push_back('\0');
  }
  // Counts the padding but not the size field itself.
  uint32_t payload = static_cast<uint32_t>(header_pickle.size() - 4);
  for (int i = 0; i < 4; ++i) {
    header_pickle[i] = static_cast<char>((payload >> (8 * i)) & 0xff);
  }
  std::string out;
  AppendUint32(&out, 4);
  AppendUint32(&out, static_cast<uint32_t>(header_pickle.size()));
  return out + header_pickle;
}

bool WriteRawArchive(const std::string& archive_path,
                     const std::string& header_text,
                     const std::string& data) {
  return WriteBytes(archive_path, ArchiveHeaderPickles(header_text) + data);
}

ArchivePacker::ArchivePacker(bool with_integrity, int block_size)
    : with_integrity_(with_integrity), block_size_(block_size) {}

void ArchivePacker::AddFile(const std::string& path,
                            const std::string& contents,
                            FileOptions options) {
  entries_.push_back({path, contents, options, "", false});
}

void ArchivePacker::AddDirectory(const std::string& path) {
  entries_.push_back({path, "", {}, "", true});
}

void ArchivePacker::AddLink(const std::string& path,
                            const std::string& target) {
  // From here on a non-empty target is what marks an entry as a link.
  entries_.push_back({path, "", {}, target, false});
}

bool ArchivePacker::AddTree(const std::string& dir) {
  std::error_code error;
  std::filesystem::recursive_directory_iterator it(dir, error), end;
  if (error) {
    return false;
  }
  for (; it != end; it.increment(error)) {
    if (error) {
      return false;
    }
    // The generic form has '/' between the parts on every platform, which NodeFor splits on.
    std::string relative =
        std::filesystem::relative(it->path(), dir, error).generic_string();
    if (it->is_directory()) {
      AddDirectory(relative);
      continue;
    }
    std::ifstream in(it->path(), std::ios::binary);
    std::string contents((std::istreambuf_iterator<char>(in)),
                         std::istreambuf_iterator<char>());
    AddFile(relative, contents);
  }
  return true;
}

std::string ArchivePacker::HeaderText() const {
  nlohmann::json root = nlohmann::json::object();
  root["files"] = nlohmann::json::object();
  // Counts from the start of the data region and moves on for packed files only: packed 10 bytes,
  // unpacked 7 and packed 3 give the offsets 0 and 10 to the packed ones.
  uint64_t offset = 0;
  for (const Entry& entry : entries_) {
    nlohmann::json& node = NodeFor(root, entry.path);
    if (entry.directory) {
      // Files added earlier below this directory have already made the object, and a fresh one
      // would drop them.
      if (!node.contains("files")) {
        node["files"] = nlohmann::json::object();
      }
      continue;
    }
    if (!entry.link.empty()) {
      node["link"] = entry.link;
      continue;
    }
    node["size"] = entry.contents.size();
    if (entry.options.unpacked) {
      node["unpacked"] = true;
    } else {
      node["offset"] = std::to_string(offset);
      offset += entry.contents.size();
    }
    if (entry.options.executable) {
      node["executable"] = true;
    }
    if (with_integrity_) {
      nlohmann::json blocks = nlohmann::json::array();
      // With blocks of 4096, a file of 10000 bytes gives hashes over 4096, 4096 and 1808 bytes,
      // and an empty file gives an empty list. The block size must be positive for the loop to
      // advance.
      for (size_t at = 0; at < entry.contents.size();
           at += static_cast<size_t>(block_size_)) {
        blocks.push_back(Sha256HexForTesting(
            entry.contents.substr(at, static_cast<size_t>(block_size_))));
      }
      node["integrity"] = {{"algorithm", "SHA256"},
                           {"hash", Sha256HexForTesting(entry.contents)},
                           {"blockSize", block_size_},
                           {"blocks", blocks}};
    }
  }
  return root.dump();
}

bool ArchivePacker::Write(const std::string& archive_path) const {
  std::string data;
  for (const Entry& entry : entries_) {
    if (entry.directory || !entry.link.empty()) {
      continue;
    }
    if (entry.options.unpacked) {
      if (!WriteBytes(archive_path + ".unpacked/" + entry.path,
                      entry.contents)) {
        return false;
      }
      continue;
    }
    data += entry.contents;
  }
  return WriteRawArchive(archive_path, HeaderText(), data);
}

}  // namespace vireo::test
