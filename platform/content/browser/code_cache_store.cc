/*
 * Stores blobs of V8 code data under a URL and an origin, as files in a directory or in a map when
 * the directory is empty. Fetch, Write and Clear start with EnsureIndex, which on its first run
 * learns what an earlier process left behind. Write encodes an entry, makes room with EvictPast
 * and saves it; Fetch reads it back, decodes it and checks it against the request. The index and
 * the byte total describe what is stored and must change together, and a rising use counter gives
 * the eviction order.
 */
#include "platform/content/browser/code_cache_store.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/base/files/file_util.h"

namespace content {
namespace {

// An entry file: the magic, the V8 tag, the lengths of the URL, origin and
// data (32-bit little-endian each), the SHA-256 of the data and the text
// hash as written (64 hex digits), then the URL, origin and data.
constexpr char kMagic[4] = {'V', 'C', 'C', '1'};
constexpr size_t kDigestSize = 32;
constexpr size_t kSourceHashSize = 64;
// 4 + 16 + 32 + 64 = 116 bytes, so the URL starts at offset 116. Encode and Decode both depend on
// this layout.
constexpr size_t kHeaderSize = 4 + 4 * 4 + kDigestSize + kSourceHashSize;
// Files being written end so until they are whole.
constexpr char kPartialSuffix[] = ".partial";

std::string Digest(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // The digest is raw bytes and may hold zeros, so the string is built with the length EVP_Digest
  // reports, 32 for SHA-256.
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
  return std::string(reinterpret_cast<char*>(digest), size);
}

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  // The bytes are taken as unsigned: a negative char shifted right would index before the digits.
  // 0x4f gives "4f".
  for (unsigned char c : bytes) {
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out;
}

void PutUint32(std::string* out, uint32_t value) {
  // Lowest byte first: 300 (0x12c) is written as 2c 01 00 00, whatever the machine's own byte
  // order.
  for (int i = 0; i < 4; ++i) {
    out->push_back(static_cast<char>((value >> (8 * i)) & 0xff));
  }
}

uint32_t GetUint32(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    // Going through unsigned char keeps a byte such as 0xff from sign-extending over the higher
    // bytes. The caller must make sure that four bytes exist at `at`.
    value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i]))
             << (8 * i);
  }
  return value;
}

struct Entry {
  uint32_t v8_tag = 0;
  std::string url;
  std::string origin;
  std::string source_hash;
  std::string data;
};

std::string Encode(const Entry& entry) {
  std::string out(kMagic, sizeof(kMagic));
  PutUint32(&out, entry.v8_tag);
  PutUint32(&out, static_cast<uint32_t>(entry.url.size()));
  PutUint32(&out, static_cast<uint32_t>(entry.origin.size()));
  PutUint32(&out, static_cast<uint32_t>(entry.data.size()));
  out += Digest(entry.data);
  // No length is stored for the text hash, so it has to be exactly 64 characters or the later
  // fields shift; Write checks that beforehand.
  out += entry.source_hash;
  out += entry.url;
  out += entry.origin;
  out += entry.data;
  return out;
}

// None when the bytes are no whole entry.
std::optional<Entry> Decode(std::string_view bytes) {
  if (bytes.size() < kHeaderSize ||
      std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0) {
    return std::nullopt;
  }
  Entry entry;
  entry.v8_tag = GetUint32(bytes, 4);
  // Held in 64 bits so the sum below cannot wrap: three lengths near 2^32 could otherwise add up
  // to a small number that matches the file.
  const uint64_t url_size = GetUint32(bytes, 8);
  const uint64_t origin_size = GetUint32(bytes, 12);
  const uint64_t data_size = GetUint32(bytes, 16);
  // An exact match rejects both a cut-off file and one with extra bytes. A URL of 20, an origin of
  // 15 and data of 100 need 116 + 135 = 251 bytes.
  if (kHeaderSize + url_size + origin_size + data_size != bytes.size()) {
    return std::nullopt;
  }
  const std::string_view digest = bytes.substr(20, kDigestSize);
  size_t at = 20 + kDigestSize;
  entry.source_hash = std::string(bytes.substr(at, kSourceHashSize));
  at += kSourceHashSize;
  entry.url = std::string(bytes.substr(at, url_size));
  at += url_size;
  entry.origin = std::string(bytes.substr(at, origin_size));
  at += origin_size;
  entry.data = std::string(bytes.substr(at, data_size));
  // The checksum covers the data alone; Fetch compares the URL, origin, text hash and tag with
  // what its caller asks for.
  if (Digest(entry.data) != digest) {
    return std::nullopt;
  }
  return entry;
}

}  // namespace

