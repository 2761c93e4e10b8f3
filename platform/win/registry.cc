/*
 * Emulates the Windows registry calls on two trees of keys: the user's hive, kept in a JSON file
 * that several processes may share, and the machine's hive, which lives in memory. A public call
 * takes the registry's lock, looks up the handle, resolves it to a hive and a path, and then reads
 * or changes the node found there. Handles store a path and not a node, so each use looks the key
 * up again. Reads reload the user's file when its stamp has changed; changes run under a lock file
 * and replace the hive file as a whole.
 */
#include "platform/win/registry.h"

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unicode/uchar.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/check.h"
#include "platform/base/logging.h"
#include "platform/base/strings/utf_string_conversions.h"

namespace {

using Json = nlohmann::json;
using Path = std::vector<std::u16string>;

struct RegValue {
  std::u16string name;
  DWORD type = REG_NONE;
  std::vector<uint8_t> data;
};

// A node owns its children through pointers, so a child's address survives growth of the `keys`
// vector. Reloading the user's hive frees its nodes, so no RegNode pointer may be kept past the
// registry's lock.
struct RegNode {
  std::u16string name;
  std::vector<RegValue> values;  // In the order they were made.
  std::vector<std::unique_ptr<RegNode>> keys;
};

// kClasses is a merged view and not a hive of its own; Resolve turns it into one of the other two.
enum class Root { kUser, kMachine, kClasses };

struct OpenKey {
  Root root;
  Path path;  // From the root; for kClasses, below Software\Classes.
  REGSAM access;
};

// Folds one UTF-16 unit at a time and leaves surrogate halves as they are, so the result has the
// same length as the input. SameName relies on that when it compares the sizes first.
std::u16string Folded(std::u16string_view text) {
  std::u16string folded(text);
  for (char16_t& c : folded) {
    if (c < 0xD800 || c > 0xDFFF) {
      c = static_cast<char16_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT));
    }
  }
  return folded;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && Folded(a) == Folded(b);
}

// Empty parts are dropped, so leading, doubled and trailing backslashes do not matter:
// "\Software\\App\" gives Software and App. Null or empty text gives an empty path, which stands
// for the starting key itself.
Path SplitPath(LPCWSTR text) {
  Path path;
  if (!text) {
    return path;
  }
  std::u16string_view rest(text);
  while (!rest.empty()) {
    const size_t slash = rest.find(u'\\');
    std::u16string_view part = rest.substr(0, slash);
    if (!part.empty()) {
      path.emplace_back(part);
    }
    if (slash == std::u16string_view::npos) {
      break;
    }
    rest.remove_prefix(slash + 1);
  }
  return path;
}

RegNode* FindChild(RegNode* node, std::u16string_view name) {
  for (auto& child : node->keys) {
    if (SameName(child->name, name)) {
      return child.get();
    }
  }
  return nullptr;
}

// An empty path returns `root`; once a part is missing, the node stays null through the remaining
// parts.
RegNode* FindNode(RegNode* root, const Path& path) {
  RegNode* node = root;
  for (const std::u16string& part : path) {
    node = node ? FindChild(node, part) : nullptr;
  }
  return node;
}

// Makes the missing keys of `path`; `created` tells whether the last one
// is new.
RegNode* MakeNode(RegNode* root, const Path& path, bool* created) {
  // An empty path returns `root` with `created` false. Each step overwrites the flag, so it ends
  // up describing the last part.
  RegNode* node = root;
  *created = false;
  for (const std::u16string& part : path) {
    RegNode* child = FindChild(node, part);
    if (!child) {
      auto made = std::make_unique<RegNode>();
      made->name = part;
      child = made.get();
      node->keys.push_back(std::move(made));
      *created = true;
    } else {
      *created = false;
    }
    node = child;
  }
  return node;
}

RegValue* FindValue(RegNode* node, std::u16string_view name) {
  for (RegValue& value : node->values) {
    if (SameName(value.name, name)) {
      return &value;
    }
  }
  return nullptr;
}

// Keys in the order of their folded names, as the registry lists them.
std::vector<RegNode*> SortedKeys(RegNode* node) {
  std::vector<RegNode*> keys;
  for (auto& child : node->keys) {
    keys.push_back(child.get());
  }
  // RegEnumKeyExW counts its index in this order: "beta" and "Alpha" are listed as Alpha, beta,
  // whichever was made first.
  std::stable_sort(keys.begin(), keys.end(), [](RegNode* a, RegNode* b) {
    return Folded(a->name) < Folded(b->name);
  });
  return keys;
}

// The user's hive file: text form.

std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t byte : bytes) {
    // The high half comes first, so 0x4F is written as "4f", the order Unhex expects.
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

// Empty text is valid and gives no bytes. An odd length or a character that is not a hex digit
// fails, and `bytes` may then hold the part decoded so far.
bool Unhex(const std::string& text, std::vector<uint8_t>* bytes) {
  if (text.size() % 2) {
    return false;
  }
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9')
      return c - '0';
    if (c >= 'a' && c <= 'f')
      return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
      return c - 'A' + 10;
    return -1;
  };
  bytes->clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = digit(text[i]);
    const int low = digit(text[i + 1]);
    if (high < 0 || low < 0) {
      return false;
    }
    // For "4f" this is 4 * 16 + 15 = 79.
    bytes->push_back(static_cast<uint8_t>(high * 16 + low));
  }
  return true;
}

// Values and keys are written as arrays, so their order survives a save and a reload.
// RegEnumValueW depends on this for its index.
Json NodeToJson(const RegNode& node) {
  Json values = Json::array();
  for (const RegValue& value : node.values) {
    values.push_back({{"name", base::UTF16ToUTF8(value.name)},
                      {"type", value.type},
                      {"data", Hex(value.data)}});
  }
  Json keys = Json::array();
  for (const auto& child : node.keys) {
    keys.push_back(NodeToJson(*child));
  }
  return {{"name", base::UTF16ToUTF8(node.name)},
          {"values", std::move(values)},
          {"keys", std::move(keys)}};
}

