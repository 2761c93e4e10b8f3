/*
 * Reads one archive: checks and parses its header once, answers path queries from the parsed tree,
 * and turns entries into real files on disk. Construction opens the file, and ReadHeader must
 * succeed before queries find anything. A lookup walks the tree by path components, then
 * FillEntryInfo turns the node into a size, a position and, for a validated archive, an integrity
 * record. Extraction uses these to copy the bytes to a temporary file owned by the archive, or
 * points to the side folder. A process-wide set of temporary paths lets an exit handler delete
 * what is left.
 */
#include "src/common/archive/packed_archive.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <cstdlib>
#include <limits>
#include <mutex>
#include <set>
#include <string_view>

#include "platform/base/check.h"
#include "platform/base/files/file_util.h"
#include "platform/base/json/json_reader.h"
#include "platform/base/logging.h"
#include "platform/base/threading/thread_restrictions.h"
#include "src/common/archive/archive_integrity_list.h"
#include "src/common/archive/archive_names.h"
#include "src/common/archive/archive_pickle.h"
#include "src/common/build_flags.h"

namespace vireo {
namespace {

// The platform reader's options and depth limit for the header text.
constexpr int kHeaderJsonOptions = 52;
constexpr size_t kHeaderJsonDepth = 200;
// Links followed in one lookup before it fails: a bound, so that links that
// form a cycle end the lookup.
constexpr int kMaxLinksFollowed = 64;
// The most bytes one read of the platform file layer takes.
constexpr uint64_t kMaxReadSize = std::numeric_limits<int32_t>::max();

// Both slashes split on every platform, so "lib\a.js" and "lib/a.js" name the same node.
bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

// The offset texts of the header: decimal digits, one optional leading '+',
// no overflow of 64 bits.
bool ParseOffset(std::string_view text, uint64_t* out) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
  }
  if (text.empty()) {
    return false;
  }
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') {
      return false;
    }
    uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tests before multiplying, since unsigned overflow would wrap silently. The largest value,
    // 18446744073709551615, passes: before its last digit 5 the limit is 1844674407370955161,
    // equal to the value so far. With a last digit of 6 the limit drops by one and the text is
    // refused.
    if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) {
      return false;
    }
    value = value * 10 + digit;
  }
  *out = value;
  return true;
}

// Reads the file's record; stops the process when it is absent or broken,
// as a validated archive requires of every packed file.
ArchiveIntegrity ReadFileIntegrity(const base::Value::Dict& node) {
  const base::Value::Dict* record = node.FindDict(archive_names::kIntegrityKey);
  if (!record) {
    LOG(FATAL) << archive_names::kBadFileRecordMessage;
  }
  const std::string* algorithm =
      record->FindString(archive_names::kAlgorithmKey);
  const std::string* hash = record->FindString(archive_names::kHashKey);
  std::optional<int> block_size = record->FindInt(archive_names::kBlockSizeKey);
  const base::Value::List* blocks = record->FindList(archive_names::kBlocksKey);
  // A field of the wrong type comes back empty, just like a missing one, so both end here. The
  // block size must be above zero to divide a file into blocks.
  if (!algorithm || !hash || !block_size || *block_size <= 0 || !blocks) {
    LOG(FATAL) << archive_names::kBadFileRecordMessage;
  }
  ArchiveIntegrity integrity;
  integrity.hash = *hash;
  integrity.block_size = *block_size;
  for (const base::Value& block : *blocks) {
    if (!block.is_string()) {
      LOG(FATAL) << archive_names::kBadBlockHashMessage;
    }
    integrity.block_hashes.push_back(block.GetString());
  }
  if (*algorithm != archive_names::kSha256Name) {
    LOG(FATAL) << archive_names::kBadFileRecordMessage;
  }
  integrity.algorithm = ArchiveHashAlgorithm::kSha256;
  return integrity;
}

}  // namespace

