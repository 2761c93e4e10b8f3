/*
 * Stores the compression dictionaries that responses register and picks one for a later request.
 * ParseUseAsDictionary reads the header field, Register compiles its pattern, hashes the body and
 * files the record under isolation key and URL, and FindMatch chooses among the records of one
 * key. With a directory set, bodies are files named by their hash beside a JSON index, and the
 * records in memory are loaded from it at first use. The public store methods take lock_ and then
 * call EnsureLoadedLocked; methods ending in Locked expect lock_ to be held. Changes reach the
 * disk through CommitLocked.
 */
#include "platform/network/net/shared_dictionary/shared_dictionary_store.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <iterator>
#include <set>
#include <utility>

#include "platform/base/files/file_util.h"
#include "platform/base/json/json_reader.h"
#include "platform/base/json/json_writer.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/strings/string_util.h"
#include "platform/base/values.h"
#include "platform/network/url/origin.h"

namespace net {

namespace {

// DestinationName uses the destination number as the position in this table, so inserting or
// reordering names changes what existing numbers mean.
constexpr std::array<std::string_view, 21> kDestinations = {
    "",       "audio",    "audioworklet",  "document",
    "embed",  "font",     "frame",         "iframe",
    "image",  "manifest", "object",        "paintworklet",
    "report", "script",   "serviceworker", "sharedworker",
    "style",  "track",    "video",         "worker",
    "xslt"};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsAlphaNumeric(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A reader of the structured-field forms the field uses: a dictionary of
// keys to strings, tokens and inner lists of strings.
class FieldReader {
 public:
  explicit FieldReader(std::string_view text) : text_(text) {}

  // Skips blanks first, so trailing spaces and tabs count as the end.
  bool AtEnd() {
    SkipSpaces();
    return pos_ >= text_.size();
  }
  // On a mismatch only blanks have been passed, so the caller can go on to test for another
  // character.
  bool Consume(char c) {
    SkipSpaces();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // A key: lower-case letters, digits, "_-.*", starting with a letter or
  // "*".
  bool ReadKey(std::string* key) {
    SkipSpaces();
    const size_t start = pos_;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      // Digits and "_-." are taken only after the first character. An upper-case letter ends the
      // key, so "Match" reads as an empty key and fails.
      if (!((c >= 'a' && c <= 'z') || c == '*' ||
            (pos_ > start &&
             ((c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.')))) {
        break;
      }
      ++pos_;
    }
    *key = std::string(text_.substr(start, pos_ - start));
    return !key->empty();
  }
  // Reads a quoted string and removes its escapes. Only a quote or a backslash may follow a
  // backslash; any other escape, a character outside 0x20 to 0x7e or a missing closing quote
  // fails. After a failure `out` may hold part of the text.
  bool ReadString(std::string* out) {
    if (!Consume('"')) {
      return false;
    }
    out->clear();
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '"') {
        return true;
      }
      if (c == '\\') {
        if (pos_ >= text_.size() ||
            (text_[pos_] != '"' && text_[pos_] != '\\')) {
          return false;
        }
        out->push_back(text_[pos_++]);
        continue;
      }
      if (c < 0x20 || c > 0x7e) {
        return false;
      }
      out->push_back(c);
    }
    return false;
  }
  bool ReadToken(std::string* out) {
    SkipSpaces();
    const size_t start = pos_;
    while (pos_ < text_.size() &&
           (IsAlphaNumeric(text_[pos_]) ||
            std::string_view("!#$%&'*+-.^_`|~:/").find(text_[pos_]) !=
                std::string_view::npos)) {
      ++pos_;
    }
    *out = std::string(text_.substr(start, pos_ - start));
    // Text that starts with a digit is a number, not a token. It has been read past by then, and
    // `out` holds it although the result is false.
    return !out->empty() && !IsDigit((*out)[0]);
  }
  // Anything else a member may hold (numbers, booleans, byte sequences),
  // read past up to the next member.
  void SkipBareItem() {
    SkipSpaces();
    while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != ';') {
      ++pos_;
    }
  }
  // Parameters are allowed and ignored.
  bool SkipParameters() {
    // A parameter may stand without a value, as in ";a", but a semicolon with no key after it
    // fails.
    while (Consume(';')) {
      std::string key;
      if (!ReadKey(&key)) {
        return false;
      }
      if (Consume('=')) {
        SkipBareItem();
      }
    }
    return true;
  }
  // The '\0' at the end of the text equals neither of the opening characters the parser compares
  // it with.
  char Peek() {
    SkipSpaces();
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }

 private:
  void SkipSpaces() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) {
      ++pos_;
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
};

// Gives the 32 raw digest bytes, not hex. Records keep this form for comparing, while Info::hash
// holds the lower-case hex form that names the file.
std::string Sha256(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
  return std::string(reinterpret_cast<const char*>(digest), length);
}

// The index is a few hundred bytes an entry; past this it is not read.
constexpr size_t kMaxIndexSize = 16 * 1024 * 1024;
constexpr char kEntriesKey[] = "dictionaries";

// The hash from the index becomes a file name in the store's directory, so only the form Register
// writes is accepted: 64 lower-case hex digits, with no room for dots or path separators.
bool IsHashName(std::string_view name) {
  return name.size() == 64 && std::all_of(name.begin(), name.end(), [](char c) {
           return IsDigit(c) || (c >= 'a' && c <= 'f');
         });
}

// Times and durations are kept as decimal microseconds: JSON numbers would
// round them.
std::string MicrosecondsText(int64_t value) {
  return base::NumberToString(value);
}

// A missing member, one that is not a string and text that is no 64-bit number all give none.
std::optional<int64_t> ReadMicroseconds(const base::Value::Dict& dict,
                                        std::string_view key) {
  const std::string* text = dict.FindString(key);
  int64_t value = 0;
  if (!text || !base::StringToInt64(*text, &value)) {
    return std::nullopt;
  }
  return value;
}

base::Time TimeFromMicroseconds(int64_t value) {
  return base::Time::FromDeltaSinceWindowsEpoch(base::Microseconds(value));
}

// One entry of the index as read back.
struct StoredEntry {
  SharedDictionaryIsolationKey key;
  SharedDictionaryStore::Info info;
  std::string sha256;
};

// The member names must agree with those in ReadEntry: an entry lacking one is dropped at the next
// load, and its body with it. The raw digest is not written, because ReadEntry can derive it from
// "hash".
base::Value WriteEntry(const SharedDictionaryIsolationKey& key,
                       const SharedDictionaryStore::Info& info) {
  base::Value::List dests;
  for (const std::string& dest : info.match_dest) {
    dests.Append(dest);
  }
  base::Value::Dict entry;
  entry.Set("frame_origin", key.frame_origin);
  entry.Set("top_frame_site", key.top_frame_site);
  entry.Set("url", info.url.spec());
  entry.Set("match", info.match);
  entry.Set("match_dest", std::move(dests));
  entry.Set("id", info.id);
  entry.Set(
      "last_fetch_time",
      MicrosecondsText(
          info.last_fetch_time.ToDeltaSinceWindowsEpoch().InMicroseconds()));
  entry.Set(
      "response_time",
      MicrosecondsText(
          info.response_time.ToDeltaSinceWindowsEpoch().InMicroseconds()));
  entry.Set("expiration", MicrosecondsText(info.expiration.InMicroseconds()));
  entry.Set(
      "last_used_time",
      MicrosecondsText(
          info.last_used_time.ToDeltaSinceWindowsEpoch().InMicroseconds()));
  entry.Set("size", MicrosecondsText(static_cast<int64_t>(info.size)));
  entry.Set("hash", info.hash);
  return base::Value(std::move(entry));
}

// None for an entry missing a member or holding one of another kind.
std::optional<StoredEntry> ReadEntry(const base::Value& value) {
  if (!value.is_dict()) {
    return std::nullopt;
  }
  const base::Value::Dict& dict = value.GetDict();
  const std::string* frame_origin = dict.FindString("frame_origin");
  const std::string* top_frame_site = dict.FindString("top_frame_site");
  const std::string* url = dict.FindString("url");
  const std::string* match = dict.FindString("match");
  const base::Value::List* dests = dict.FindList("match_dest");
  const std::string* id = dict.FindString("id");
  const std::string* hash = dict.FindString("hash");
  const std::optional<int64_t> last_fetch =
      ReadMicroseconds(dict, "last_fetch_time");
  const std::optional<int64_t> response =
      ReadMicroseconds(dict, "response_time");
  const std::optional<int64_t> expiration =
      ReadMicroseconds(dict, "expiration");
  const std::optional<int64_t> last_used =
      ReadMicroseconds(dict, "last_used_time");
  const std::optional<int64_t> size = ReadMicroseconds(dict, "size");
  // All members are checked before any is dereferenced. The size must lie between 0 and
  // kMaxDictionarySize, so the cast to size_t further down cannot change it.
  if (!frame_origin || !top_frame_site || !url || !match || !dests || !id ||
      !hash || !IsHashName(*hash) || !last_fetch || !response || !expiration ||
      !last_used || !size || *size < 0 ||
      static_cast<uint64_t>(*size) >
          SharedDictionaryStore::kMaxDictionarySize) {
    return std::nullopt;
  }
  StoredEntry entry;
  entry.key = {*frame_origin, *top_frame_site};
  entry.info.url = GURL(*url);
  if (!entry.info.url.is_valid()) {
    return std::nullopt;
  }
  for (const base::Value& dest : *dests) {
    if (!dest.is_string()) {
      return std::nullopt;
    }
    entry.info.match_dest.push_back(dest.GetString());
  }
  // Turns the 64 hex digits back into the 32 raw bytes that FindMatch compares with a fresh digest
  // of the body.
  std::vector<uint8_t> digest;
  if (!base::HexStringToBytes(*hash, &digest)) {
    return std::nullopt;
  }
  entry.sha256.assign(digest.begin(), digest.end());
  entry.info.match = *match;
  entry.info.id = *id;
  entry.info.last_fetch_time = TimeFromMicroseconds(*last_fetch);
  entry.info.response_time = TimeFromMicroseconds(*response);
  entry.info.expiration = base::Microseconds(*expiration);
  entry.info.last_used_time = TimeFromMicroseconds(*last_used);
  entry.info.size = static_cast<size_t>(*size);
  entry.info.hash = *hash;
  return entry;
}

// Writes `data` to `name` in `directory` through a temporary file, so a
// reader finds the old file or the new one, never part of one.
bool WriteFileAtomically(const base::FilePath& directory,
                         std::string_view name,
                         std::string_view data) {
  // The temporary file sits in the same directory, so the move is a rename within one file system.
  // If a run stops before the move, the next load removes the leftover, since no entry names it.
  const base::FilePath partial =
      directory.AppendASCII(std::string(name) + ".partial");
  if (!base::WriteFile(partial, data) ||
      !base::Move(partial, directory.AppendASCII(name))) {
    base::DeleteFile(partial);
    return false;
  }
  return true;
}

}  // namespace

std::optional<DictionaryRegistration> ParseUseAsDictionary(
    std::string_view field) {
  FieldReader reader(field);
  DictionaryRegistration registration;
  bool has_match = false;
  while (!reader.AtEnd()) {
    std::string key;
    if (!reader.ReadKey(&key)) {
      return std::nullopt;
    }
    if (!reader.Consume('=')) {
      // A bare key is true; none of ours is a boolean.
      if (key == "match" || key == "match-dest" || key == "id" ||
          key == "type") {
        return std::nullopt;
      }
    } else if (reader.Peek() == '"') {
      std::string value;
      if (!reader.ReadString(&value)) {
        return std::nullopt;
      }
      if (key == "match") {
        registration.match = std::move(value);
        has_match = true;
      } else if (key == "id") {
        // The length is taken after escapes are removed; exactly 1024 characters still pass.
        if (value.size() > 1024) {
          return std::nullopt;
        }
        registration.id = std::move(value);
      } else if (key == "match-dest" || key == "type") {
        return std::nullopt;
      }
    } else if (reader.Peek() == '(') {
      reader.Consume('(');
      std::vector<std::string> list;
      while (!reader.Consume(')')) {
        std::string item;
        // The AtEnd test ends a list that lacks its ")". Items are separated by blanks, which the
        // reader skips. An empty list leaves match_dest empty, and FindBestLocked takes that as no
        // restriction on the destination.
        if (reader.AtEnd() || !reader.ReadString(&item) ||
            !reader.SkipParameters()) {
          return std::nullopt;
        }
        list.push_back(std::move(item));
      }
      if (key == "match-dest") {
        registration.match_dest = std::move(list);
      } else if (key == "match" || key == "id" || key == "type") {
        return std::nullopt;
      }
    } else {
      std::string token;
      const bool is_token = reader.ReadToken(&token);
      // A value such as "?1" or "12" is no token, so whatever is left of it is passed over to
      // reach the next member or parameter.
      if (!is_token) {
        reader.SkipBareItem();
      }
      if (key == "type") {
        // "raw" is the one type accepted, also when none is given; another type refuses the
        // registration instead of being ignored.
        if (token != "raw") {
          return std::nullopt;
        }
      } else if (key == "match" || key == "id" || key == "match-dest") {
        return std::nullopt;
      }
    }
    if (!reader.SkipParameters()) {
      return std::nullopt;
    }
    if (!reader.AtEnd() && !reader.Consume(',')) {
      return std::nullopt;
    }
  }
  // The pattern is the one required member, and it may not be empty.
  if (!has_match || registration.match.empty()) {
    return std::nullopt;
  }
  return registration;
}

DictionaryPattern::DictionaryPattern() = default;
DictionaryPattern::DictionaryPattern(const DictionaryPattern&) = default;
DictionaryPattern& DictionaryPattern::operator=(const DictionaryPattern&) =
    default;
DictionaryPattern::~DictionaryPattern() = default;

// static
std::optional<DictionaryPattern> DictionaryPattern::Create(
    std::string_view match,
    const GURL& base) {
  // The pattern is tied to the origin of the dictionary's own URL. An opaque origin, such as that
  // of a data: URL, has nothing that later URLs could be compared with.
  const url::Origin origin = url::Origin::Create(base);
  if (origin.opaque()) {
    return std::nullopt;
  }
  DictionaryPattern pattern;
  pattern.origin_ = origin.Serialize();
  std::string_view rest = match;
  if (!rest.empty() && rest[0] != '/') {
    // An absolute pattern names the dictionary's own origin, literally.
    const size_t scheme_end = rest.find("://");
    if (scheme_end == std::string_view::npos) {
      return std::nullopt;
    }
    const size_t authority_end = rest.find_first_of("/?#", scheme_end + 3);
    const std::string_view prefix = rest.substr(0, authority_end);
    // The serialized origin is in lower case, so the prefix is lowered before comparing; the path
    // keeps its case.
    if (base::ToLowerASCII(prefix) != pattern.origin_) {
      return std::nullopt;
    }
    rest = authority_end == std::string_view::npos ? std::string_view("/")
                                                   : rest.substr(authority_end);
    if (rest[0] != '/') {
      return std::nullopt;
    }
  }
  std::vector<Part>* parts = &pattern.path_;
  for (size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    // Groups are not supported, and a pattern that uses them is refused as a whole. An escaped
    // bracket is still possible, because the backslash branch takes the character after it without
    // this test.
    if (c == '(' || c == ')' || c == '{' || c == '}') {
      return std::nullopt;
    }
    if (c == '#') {
      break;
    }
    // Only the first "?" switches to the query; a later one is literal text. Without a "?",
    // search_ stays unset and any query matches, while "/a?" sets an empty part list that matches
    // only an empty query.
    if (c == '?' && parts == &pattern.path_) {
      pattern.search_.emplace();
      parts = &*pattern.search_;
      continue;
    }
    if (c == '*') {
      parts->push_back({Part::Kind::kAny, {}});
      continue;
    }
    if (c == ':') {
      // The name only marks where the segment ends and is not kept. A ":" without a name is
      // refused, so a literal colon needs a backslash. The index stops on the last character of
      // the name because the loop steps once more.
      size_t end = i + 1;
      while (end < rest.size() && (IsAlphaNumeric(rest[end]) ||
                                   rest[end] == '_' || rest[end] == '$')) {
        ++end;
      }
      if (end == i + 1) {
        return std::nullopt;
      }
      parts->push_back({Part::Kind::kSegment, {}});
      i = end - 1;
      continue;
    }
    char literal = c;
    if (c == '\\') {
      if (++i >= rest.size()) {
        return std::nullopt;
      }
      literal = rest[i];
    }
    // Neighbouring literal characters, escaped ones included, are collected in a single text part.
    if (parts->empty() || parts->back().kind != Part::Kind::kText) {
      parts->push_back({Part::Kind::kText, {}});
    }
    parts->back().text.push_back(literal);
  }
  return pattern;
}

// static
bool DictionaryPattern::MatchParts(const std::vector<Part>& parts,
                                   size_t index,
                                   std::string_view input,
                                   char delimiter) {
  // Matches one part and recurses for the others, backing up when the remainder fails. Success
  // needs parts and input to end together, so a pattern covers the whole input and not just a
  // prefix: "/app/" does not match "/app/x".
  if (index == parts.size()) {
    return input.empty();
  }
  const Part& part = parts[index];
  switch (part.kind) {
    // The comparison comes first for a reason: it fails when the input is shorter than the text,
    // so the second substr never starts past the end, which would throw.
    case Part::Kind::kText:
      return input.substr(0, part.text.size()) == part.text &&
             MatchParts(parts, index + 1, input.substr(part.text.size()),
                        delimiter);
    case Part::Kind::kAny:
      // Tries the shortest run first, from nothing up to all of the remaining input, and may cross
      // delimiters.
      for (size_t taken = 0; taken <= input.size(); ++taken) {
        if (MatchParts(parts, index + 1, input.substr(taken), delimiter)) {
          return true;
        }
      }
      return false;
    case Part::Kind::kSegment:
      // Takes at least one character and stops at a delimiter. "/v/:x/m.js" matches "/v/12/m.js"
      // but not "/v//m.js", where the first character tried is already the slash.
      for (size_t taken = 1; taken <= input.size(); ++taken) {
        if (input[taken - 1] == delimiter) {
          return false;
        }
        if (MatchParts(parts, index + 1, input.substr(taken), delimiter)) {
          return true;
        }
      }
      return false;
  }
  return false;
}

bool DictionaryPattern::Matches(const GURL& url) const {
  if (!url.is_valid() || url::Origin::Create(url).Serialize() != origin_) {
    return false;
  }
  if (!MatchParts(path_, 0, url.path(), '/')) {
    return false;
  }
  // A segment in the path ends at "/". The query has no such separator, so '\0' is passed and a
  // segment there can run over "/" and "&" alike.
  return !search_ || MatchParts(*search_, 0, url.query(), '\0');
}

std::string_view DestinationName(int32_t destination) {
  if (destination < 0 ||
      static_cast<size_t>(destination) >= kDestinations.size()) {
    return {};
  }
  return kDestinations[destination];
}

SharedDictionaryStore::Info::Info() = default;
SharedDictionaryStore::Info::Info(const Info&) = default;
SharedDictionaryStore::Info::~Info() = default;

SharedDictionaryStore::SharedDictionaryStore(size_t max_total_size)
    : max_total_size_(max_total_size) {}
SharedDictionaryStore::SharedDictionaryStore(const base::FilePath& directory,
                                             size_t max_total_size)
    : directory_(directory), max_total_size_(max_total_size) {}
SharedDictionaryStore::~SharedDictionaryStore() = default;

// Const because reading methods call it too, yet it fills records_ and may delete files and
// rewrite the index. The flag is set before the work, so the index is read at most once per store,
// even if that fails.
void SharedDictionaryStore::EnsureLoadedLocked() const {
  if (loaded_) {
    return;
  }
  loaded_ = true;
  if (!on_disk()) {
    return;
  }
  std::string text;
  std::optional<base::Value> index;
  // An index that is absent, too large or not valid JSON counts as having no entries. The clean-up
  // below then treats every body as unnamed.
  if (base::ReadFileToStringWithMaxSize(directory_.AppendASCII(kIndexFileName),
                                        &text, kMaxIndexSize)) {
    index = base::JSONReader::Read(text);
  }
  const base::Value::List* entries = nullptr;
  if (index && index->is_dict()) {
    entries = index->GetDict().FindList(kEntriesKey);
  }
  const base::Time now = base::Time::Now();
  std::set<std::string> kept_bodies;
  bool dropped_any = false;
  const base::Value::List none;
  for (const base::Value& item : entries ? *entries : none) {
    std::optional<StoredEntry> entry = ReadEntry(item);
    std::optional<DictionaryPattern> pattern;
    if (entry) {
      pattern = DictionaryPattern::Create(entry->info.match, entry->info.url);
    }
    int64_t body_size = -1;
    // The first two tests protect the dereferences after them. An entry expires at exactly
    // response time plus expiration. Only the file size is compared here, which needs no reading;
    // FindMatch checks the hash when it uses the body.
    if (!entry || !pattern ||
        entry->info.response_time + entry->info.expiration <= now ||
        !base::GetFileSize(directory_.AppendASCII(entry->info.hash),
                           &body_size) ||
        body_size != static_cast<int64_t>(entry->info.size)) {
      dropped_any = true;
      continue;
    }
    kept_bodies.insert(entry->info.hash);
    // The URL is copied out before the info is moved into the record. The record's body stays
    // empty, as FindMatch reads it from the file when needed.
    const std::string url = entry->info.url.spec();
    records_[entry->key].insert_or_assign(
        url, Record{std::move(entry->info), std::move(*pattern),
                    std::move(entry->sha256), std::string()});
  }
  // Bodies no entry names: left by a run that stopped between writing a
  // body and its index, or by dropped entries.
  std::error_code error;
  // With the error code, a directory that does not exist yet gives an empty walk instead of an
  // exception. Anything here besides the index and the kept bodies is removed, so the directory
  // must belong to this store alone.
  for (const auto& item :
       std::filesystem::directory_iterator(directory_.value(), error)) {
    const std::string name = item.path().filename().string();
    if (name != kIndexFileName && !kept_bodies.count(name)) {
      std::error_code remove_error;
      std::filesystem::remove(item.path(), remove_error);
    }
  }
  if (dropped_any) {
    WriteIndexLocked();
  }
}

// Writes the complete index from records_ each time, so records must be added or erased before the
// call.
void SharedDictionaryStore::WriteIndexLocked() const {
  if (!on_disk()) {
    return;
  }
  base::Value::List entries;
  for (const auto& [key, records] : records_) {
    for (const auto& [url, record] : records) {
      entries.Append(WriteEntry(key, record.info));
    }
  }
  base::Value::Dict index;
  index.Set(kEntriesKey, std::move(entries));
  std::string text;
  base::JSONWriter::Write(base::Value(std::move(index)), &text);
  WriteFileAtomically(directory_, kIndexFileName, text);
}

// Files are named by content, so records with equal bodies share one file. A dropped hash
// therefore loses its file only when no remaining record has it, and callers must erase their
// records before calling. If a run stops between the deletion and the index write, the next load
// finds the body missing and drops that entry. The index is also written when nothing was dropped,
// which saves a changed last_used_time.
void SharedDictionaryStore::CommitLocked(
    const std::vector<std::string>& dropped) {
  if (!on_disk()) {
    return;
  }
  for (const std::string& hash : dropped) {
    bool still_used = false;
    for (const auto& [key, records] : records_) {
      for (const auto& [url, record] : records) {
        still_used = still_used || record.info.hash == hash;
      }
    }
    if (!still_used) {
      base::DeleteFile(directory_.AppendASCII(hash));
    }
  }
  WriteIndexLocked();
}

bool SharedDictionaryStore::Register(const SharedDictionaryIsolationKey& key,
                                     const GURL& url,
                                     const DictionaryRegistration& registration,
                                     base::Time response_time,
                                     base::TimeDelta expiration,
                                     std::string body) {
  // A dictionary without lifetime could never be matched, and one larger than the total limit
  // could not stay even in an otherwise empty store.
  if (expiration <= base::TimeDelta() || body.size() > kMaxDictionarySize ||
      body.size() > max_total_size_) {
    return false;
  }
  std::optional<DictionaryPattern> pattern =
      DictionaryPattern::Create(registration.match, url);
  if (!pattern) {
    return false;
  }
  // Compiling the pattern and hashing the body need no shared state, so both happen before the
  // lock is taken.
  const std::string sha256 = Sha256(body);
  Info info;
  // The pattern text is kept besides the compiled form: the index stores it, and FindBestLocked
  // ranks by its length.
  info.match = registration.match;
  info.match_dest = registration.match_dest;
  info.id = registration.id;
  info.url = url;
  info.last_fetch_time = base::Time::Now();
  info.response_time = response_time;
  info.expiration = expiration;
  info.last_used_time = info.last_fetch_time;
  info.size = body.size();
  info.hash = base::ToLowerASCII(base::HexEncode(sha256));
  base::AutoLock hold(lock_);
  EnsureLoadedLocked();
  // The body goes to disk before any record or index names it. A failure returns with the records
  // unchanged, and a file left behind by a stopped run is removed at the next load. The copy in
  // memory is then released; its size and hash were taken above.
  if (on_disk()) {
    if (!base::CreateDirectory(directory_) ||
        !WriteFileAtomically(directory_, info.hash, body)) {
      return false;
    }
    body.clear();
  }
  std::vector<std::string> dropped;
  RecordMap& records = records_[key];
  // A second registration of the same URL under the same key replaces the first. The old hash is
  // noted before it is overwritten; if the bytes are the same, the new record has that hash too
  // and CommitLocked keeps the file.
  auto replaced = records.find(url.spec());
  if (replaced != records.end()) {
    dropped.push_back(replaced->second.info.hash);
  }
  records.insert_or_assign(
      url.spec(),
      Record{std::move(info), std::move(*pattern), sha256, std::move(body)});
  EvictLocked(&dropped);
  CommitLocked(dropped);
  return true;
}

// Removes the least recently used records, across all isolation keys, until the total fits. With a
// limit of 100 and sizes 60, 30 and 40, dropping the 30 gives 100, which is allowed. Sizes are
// counted per record, even where two records share a file. The hashes are only collected here; the
// caller's CommitLocked deletes the files.
void SharedDictionaryStore::EvictLocked(std::vector<std::string>* dropped) {
  size_t total = 0;
  for (const auto& [key, records] : records_) {
    for (const auto& [url, record] : records) {
      total += record.info.size;
    }
  }
  while (total > max_total_size_) {
    auto oldest_key = records_.end();
    RecordMap::iterator oldest;
    for (auto key = records_.begin(); key != records_.end(); ++key) {
      for (auto it = key->second.begin(); it != key->second.end(); ++it) {
        // The first record is taken without a comparison, because `oldest` points at nothing until
        // then. A total above the limit means at least one record exists, so one is always found.
        if (oldest_key == records_.end() ||
            it->second.info.last_used_time <
                oldest->second.info.last_used_time) {
          oldest_key = key;
          oldest = it;
        }
      }
    }
    total -= oldest->second.info.size;
    dropped->push_back(oldest->second.info.hash);
    oldest_key->second.erase(oldest);
    // A key without records is removed, or GetUsageInfo would report it with size 0.
    if (oldest_key->second.empty()) {
      records_.erase(oldest_key);
    }
  }
}

// Picks the record for a request in one pass and erases expired ones on the way, adding their
// hashes to `dropped`. It may leave the map empty; removing the key is up to the caller, as is
// committing the drops.
SharedDictionaryStore::Record* SharedDictionaryStore::FindBestLocked(
    RecordMap& records,
    const GURL& url,
    std::string_view destination,
    base::Time now,
    std::vector<std::string>* dropped) {
  Record* best = nullptr;
  for (auto it = records.begin(); it != records.end();) {
    Record& record = it->second;
    if (record.info.response_time + record.info.expiration <= now) {
      dropped->push_back(record.info.hash);
      it = records.erase(it);
      continue;
    }
    // Steps on before the checks below, so that each of their continues moves to the next record.
    ++it;
    const auto& dests = record.info.match_dest;
    if (!dests.empty() &&
        std::find(dests.begin(), dests.end(), destination) == dests.end()) {
      continue;
    }
    if (!record.pattern.Matches(url)) {
      continue;
    }
    if (!best || record.info.match.size() > best->info.match.size() ||
        (record.info.match.size() == best->info.match.size() &&
         record.info.response_time > best->info.response_time)) {
      best = &record;
    }
  }
  return best;
}

std::optional<SharedDictionaryStore::Match> SharedDictionaryStore::FindMatch(
    const SharedDictionaryIsolationKey& key,
    const GURL& url,
    std::string_view destination,
    base::Time now) {
  base::AutoLock hold(lock_);
  EnsureLoadedLocked();
  auto found = records_.find(key);
  if (found == records_.end()) {
    return std::nullopt;
  }
  std::vector<std::string> dropped;
  std::optional<Match> match;
  // Each failed try erases its entry before looking again, so the loop ends with a usable body or
  // no candidates.
  while (Record* best =
             FindBestLocked(found->second, url, destination, now, &dropped)) {
    std::string body = best->body;
    if (on_disk()) {
      // A body that is gone or no longer has its hash drops its entry;
      // the next best is tried.
      if (!base::ReadFileToStringWithMaxSize(
              directory_.AppendASCII(best->info.hash), &body,
              kMaxDictionarySize) ||
          Sha256(body) != best->sha256) {
        // The hash is copied first because erasing the entry destroys the record that `best`
        // points to.
        const std::string hash = best->info.hash;
        found->second.erase(best->info.url.spec());
        // Its file goes even if another entry names it: that one would
        // read the same damaged bytes.
        base::DeleteFile(directory_.AppendASCII(hash));
        dropped.push_back(hash);
        continue;
      }
    }
    // This time is what EvictLocked orders by, so a dictionary in use outlasts idle ones.
    best->info.last_used_time = now;
    match = Match{best->info.id, best->sha256, std::move(body)};
    break;
  }
  // Expired or damaged entries may have been the last ones of this key. The match holds its own
  // copies, so it outlives the records.
  if (found->second.empty()) {
    records_.erase(found);
  }
  // Needed without a match as well, since entries may have been dropped during the search.
  CommitLocked(dropped);
  return match;
}

// Sums the recorded sizes for each key. Expired records that no lookup has dropped yet are still
// counted.
std::vector<SharedDictionaryStore::Usage> SharedDictionaryStore::GetUsageInfo()
    const {
  base::AutoLock hold(lock_);
  EnsureLoadedLocked();
  std::vector<Usage> usage;
  for (const auto& [key, records] : records_) {
    Usage entry{key, 0};
    for (const auto& [url, record] : records) {
      entry.total_size += record.info.size;
    }
    usage.push_back(std::move(entry));
  }
  return usage;
}

// Returns copies, which stay valid after the lock is released; an unknown key gives an empty list.
std::vector<SharedDictionaryStore::Info> SharedDictionaryStore::GetInfo(
    const SharedDictionaryIsolationKey& key) const {
  base::AutoLock hold(lock_);
  EnsureLoadedLocked();
  std::vector<Info> infos;
  auto found = records_.find(key);
  if (found != records_.end()) {
    for (const auto& [url, record] : found->second) {
      infos.push_back(record.info);
    }
  }
  return infos;
}

void SharedDictionaryStore::Clear(base::Time begin,
                                  base::Time end,
                                  const UrlMatcher& filter) {
  base::AutoLock hold(lock_);
  EnsureLoadedLocked();
  std::vector<std::string> dropped;
  for (auto key = records_.begin(); key != records_.end();) {
    for (auto it = key->second.begin(); it != key->second.end();) {
      const Info& info = it->second.info;
      // The range includes `begin` but not `end` and applies to the response time, not the time of
      // the last fetch. Without a filter the time alone decides; otherwise a hit on the
      // dictionary's URL, the frame origin or the top-frame site is enough. The filter runs with
      // lock_ held, so it must not call back into this store.
      if (info.response_time >= begin && info.response_time < end &&
          (!filter || filter.Run(info.url) ||
           filter.Run(GURL(key->first.frame_origin)) ||
           filter.Run(GURL(key->first.top_frame_site)))) {
        dropped.push_back(info.hash);
        it = key->second.erase(it);
      } else {
        ++it;
      }
    }
    // Erasing yields the next key, so the loop steps by itself only when the key stays.
    key = key->second.empty() ? records_.erase(key) : std::next(key);
  }
  CommitLocked(dropped);
}

void SharedDictionaryStore::ClearForIsolationKey(
    const SharedDictionaryIsolationKey& key) {
  base::AutoLock hold(lock_);
  EnsureLoadedLocked();
  auto found = records_.find(key);
  if (found == records_.end()) {
    return;
  }
  std::vector<std::string> dropped;
  // The hashes are collected before the records go, and the commit follows the erase, so that
  // these records no longer count as users of their files.
  for (const auto& [url, record] : found->second) {
    dropped.push_back(record.info.hash);
  }
  records_.erase(found);
  CommitLocked(dropped);
}

}  // namespace net