// Missing "values" or "keys" count as empty, but one malformed entry fails the whole tree. The
// depth limit bounds the recursion on a deeply nested file. On failure `node` may be partly
// filled, so the caller must discard it.
bool NodeFromJson(const Json& json, RegNode* node, int depth) {
  if (depth > 512 || !json.is_object() || !json.contains("name") ||
      !json["name"].is_string()) {
    return false;
  }
  node->name = base::UTF8ToUTF16(json["name"].get<std::string>());
  if (json.contains("values") && json["values"].is_array()) {
    for (const Json& item : json["values"]) {
      RegValue value;
      // A missing member yields a null Json, which fails the type test. The object test must come
      // first, because value() throws on anything but an object.
      if (!item.is_object() || !item.value("name", Json()).is_string() ||
          !item.value("type", Json()).is_number_unsigned() ||
          !item.value("data", Json()).is_string() ||
          !Unhex(item["data"].get<std::string>(), &value.data)) {
        return false;
      }
      value.name = base::UTF8ToUTF16(item["name"].get<std::string>());
      value.type = item["type"].get<DWORD>();
      node->values.push_back(std::move(value));
    }
  }
  if (json.contains("keys") && json["keys"].is_array()) {
    for (const Json& item : json["keys"]) {
      auto child = std::make_unique<RegNode>();
      if (!NodeFromJson(item, child.get(), depth + 1)) {
        return false;
      }
      node->keys.push_back(std::move(child));
    }
  }
  return true;
}

std::optional<std::string> AbsoluteVariable(const char* name) {
  const char* value = getenv(name);
  // A relative path is treated like an unset variable, so the file's place does not depend on the
  // working directory.
  if (!value || value[0] != '/') {
    return std::nullopt;
  }
  return std::string(value);
}

// Errors are not reported here; if a directory could not be made, opening the lock file in it
// fails next.
void MakeDirectories(const std::string& directory) {
  for (size_t slash = directory.find('/', 1); slash != std::string::npos;
       slash = directory.find('/', slash + 1)) {
    mkdir(directory.substr(0, slash).c_str(), 0700);
  }
  mkdir(directory.c_str(), 0700);
}

bool ReadWholeFile(const std::string& path, std::string* text) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  text->clear();
  char buffer[8192];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof(buffer))) > 0) {
    text->append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  // True only when reading stopped at the end of the file. After a read error `text` may hold just
  // the beginning.
  return got == 0;
}

// One file's identity, to skip reading a file that did not change.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  int64_t modified_ns = -1;
  off_t size = -1;
  bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> StampOf(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    return std::nullopt;
  }
  // The time is joined into one number: 2 s and 5 ns give 2000000005. The inode helps too, because
  // WriteUserHive renames a new file into place, which usually changes it even when size and time
  // are equal.
  return FileStamp{info.st_dev, info.st_ino,
                   static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                       info.st_mtim.tv_nsec,
                   info.st_size};
}

class Registry {
 public:
  // The object is not destroyed at exit. Apart from lock() itself, its methods take no lock, so
  // callers must hold lock() around them.
  static Registry& Get() {
    static Registry* registry = new Registry;
    return *registry;
  }

  std::mutex& lock() { return lock_; }

  // The test override wins, then the test variable in testing builds, then XDG_CONFIG_HOME, then
  // HOME. With none of them the result is empty: reads then see an empty hive and changes fail
  // with ERROR_CANTWRITE.
  std::string UserFile() const {
    if (!user_file_override_.empty()) {
      return user_file_override_;
    }
#if defined(VIREO_TESTING)
    // Test processes keep a hive of their own (see the test main).
    if (std::optional<std::string> file =
            AbsoluteVariable("VIREO_TEST_REGISTRY_HIVE")) {
      return *file;
    }
#endif
    std::string directory;
    if (std::optional<std::string> config =
            AbsoluteVariable("XDG_CONFIG_HOME")) {
      directory = *config;
    } else if (std::optional<std::string> home = AbsoluteVariable("HOME")) {
      directory = *home + "/.config";
    } else {
      return {};
    }
    return directory + "/vireo/registry-current-user.json";
  }

  // The user's hive as the file holds it now; an empty hive when there is
  // no file. Under `lock_`.
  RegNode* UserHive() {
    const std::string file = UserFile();
    std::optional<FileStamp> stamp = StampOf(file);
    // Both the path and the stamp must match. A missing file has no stamp, and two absent stamps
    // compare equal, so the empty hive is cached as well.
    if (file == user_cache_file_ && stamp == user_cache_stamp_) {
      return &user_cache_;
    }
    LoadUserHive(file, stamp);
    return &user_cache_;
  }