namespace {

// Extracted files live as long as their archive, which most processes keep
// to the end; these are deleted when the process that made them exits.
struct ExtractedPaths {
  std::mutex lock;
  std::set<std::string> paths;
  // Zero until the first file is tracked, then the process that registered the exit handler.
  pid_t owner = 0;
};

// Allocated once and not freed, so the exit handler and late destructors can still use it.
ExtractedPaths& LiveExtractedPaths() {
  static ExtractedPaths* paths = new ExtractedPaths;
  return *paths;
}

void DeleteExtractedFilesAtExit() {
  ExtractedPaths& live = LiveExtractedPaths();
  std::lock_guard<std::mutex> hold(live.lock);
  // A forked child that exits normally leaves its parent's files alone.
  if (live.owner != getpid()) {
    return;
  }
  for (const std::string& path : live.paths) {
    // The result is ignored: a file that is already gone needs no deletion.
    unlink(path.c_str());
  }
  live.paths.clear();
}

// Adds a path to the exit handler's set, or takes it out when `live` is false; taking out an
// unknown path does nothing.
void TrackExtractedFile(const base::FilePath& path, bool live) {
  ExtractedPaths& paths = LiveExtractedPaths();
  std::lock_guard<std::mutex> hold(paths.lock);
  if (!live) {
    paths.paths.erase(path.value());
    return;
  }
  // The lock and the nonzero owner make this run once, so the handler is registered a single time.
  if (paths.owner == 0) {
    paths.owner = getpid();
    atexit(&DeleteExtractedFilesAtExit);
  }
  paths.paths.insert(path.value());
}

}  // namespace

ExtractedArchiveFile::ExtractedArchiveFile() = default;

ExtractedArchiveFile::~ExtractedArchiveFile() {
  if (!path_.empty()) {
    base::ScopedAllowBlocking allow_blocking;
    // Deleted first and untracked second: in the other order, an exit between the two steps would
    // leave the file behind.
    base::DeleteFile(path_);
    TrackExtractedFile(path_, /*live=*/false);
  }
}

// Makes the empty temporary file and records it in `path_`, which from then on obliges the
// destructor to delete it. A second call keeps the file already made.
bool ExtractedArchiveFile::Create(const std::string& extension) {
  if (!path_.empty()) {
    return true;
  }
  base::ScopedAllowBlocking allow_blocking;
  base::FilePath temp_dir;
  base::FilePath temp_file;
  if (!base::GetTempDir(&temp_dir) ||
      !base::CreateTemporaryFileInDir(temp_dir, &temp_file)) {
    return false;
  }
  // Recorded before the rename, so that if the move fails the destructor still finds and deletes
  // the file under its first name.
  path_ = temp_file;
  TrackExtractedFile(path_, /*live=*/true);
  if (extension.empty()) {
    return true;
  }
  // The extension brings its own dot: "/tmp/abc" with ".node" becomes "/tmp/abc.node".
  base::FilePath named(temp_file.value() + extension);
  if (!base::Move(temp_file, named)) {
    return false;
  }
  // The old name no longer belongs to this object, so the set must follow the rename; otherwise
  // the exit handler would miss the new file.
  TrackExtractedFile(path_, /*live=*/false);
  path_ = named;
  TrackExtractedFile(path_, /*live=*/true);
  return true;
}

bool ExtractedArchiveFile::CopyFromArchive(
    base::File& archive,
    const std::string& extension,
    uint64_t offset,
    uint32_t size,
    const std::optional<ArchiveIntegrity>& integrity) {
  // Nothing is read, or allocated, past the end of the archive.
  int64_t length = archive.IsValid() ? archive.GetLength() : -1;
  // Create stands last, so a closed archive or a range that does not fit leaves no temporary file.
  // The offset test before the subtraction keeps it from wrapping: length 1000 with offset 990
  // leaves room for 10 bytes, and size 11 fails.
  if (length < 0 || size > kMaxReadSize ||
      offset > static_cast<uint64_t>(length) ||
      size > static_cast<uint64_t>(length) - offset || !Create(extension)) {
    return false;
  }
  base::ScopedAllowBlocking allow_blocking;
  std::string buffer(size, '\0');
  if (size > 0 &&
      archive.Read(static_cast<int64_t>(offset), buffer.data(),
                   static_cast<int>(size)) != static_cast<int>(size)) {
    return false;
  }
  // Checked in memory before the write, so unchecked bytes do not reach the file that callers will
  // open.
  if (integrity) {
    ValidateArchiveIntegrity(buffer, *integrity);
  }
  base::File out(path_, base::File::FLAG_OPEN | base::File::FLAG_WRITE);
  if (!out.IsValid()) {
    return false;
  }
  // A short write counts as failure; the partial file goes when this object is destroyed.
  return size == 0 || out.Write(0, buffer.data(), static_cast<int>(size)) ==
                          static_cast<int>(size);
}