CodeCacheStore::CodeCacheStore(const base::FilePath& directory,
                               int64_t max_bytes)
    : directory_(directory), max_bytes_(max_bytes) {}

CodeCacheStore::~CodeCacheStore() = default;

// static
std::string CodeCacheStore::NameOf(const GURL& url, const std::string& origin) {
  // 32 hex digits for the URL, an underscore and 16 for the origin make 49 characters. The hashes
  // are shortened, so a name is no proof of identity and Fetch compares the stored URL and origin
  // too.
  return Hex(Digest(url.spec())).substr(0, 32) + "_" +
         Hex(Digest(origin)).substr(0, 16);
}

void CodeCacheStore::EnsureIndex() {
  if (indexed_) {
    return;
  }
  indexed_ = true;
  if (directory_.empty()) {
    return;
  }
  std::error_code error;
  std::vector<std::pair<std::filesystem::file_time_type, std::string>> found;
  for (const auto& item :
       std::filesystem::directory_iterator(directory_.value(), error)) {
    std::error_code item_error;
    if (!item.is_regular_file(item_error)) {
      continue;
    }
    const std::string name = item.path().filename().string();
    if (name.ends_with(kPartialSuffix)) {
      // A write the process did not finish.
      std::filesystem::remove(item.path(), item_error);
      continue;
    }
    const auto size = item.file_size(item_error);
    if (item_error) {
      continue;
    }
    // Files are indexed by size without being opened; a damaged one is found out when Fetch or
    // Clear decodes it.
    index_[name].size = static_cast<int64_t>(size);
    total_bytes_ += static_cast<int64_t>(size);
    found.emplace_back(item.last_write_time(item_error), name);
  }
  // The oldest file counts as the least recently used.
  std::sort(found.begin(), found.end());
  // Numbering continues the shared counter: three files found get 1, 2 and 3, and the next use
  // gets 4, ahead of them.
  for (const auto& [time, name] : found) {
    index_[name].last_use = ++uses_;
  }
}

std::optional<std::string> CodeCacheStore::ReadEntry(const std::string& name) {
  if (directory_.empty()) {
    auto found = memory_.find(name);
    if (found == memory_.end()) {
      return std::nullopt;
    }
    return found->second;
  }
  std::string bytes;
  if (!base::ReadFileToString(directory_.AppendASCII(name), &bytes)) {
    return std::nullopt;
  }
  return bytes;
}

bool CodeCacheStore::WriteEntry(const std::string& name,
                                const std::string& bytes) {
  if (directory_.empty()) {
    memory_[name] = bytes;
    return true;
  }
  // The directory is made at the first write, so a store that is merely read leaves no trace on
  // disk.
  if (!base::DirectoryExists(directory_) &&
      !base::CreateDirectory(directory_)) {
    return false;
  }
  // Whole or not at all: a reader never sees half an entry.
  const base::FilePath partial = directory_.AppendASCII(name + kPartialSuffix);
  if (!base::WriteFile(partial, bytes)) {
    base::DeleteFile(partial);
    return false;
  }
  if (!base::Move(partial, directory_.AppendASCII(name))) {
    base::DeleteFile(partial);
    return false;
  }
  return true;
}

