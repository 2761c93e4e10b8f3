#ifndef SRC_BROWSER_FILE_ACCESS_PERMISSION_STORE_H_
#define SRC_BROWSER_FILE_ACCESS_PERMISSION_STORE_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/time/clock.h"
#include "platform/base/values.h"
#include "platform/content/public/browser/file_system_access_permission_grant.h"
#include "platform/network/url/gurl.h"
#include "platform/network/url/origin.h"
#include "src/browser/file_access_path_rules.h"

namespace vireo {

class FileAccessGrant;

// A browser context's file-system access permissions: one read and one
// write grant per origin and path, their first status from how the page got
// the handle, later checks and upgrades decided by the application; and
// the pickers' memory: where each origin's pickers last chose (per picker
// id), where the well-known directories are, and the directory picker's
// titles. Kept in memory only; lives with its context, on the UI thread.
class FileAccessPermissionStore {
 public:
  using Status = content::FileSystemAccessPermissionGrant::Status;
  using Outcome = content::FileSystemAccessPermissionGrant::Outcome;
  enum class HandleKind : int32_t { kFile = 0, kDirectory = 1 };
  enum class GrantKind : int32_t { kRead = 0, kWrite = 1 };
  // How the page got the handle, numbered as the engine does.
  static constexpr int32_t kOpenPickerAction = 0;
  static constexpr int32_t kSavePickerAction = 1;
  static constexpr int32_t kDragAndDropAction = 3;
  static constexpr int32_t kNoUserAction = 4;

  // What the grants ask of the context's permission manager and of the
  // requesting frame.
  class PermissionAsker {
   public:
    virtual ~PermissionAsker() = default;
    // Whether the application installed a check handler; `Check` then
    // decides every status check (true allows).
    virtual bool HasCheckHandler() = 0;
    virtual bool Check(const GURL& url, base::Value::Dict details) = 0;
    // Why a request from `frame_id` for `origin` cannot go on, or none:
    // an invalid frame, a missing activation when `activation_required`,
    // a main frame of another origin.
    virtual std::optional<Outcome> CheckRequestFrame(
        std::pair<int, int> frame_id,
        const url::Origin& origin,
        bool activation_required) = 0;
    // Asks the application; false when no manager can ask (the request is
    // then aborted). `answer` gets whether it granted.
    virtual bool Ask(std::pair<int, int> frame_id,
                     const GURL& url,
                     base::Value::Dict details,
                     base::OnceCallback<void(bool)> answer) = 0;
  };

  enum class PathKind { kLocal = 0, kExternal = 1 };

  struct PathInfo {
    PathKind kind = PathKind::kLocal;
    base::FilePath path;
    std::string display_name;
  };

  // The page's well-known starting folders, numbered as the engine does.
  enum class WellKnownDirectory {
    kDesktop = 0,
    kDocuments = 1,
    kDownloads = 2,
    kMusic = 3,
    kPictures = 4,
    kVideos = 5,
  };

  enum class PickerKind { kOpenFile = 0, kSaveFile = 1, kDirectory = 2 };
  enum class PickerAccess { kRead = 0, kReadWrite = 1 };
  struct PickerOptions {
    PickerKind kind = PickerKind::kOpenFile;
    PickerAccess access = PickerAccess::kRead;
  };

  // `clock` outlives the store; null means the wall clock.
  explicit FileAccessPermissionStore(const base::Clock* clock = nullptr);
  FileAccessPermissionStore(const FileAccessPermissionStore&) = delete;
  FileAccessPermissionStore& operator=(const FileAccessPermissionStore&) =
      delete;
  ~FileAccessPermissionStore();

  // An empty `picker_id` is the default picker's. Opaque origins keep
  // nothing: they all look alike, and one must not learn where another
  // chose.
  void SetLastPickedDirectory(const url::Origin& origin,
                              const std::string& picker_id,
                              const PathInfo& path_info);
  PathInfo GetLastPickedDirectory(const url::Origin& origin,
                                  const std::string& picker_id) const;

  // The folder of `directory` (an engine value; an unknown one names no
  // folder); empty when the platform has none.
  static base::FilePath GetWellKnownDirectoryPath(int directory);

  // Empty for the platform's own title.
  static std::u16string GetPickerTitle(const PickerOptions& options);

  // Answers of the sensitive-place gate, numbered as the engine does.
  static constexpr int32_t kSensitiveAllow = 0;
  static constexpr int32_t kSensitiveTryAgain = 1;
  static constexpr int32_t kSensitiveAbort = 2;
  using SensitiveCallback = base::OnceCallback<void(int32_t answer)>;
  // Puts a blocked path to the application; answers at most once.
  using RestrictedPrompt =
      base::RepeatingCallback<void(const url::Origin& origin,
                                   const base::FilePath& path,
                                   bool is_directory,
                                   SensitiveCallback answer)>;
  // None (the default) aborts every blocked path.
  void SetRestrictedPrompt(RestrictedPrompt prompt) {
    prompt_ = std::move(prompt);
  }

  // Whether a page may use a picked or dropped path. External paths are
  // allowed at once; others are checked against the rules on a sequence
  // that may block, once the rules are built (checks arriving earlier wait
  // and start in order; answers come in the order checks started). A
  // blocked path is put to the prompt, or aborted without asking when the
  // page got it with no user action.
  void ConfirmSensitiveAccess(const url::Origin& origin,
                              const PathInfo& path_info,
                              HandleKind handle_kind,
                              int32_t user_action,
                              SensitiveCallback callback);
  // Builds the rules of `table` anew on that sequence; the first check
  // builds the platform's own when nothing did.
  void RebuildPathRules(
      std::vector<PathRuleEntry> table =
          std::vector<PathRuleEntry>(kPathRules, kPathRules + kPathRuleCount));