PackedArchive::PackedArchive(const base::FilePath& path) : path_(path) {
  base::ScopedAllowBlocking allow_blocking;
  // A failed open is not reported here: the descriptor stays -1 and ReadHeader returns false.
  file_.Initialize(path_, base::File::FLAG_OPEN | base::File::FLAG_READ);
  if (file_.IsValid()) {
    descriptor_ = file_.GetPlatformFile();
  }
}

// The descriptor is the file's own: closing the file closes it.
PackedArchive::~PackedArchive() {
  base::ScopedAllowBlocking allow_blocking;
  file_.Close();
}

// The suffix follows the full archive name, so the folder lies beside it: "/x/app.tova" becomes
// "/x/app.tova." plus kUnpackedExtension.
base::FilePath PackedArchive::UnpackedFolder() const {
  return base::FilePath(path_.value() + "." +
                        archive_names::kUnpackedExtension);
}

bool PackedArchive::ReadHeader() {
  // A second call stops the process, even after a failure; a retry needs a new object, which is
  // what the registry makes. Because the header is set at most once, queries can read it without a
  // lock.
  CHECK(!header_read_);
  header_read_ = true;
  if (!file_.IsValid()) {
    if (file_.error_details() != base::File::FILE_ERROR_NOT_FOUND) {
      LOG(WARNING) << archive_names::kOpenWarning << path_.value()
                   << archive_names::kOpenWarningJoiner
                   << base::File::ErrorToString(file_.error_details());
    }
    return false;
  }
  base::ScopedAllowBlocking allow_blocking;
  char size_pickle[kArchiveSizePickleLength];
  if (file_.Read(0, size_pickle, sizeof(size_pickle)) !=
      static_cast<int>(sizeof(size_pickle))) {
    int error = errno;
    LOG(ERROR) << archive_names::kReadSizeError << path_.value() << ": "
               << strerror(error) << " (" << error << ")";
    return false;
  }
  uint32_t header_pickle_size = 0;
  // The upper limit matters because the size is cast to int for the read below.
  if (!ReadArchiveSizePickle(std::string_view(size_pickle, sizeof(size_pickle)),
                             &header_pickle_size) ||
      header_pickle_size > kMaxReadSize) {
    LOG(ERROR) << archive_names::kParseSizeError << path_.value();
    return false;
  }
  // A size past the end of the file is a short read; nothing is allocated
  // for it.
  int64_t length = file_.GetLength();
  std::string header_pickle;
  if (length >= 0 && header_pickle_size <=
                         static_cast<uint64_t>(length) - sizeof(size_pickle)) {
    header_pickle.resize(header_pickle_size);
  }
  // The buffer stays empty when the size did not fit. In a 500-byte file 492 bytes follow the size
  // pickle, so a header of 600 fails on this comparison and is not read.
  if (header_pickle.size() != header_pickle_size ||
      file_.Read(sizeof(size_pickle), header_pickle.data(),
                 static_cast<int>(header_pickle_size)) !=
          static_cast<int>(header_pickle_size)) {
    int error = errno;
    LOG(ERROR) << archive_names::kReadHeaderError << path_.value() << ": "
               << strerror(error) << " (" << error << ")";
    return false;
  }
  std::string_view header_text;
  if (!ReadArchiveHeaderPickle(header_pickle, &header_text)) {
    LOG(ERROR) << archive_names::kParseHeaderPickleError << path_.value();
    return false;
  }
  // An archive with no relative path skips the check and stays unvalidated, so its entries carry
  // no integrity record. One that has a relative path must also have an expected hash, or the
  // process stops.
  if (BuildFlagEnablesIntegrityChecks()) {
    if (std::optional<base::FilePath> relative =
            GetArchiveRelativePath(*this)) {
      std::optional<ArchiveIntegrity> expected =
          LookupArchiveHeaderIntegrity(*this);
      if (!expected) {
        LOG(FATAL) << archive_names::kNoHeaderRecordMessage
                   << relative->value();
      }
      if (expected->algorithm == ArchiveHashAlgorithm::kNone) {
        LOG(FATAL) << archive_names::kNoHeaderAlgorithmMessage
                   << relative->value();
      }
      // Runs on the raw text before the JSON parser sees it. The flag set next makes FillEntryInfo
      // ask for the files' own records.
      ValidateArchiveIntegrity(header_text, *expected);
      header_validated_ = true;
    }
  }
  std::optional<base::Value> root =
      base::JSONReader::Read(header_text, kHeaderJsonOptions, kHeaderJsonDepth);
  if (!root || !root->is_dict()) {
    LOG(ERROR) << archive_names::kParseHeaderError;
    return false;
  }
  // The data region starts right after both pickles: a header pickle of 100 bytes gives 108. The
  // earlier size limit keeps this sum within 32 bits.
  header_size_ =
      static_cast<uint32_t>(sizeof(size_pickle)) + header_pickle_size;
  // Set last, so after any failure above it stays empty and the queries return false.
  header_ = std::move(root->GetDict());
  return true;
}