void CodeCacheStore::RemoveEntry(const std::string& name) {
  // The index and total are corrected here, in one place. A name that is not indexed is harmless,
  // which lets Write call this unconditionally.
  auto found = index_.find(name);
  if (found != index_.end()) {
    total_bytes_ -= found->second.size;
    index_.erase(found);
  }
  if (directory_.empty()) {
    memory_.erase(name);
    return;
  }
  base::DeleteFile(directory_.AppendASCII(name));
}

void CodeCacheStore::EvictPast(int64_t limit) {
  // With a total of 100, a limit of 70 and entries of 20 each, two go and the loop stops at 60.
  // The check for an empty index guarantees an end.
  while (total_bytes_ > limit && !index_.empty()) {
    auto oldest = std::min_element(
        index_.begin(), index_.end(), [](const auto& a, const auto& b) {
          return a.second.last_use < b.second.last_use;
        });
    // A copy: removing the entry frees its key.
    const std::string name = oldest->first;
    RemoveEntry(name);
  }
}

std::optional<std::string> CodeCacheStore::Fetch(const GURL& url,
                                                 const std::string& origin,
                                                 const std::string& source_hash,
                                                 uint32_t v8_tag) {
  EnsureIndex();
  const std::string name = NameOf(url, origin);
  auto indexed = index_.find(name);
  if (indexed == index_.end()) {
    return std::nullopt;
  }
  std::optional<std::string> bytes = ReadEntry(name);
  std::optional<Entry> entry = bytes ? Decode(*bytes) : std::optional<Entry>();
  if (!entry || entry->url != url.spec() || entry->origin != origin) {
    RemoveEntry(name);
    return std::nullopt;
  }
  // Marked as used even if the hash or tag differs below: the entry stays until a Write for the
  // same name replaces it.
  indexed->second.last_use = ++uses_;
  if (entry->source_hash != source_hash || entry->v8_tag != v8_tag) {
    return std::nullopt;
  }
  return std::move(entry->data);
}

void CodeCacheStore::Write(const GURL& url,
                           const std::string& origin,
                           const std::string& source_hash,
                           uint32_t v8_tag,
                           const std::string& data) {
  EnsureIndex();
  const std::string name = NameOf(url, origin);
  // The old entry goes before the new one is judged, so a refused or failed write leaves nothing
  // outdated, and its size is not counted twice.
  RemoveEntry(name);
  if (data.empty() || source_hash.size() != kSourceHashSize) {
    return;
  }
  const std::string bytes =
      Encode({v8_tag, url.spec(), origin, source_hash, data});
  const int64_t size = static_cast<int64_t>(bytes.size());
  // The whole encoded entry counts, header included: with a limit of 8000 bytes, one of 1000 is
  // kept and one of 1001 is not.
  if (size > max_bytes_ / 8) {
    return;
  }
  // Room is made in advance, so the total stays within the limit once the size is added. For a
  // limit of 1000 and a size of 100, it evicts down to 900.
  EvictPast(max_bytes_ - size);
  if (!WriteEntry(name, bytes)) {
    return;
  }
  index_[name] = {size, ++uses_};
  total_bytes_ += size;
}

void CodeCacheStore::Clear(
    const base::RepeatingCallback<bool(const GURL&)>& matches) {
  EnsureIndex();
  std::vector<std::string> names;
  for (const auto& [name, entry] : index_) {
    // The names are copied because RemoveEntry erases from the index, which would break a loop
    // running over it.
    names.push_back(name);
  }
  for (const std::string& name : names) {
    if (matches) {
      std::optional<std::string> bytes = ReadEntry(name);
      std::optional<Entry> entry =
          bytes ? Decode(*bytes) : std::optional<Entry>();
      // A corrupt entry goes with any clearing. A document's URL names its
      // inline scripts too, kept under it with a fragment.
      const GURL url = entry ? GURL(entry->url) : GURL();
      if (entry && !matches.Run(url) &&
          !(url.has_ref() && matches.Run(url.GetWithoutRef()))) {
        continue;
      }
    }
    RemoveEntry(name);
  }
}

}  // namespace content