  // Runs `change` on the user's hive read afresh under the file's lock,
  // and writes the hive back when it reports a change.
  template <typename Change>
  LSTATUS ChangeUserHive(Change change) {
    const std::string file = UserFile();
    if (file.empty()) {
      return static_cast<LSTATUS>(ERROR_CANTWRITE);
    }
    MakeDirectories(file.substr(0, file.rfind('/')));
    // The lock sits on a file of its own because WriteUserHive replaces the hive file by rename. A
    // lock on the hive file would stay with the replaced inode and no longer keep others out.
    const std::string lock_file = file + ".lock";
    const int lock_fd =
        open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_fd < 0 || flock(lock_fd, LOCK_EX) != 0) {
      if (lock_fd >= 0) {
        close(lock_fd);
      }
      return static_cast<LSTATUS>(ERROR_CANTWRITE);
    }
    // Read again once the lock is held, without the cache test, so that the change builds on what
    // other processes wrote before.
    LoadUserHive(file, StampOf(file));
    bool changed = false;
    LSTATUS status = change(&user_cache_, &changed);
    // A callback that fails or reports no change causes no write, so a callback must not alter the
    // tree and then return an error.
    if (status == static_cast<LSTATUS>(ERROR_SUCCESS) && changed &&
        !WriteUserHive(file)) {
      status = static_cast<LSTATUS>(ERROR_CANTWRITE);
      // The cache now holds a change that the file lacks; loading the file again drops it.
      LoadUserHive(file, StampOf(file));
    }
    // Closing the descriptor also gives up the flock. The lock file itself stays in place for the
    // next writer.
    close(lock_fd);
    return status;
  }

  RegNode* MachineHive() {
    return &machine_;
  }

  HKEY AddHandle(OpenKey key) {
    // Numbers count up and are not reused, so a closed handle is not later mistaken for a newer
    // one.
    const uintptr_t id = next_handle_++;
    handles_.emplace(id, std::move(key));
    return reinterpret_cast<HKEY>(id);
  }
  bool RemoveHandle(HKEY key) {
    return handles_.erase(reinterpret_cast<uintptr_t>(key)) > 0;
  }
  // The predefined roots answer with every access.
  std::optional<OpenKey> Lookup(HKEY key) const {
    if (key == HKEY_CURRENT_USER) {
      return OpenKey{Root::kUser, {}, KEY_ALL_ACCESS};
    }
    if (key == HKEY_LOCAL_MACHINE) {
      return OpenKey{Root::kMachine, {}, KEY_ALL_ACCESS};
    }
    if (key == HKEY_CLASSES_ROOT) {
      return OpenKey{Root::kClasses, {}, KEY_ALL_ACCESS};
    }
    auto it = handles_.find(reinterpret_cast<uintptr_t>(key));
    if (it == handles_.end()) {
      return std::nullopt;
    }
    return it->second;
  }

  // An armed failure works once: it is removed as it is returned. The `failures_` map has a
  // transparent comparison, so find takes the C string without building a std::string.
  std::optional<LSTATUS> TakeFailure(const char* call) {
    auto it = failures_.find(call);
    if (it == failures_.end()) {
      return std::nullopt;
    }
    const LSTATUS status = it->second;
    failures_.erase(it);
    return status;
  }

#if defined(VIREO_TESTING)
  // Forgetting the cached path makes the next read load `file`. An empty `file` hands the choice
  // back to the environment variables.
  void Reset(const std::string& file) {
    user_file_override_ = file;
    user_cache_file_.clear();
    user_cache_stamp_.reset();
    machine_ = RegNode();
    failures_.clear();
    opens_.clear();
  }
  void SetFailure(const std::string& call, LSTATUS status) {
    failures_[call] = status;
  }
  std::vector<win::RegistryOpenRecord>& opens() {
    return opens_;
  }
#endif

  // Joins the handle's path and the subkey, so a handle on Software with the subkey "App" is
  // recorded as Software\App. For an unknown handle no root is filled in and the path is just the
  // subkey. Lookup is used here too, so the lock must be held.
  void RecordOpen(const char* call,
                  HKEY parent,
                  LPCWSTR subkey,
                  REGSAM access,
                  LSTATUS result) {
#if defined(VIREO_TESTING)
    win::RegistryOpenRecord record;
    record.call = call;
    std::optional<OpenKey> key = Lookup(parent);
    if (key) {
      record.root = key->root == Root::kUser      ? "HKCU"
                    : key->root == Root::kMachine ? "HKLM"
                                                  : "HKCR";
      for (const std::u16string& part : key->path) {
        record.path += (record.path.empty() ? u"" : u"\\") + part;
      }
    }
    if (subkey && *subkey) {
      record.path +=
          (record.path.empty() ? u"" : u"\\") + std::u16string(subkey);
    }
    record.access = access;
    record.result = result;
    opens_.push_back(std::move(record));
#else
    (void)call;
    (void)parent;
    (void)subkey;
    (void)access;
    (void)result;
#endif
  }

 private:
  Registry() = default;

  void LoadUserHive(const std::string& file, std::optional<FileStamp> stamp) {
    // The cache is emptied and stamped before the file is read. An unreadable file therefore
    // leaves an empty hive, and UserHive does not parse it again until its stamp changes.
    user_cache_ = RegNode();
    user_cache_file_ = file;
    user_cache_stamp_ = stamp;
    std::string text;
    if (!stamp || !ReadWholeFile(file, &text) || text.empty()) {
      return;
    }
    // With exceptions turned off, bad JSON comes back as a discarded value.
    Json json = Json::parse(text, nullptr, false);
    // Built apart from the cache, so that a tree which fails halfway does not end up in it.
    RegNode loaded;
    if (json.is_discarded() || !NodeFromJson(json, &loaded, 0)) {
      LOG(WARNING) << "The user's registry file is not readable; it starts "
                      "empty: "
                   << file;
      return;
    }
    user_cache_ = std::move(loaded);
  }

  bool WriteUserHive(const std::string& file) {
    // Compact text without indentation. The replace handler substitutes invalid UTF-8, where the
    // default handler would throw.
    const std::string text =
        NodeToJson(user_cache_)
            .dump(-1, ' ', false, Json::error_handler_t::replace);
    // Readers do not take the file lock, so the text goes to a second file that is renamed over
    // the first. They see the whole old hive or the whole new one.
    const std::string temporary = file + ".new";
    const int fd =
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
      return false;
    }
    // The mode given to open counts only when the file is made, and the umask narrows it; this
    // also sets it on a leftover file.
    fchmod(fd, 0600);
    size_t written = 0;
    while (written < text.size()) {
      const ssize_t put =
          write(fd, text.data() + written, text.size() - written);
      if (put <= 0) {
        close(fd);
        unlink(temporary.c_str());
        return false;
      }
      // A write may take less than it was offered, so the loop goes on from the first byte not yet
      // written.
      written += static_cast<size_t>(put);
    }
    // Close can report a delayed write error, so the old hive is replaced only after it succeeds.
    if (close(fd) != 0 || rename(temporary.c_str(), file.c_str()) != 0) {
      unlink(temporary.c_str());
      return false;
    }
    // Stamps the file just written, so that the next UserHive call does not reload what the cache
    // already holds.
    user_cache_stamp_ = StampOf(file);
    return true;
  }

  std::mutex lock_;
  std::string user_file_override_;
  std::string user_cache_file_;
  std::optional<FileStamp> user_cache_stamp_;
  RegNode user_cache_;
  RegNode machine_;
  std::map<uintptr_t, OpenKey> handles_;
  uintptr_t next_handle_ = 0x1000;
  std::map<std::string, LSTATUS, std::less<>> failures_;