const base::Value::Dict* PackedArchive::FindFilesNode(
    const base::Value::Dict* node) const {
  // A linked directory's children are its target's; the lookup of the
  // target follows no further link here, so this cannot loop.
  if (const std::string* link = node->FindString(archive_names::kLinkKey)) {
    node = FindHeaderNode(*link);
    if (!node) {
      return nullptr;
    }
  }
  // Null for a node without children, which is how a path leading through a plain file fails.
  return node->FindDict(archive_names::kFilesKey);
}

// Walks from the root one component at a time. A link in the middle is followed through
// FindFilesNode, but a link in last place is returned as it is, so each caller decides whether to
// follow it. The result points into `header_` and lives as long as the archive.
const base::Value::Dict* PackedArchive::FindHeaderNode(
    const std::string& path) const {
  const base::Value::Dict* root = &*header_;
  const base::Value::Dict* node = root;
  std::string_view rest(path);
  while (true) {
    size_t separator = 0;
    while (separator < rest.size() && !IsSeparator(rest[separator])) {
      ++separator;
    }
    std::string_view component = rest.substr(0, separator);
    // An empty component goes back to the root. Thus "" names the root itself, and "/lib/a"
    // resolves like "lib/a".
    if (component.empty()) {
      node = root;
    } else {
      const base::Value::Dict* files = FindFilesNode(node);
      if (!files) {
        return nullptr;
      }
      node = files->FindDict(component);
      if (!node) {
        return nullptr;
      }
    }
    if (separator == rest.size()) {
      return node;
    }
    rest.remove_prefix(separator + 1);
  }
}

// Turns a file's node into an entry. Callers deal with links first; a node without a size of zero
// or more is refused. On failure `info` may be partly filled.
bool PackedArchive::FillEntryInfo(const base::Value::Dict& node,
                                  PackedArchiveEntryInfo* info) const {
  std::optional<int> size = node.FindInt(archive_names::kSizeKey);
  if (!size || *size < 0) {
    return false;
  }
  info->size = static_cast<uint32_t>(*size);
  // A missing or non-boolean key leaves the default, a packed file.
  if (std::optional<bool> unpacked =
          node.FindBool(archive_names::kUnpackedKey)) {
    info->unpacked = *unpacked;
  }
  // Unpacked files of a validated archive that carry a record are checked
  // when handed out; one without a record still loads.
  if (info->unpacked) {
    if (header_validated_ && BuildFlagEnablesIntegrityChecks() &&
        node.FindDict(archive_names::kIntegrityKey)) {
      info->integrity = ReadFileIntegrity(node);
    }
    return true;
  }
  const std::string* offset_text = node.FindString(archive_names::kOffsetKey);
  uint64_t offset = 0;
  // The offset is text, so it can exceed the JSON integer range. The last test keeps the addition
  // below from wrapping.
  if (!offset_text || !ParseOffset(*offset_text, &offset) ||
      offset > std::numeric_limits<uint64_t>::max() - header_size_) {
    return false;
  }
  // Stored offsets count from the start of the data region. With a header size of 108, the text
  // "20" becomes position 128.
  info->offset = offset + header_size_;
  if (std::optional<bool> executable =
          node.FindBool(archive_names::kExecutableKey)) {
    info->executable = *executable;
  }
  // Unlike an unpacked file, a packed one must have a record here: ReadFileIntegrity stops the
  // process without it.
  if (header_validated_ && BuildFlagEnablesIntegrityChecks()) {
    info->integrity = ReadFileIntegrity(node);
  }
  return true;
}

bool PackedArchive::LookupFile(const base::FilePath& path,
                               PackedArchiveEntryInfo* info) {
  return LookupFileWithDepth(path, info, 0);
}

