/*
 * Decides whether web origins may read or write local paths, and remembers where their pickers
 * last chose. A sensitive-path check passes through up to three steps: a queue while the rules are
 * being built, a sequence that may block, then a reply that allows, aborts or prompts. Grants are
 * reference-counted and owned by their holders; the store indexes them by serialized origin,
 * access kind and path through raw pointers, so a dying grant removes its own entry. Tasks and
 * grants refer back to the store weakly and may therefore outlive it.
 */
#include "src/browser/file_access_permission_store.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "platform/base/base_paths.h"
#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback_helpers.h"
#include "platform/base/path_service.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/task/thread_pool.h"
#include "platform/content/public/common/content_paths.h"
#include "platform/ui/base/l10n/l10n_util.h"
#include "platform/ui/base/resource/built_in_strings.h"
#include "src/browser/file_access_names.h"

namespace vireo {
namespace {

namespace names = file_access_names;

// The path service's key of each well-known directory, by its value.
constexpr int kWellKnownDirectoryKeys[] = {
    base::DIR_USER_DESKTOP,         content::DIR_USER_DOCUMENTS,
    content::DIR_DEFAULT_DOWNLOADS, content::DIR_USER_MUSIC,
    content::DIR_USER_PICTURES,     content::DIR_USER_VIDEOS,
};

// Times are kept as the decimal microseconds since the Windows epoch, as
// the engine writes them into values.
std::string TimeToValue(base::Time time) {
  return std::to_string(time.ToDeltaSinceWindowsEpoch().InMicroseconds());
}

// The time is stored as text because an integer in a base::Value has only 32 bits, too few for
// microseconds since 1601. Missing text, text with other characters such as "12x", and numbers
// beyond 64 bits all give no value, which Trim then ranks as oldest.
std::optional<int64_t> TimeValueOf(const base::Value::Dict& record) {
  const std::string* text = record.FindString(names::kTimestampKey);
  int64_t us = 0;
  if (!text || !base::StringToInt64(*text, &us)) {
    return std::nullopt;
  }
  return us;
}

}  // namespace

FileAccessPermissionStore::FileAccessPermissionStore(const base::Clock* clock)
    : clock_(clock ? clock : base::DefaultClock::GetInstance()),
      id_limit_(names::kLastPickedDirectoryLimit) {}

// The weak factory is the last member, so it is destroyed first and weak pointers are already null
// when the tables go. Surviving grants then skip ForgetGrant, pending replies are dropped, and
// callbacks of checks still waiting are destroyed without being run.
FileAccessPermissionStore::~FileAccessPermissionStore() = default;

void FileAccessPermissionStore::RebuildPathRules(
    std::vector<PathRuleEntry> table) {
  if (!rules_runner_) {
    rules_runner_ =
        base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()});
  }
  // From here new checks queue until a build replies. Checks already started are unaffected, since
  // each holds its own reference to the rule list it began with.
  rules_ready_ = false;
  rules_runner_->PostTaskAndReplyWithResult(
      FROM_HERE,
      base::BindOnce(
          [](std::vector<PathRuleEntry> table) {
            // Runs off the UI thread because normalizing a rule resolves links on disk. The table
            // is bound by value, so it lives as long as the task.
            return BuildBlockedPathRules(true, table.data(), table.size());
          },
          std::move(table)),
      base::BindOnce(&FileAccessPermissionStore::OnPathRulesBuilt,
                     weak_factory_.GetWeakPtr()));
}

void FileAccessPermissionStore::OnPathRulesBuilt(
    std::vector<BlockedPathRule> rules) {
  // A new list replaces the old one instead of changing it in place: a check on the other sequence
  // may still be reading the old list, and its shared pointer keeps that alive. This must precede
  // the loop below, because StartCheck hands out this pointer.
  rules_ =
      std::make_shared<const std::vector<BlockedPathRule>>(std::move(rules));
  rules_ready_ = true;
  std::vector<WaitingCheck> waiting = std::move(waiting_checks_);
  // A moved-from vector has unspecified contents, so it is cleared before it is used as the queue
  // again.
  waiting_checks_.clear();
  for (WaitingCheck& check : waiting) {
    StartCheck(std::move(check));
  }
}