#if defined(VIREO_TESTING)
  std::vector<win::RegistryOpenRecord> opens_;
#endif
};

// Error codes are DWORD constants while the calls return the signed LSTATUS; converting here also
// gives the returns of one lambda the same type.
constexpr LSTATUS Status(DWORD code) {
  return static_cast<LSTATUS>(code);
}

const Path& ClassesPath() {
  static const Path* path = new Path{u"Software", u"Classes"};
  return *path;
}

Path Joined(const Path& a, const Path& b) {
  Path joined = a;
  joined.insert(joined.end(), b.begin(), b.end());
  return joined;
}

// Where a key of a handle lives: a hive and the path from its top.
struct Place {
  Root hive;  // kUser or kMachine.
  Path path;
};

// Under the registry's lock. The merged classes view takes the user's key
// when it exists, else the machine's; a key of neither is placed in the
// user's hive.
Place Resolve(const OpenKey& key, const Path& below) {
  Path path = Joined(key.path, below);
  if (key.root != Root::kClasses) {
    return {key.root, std::move(path)};
  }
  Registry& registry = Registry::Get();
  // The view starts below Software\Classes, so ".txt" becomes Software\Classes\.txt in either
  // hive.
  Path full = Joined(ClassesPath(), path);
  // The whole path is tested, not each level. If ".txt" is in both hives but ".txt\shell" only in
  // the machine's, the first resolves to the user's hive and the second to the machine's.
  if (!FindNode(registry.UserHive(), full) &&
      FindNode(registry.MachineHive(), full)) {
    return {Root::kMachine, std::move(full)};
  }
  return {Root::kUser, std::move(full)};
}

// Runs `read(node)` on the key at `place`; ERROR_FILE_NOT_FOUND when it is
// missing (ERROR_KEY_DELETED when it went while a handle was open).
template <typename Read>
LSTATUS ReadAt(const Place& place, bool from_handle, Read read) {
  Registry& registry = Registry::Get();
  // UserHive may reload the file here, so the node is valid for this one read, and `read` has to
  // copy out what it needs.
  RegNode* top =
      place.hive == Root::kUser ? registry.UserHive() : registry.MachineHive();
  RegNode* node = FindNode(top, place.path);
  if (!node) {
    return Status(from_handle ? ERROR_KEY_DELETED : ERROR_FILE_NOT_FOUND);
  }
  return read(node);
}

// Runs `change(top, changed)` on the hive of `place`. The machine's hive
// is written by the test controls only.
template <typename Change>
LSTATUS ChangeAt(const Place& place, bool control, Change change) {
  Registry& registry = Registry::Get();
  if (place.hive == Root::kMachine) {
    if (!control) {
      return Status(ERROR_ACCESS_DENIED);
    }
    // The machine's hive has no file, so the flag is needed just to fit the callback and is then
    // dropped.
    bool changed = false;
    return change(registry.MachineHive(), &changed);
  }
  return registry.ChangeUserHive(change);
}

bool IsPredefined(HKEY key) {
  return key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE ||
         key == HKEY_CLASSES_ROOT;
}

// Shared body of the create and open calls. Every exit goes through `finish`, so failed attempts
// are recorded too. The order of the checks decides which error a caller sees when several apply.
LSTATUS OpenOrCreate(const char* call,
                     HKEY parent,
                     LPCWSTR subkey,
                     REGSAM access,
                     PHKEY result,
                     DWORD* disposition,
                     bool create) {
  Registry& registry = Registry::Get();
  std::lock_guard<std::mutex> hold(registry.lock());
  auto finish = [&](LSTATUS status) {
    registry.RecordOpen(call, parent, subkey, access, status);
    return status;
  };
  if (!result) {
    return finish(Status(ERROR_INVALID_PARAMETER));
  }
  *result = nullptr;
  // Comes after the test of `result`, so a call with a null `result` does not use up an armed
  // failure.
  if (std::optional<LSTATUS> failure = registry.TakeFailure(call)) {
    return finish(*failure);
  }
  std::optional<OpenKey> key = registry.Lookup(parent);
  if (!key) {
    return finish(Status(ERROR_INVALID_HANDLE));
  }
  const Path below = SplitPath(subkey);
  const Place place = Resolve(*key, below);
  const bool writing = (access & kRegistryWriteAccess) != 0;
  // Refused before the key is looked for, so write access to a missing machine key reports
  // ERROR_ACCESS_DENIED and not ERROR_FILE_NOT_FOUND. The same holds for a classes key found in
  // the machine's hive alone.
  if (place.hive == Root::kMachine && writing) {
    return finish(Status(ERROR_ACCESS_DENIED));
  }
  bool created = false;
  // Only asks whether the key exists. Passing false makes a missing key report
  // ERROR_FILE_NOT_FOUND, the one error that lets a create go on.
  LSTATUS status = ReadAt(place, false, [](RegNode*) { return 0; });
  if (status != Status(ERROR_SUCCESS)) {
    if (!create || status != Status(ERROR_FILE_NOT_FOUND)) {
      return finish(status);
    }
    // The right to create is needed only when a key has to be made; opening an existing one
    // through RegCreateKeyExW does not ask for it.
    if (!IsPredefined(parent) && !(key->access & KEY_CREATE_SUB_KEY)) {
      return finish(Status(ERROR_ACCESS_DENIED));
    }
    // The hive is read again under the file lock. If another process made the key since the look
    // above, `created` stays false and the disposition says the key existed. For a machine key
    // ChangeAt refuses here.
    status = ChangeAt(place, false, [&](RegNode* top, bool* changed) {
      MakeNode(top, place.path, &created);
      *changed = created;
      return Status(ERROR_SUCCESS);
    });
    if (status != Status(ERROR_SUCCESS)) {
      return finish(status);
    }
  }
  if (disposition) {
    *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  }
  *result =
      registry.AddHandle(OpenKey{key->root, Joined(key->path, below), access});
  return finish(Status(ERROR_SUCCESS));
}