  // Null until set; outlives the store.
  void SetPermissionAsker(PermissionAsker* asker) { asker_ = asker; }
  PermissionAsker* asker() const { return asker_; }

  // The grant of `origin` for the path (the same one while it lives); a
  // grant of the path's other handle kind is denied and replaced. A
  // granted read (or write) grant of a folder above the path grants a new
  // one at once; else `user_action` decides.
  scoped_refptr<FileAccessGrant> ReadGrantFor(const url::Origin& origin,
                                              const PathInfo& path_info,
                                              HandleKind handle_kind,
                                              int32_t user_action);
  scoped_refptr<FileAccessGrant> WriteGrantFor(const url::Origin& origin,
                                               const PathInfo& path_info,
                                               HandleKind handle_kind,
                                               int32_t user_action);
  // Whether a folder strictly above `path` (never the root) holds a
  // granted grant of `kind` for `origin`.
  bool AncestorHasGrant(const url::Origin& origin,
                        const base::FilePath& path,
                        GrantKind kind) const;
  // The page moved `old_path` to `new_info`: the origin's grants follow.
  void MovedGrantPaths(const url::Origin& origin,
                       const base::FilePath& old_path,
                       const PathInfo& new_info);
  // A grant goes: its entry, if still its own, goes too.
  void ForgetGrant(FileAccessGrant* grant);

 private:
  // Path text to grant, compared code unit by code unit.
  using GrantTable = std::map<std::string, FileAccessGrant*>;
  struct OriginGrantTable {
    GrantTable read;
    GrantTable write;
  };

  scoped_refptr<FileAccessGrant> GrantFor(const url::Origin& origin,
                                          const PathInfo& path_info,
                                          HandleKind handle_kind,
                                          GrantKind grant_kind,
                                          int32_t user_action);
  void MoveGrantPath(GrantTable& table,
                     const base::FilePath& old_path,
                     const PathInfo& new_info);

  struct WaitingCheck {
    url::Origin origin;
    PathInfo path_info;
    HandleKind handle_kind;
    int32_t user_action;
    SensitiveCallback callback;
  };
  void OnPathRulesBuilt(std::vector<BlockedPathRule> rules);
  void StartCheck(WaitingCheck check);
  void PromptRestrictedPath(WaitingCheck check, bool blocked);

  static std::string PickerIdKey(const std::string& picker_id);
  // Drops the oldest records beyond the limit, never `kept_key`'s.
  void Trim(base::Value::Dict& directories, const std::string& kept_key) const;

  const base::Clock* const clock_;
  const size_t id_limit_;
  std::map<std::string, base::Value::Dict> last_picked_directories_;
  std::map<std::string, OriginGrantTable> active_grants_;
  PermissionAsker* asker_ = nullptr;
  RestrictedPrompt prompt_;
  scoped_refptr<base::SequencedTaskRunner> rules_runner_;
  std::shared_ptr<const std::vector<BlockedPathRule>> rules_;
  bool rules_ready_ = false;
  std::vector<WaitingCheck> waiting_checks_;
  base::WeakPtrFactory<FileAccessPermissionStore> weak_factory_{this};
};

// One permission of an origin for one path: its status starts at ask; the
// application's check handler, when installed, answers each status check;
// an upgrade asks the application. Shared with the engine by reference
// count; may outlive its store.
class FileAccessGrant : public content::FileSystemAccessPermissionGrant {
 public:
  using HandleKind = FileAccessPermissionStore::HandleKind;
  using GrantKind = FileAccessPermissionStore::GrantKind;

  FileAccessGrant(base::WeakPtr<FileAccessPermissionStore> store,
                  const url::Origin& origin,
                  HandleKind handle_kind,
                  GrantKind grant_kind,
                  const FileAccessPermissionStore::PathInfo& path_info);

  // content::FileSystemAccessPermissionGrant:
  Status GetStatus() override;
  void RequestPermission(std::pair<int, int> frame_id,
                         int32_t user_activation_state,
                         RequestCallback callback) override;

  const url::Origin& origin() const { return origin_; }
  HandleKind handle_kind() const { return handle_kind_; }
  GrantKind grant_kind() const { return grant_kind_; }
  const FileAccessPermissionStore::PathInfo& path_info() const {
    return path_info_;
  }
  // The stored status, whatever a check handler would answer.
  Status stored_status() const { return status_; }
  // Notifies observers when the value changes.
  void SetStatus(Status status);
  void SetPathInfo(const FileAccessPermissionStore::PathInfo& path_info);

 private:
  ~FileAccessGrant() override;

  // The details the application's handlers get.
  base::Value::Dict Details() const;

  base::WeakPtr<FileAccessPermissionStore> store_;
  const url::Origin origin_;
  const HandleKind handle_kind_;
  const GrantKind grant_kind_;
  FileAccessPermissionStore::PathInfo path_info_;
  Status status_ = Status::kAsk;
};

}  // namespace vireo

#endif  // SRC_BROWSER_FILE_ACCESS_PERMISSION_STORE_H_