void FileAccessPermissionStore::ConfirmSensitiveAccess(
    const url::Origin& origin,
    const PathInfo& path_info,
    HandleKind handle_kind,
    int32_t user_action,
    SensitiveCallback callback) {
  // This answer is given synchronously, before the method returns; other paths are answered later
  // from a posted reply. Callers must cope with both.
  if (path_info.kind == PathKind::kExternal) {
    std::move(callback).Run(kSensitiveAllow);
    return;
  }
  WaitingCheck check{origin, path_info, handle_kind, user_action,
                     std::move(callback)};
  if (!rules_ready_) {
    // The runner exists once any build was posted. The first check therefore starts one build, and
    // those arriving while it runs only join the queue.
    if (!rules_runner_) {
      RebuildPathRules();
    }
    waiting_checks_.push_back(std::move(check));
    return;
  }
  StartCheck(std::move(check));
}

void FileAccessPermissionStore::StartCheck(WaitingCheck check) {
  // Path and kind are copied out before the call below. Its arguments are evaluated in no fixed
  // order, and one of them moves the whole check away, so reading the fields there could find them
  // emptied.
  const base::FilePath path = check.path_info.path;
  const bool directory = check.handle_kind == HandleKind::kDirectory;
  rules_runner_->PostTaskAndReplyWithResult(
      FROM_HERE,
      base::BindOnce(
          [](base::FilePath path, bool directory,
             std::shared_ptr<const std::vector<BlockedPathRule>> rules) {
            // The rule list is dereferenced here without a null check, so a check may start only
            // after OnPathRulesBuilt has stored a list.
            return ShouldBlockAccessToPath(path, directory, {}, *rules);
          },
          path, directory, rules_),
      base::BindOnce(&FileAccessPermissionStore::PromptRestrictedPath,
                     weak_factory_.GetWeakPtr(), std::move(check)));
}

void FileAccessPermissionStore::PromptRestrictedPath(WaitingCheck check,
                                                     bool blocked) {
  // An allowed path ends here with answer 0 whatever the action was. A blocked path ends here with
  // answer 2 only for action 4; a blocked path from a picker or a drop goes on to the prompt.
  if (check.user_action == kNoUserAction || !blocked) {
    std::move(check.callback).Run(blocked ? kSensitiveAbort : kSensitiveAllow);
    return;
  }
  if (!prompt_) {
    std::move(check.callback).Run(kSensitiveAbort);
    return;
  }
  // Each check keeps its own answer, whatever other checks of the same
  // path are waiting.
  prompt_.Run(check.origin, check.path_info.path,
              check.handle_kind == HandleKind::kDirectory,
              std::move(check.callback));
}

// static
std::string FileAccessPermissionStore::PickerIdKey(
    const std::string& picker_id) {
  // An empty id gives "default-id", while a page's own id "default-id" gives
  // "picker-id:default-id", so the two records stay apart.
  if (picker_id.empty()) {
    return names::kDefaultPickerIdKey;
  }
  return std::string(names::kPickerIdPrefix) + names::kPickerIdSeparator +
         picker_id;
}

void FileAccessPermissionStore::SetLastPickedDirectory(
    const url::Origin& origin,
    const std::string& picker_id,
    const PathInfo& path_info) {
  if (origin.opaque()) {
    return;
  }
  base::Value::Dict record;
  record.Set(names::kPathKey, path_info.path.value());
  record.Set(names::kPathKindKey, static_cast<int>(path_info.kind));
  record.Set(names::kDisplayNameKey, path_info.display_name);
  record.Set(names::kTimestampKey, TimeToValue(clock_->Now()));
  const std::string key = PickerIdKey(picker_id);
  base::Value::Dict& directories = last_picked_directories_[origin.Serialize()];
  // An existing record under the same key is replaced, so choosing again with a known id refreshes
  // its time without adding to the count.
  directories.Set(key, std::move(record));
  // Passing the key protects the record just written, even if the clock was set back and its time
  // is now the lowest.
  Trim(directories, key);
}