// The handle's key, its place, and whether it may do `needed`.
struct Target {
  OpenKey key;
  Place place;
  bool from_handle = false;
};

// First step of the calls that work on an existing handle; the registry's lock must be held. It
// fills `target` only on success and does not check that the key still exists, which is left to
// the read or change that follows.
LSTATUS Prepare(HKEY handle,
                LPCWSTR subkey,
                REGSAM needed,
                const char* call,
                Target* target) {
  Registry& registry = Registry::Get();
  if (std::optional<LSTATUS> failure = registry.TakeFailure(call)) {
    return *failure;
  }
  std::optional<OpenKey> key = registry.Lookup(handle);
  if (!key) {
    return Status(ERROR_INVALID_HANDLE);
  }
  // Every bit of `needed` must be granted. The delete calls pass 0, which lets any known handle
  // through, and test the access themselves.
  if ((key->access & needed) != needed) {
    return Status(ERROR_ACCESS_DENIED);
  }
  target->key = *key;
  target->place = Resolve(*key, SplitPath(subkey));
  // ERROR_KEY_DELETED fits only when the handle's own key is gone. With a subkey, or below a
  // predefined root, a missing key is simply not found.
  target->from_handle = !IsPredefined(handle) && !(subkey && *subkey);
  return Status(ERROR_SUCCESS);
}

// For a value of 10 bytes, null `data` sets `*size` to 10 and succeeds; a buffer of 4 also gets 10
// in `*size`, but with ERROR_MORE_DATA and nothing copied. Without `size` the call succeeds only
// if `data` is null too, as a bare test that the value exists.
LSTATUS CopyOut(const std::vector<uint8_t>& bytes, BYTE* data, DWORD* size) {
  const DWORD needed = static_cast<DWORD>(bytes.size());
  if (!size) {
    return Status(data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS);
  }
  if (!data) {
    *size = needed;
    return Status(ERROR_SUCCESS);
  }
  if (*size < needed) {
    *size = needed;
    return Status(ERROR_MORE_DATA);
  }
  // An empty vector may return a null pointer, which memcpy must not be given even for zero bytes.
  if (needed) {
    memcpy(data, bytes.data(), needed);
  }
  *size = needed;
  return Status(ERROR_SUCCESS);
}

bool DeleteChild(RegNode* parent, std::u16string_view name) {
  for (auto it = parent->keys.begin(); it != parent->keys.end(); ++it) {
    if (SameName((*it)->name, name)) {
      // Erasing the owning pointer frees the whole subtree and invalidates the iterator, so the
      // loop must end here.
      parent->keys.erase(it);
      return true;
    }
  }
  return false;
}

LSTATUS DeleteKeyAt(const Place& place, bool tree, bool control) {
  // An empty path is the top of a hive, which has no parent to remove it from.
  if (place.path.empty()) {
    return Status(ERROR_ACCESS_DENIED);
  }
  return ChangeAt(place, control, [&](RegNode* top, bool* changed) {
    Path parent_path(place.path.begin(), place.path.end() - 1);
    RegNode* parent = FindNode(top, parent_path);
    RegNode* node = parent ? FindChild(parent, place.path.back()) : nullptr;
    if (!node) {
      return Status(ERROR_FILE_NOT_FOUND);
    }
    // Without `tree`, subkeys block the deletion; values do not, and go with the key.
    if (!tree && !node->keys.empty()) {
      return Status(ERROR_ACCESS_DENIED);
    }
    DeleteChild(parent, place.path.back());
    *changed = true;
    return Status(ERROR_SUCCESS);
  });
}

}  // namespace

LSTATUS RegCreateKeyExW(HKEY key,
                        LPCWSTR subkey,
                        DWORD /*reserved*/,
                        LPWSTR /*key_class*/,
                        DWORD /*options*/,
                        REGSAM access,
                        void* /*security*/,
                        PHKEY result,
                        DWORD* disposition) {
  return OpenOrCreate("RegCreateKeyExW", key, subkey, access, result,
                      disposition, true);
}

LSTATUS RegOpenKeyExW(HKEY key,
                      LPCWSTR subkey,
                      DWORD /*options*/,
                      REGSAM access,
                      PHKEY result) {
  return OpenOrCreate("RegOpenKeyExW", key, subkey, access, result, nullptr,
                      false);
}