bool PackedArchive::LookupFileWithDepth(const base::FilePath& path,
                                        PackedArchiveEntryInfo* info,
                                        int links_followed) {
  if (!header_) {
    return false;
  }
  const base::Value::Dict* node = FindHeaderNode(path.value());
  if (!node) {
    return false;
  }
  if (const std::string* link = node->FindString(archive_names::kLinkKey)) {
    // The count starts at 0, so 64 links are followed and the 65th fails; links "a" to "b" and "b"
    // to "a" end this way.
    if (links_followed >= kMaxLinksFollowed) {
      return false;
    }
    // The link text is looked up from the archive root, not from the folder that holds the link.
    return LookupFileWithDepth(base::FilePath(*link), info, links_followed + 1);
  }
  return FillEntryInfo(*node, info);
}

bool PackedArchive::StatPath(const base::FilePath& path,
                             PackedArchiveStats* stats) {
  if (!header_) {
    return false;
  }
  const base::Value::Dict* node = FindHeaderNode(path.value());
  if (!node) {
    return false;
  }
  // The link test comes first, so a link is reported as itself and not followed. For links and
  // directories only the type is filled in.
  if (node->Find(archive_names::kLinkKey)) {
    stats->type = PackedArchiveNodeType::kLink;
    return true;
  }
  if (node->Find(archive_names::kFilesKey)) {
    stats->type = PackedArchiveNodeType::kDirectory;
    return true;
  }
  // The type is left alone, which is why the caller must preset it to `kFile`.
  return FillEntryInfo(*node, stats);
}

bool PackedArchive::ListDirectory(const base::FilePath& path,
                                  std::vector<base::FilePath>* names) {
  if (!header_) {
    return false;
  }
  const base::Value::Dict* node = FindHeaderNode(path.value());
  if (!node) {
    return false;
  }
  // Follows a link in last place, so listing a linked directory gives the target's names.
  const base::Value::Dict* files = FindFilesNode(node);
  if (!files) {
    return false;
  }
  for (auto [name, child] : *files) {
    // Bare child names, not full paths, are added after whatever `names` already holds.
    names->push_back(base::FilePath(name));
  }
  return true;
}

bool PackedArchive::ResolveRealPath(const base::FilePath& path,
                                    base::FilePath* real_path) {
  if (!header_) {
    return false;
  }
  const base::Value::Dict* node = FindHeaderNode(path.value());
  if (!node) {
    return false;
  }
  // Takes one step only: if the target is itself a link, its path is returned unresolved, and
  // whether the target exists is not checked.
  if (const std::string* link = node->FindString(archive_names::kLinkKey)) {
    *real_path = base::FilePath(*link);
  } else {
    *real_path = path;
  }
  return true;
}

void PackedArchive::CheckUnpackedFile(
    const base::FilePath& path,
    const PackedArchiveEntryInfo& info) const {
  if (!info.integrity) {
    return;
  }
  base::ScopedAllowBlocking allow_blocking;
  std::string contents;
  // A missing file hands out no bytes; whoever opens the path finds none.
  if (base::ReadFileToString(path, &contents)) {
    ValidateArchiveIntegrity(contents, *info.integrity);
  }
}

bool PackedArchive::ExtractToTempFile(const base::FilePath& path,
                                      base::FilePath* out) {
  if (!header_) {
    return false;
  }
  // Held through the copy, so two threads asking for one path share a single file.
  std::lock_guard<std::mutex> lock(extraction_lock_);
  // Keyed by the path text as asked for, so a link and its target get separate copies.
  auto it = extracted_files_.find(path.value());
  if (it != extracted_files_.end()) {
    *out = it->second->path();
    return true;
  }
  PackedArchiveEntryInfo info;
  if (!LookupFile(path, &info)) {
    return false;
  }
  if (info.unpacked) {
    // Inside the header ".." is an ordinary name; beside the archive it
    // would leave the side folder.
    if (path.ReferencesParent() || path.IsAbsolute()) {
      return false;
    }
    base::FilePath unpacked = UnpackedFolder().Append(path.value());
    // Unpacked files are not remembered in the map, so this check runs again on every request.
    CheckUnpackedFile(unpacked, info);
    *out = unpacked;
    return true;
  }
  auto extracted = std::make_unique<ExtractedArchiveFile>();
  // Taken from the requested name; for a link, that is the link's extension and not its target's.
  std::string extension = path.BaseName().Extension();
  if (!extracted->CopyFromArchive(file_, extension, info.offset, info.size,
                                  info.integrity)) {
    return false;
  }
  *out = extracted->path();
  // The map now owns the copy, so the returned path stays usable until the archive is destroyed.
  // On the failure path above, the local pointer deletes the file instead, and a later request
  // starts afresh.
  extracted_files_[path.value()] = std::move(extracted);
  return true;
}

}  // namespace vireo