FileAccessPermissionStore::PathInfo
FileAccessPermissionStore::GetLastPickedDirectory(
    const url::Origin& origin,
    const std::string& picker_id) const {
  PathInfo info;
  if (origin.opaque()) {
    return info;
  }
  auto it = last_picked_directories_.find(origin.Serialize());
  if (it == last_picked_directories_.end()) {
    return info;
  }
  const base::Value::Dict* record = it->second.FindDict(PickerIdKey(picker_id));
  if (!record) {
    return info;
  }
  // A record with a missing or different kind stays local, the default, which is the kind that
  // ConfirmSensitiveAccess checks against the rules.
  if (record->FindInt(names::kPathKindKey) ==
      static_cast<int>(PathKind::kExternal)) {
    info.kind = PathKind::kExternal;
  }
  if (const std::string* path = record->FindString(names::kPathKey)) {
    info.path = base::FilePath(*path);
  }
  if (const std::string* name = record->FindString(names::kDisplayNameKey)) {
    info.display_name = *name;
  }
  return info;
}

// Each pass scans all records and erases one. With a limit of 32, storing a 33rd id costs one
// pass. Among equal times the comparison is strict, so the first in key order goes.
void FileAccessPermissionStore::Trim(base::Value::Dict& directories,
                                     const std::string& kept_key) const {
  while (directories.size() > id_limit_) {
    // The oldest record goes; one without a readable time counts as oldest.
    auto oldest = directories.end();
    std::optional<int64_t> oldest_time;
    for (auto it = directories.begin(); it != directories.end(); ++it) {
      if (it->first == kept_key) {
        continue;
      }
      std::optional<int64_t> time = it->second.is_dict()
                                        ? TimeValueOf(it->second.GetDict())
                                        : std::nullopt;
      if (oldest == directories.end() ||
          time.value_or(INT64_MIN) < oldest_time.value_or(INT64_MIN)) {
        oldest = it;
        oldest_time = time;
      }
    }
    // Only the kept record is left, so nothing can be erased. Without this return the loop would
    // erase the end iterator.
    if (oldest == directories.end()) {
      return;
    }
    directories.erase(oldest);
  }
}

// static
base::FilePath FileAccessPermissionStore::GetWellKnownDirectoryPath(
    int directory) {
  // The value is an index into the key table, so it is bounds-checked first: 2 selects downloads,
  // while -1 or 6 never reaches the table.
  const int key =
      directory >= 0 &&
              directory < static_cast<int>(std::size(kWellKnownDirectoryKeys))
          ? kWellKnownDirectoryKeys[directory]
          : base::PATH_START;
  base::FilePath path;
  if (!base::PathService::Get(key, &path)) {
    return base::FilePath();
  }
  return path;
}

// static
std::u16string FileAccessPermissionStore::GetPickerTitle(
    const PickerOptions& options) {
  if (options.kind != PickerKind::kDirectory) {
    return std::u16string();
  }
  return l10n_util::GetStringUTF16(options.access == PickerAccess::kReadWrite
                                       ? ui::kIdsEditDirectoryTitle
                                       : ui::kIdsOpenDirectoryTitle);
}

}  // namespace vireo