LSTATUS RegCloseKey(HKEY key) {
  Registry& registry = Registry::Get();
  std::lock_guard<std::mutex> hold(registry.lock());
  // The predefined roots have no entry in the handle table, so closing one succeeds and changes
  // nothing.
  if (IsPredefined(key)) {
    return Status(ERROR_SUCCESS);
  }
  // Closing a handle a second time finds no entry and reports ERROR_INVALID_HANDLE.
  return registry.RemoveHandle(key) ? Status(ERROR_SUCCESS)
                                    : Status(ERROR_INVALID_HANDLE);
}

LSTATUS RegSetValueExW(HKEY key,
                       LPCWSTR name,
                       DWORD /*reserved*/,
                       DWORD type,
                       const BYTE* data,
                       DWORD size) {
  Registry& registry = Registry::Get();
  std::lock_guard<std::mutex> hold(registry.lock());
  Target target;
  LSTATUS status =
      Prepare(key, nullptr, KEY_SET_VALUE, "RegSetValueExW", &target);
  if (status != Status(ERROR_SUCCESS)) {
    return status;
  }
  // Null data with size 0 is allowed and stores an empty value.
  if (!data && size) {
    return Status(ERROR_INVALID_PARAMETER);
  }
  // A null name and an empty name mean the same value, the key's default one.
  const std::u16string value_name = name ? name : u"";
  return ChangeAt(target.place, false, [&](RegNode* top, bool* changed) {
    RegNode* node = FindNode(top, target.place.path);
    if (!node) {
      return Status(target.from_handle ? ERROR_KEY_DELETED
                                       : ERROR_FILE_NOT_FOUND);
    }
    RegValue* value = FindValue(node, value_name);
    if (!value) {
      node->values.push_back(RegValue{value_name, REG_NONE, {}});
      // Fetched after the push, which may move the vector's elements. An existing value instead
      // keeps its position and the spelling of its name; just its type and data are replaced.
      value = &node->values.back();
    }
    value->type = type;
    value->data.assign(data, data + size);
    *changed = true;
    return Status(ERROR_SUCCESS);
  });
}

LSTATUS RegQueryValueExW(HKEY key,
                         LPCWSTR name,
                         DWORD* /*reserved*/,
                         DWORD* type,
                         BYTE* data,
                         DWORD* size) {
  Registry& registry = Registry::Get();
  std::lock_guard<std::mutex> hold(registry.lock());
  Target target;
  LSTATUS status =
      Prepare(key, nullptr, KEY_QUERY_VALUE, "RegQueryValueExW", &target);
  if (status != Status(ERROR_SUCCESS)) {
    return status;
  }
  return ReadAt(target.place, target.from_handle, [&](RegNode* node) {
    const RegValue* value = FindValue(node, name ? name : u"");
    if (!value) {
      return Status(ERROR_FILE_NOT_FOUND);
    }
    // Set before the data is copied, so the caller learns the type even when the buffer is too
    // small.
    if (type) {
      *type = value->type;
    }
    return CopyOut(value->data, data, size);
  });
}

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR name) {
  Registry& registry = Registry::Get();
  std::lock_guard<std::mutex> hold(registry.lock());
  Target target;
  LSTATUS status =
      Prepare(key, nullptr, KEY_SET_VALUE, "RegDeleteValueW", &target);
  if (status != Status(ERROR_SUCCESS)) {
    return status;
  }
  const std::u16string value_name = name ? name : u"";
  return ChangeAt(target.place, false, [&](RegNode* top, bool* changed) {
    RegNode* node = FindNode(top, target.place.path);
    if (!node) {
      return Status(target.from_handle ? ERROR_KEY_DELETED
                                       : ERROR_FILE_NOT_FOUND);
    }
    auto it = std::find_if(node->values.begin(), node->values.end(),
                           [&](const RegValue& value) {
                             return SameName(value.name, value_name);
                           });
    // Returns with `changed` still false, so the hive file is not rewritten when there is nothing
    // to delete.
    if (it == node->values.end()) {
      return Status(ERROR_FILE_NOT_FOUND);
    }
    node->values.erase(it);
    *changed = true;
    return Status(ERROR_SUCCESS);
  });
}

LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subkey) {
  Registry& registry = Registry::Get();
  std::lock_guard<std::mutex> hold(registry.lock());
  Target target;
  // The access is tested further down instead, since Prepare would demand every bit it is given.
  LSTATUS status = Prepare(key, subkey, 0, "RegDeleteKeyW", &target);
  if (status != Status(ERROR_SUCCESS)) {
    return status;
  }
  if (!subkey || !*subkey) {
    return Status(ERROR_INVALID_PARAMETER);
  }
  // One bit of the write access is enough here, and the predefined roots need none.
  if (!IsPredefined(key) && !(target.key.access & kRegistryWriteAccess)) {
    return Status(ERROR_ACCESS_DENIED);
  }
  return DeleteKeyAt(target.place, false, false);
}

LSTATUS RegDeleteTreeW(HKEY key, LPCWSTR subkey) {
  Registry& registry = Registry::Get();
  std::lock_guard<std::mutex> hold(registry.lock());
  Target target;
  LSTATUS status = Prepare(key, subkey, 0, "RegDeleteTreeW", &target);
  if (status != Status(ERROR_SUCCESS)) {
    return status;
  }
  if (!IsPredefined(key) && !(target.key.access & kRegistryWriteAccess)) {
    return Status(ERROR_ACCESS_DENIED);
  }
  // With a subkey, that key goes together with everything below it. Without one, the code below
  // empties the handle's key and keeps the key itself, so the handle stays usable.
  if (subkey && *subkey) {
    return DeleteKeyAt(target.place, true, false);
  }
  return ChangeAt(target.place, false, [&](RegNode* top, bool* changed) {
    RegNode* node = FindNode(top, target.place.path);
    if (!node) {
      return Status(target.from_handle ? ERROR_KEY_DELETED
                                       : ERROR_FILE_NOT_FOUND);
    }
    node->values.clear();
    node->keys.clear();
    *changed = true;
    return Status(ERROR_SUCCESS);
  });
}

