#include "platform/network/net/shared_dictionary/shared_dictionary_store.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/strings/string_util.h"
#include "platform/network/url/origin.h"

namespace net {

namespace {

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

  bool AtEnd() {
    SkipSpaces();
    return pos_ >= text_.size();
  }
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

std::string Sha256(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
  return std::string(reinterpret_cast<const char*>(digest), length);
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
      if (!is_token) {
        reader.SkipBareItem();
      }
      if (key == "type") {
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
    if (c == '(' || c == ')' || c == '{' || c == '}') {
      return std::nullopt;
    }
    if (c == '#') {
      break;
    }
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
  if (index == parts.size()) {
    return input.empty();
  }
  const Part& part = parts[index];
  switch (part.kind) {
    case Part::Kind::kText:
      return input.substr(0, part.text.size()) == part.text &&
             MatchParts(parts, index + 1, input.substr(part.text.size()),
                        delimiter);
    case Part::Kind::kAny:
      for (size_t taken = 0; taken <= input.size(); ++taken) {
        if (MatchParts(parts, index + 1, input.substr(taken), delimiter)) {
          return true;
        }
      }
      return false;
    case Part::Kind::kSegment:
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
SharedDictionaryStore::~SharedDictionaryStore() = default;

bool SharedDictionaryStore::Register(const SharedDictionaryIsolationKey& key,
                                     const GURL& url,
                                     const DictionaryRegistration& registration,
                                     base::Time response_time,
                                     base::TimeDelta expiration,
                                     std::string body) {
  if (expiration <= base::TimeDelta() || body.size() > kMaxDictionarySize ||
      body.size() > max_total_size_) {
    return false;
  }
  std::optional<DictionaryPattern> pattern =
      DictionaryPattern::Create(registration.match, url);
  if (!pattern) {
    return false;
  }
  const std::string sha256 = Sha256(body);
  Info info;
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
  records_[key].insert_or_assign(
      url.spec(),
      Record{std::move(info), std::move(*pattern), sha256, std::move(body)});
  EvictLocked();
  return true;
}

void SharedDictionaryStore::EvictLocked() {
  size_t total = 0;
  for (const auto& [key, records] : records_) {
    for (const auto& [url, record] : records) {
      total += record.info.size;
    }
  }
  while (total > max_total_size_) {
    auto oldest_key = records_.end();
    std::map<std::string, Record>::iterator oldest;
    for (auto key = records_.begin(); key != records_.end(); ++key) {
      for (auto it = key->second.begin(); it != key->second.end(); ++it) {
        if (oldest_key == records_.end() ||
            it->second.info.last_used_time <
                oldest->second.info.last_used_time) {
          oldest_key = key;
          oldest = it;
        }
      }
    }
    total -= oldest->second.info.size;
    oldest_key->second.erase(oldest);
    if (oldest_key->second.empty()) {
      records_.erase(oldest_key);
    }
  }
}

std::optional<SharedDictionaryStore::Match> SharedDictionaryStore::FindMatch(
    const SharedDictionaryIsolationKey& key,
    const GURL& url,
    std::string_view destination,
    base::Time now) {
  base::AutoLock hold(lock_);
  auto found = records_.find(key);
  if (found == records_.end()) {
    return std::nullopt;
  }
  Record* best = nullptr;
  for (auto it = found->second.begin(); it != found->second.end();) {
    Record& record = it->second;
    if (record.info.response_time + record.info.expiration <= now) {
      it = found->second.erase(it);
      continue;
    }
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
  if (found->second.empty()) {
    records_.erase(found);
  }
  if (!best) {
    return std::nullopt;
  }
  best->info.last_used_time = now;
  return Match{best->info.id, best->sha256, best->body};
}

std::vector<SharedDictionaryStore::Usage> SharedDictionaryStore::GetUsageInfo()
    const {
  base::AutoLock hold(lock_);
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

std::vector<SharedDictionaryStore::Info> SharedDictionaryStore::GetInfo(
    const SharedDictionaryIsolationKey& key) const {
  base::AutoLock hold(lock_);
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
  for (auto key = records_.begin(); key != records_.end();) {
    for (auto it = key->second.begin(); it != key->second.end();) {
      const Info& info = it->second.info;
      if (info.response_time >= begin && info.response_time < end &&
          (!filter || filter.Run(info.url) ||
           filter.Run(GURL(key->first.frame_origin)) ||
           filter.Run(GURL(key->first.top_frame_site)))) {
        it = key->second.erase(it);
      } else {
        ++it;
      }
    }
    key = key->second.empty() ? records_.erase(key) : std::next(key);
  }
}

void SharedDictionaryStore::ClearForIsolationKey(
    const SharedDictionaryIsolationKey& key) {
  base::AutoLock hold(lock_);
  records_.erase(key);
}

}  // namespace net