namespace vireo {

scoped_refptr<FileAccessGrant> FileAccessPermissionStore::ReadGrantFor(
    const url::Origin& origin,
    const PathInfo& path_info,
    HandleKind handle_kind,
    int32_t user_action) {
  return GrantFor(origin, path_info, handle_kind, GrantKind::kRead,
                  user_action);
}

scoped_refptr<FileAccessGrant> FileAccessPermissionStore::WriteGrantFor(
    const url::Origin& origin,
    const PathInfo& path_info,
    HandleKind handle_kind,
    int32_t user_action) {
  return GrantFor(origin, path_info, handle_kind, GrantKind::kWrite,
                  user_action);
}

// Finds or creates the grant, then applies what the user action implies. The table does not own
// the grant; the returned reference keeps it alive, and its destructor clears the entry.
scoped_refptr<FileAccessGrant> FileAccessPermissionStore::GrantFor(
    const url::Origin& origin,
    const PathInfo& path_info,
    HandleKind handle_kind,
    GrantKind grant_kind,
    int32_t user_action) {
  // Opaque origins all serialise alike: a grant kept for one would reach
  // every other. Theirs are never shared.
  if (origin.opaque()) {
    // Returns before the user action is read, so such a grant starts at ask, and each call creates
    // a separate one.
    return base::MakeRefCounted<FileAccessGrant>(
        weak_factory_.GetWeakPtr(), origin, handle_kind, grant_kind, path_info);
  }
  OriginGrantTable& tables = active_grants_[origin.Serialize()];
  GrantTable& table =
      grant_kind == GrantKind::kRead ? tables.read : tables.write;
  // Looking up a new path inserts a null pointer, which the code below treats as no grant yet.
  FileAccessGrant*& entry = table[path_info.path.value()];
  scoped_refptr<FileAccessGrant> grant;
  if (entry && entry->handle_kind() == handle_kind) {
    grant = entry;
  } else {
    if (entry) {
      // The path changed from file to folder or back.
      entry->SetStatus(Status::kDenied);
      entry = nullptr;
    }
    grant = base::MakeRefCounted<FileAccessGrant>(
        weak_factory_.GetWeakPtr(), origin, handle_kind, grant_kind, path_info);
    table[path_info.path.value()] = grant.get();
    // The search starts at the parent folder, so the entry just added cannot match itself. Only a
    // newly created grant inherits this way.
    if (AncestorHasGrant(origin, path_info.path, grant_kind)) {
      grant->SetStatus(Status::kGranted);
      return grant;
    }
  }
  const bool picker =
      user_action == kOpenPickerAction || user_action == kSavePickerAction;
  // Read access follows from picking a file (actions 0 and 1) or dropping a file or folder (3); a
  // folder chosen in the open picker stays at ask. Write access follows only from the save picker
  // (1). Otherwise the status is left as it was.
  const bool grants = grant_kind == GrantKind::kRead
                          ? (picker && handle_kind == HandleKind::kFile) ||
                                user_action == kDragAndDropAction
                          : user_action == kSavePickerAction;
  if (grants) {
    grant->SetStatus(Status::kGranted);
  }
  return grant;
}

bool FileAccessPermissionStore::AncestorHasGrant(const url::Origin& origin,
                                                 const base::FilePath& path,
                                                 GrantKind kind) const {
  auto found = active_grants_.find(origin.Serialize());
  if (origin.opaque() || found == active_grants_.end()) {
    return false;
  }
  const GrantTable& table =
      kind == GrantKind::kRead ? found->second.read : found->second.write;
  if (table.empty()) {
    return false;
  }
  // For /home/u/a.txt this tests /home/u, then /home. At / the parent equals the folder itself,
  // which ends the walk before the root is looked up.
  base::FilePath current = path.DirName();
  while (true) {
    const base::FilePath parent = current.DirName();
    if (parent == current) {
      return false;
    }
    auto entry = table.find(current.value());
    // The stored status is read, not GetStatus, so the application's check handler is not called
    // for every folder on the way up.
    if (entry != table.end() &&
        entry->second->stored_status() == Status::kGranted) {
      return true;
    }
    current = parent;
  }
}

void FileAccessPermissionStore::MovedGrantPaths(const url::Origin& origin,
                                                const base::FilePath& old_path,
                                                const PathInfo& new_info) {
  auto found = active_grants_.find(origin.Serialize());
  if (origin.opaque() || found == active_grants_.end()) {
    return;
  }
  MoveGrantPath(found->second.read, old_path, new_info);
  MoveGrantPath(found->second.write, old_path, new_info);
}

void FileAccessPermissionStore::MoveGrantPath(GrantTable& table,
                                              const base::FilePath& old_path,
                                              const PathInfo& new_info) {
  auto entry = table.find(old_path.value());
  if (entry == table.end()) {
    return;
  }
  FileAccessGrant* grant = entry->second;
  // The grant's own path and its table key must change together, because ForgetGrant finds the
  // entry through the grant's current path.
  grant->SetPathInfo(new_info);
  table.erase(entry);
  table.emplace(new_info.path.value(), grant);
}

void FileAccessPermissionStore::ForgetGrant(FileAccessGrant* grant) {
  auto found = active_grants_.find(grant->origin().Serialize());
  if (grant->origin().opaque() || found == active_grants_.end()) {
    return;
  }
  GrantTable& table = grant->grant_kind() == GrantKind::kRead
                          ? found->second.read
                          : found->second.write;
  auto entry = table.find(grant->path_info().path.value());
  // The pointer is compared because the path may by now belong to a replacement of the other
  // handle kind, whose entry must survive the old grant's end.
  if (entry != table.end() && entry->second == grant) {
    table.erase(entry);
  }
}

FileAccessGrant::FileAccessGrant(
    base::WeakPtr<FileAccessPermissionStore> store,
    const url::Origin& origin,
    HandleKind handle_kind,
    GrantKind grant_kind,
    const FileAccessPermissionStore::PathInfo& path_info)
    : store_(std::move(store)),
      origin_(origin),
      handle_kind_(handle_kind),
      grant_kind_(grant_kind),
      path_info_(path_info) {}

FileAccessGrant::~FileAccessGrant() {
  // Runs when the last reference goes. The members are still intact in the destructor body, so
  // ForgetGrant can read origin, kind and path from this object.
  if (store_) {
    store_->ForgetGrant(this);
  }
}

void FileAccessGrant::SetStatus(Status status) {
  if (status_ == status) {
    return;
  }
  // The value is stored before observers are notified, so one that reads the grant in response
  // sees the new status.
  status_ = status;
  NotifyPermissionStatusChanged();
}

void FileAccessGrant::SetPathInfo(
    const FileAccessPermissionStore::PathInfo& path_info) {
  if (path_info_.kind == path_info.kind && path_info_.path == path_info.path &&
      path_info_.display_name == path_info.display_name) {
    return;
  }
  path_info_ = path_info;
  NotifyPermissionStatusChanged();
}

base::Value::Dict FileAccessGrant::Details() const {
  base::Value::Dict details;
  details.Set(names::kDetailsFilePathKey, path_info_.path.AsUTF8Unsafe());
  details.Set(names::kDetailsIsDirectoryKey,
              handle_kind_ == HandleKind::kDirectory);
  details.Set(names::kDetailsAccessTypeKey, grant_kind_ == GrantKind::kWrite
                                                ? names::kWritableAccess
                                                : names::kReadableAccess);
  return details;
}

FileAccessGrant::Status FileAccessGrant::GetStatus() {
  // Without its store a grant is denied: nothing is left that could decide.
  if (!store_) {
    return Status::kDenied;
  }
  FileAccessPermissionStore::PermissionAsker* asker = store_->asker();
  if (!asker || !asker->HasCheckHandler()) {
    return status_;
  }
  // The handler's answer is returned but not stored. Inheritance and RequestPermission keep
  // working from the stored status, which may differ from what is reported here.
  return asker->Check(GURL(origin_.Serialize()), Details()) ? Status::kGranted
                                                            : Status::kDenied;
}

void FileAccessGrant::RequestPermission(std::pair<int, int> frame_id,
                                        int32_t user_activation_state,
                                        RequestCallback callback) {
  // Only a grant whose stored status is still ask can be upgraded; a granted or denied one reports
  // an aborted request without asking again.
  if (status_ != Status::kAsk || !store_) {
    std::move(callback).Run(Outcome::kRequestAborted);
    return;
  }
  FileAccessPermissionStore::PermissionAsker* asker = store_->asker();
  if (!asker) {
    std::move(callback).Run(Outcome::kRequestAborted);
    return;
  }
  if (std::optional<Outcome> refused = asker->CheckRequestFrame(
          frame_id, origin_, user_activation_state == kActivationRequired)) {
    std::move(callback).Run(*refused);
    return;
  }
  // Split: the asker may drop the answer unrun when it cannot ask.
  auto [answer, aborted] = base::SplitOnceCallback(std::move(callback));
  // A false return must mean the answer was not run, since the two halves share one callback that
  // may run only once. The status then stays at ask, so the page can request again.
  if (!asker->Ask(
          frame_id, GURL(origin_.Serialize()), Details(),
          base::BindOnce(
              [](scoped_refptr<FileAccessGrant> grant, RequestCallback callback,
                 bool granted) {
                // The status is set before the callback runs, so the requester finds the decision
                // already stored. The bound reference keeps the grant alive while the application
                // decides, even if the page drops its handle.
                grant->SetStatus(granted ? Status::kGranted : Status::kDenied);
                std::move(callback).Run(granted ? Outcome::kUserGranted
                                                : Outcome::kUserDenied);
              },
              scoped_refptr<FileAccessGrant>(this), std::move(answer)))) {
    std::move(aborted).Run(Outcome::kRequestAborted);
  }
}

}  // namespace vireo