LSTATUS RegQueryInfoKeyW(HKEY key,
                         LPWSTR /*key_class*/,
                         DWORD* /*class_chars*/,
                         DWORD* /*reserved*/,
                         DWORD* subkeys,
                         DWORD* max_subkey_chars,
                         DWORD* max_class_chars,
                         DWORD* values,
                         DWORD* max_value_name_chars,
                         DWORD* max_value_size,
                         DWORD* /*security*/,
                         void* /*last_write*/) {
  Registry& registry = Registry::Get();
  std::lock_guard<std::mutex> hold(registry.lock());
  Target target;
  LSTATUS status =
      Prepare(key, nullptr, KEY_QUERY_VALUE, "RegQueryInfoKeyW", &target);
  if (status != Status(ERROR_SUCCESS)) {
    return status;
  }
  // Lengths are in UTF-16 units without the terminating zero. If the longest value name has 5
  // units, a caller needs a buffer of 6 for RegEnumValueW.
  return ReadAt(target.place, target.from_handle, [&](RegNode* node) {
    DWORD longest_key = 0;
    for (const auto& child : node->keys) {
      longest_key = std::max(longest_key, DWORD(child->name.size()));
    }
    DWORD longest_name = 0;
    DWORD largest = 0;
    for (const RegValue& value : node->values) {
      longest_name = std::max(longest_name, DWORD(value.name.size()));
      largest = std::max(largest, DWORD(value.data.size()));
    }
    if (subkeys)
      *subkeys = static_cast<DWORD>(node->keys.size());
    if (max_subkey_chars)
      *max_subkey_chars = longest_key;
    // Key classes are not stored, so the longest one is reported as 0.
    if (max_class_chars)
      *max_class_chars = 0;
    if (values)
      *values = static_cast<DWORD>(node->values.size());
    if (max_value_name_chars)
      *max_value_name_chars = longest_name;
    if (max_value_size)
      *max_value_size = largest;
    return Status(ERROR_SUCCESS);
  });
}

LSTATUS RegEnumValueW(HKEY key,
                      DWORD index,
                      LPWSTR name,
                      DWORD* name_chars,
                      DWORD* /*reserved*/,
                      DWORD* type,
                      BYTE* data,
                      DWORD* size) {
  Registry& registry = Registry::Get();
  std::lock_guard<std::mutex> hold(registry.lock());
  Target target;
  LSTATUS status =
      Prepare(key, nullptr, KEY_QUERY_VALUE, "RegEnumValueW", &target);
  if (status != Status(ERROR_SUCCESS)) {
    return status;
  }
  if (!name || !name_chars) {
    return Status(ERROR_INVALID_PARAMETER);
  }
  return ReadAt(target.place, target.from_handle, [&](RegNode* node) {
    // The index counts values in the order they were made. Deleting one moves the later ones down:
    // after index 0 is deleted, the former index 1 is found at 0.
    if (index >= node->values.size()) {
      return Status(ERROR_NO_MORE_ITEMS);
    }
    const RegValue& value = node->values[index];
    // `*name_chars` counts the zero on the way in but not on the way out: "Path" needs 5 and comes
    // back as 4. When the buffer is too small it is left unchanged.
    if (*name_chars < value.name.size() + 1) {
      return Status(ERROR_MORE_DATA);
    }
    memcpy(name, value.name.c_str(), (value.name.size() + 1) * sizeof(WCHAR));
    *name_chars = static_cast<DWORD>(value.name.size());
    if (type) {
      *type = value.type;
    }
    // The name and the type are already written at this point, even if the data turns out not to
    // fit.
    return CopyOut(value.data, data, size);
  });
}

LSTATUS RegEnumKeyExW(HKEY key,
                      DWORD index,
                      LPWSTR name,
                      DWORD* name_chars,
                      DWORD* /*reserved*/,
                      LPWSTR /*key_class*/,
                      DWORD* /*class_chars*/,
                      void* /*last_write*/) {
  Registry& registry = Registry::Get();
  std::lock_guard<std::mutex> hold(registry.lock());
  Target target;
  LSTATUS status =
      Prepare(key, nullptr, KEY_ENUMERATE_SUB_KEYS, "RegEnumKeyExW", &target);
  if (status != Status(ERROR_SUCCESS)) {
    return status;
  }
  if (!name || !name_chars) {
    return Status(ERROR_INVALID_PARAMETER);
  }
  return ReadAt(target.place, target.from_handle, [&](RegNode* node) {
    // Sorted again on each call, so an index belongs to the keys as they are now; a key added or
    // removed between two calls can shift it.
    std::vector<RegNode*> keys = SortedKeys(node);
    if (index >= keys.size()) {
      return Status(ERROR_NO_MORE_ITEMS);
    }
    const std::u16string& found = keys[index]->name;
    if (*name_chars < found.size() + 1) {
      return Status(ERROR_MORE_DATA);
    }
    memcpy(name, found.c_str(), (found.size() + 1) * sizeof(WCHAR));
    *name_chars = static_cast<DWORD>(found.size());
    return Status(ERROR_SUCCESS);
  });
}

