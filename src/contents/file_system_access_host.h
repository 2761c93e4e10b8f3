#ifndef SRC_CONTENTS_FILE_SYSTEM_ACCESS_HOST_H_
#define SRC_CONTENTS_FILE_SYSTEM_ACCESS_HOST_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/public/common/file_system_access/file_system_access_ipc.h"
#include "platform/content/public/browser/dropped_entries.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/network/url/origin.h"
#include "src/browser/file_access_permission_store.h"

namespace content {
class RenderFrameHost;
struct ServiceWorkerVersionInfo;
struct SharedWorkerInfo;
}  // namespace content

namespace vireo {

class AppBrowserContext;

// One document's file-system access, browser end: its pickers (over the
// page window's file dialogs, each needing a fresh user activation), and
// its handles. A handle is an id of this host naming a path the browser
// resolved itself (links followed, never out of the folder a child was
// asked of); every call checks the origin's read or write grant in the
// context's permission store. Writes go to a swap file beside the target,
// moved into place on close. Made per pipe; goes with it (unclosed swap
// files are removed). Lives on the UI thread; file work runs on the thread
// pool.
class FileSystemAccessHost : public blink::mojom::FileSystemAccessHost {
 public:
  static void Bind(
      content::RenderFrameHost* frame,
      mojo::PendingReceiver<blink::mojom::FileSystemAccessHost> receiver);

  // A service worker's: for the origin of the scope the browser registered
  // (never one the renderer names), in the context of the worker's
  // process. It has handles only as clones and no user activation, so no
  // pickers, drops or prompts.
  static void BindForServiceWorker(
      const content::ServiceWorkerVersionInfo& version,
      mojo::PendingReceiver<blink::mojom::FileSystemAccessHost> receiver);

  // A shared worker's: for the origin of the script the browser fetched,
  // in the context of the worker's own process; no user to ask, as above.
  static void BindForSharedWorker(
      const content::SharedWorkerInfo& worker,
      mojo::PendingReceiver<blink::mojom::FileSystemAccessHost> receiver);

  // Emits the session's restricted-path event for `path`; `done` hears
  // the answer once (abort when nobody listens).
  static void PromptRestricted(AppBrowserContext* context,
                               const url::Origin& origin,
                               const base::FilePath& path,
                               bool directory,
                               base::OnceCallback<void(int32_t)> done);

  explicit FileSystemAccessHost(content::RenderFrameHost* frame);
  FileSystemAccessHost(int process_id, const url::Origin& origin);
  FileSystemAccessHost(const FileSystemAccessHost&) = delete;
  FileSystemAccessHost& operator=(const FileSystemAccessHost&) = delete;
  ~FileSystemAccessHost() override;

  // blink::mojom::FileSystemAccessHost:
  void Call(uint32_t operation,
            std::vector<std::string> arguments,
            std::vector<uint8_t> data,
            Callback callback) override;

  // What a finished call answers.
  struct Answer {
    uint32_t status = kStatusOk;
    std::vector<std::string> values;
    std::vector<uint8_t> data;
  };

 private:
  using HandleKind = FileAccessPermissionStore::HandleKind;

  struct Entry {
    base::FilePath path;  // Resolved: no link in it.
    HandleKind kind = HandleKind::kFile;
    std::string name;
    scoped_refptr<FileAccessGrant> read;
    scoped_refptr<FileAccessGrant> write;
  };
  struct Writer {
    int fd = -1;
    base::FilePath swap;
    base::FilePath target;
  };
  struct Pick {
    std::vector<std::string> arguments;
    Callback callback;
  };

  content::RenderFrameHost* Frame() const;
  // Whether what the host serves is still there: the frame, or the
  // service worker's process.
  bool Live() const;
  AppBrowserContext* Context() const;
  FileAccessPermissionStore* Store() const;
  // The handle's entry, or none.
  Entry* Find(const std::string& id);
  // A new handle for `path` with the grants of `user_action`.
  std::string AddEntry(const base::FilePath& path,
                       HandleKind kind,
                       const std::string& name,
                       int32_t user_action);
  // (id, kind, name, token) of a handle.
  std::vector<std::string> Describe(const std::string& id, const Entry& entry);
  // The token a clone of the entry carries; empty when none can.
  std::string TokenOf(const Entry& entry);
  // A handle of this origin again, from a clone's token.
  void Restore(const std::string& token,
               const std::string& kind,
               Callback callback);
  bool Granted(const Entry& entry, bool write);

  // A handle of what the user dropped, named by the drop's token.
  void AddDropped(const std::string& token, Callback callback);
  void OnDropAnswer(content::DroppedEntries::Entry dropped,
                    base::FilePath resolved,
                    Callback callback,
                    int32_t answer);
  // Whether a writer is open on `path` or below it.
  bool Writing(const base::FilePath& path) const;
  void Move(const std::string& id,
            const std::string& into_id,
            const std::string& name,
            Callback callback);
  // The moved handles' (id, token) pairs.
  std::vector<std::string> OnMoved(const base::FilePath& from,
                                   const base::FilePath& target,
                                   const std::string& name);

  void StartPick(Pick pick);
  void OnPicked(Pick pick, std::optional<std::vector<base::FilePath>> paths);
  // Puts each picked path from `next` on through the store's gate.
  void ConfirmPicked(Pick pick, std::vector<base::FilePath> paths, size_t next);
  void OnRestrictedAnswer(Pick pick,
                          std::vector<base::FilePath> paths,
                          int32_t answer);
  void FinishPick(Pick pick, std::vector<base::FilePath> paths);
  void OnPickGranted(Callback callback,
                     std::vector<std::string> values,
                     bool granted);

  // Asks for what `mode` needs of the entry, in turn; `done` gets whether
  // all of it is granted, or a refusal for want of activation.
  void RequestGrants(const std::string& id,
                     bool write,
                     bool activation_required,
                     base::OnceCallback<void(std::optional<Answer>)> done);
  std::string StateOf(const Entry& entry, bool write);

  void RunOnPool(base::OnceCallback<Answer()> work, Callback callback);

  // A service worker's host holds its process and no frame.
  const std::pair<int, int> frame_id_;
  const url::Origin origin_;
  const bool service_worker_ = false;
  std::map<std::string, Entry> entries_;
  std::map<std::string, Writer> writers_;
  uint64_t next_id_ = 1;
  bool picking_ = false;
  base::WeakPtrFactory<FileSystemAccessHost> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_CONTENTS_FILE_SYSTEM_ACCESS_HOST_H_