namespace win {

#if defined(VIREO_TESTING)
namespace {

// The registry's lock must be held, because Resolve may reload the user's hive for a classes key.
Place ControlPlace(HKEY root, const std::u16string& key) {
  std::optional<OpenKey> top = Registry::Get().Lookup(root);
  CHECK(top) << "registry controls take a predefined root";
  return Resolve(*top, SplitPath(key.c_str()));
}

}  // namespace

std::vector<RegistryOpenRecord> RegistryOpensForTesting() {
  Registry& registry = Registry::Get();
  std::lock_guard<std::mutex> hold(registry.lock());
  // The copy is made while the lock is still held.
  return registry.opens();
}

void ResetRegistryForTesting(const std::string& file) {
  Registry& registry = Registry::Get();
  std::lock_guard<std::mutex> hold(registry.lock());
  registry.Reset(file);
}

std::string CurrentUserHiveFileForTesting() {
  Registry& registry = Registry::Get();
  std::lock_guard<std::mutex> hold(registry.lock());
  return registry.UserFile();
}

void SetRegistryValueForTesting(HKEY root,
                                const std::u16string& key,
                                const std::u16string& name,
                                DWORD type,
                                const std::vector<uint8_t>& data) {
  Registry& registry = Registry::Get();
  std::lock_guard<std::mutex> hold(registry.lock());
  const Place place = ControlPlace(root, key);
  // Passing true for `control` opens the machine's hive to the change, which the public calls
  // cannot do. Missing keys along the path are made on the way.
  ChangeAt(place, true, [&](RegNode* top, bool* changed) {
    bool created = false;
    RegNode* node = MakeNode(top, place.path, &created);
    RegValue* value = FindValue(node, name);
    if (!value) {
      node->values.push_back(RegValue{name, type, data});
    } else {
      value->type = type;
      value->data = data;
    }
    *changed = true;
    return Status(ERROR_SUCCESS);
  });
}

void SetRegistryStringForTesting(HKEY root,
                                 const std::u16string& key,
                                 const std::u16string& name,
                                 const std::u16string& text) {
  // The terminating zero is stored as well: "ab" takes 3 * 2 = 6 bytes.
  std::vector<uint8_t> bytes((text.size() + 1) * sizeof(char16_t));
  memcpy(bytes.data(), text.c_str(), bytes.size());
  // Takes the registry's lock itself. The mutex is not recursive, so this function must not hold
  // it here.
  SetRegistryValueForTesting(root, key, name, REG_SZ, bytes);
}

bool ReadRegistryValueForTesting(HKEY root,
                                 const std::u16string& key,
                                 const std::u16string& name,
                                 DWORD* type,
                                 std::vector<uint8_t>* data) {
  Registry& registry = Registry::Get();
  std::lock_guard<std::mutex> hold(registry.lock());
  const Place place = ControlPlace(root, key);
  // The type and data are copied inside the callback, while the node is still valid. Both outputs
  // are optional, and a missing key or value leaves them untouched.
  return ReadAt(place, false, [&](RegNode* node) {
           const RegValue* value = FindValue(node, name);
           if (!value) {
             return Status(ERROR_FILE_NOT_FOUND);
           }
           if (type) {
             *type = value->type;
           }
           if (data) {
             *data = value->data;
           }
           return Status(ERROR_SUCCESS);
         }) == Status(ERROR_SUCCESS);
}

std::u16string ReadRegistryStringForTesting(HKEY root,
                                            const std::u16string& key,
                                            const std::u16string& name) {
  std::vector<uint8_t> data;
  if (!ReadRegistryValueForTesting(root, key, name, nullptr, &data)) {
    return {};
  }
  // Halving the size drops an odd last byte: 5 bytes give 2 units.
  std::u16string text(data.size() / 2, u'\0');
  memcpy(text.data(), data.data(), text.size() * 2);
  // Removes every zero at the end, not just one. A missing value and an empty string therefore
  // both come back as empty text.
  while (!text.empty() && text.back() == u'\0') {
    text.pop_back();
  }
  return text;
}

bool RegistryKeyExistsForTesting(HKEY root, const std::u16string& key) {
  Registry& registry = Registry::Get();
  std::lock_guard<std::mutex> hold(registry.lock());
  // An empty `key` names the root, and the top of a hive is present even when the hive is empty.
  return ReadAt(ControlPlace(root, key), false, [](RegNode*) {
           return Status(ERROR_SUCCESS);
         }) == Status(ERROR_SUCCESS);
}

void DeleteRegistryValueForTesting(HKEY root,
                                   const std::u16string& key,
                                   const std::u16string& name) {
  Registry& registry = Registry::Get();
  std::lock_guard<std::mutex> hold(registry.lock());
  const Place place = ControlPlace(root, key);
  // Follows the same steps as RegDeleteValueW, but needs no handle or access rights and also
  // reaches the machine's hive.
  ChangeAt(place, true, [&](RegNode* top, bool* changed) {
    RegNode* node = FindNode(top, place.path);
    if (!node) {
      return Status(ERROR_FILE_NOT_FOUND);
    }
    auto it = std::find_if(
        node->values.begin(), node->values.end(),
        [&](const RegValue& value) { return SameName(value.name, name); });
    if (it == node->values.end()) {
      return Status(ERROR_FILE_NOT_FOUND);
    }
    node->values.erase(it);
    *changed = true;
    return Status(ERROR_SUCCESS);
  });
}

void DeleteRegistryKeyForTesting(HKEY root, const std::u16string& key) {
  Registry& registry = Registry::Get();
  std::lock_guard<std::mutex> hold(registry.lock());
  // Deletes the key with its subkeys, in either hive. An empty `key` is refused by DeleteKeyAt, so
  // a root cannot be removed this way.
  DeleteKeyAt(ControlPlace(root, key), true, true);
}

void FailNextRegistryCallForTesting(const std::string& call, LSTATUS status) {
  Registry& registry = Registry::Get();
  std::lock_guard<std::mutex> hold(registry.lock());
  // `call` must be the name the function passes to TakeFailure, such as "RegOpenKeyExW". There is
  // one slot for each name, so arming it twice keeps the later status.
  registry.SetFailure(call, status);
}
#endif

}  // namespace win
