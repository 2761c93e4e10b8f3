/*
 * Carries out the file access calls of one document or worker, against the real file system and
 * under the grants its origin holds. Call takes an operation number with positional strings and
 * works on two tables: handles, keyed by an id the page holds, and open writers, whose bytes go to
 * a swap file that is renamed over the target on close. Reading, copying, removing and moving run
 * on the thread pool in free functions that return an Answer and never touch the host. A pick goes
 * from StartPick through OnPicked, ConfirmPicked and FinishPick, with a dialog or a question
 * between the steps. Replies that need the host hold a weak pointer, because the message pipe owns
 * the host and may close at any time.
 */
#include "src/contents/file_system_access_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/thread_pool.h"
#include "platform/content/public/browser/dropped_entries.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/service_worker_context.h"
#include "platform/content/public/browser/shared_worker_info.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/gin/converter.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/network/net/base/mime_util.h"
#include "src/bridge/isolate_host.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/file_access_handle_tokens.h"
#include "src/browser/file_access_path_rules.h"
#include "src/browser/file_access_permission_store_factory.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/contents/window_relay.h"
#include "src/session/session_wrapper.h"
#include "src/win/file_dialog.h"
#include "src/win/win_names.h"

namespace vireo {
namespace {

using Host = blink::mojom::FileSystemAccessHost;
using Answer = FileSystemAccessHost::Answer;
using GrantStatus = FileAccessPermissionStore::Status;

// The session's event for a pick under a sensitive place.
constexpr char kRestrictedEvent[] = "file-system-access-restricted";
static_assert(std::string_view(kRestrictedEvent).size() == 29);
constexpr char kOriginKey[] = "origin";
constexpr char kIsDirectoryKey[] = "isDirectory";
constexpr char kPathKey[] = "path";

// The dialog's properties (openFile, openDirectory, multiSelections).
constexpr int32_t kOpenFileProperty = 0x1;
// These are bits that StartPick combines: picking several files sends 0x1 | 0x4 = 0x5, one file
// 0x1, a folder 0x2 alone. A save pick sets none of them.
constexpr int32_t kOpenDirectoryProperty = 0x2;
constexpr int32_t kMultiSelectionsProperty = 0x4;

// Beside the target while a writer is open.
constexpr char kSwapSuffix[] = ".vswap";

// The same text and status answer a cancelled dialog, a refused sensitive place and a page without
// a window, so the page cannot tell these cases apart.
constexpr char kAborted[] = "The user aborted a request.";
constexpr char kNotAllowed[] =
    "The request is not allowed by the user agent or the platform in the "
    "current context.";
constexpr char kNotFound[] =
    "A requested file or directory could not be found at the time an "
    "operation was processed.";
constexpr char kBadName[] = "Name is not allowed.";
constexpr char kBusy[] =
    "The object can not be modified in this way: a writer is open on it.";

// On failure values holds just the message, at index 0. The helpers below return a default Answer
// for success without values, and their callers compare status with kStatusOk, so the default
// status has to stay the successful one.
Answer Fail(uint32_t status, const std::string& message) {
  Answer answer;
  answer.status = status;
  answer.values = {message};
  return answer;
}

// A child's name: one component, no way up or across.
bool IsValidName(const std::string& name) {
  // The name is appended to a folder's path, so "a.txt" and even "..." pass while "..", "a/b" and
  // "a\b" do not. The NUL test is needed because std::string can carry one but c_str() ends there:
  // a name of "a", NUL, "b" would act on "a".
  return !name.empty() && name != "." && name != ".." &&
         name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// The path with every link resolved; none when it does not exist.
std::optional<base::FilePath> Resolve(const base::FilePath& path) {
  // With a buffer from the caller, realpath needs room for PATH_MAX bytes. It fails when any
  // component is missing, so a dangling link gives none, just like an absent file.
  char resolved[PATH_MAX];
  if (!::realpath(path.value().c_str(), resolved)) {
    return std::nullopt;
  }
  return base::FilePath(resolved);
}

// Whether the entry still is what the handle was made for: the same path
// without a link swapped in, of the same kind.
std::optional<Answer> Recheck(const base::FilePath& path, bool directory) {
  // None means no objection. lstat looks at the entry itself, so a link standing in its place is
  // seen as a link and not as what it points at.
  struct stat status;
  if (::lstat(path.value().c_str(), &status) != 0) {
    return Fail(Host::kStatusNotFound, kNotFound);
  }
  // The comparison also catches a link higher up. If /d/sub was replaced by a link to /tmp, lstat
  // on /d/sub/a still finds a plain file, but the resolved path is /tmp/a and the call is refused.
  // This works only because handles store resolved paths, which every caller of AddEntry must keep
  // up.
  std::optional<base::FilePath> resolved = Resolve(path);
  if (S_ISLNK(status.st_mode) || !resolved || *resolved != path) {
    return Fail(Host::kStatusNotAllowed, kNotAllowed);
  }
  // For a file handle this says only that the entry is not a folder. A pipe or a device passes
  // here, which is why ReadFile also asks for a regular file.
  if (directory != S_ISDIR(status.st_mode)) {
    return Fail(Host::kStatusTypeMismatch,
                "The path supplied exists, but was not an entry of requested "
                "type.");
  }
  return std::nullopt;
}

// write may take fewer bytes than offered: of 10 bytes it may take 6, after which data moves on by
// 6 and 4 remain. An interrupted call is repeated, while a result of 0 counts as failure so that
// the loop cannot spin forever. A size of 0 succeeds without writing.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t wrote = ::write(fd, data, size);
    if (wrote < 0 && errno == EINTR) {
      continue;
    }
    if (wrote <= 0) {
      return false;
    }
    data += wrote;
    size -= static_cast<size_t>(wrote);
  }
  return true;
}

// Runs on the thread pool, so it takes copies of the path and name and not the entry. The answer
// has the whole content in data, and in values the name, the MIME type and the modification time,
// in that order.
Answer ReadFile(base::FilePath path, std::string name) {
  if (std::optional<Answer> refused = Recheck(path, false)) {
    return *refused;
  }
  const int fd =
      ::open(path.value().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  struct stat status;
  // fstat asks about the descriptor just opened, so the kind and time belong to the very file that
  // is read, even if the path is replaced in between. The status is taken before the first read,
  // so a write during the reading does not show in the reported time.
  if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    if (fd >= 0) {
      ::close(fd);
    }
    return Fail(Host::kStatusNotReadable,
                "The requested file could not be read.");
  }
  Answer answer;
  std::vector<uint8_t>& bytes = answer.data;
  uint8_t buffer[65536];
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      ::close(fd);
      return Fail(Host::kStatusNotReadable,
                  "The requested file could not be read.");
    }
    if (got == 0) {
      break;
    }
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  ::close(fd);
  std::string type;
  // A type that cannot be determined is reported as an empty string; it is not an error.
  if (!net::GetMimeTypeFromFile(path, &type)) {
    type.clear();
  }
  // Milliseconds since the epoch: 12 s and 345678901 ns become 12000 + 345 = 12345. The integer
  // division drops the part below a millisecond.
  const double modified = static_cast<double>(status.st_mtim.tv_sec) * 1000.0 +
                          static_cast<double>(status.st_mtim.tv_nsec / 1000000);
  answer.values = {name, type, std::to_string(static_cast<int64_t>(modified))};
  return answer;
}

// Opens a fresh swap file beside `target`, holding its bytes when `keep`.
Answer OpenSwap(base::FilePath target,
                bool keep,
                int* fd_out,
                base::FilePath* swap_out) {
  if (std::optional<Answer> refused = Recheck(target, false)) {
    return *refused;
  }
  int fd = -1;
  base::FilePath swap;
  // For a.txt the names tried are a.txt.vswap, a.txt.1.vswap, a.txt.2.vswap and so on up to 99.
  // O_EXCL makes the open fail with EEXIST when a name is taken, so two writers on one target each
  // get their own swap file. Any other error would recur with the next name and ends the search.
  for (int i = 0; i < 100 && fd < 0; ++i) {
    swap = base::FilePath(target.value() +
                          (i ? "." + std::to_string(i) : std::string()) +
                          kSwapSuffix);
    fd = ::open(swap.value().c_str(),
                O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno != EEXIST) {
      break;
    }
  }
  if (fd < 0) {
    return Fail(Host::kStatusInvalidState, "The file could not be written.");
  }
  // Without keep the writer starts from an empty file. With it the target's bytes are copied
  // first, and a failure anywhere in the copy must remove the swap file, since no writer exists
  // yet that would clean it up.
  if (keep) {
    const int source =
        ::open(target.value().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    bool ok = source >= 0;
    uint8_t buffer[65536];
    while (ok) {
      const ssize_t got = ::read(source, buffer, sizeof(buffer));
      if (got < 0 && errno == EINTR) {
        continue;
      }
      // Zero is the end of the file and leaves ok true; a negative result is a read error.
      if (got <= 0) {
        ok = got == 0;
        break;
      }
      ok = WriteAll(fd, buffer, static_cast<size_t>(got));
    }
    if (source >= 0) {
      ::close(source);
    }
    // The copy leaves the position at the end. It goes back to 0 so that a first write without a
    // position overwrites from the start instead of appending.
    if (!ok || ::lseek(fd, 0, SEEK_SET) < 0) {
      ::close(fd);
      ::unlink(swap.value().c_str());
      return Fail(Host::kStatusInvalidState, "The file could not be written.");
    }
  }
  // The swap file takes the target's permission bits.
  struct stat status;
  // Closing the writer renames the swap file over the target, so the swap's mode becomes the
  // file's mode. Left at 0600, each save would take access away from group and others. The mask
  // drops the file type bits from st_mode.
  if (::stat(target.value().c_str(), &status) == 0) {
    ::fchmod(fd, status.st_mode & 07777);
  }
  *fd_out = fd;
  *swap_out = swap;
  // The two outputs are set only on this path, so after a failure the caller's values are as it
  // left them.
  return Answer();
}

// nftw calls this for each entry, children before their folder. remove unlinks a file and removes
// an empty folder, so a folder is already empty when its turn comes. A non-zero result stops the
// walk, which leaves in place whatever had not been reached and does not bring back what is gone.
int RemoveOne(const char* path,
              const struct stat* /*status*/,
              int /*type*/,
              struct FTW* /*walk*/) {
  return ::remove(path);
}

Answer RemoveChild(base::FilePath path, bool recursive) {
  struct stat status;
  if (::lstat(path.value().c_str(), &status) != 0) {
    return Fail(Host::kStatusNotFound, kNotFound);
  }
  if (!S_ISDIR(status.st_mode)) {
    // A link goes itself; what it points at stays.
    return ::unlink(path.value().c_str()) == 0
               ? Answer()
               : Fail(Host::kStatusInvalidModification,
                      "The entry could not be removed.");
  }
  // An empty folder goes here whether or not the call is recursive.
  if (::rmdir(path.value().c_str()) == 0) {
    return Answer();
  }
  // POSIX allows either error for a folder that still has entries. Anything else, such as missing
  // permission, is final and must not lead to the recursive removal.
  if (errno != ENOTEMPTY && errno != EEXIST) {
    return Fail(Host::kStatusInvalidModification,
                "The entry could not be removed.");
  }
  if (!recursive) {
    return Fail(Host::kStatusInvalidModification,
                "The directory is not empty.");
  }
  // Depth first, never following a link out of the folder.
  return ::nftw(path.value().c_str(), &RemoveOne, 16, FTW_DEPTH | FTW_PHYS) == 0
             ? Answer()
             : Fail(Host::kStatusInvalidModification,
                    "The entry could not be removed.");
}

// Moves `from` to `name` in `into` (both resolved and re-checked just
// before). Through the folders' descriptors, so that neither end follows a
// link; an existing entry is replaced only when `may_replace` and both are
// files.
Answer MoveOnDisk(base::FilePath from,
                  base::FilePath into,
                  std::string name,
                  bool directory,
                  bool may_replace) {
  // Runs on the thread pool. Names are resolved relative to the two open folders, so both renames
  // act inside the folders that were opened, even if a folder's path is changed meanwhile. A move
  // to another file system ends in this answer, because rename does not copy.
  const Answer refused =
      Fail(Host::kStatusInvalidModification, "The entry could not be moved.");
  const int from_dir = ::open(from.DirName().value().c_str(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  const int into_dir = ::open(into.value().c_str(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  Answer answer;
  answer.values = {name};
  // There are two ways to move. If the name is taken, a plain rename replaces it, provided
  // may_replace is set and neither side is a folder. If it is free, the rename carries
  // RENAME_NOREPLACE, so an entry that appears after this look is reported as existing and not
  // overwritten.
  struct stat existing;
  if (from_dir < 0 || into_dir < 0) {
    answer = Fail(Host::kStatusNotFound, kNotFound);
  } else if (::fstatat(into_dir, name.c_str(), &existing,
                       AT_SYMLINK_NOFOLLOW) == 0) {
    if (!may_replace || directory || S_ISDIR(existing.st_mode)) {
      answer = Fail(Host::kStatusInvalidModification,
                    "An entry of that name already exists.");
    } else if (::renameat(from_dir, from.BaseName().value().c_str(), into_dir,
                          name.c_str()) != 0) {
      answer = refused;
    }
  } else if (::renameat2(from_dir, from.BaseName().value().c_str(), into_dir,
                         name.c_str(), RENAME_NOREPLACE) != 0) {
    answer = errno == EEXIST ? Fail(Host::kStatusInvalidModification,
                                    "An entry of that name already exists.")
                             : refused;
  }
  // Either open may have failed alone, so each descriptor is tested for itself.
  if (from_dir >= 0) {
    ::close(from_dir);
  }
  if (into_dir >= 0) {
    ::close(into_dir);
  }
  return answer;
}

// The folder's entries that stay inside it: (name, resolved path, is
// directory), by name.
struct Listed {
  // The name is the one in the folder and the path is what it resolves to. They differ for a link:
  // "latest" may have a path ending in "v2.txt".
  std::string name;
  base::FilePath path;
  bool directory = false;
};
std::vector<Listed> ListDirectory(const base::FilePath& directory) {
  std::vector<Listed> listed;
  // A folder that cannot be opened gives an empty list, which the page sees as a folder without
  // entries and not as an error.
  DIR* dir = ::opendir(directory.value().c_str());
  if (!dir) {
    return listed;
  }
  while (dirent* item = ::readdir(dir)) {
    const std::string name = item->d_name;
    if (name == "." || name == "..") {
      continue;
    }
    // A link is listed only when its target lies below this same folder. Dangling links, links
    // that lead out, and sockets, pipes or devices are left out without a word.
    std::optional<base::FilePath> resolved = Resolve(directory.Append(name));
    struct stat status;
    if (!resolved || !directory.IsParent(*resolved) ||
        ::stat(resolved->value().c_str(), &status) != 0 ||
        !(S_ISREG(status.st_mode) || S_ISDIR(status.st_mode))) {
      continue;
    }
    listed.push_back({name, *resolved, S_ISDIR(status.st_mode)});
  }
  ::closedir(dir);
  // readdir gives no particular order. Sorting compares bytes, so "B" comes before "a".
  std::sort(listed.begin(), listed.end(),
            [](const Listed& a, const Listed& b) { return a.name < b.name; });
  return listed;
}

// These numbers are the ones OnRestrictedAnswer tests: 0 lets the pick through, 1 opens the picker
// again, 2 aborts. No argument, a value that is not text and unknown words all count as 2, so only
// an explicit "allow" opens the place.
int32_t ConvertRestrictedPathAnswer(gin::Arguments* args) {
  std::string text;
  if (args->Length() < 1 || !args->GetNext(&text)) {
    return 2;
  }
  return text == "allow" ? 0 : text == "tryAgain" ? 1 : 2;
}

}  // namespace

// static
void FileSystemAccessHost::Bind(
    content::RenderFrameHost* frame,
    mojo::PendingReceiver<blink::mojom::FileSystemAccessHost> receiver) {
  // The receiver owns the host and deletes it when the pipe closes, which can happen while a
  // dialog or a pool task is pending. That is why replies that use the host are bound to weak
  // pointers.
  mojo::MakeSelfOwnedReceiver(std::make_unique<FileSystemAccessHost>(frame),
                              std::move(receiver));
}

// static
void FileSystemAccessHost::BindForServiceWorker(
    const content::ServiceWorkerVersionInfo& version,
    mojo::PendingReceiver<blink::mojom::FileSystemAccessHost> receiver) {
  const url::Origin origin = url::Origin::Create(version.scope);
  if (origin.opaque() ||
      !content::RenderProcessHost::FromID(version.process_id)) {
    return;  // The pipe closes: the worker's calls fail.
  }
  mojo::MakeSelfOwnedReceiver(
      std::make_unique<FileSystemAccessHost>(version.process_id, origin),
      std::move(receiver));
}

// static
void FileSystemAccessHost::BindForSharedWorker(
    const content::SharedWorkerInfo& worker,
    mojo::PendingReceiver<blink::mojom::FileSystemAccessHost> receiver) {
  const url::Origin origin = url::Origin::Create(worker.script_url);
  if (origin.opaque() ||
      !content::RenderProcessHost::FromID(worker.process_id)) {
    return;
  }
  // This is the same constructor as for service workers, so service_worker_ is also true for a
  // shared worker, and it cannot show a picker or claim dropped files either.
  mojo::MakeSelfOwnedReceiver(
      std::make_unique<FileSystemAccessHost>(worker.process_id, origin),
      std::move(receiver));
}

// The frame is kept as a pair of ids and looked up at each use, because it can go away before the
// host does. The origin is read once: handles and grants stay with the origin that was committed
// when the pipe was bound.
FileSystemAccessHost::FileSystemAccessHost(content::RenderFrameHost* frame)
    : frame_id_(frame->GetGlobalId()),
      origin_(frame->GetLastCommittedOrigin()) {}

// No frame stands behind a worker, hence the -1. Live and Context look up the process by the first
// id instead.
FileSystemAccessHost::FileSystemAccessHost(int process_id,
                                           const url::Origin& origin)
    : frame_id_(process_id, -1), origin_(origin), service_worker_(true) {}

// Writers still open here were neither closed nor aborted by the page. Their swap files are
// dropped and the targets keep their old content. Closing and aborting take the writer out of the
// table first, so no descriptor is closed twice.
FileSystemAccessHost::~FileSystemAccessHost() {
  for (auto& [id, writer] : writers_) {
    ::close(writer.fd);
    ::unlink(writer.swap.value().c_str());
  }
}

content::RenderFrameHost* FileSystemAccessHost::Frame() const {
  return content::RenderFrameHost::FromID(frame_id_.first, frame_id_.second);
}

bool FileSystemAccessHost::Live() const {
  return service_worker_
             ? content::RenderProcessHost::FromID(frame_id_.first) != nullptr
             : Frame() != nullptr;
}

AppBrowserContext* FileSystemAccessHost::Context() const {
  if (service_worker_) {
    content::RenderProcessHost* process =
        content::RenderProcessHost::FromID(frame_id_.first);
    return process
               ? static_cast<AppBrowserContext*>(process->GetBrowserContext())
               : nullptr;
  }
  content::RenderFrameHost* frame = Frame();
  content::WebContents* contents =
      frame ? content::WebContents::FromRenderFrameHost(frame) : nullptr;
  return contents
             ? static_cast<AppBrowserContext*>(contents->GetBrowserContext())
             : nullptr;
}

// Null once the frame or the worker's process is gone. Flows that waited for the user must
// therefore ask again and not keep the pointer from before.
FileAccessPermissionStore* FileSystemAccessHost::Store() const {
  AppBrowserContext* context = Context();
  return context
             ? FileAccessPermissionStoreFactory::GetForBrowserContext(context)
             : nullptr;
}

// Ids arrive from the page and may name nothing, so callers test for null. After an asynchronous
// step they look the id up again and do not keep the pointer.
FileSystemAccessHost::Entry* FileSystemAccessHost::Find(const std::string& id) {
  auto found = entries_.find(id);
  return found == entries_.end() ? nullptr : &found->second;
}

// The path has to be resolved already, since Recheck refuses a handle whose path differs from its
// resolved form. Each call makes a new handle, even for a file that has one; kIsSameEntry is how
// the page compares them. Without a store there are no grants to attach, and the id is empty.
std::string FileSystemAccessHost::AddEntry(const base::FilePath& path,
                                           HandleKind kind,
                                           const std::string& name,
                                           int32_t user_action) {
  FileAccessPermissionStore* store = Store();
  if (!store) {
    return std::string();
  }
  FileAccessPermissionStore::PathInfo info{
      FileAccessPermissionStore::PathKind::kLocal, path, name};
  Entry entry{path, kind, name,
              store->ReadGrantFor(origin_, info, kind, user_action),
              store->WriteGrantFor(origin_, info, kind, user_action)};
  const std::string id = std::to_string(next_id_++);
  entries_[id] = std::move(entry);
  return id;
}

// Every handle travels as four strings: id, kind, name, token. Lists simply join these groups, so
// a folder with two children is answered with eight strings and the order must not change.
std::vector<std::string> FileSystemAccessHost::Describe(const std::string& id,
                                                        const Entry& entry) {
  return {id, entry.kind == HandleKind::kDirectory ? "directory" : "file",
          entry.name, TokenOf(entry)};
}

// The token lets a copied handle be turned back into an entry by Restore. It seals the kind, path
// and name for this origin, so it goes stale when the entry moves, and OnMoved issues new ones.
std::string FileSystemAccessHost::TokenOf(const Entry& entry) {
  AppBrowserContext* context = Context();
  return context ? FileAccessHandleTokens::GetForBrowserContext(context)->Seal(
                       origin_, {entry.kind, entry.path, entry.name})
                 : std::string();
}

void FileSystemAccessHost::Restore(const std::string& token,
                                   const std::string& kind,
                                   Callback callback) {
  // Only a token sealed in this session for this frame's own origin, of
  // the kind the clone says; the entry itself is checked by each call,
  // as for any handle (it may be gone, or be a link now).
  AppBrowserContext* context = Context();
  std::optional<FileAccessHandleTokens::Binding> binding =
      context ? FileAccessHandleTokens::GetForBrowserContext(context)->Open(
                    token, origin_)
              : std::nullopt;
  // Every word but "directory" maps to kFile here, so the check below also refuses a kind that is
  // neither of the two known words.
  const HandleKind wanted =
      kind == "directory" ? HandleKind::kDirectory : HandleKind::kFile;
  if (!binding || binding->kind != wanted ||
      (kind != "directory" && kind != "file")) {
    std::move(callback).Run(Host::kStatusNotFound, {kNotFound}, {});
    return;
  }
  // As a handle found again: the grants the origin holds now, else asked.
  const std::string id = AddEntry(binding->path, binding->kind, binding->name,
                                  FileAccessPermissionStore::kNoUserAction);
  if (id.empty()) {
    std::move(callback).Run(Host::kStatusInvalidState,
                            {"The document is in an invalid state."}, {});
    return;
  }
  std::move(callback).Run(Host::kStatusOk, Describe(id, entries_[id]), {});
}

// Writing needs the read grant as well. This looks only at the present status and asks nobody, so
// a grant that is still kAsk counts as not granted.
bool FileSystemAccessHost::Granted(const Entry& entry, bool write) {
  return entry.read->GetStatus() == GrantStatus::kGranted &&
         (!write || entry.write->GetStatus() == GrantStatus::kGranted);
}

std::string FileSystemAccessHost::StateOf(const Entry& entry, bool write) {
  const GrantStatus read = entry.read->GetStatus();
  // Without write the second status counts as granted and cannot change the result. A denial
  // outweighs an open question: read granted with write still to be asked gives "prompt" for
  // "readwrite" but "granted" for "read".
  const GrantStatus written =
      write ? entry.write->GetStatus() : GrantStatus::kGranted;
  if (read == GrantStatus::kDenied || written == GrantStatus::kDenied) {
    return "denied";
  }
  if (read == GrantStatus::kAsk || written == GrantStatus::kAsk) {
    return "prompt";
  }
  return "granted";
}

// The work runs on another thread and must be bound to copies, not to the host. The callback does
// not go through a weak pointer, so it is answered even if the host is deleted meanwhile.
void FileSystemAccessHost::RunOnPool(base::OnceCallback<Answer()> work,
                                     Callback callback) {
  base::ThreadPool::PostTaskAndReplyWithResult(
      FROM_HERE, {base::MayBlock()}, std::move(work),
      base::BindOnce(
          [](Callback callback, Answer answer) {
            std::move(callback).Run(answer.status, std::move(answer.values),
                                    std::move(answer.data));
          },
          std::move(callback)));
}

// Asks for one grant at a time, read before write, and calls itself after each approval. With both
// at kAsk and write wanted, the first round asks for read, the second for write, and the third
// finds nothing to ask and runs done. None passed to done means only that the asking is over: a
// denial ends the same way, so callers look at Granted or StateOf afterwards.
void FileSystemAccessHost::RequestGrants(
    const std::string& id,
    bool write,
    bool activation_required,
    base::OnceCallback<void(std::optional<Answer>)> done) {
  Entry* entry = Find(id);
  if (!entry) {
    std::move(done).Run(Fail(Host::kStatusNotFound, kNotFound));
    return;
  }
  scoped_refptr<FileAccessGrant> grant;
  if (entry->read->GetStatus() == GrantStatus::kAsk) {
    grant = entry->read;
  } else if (write && entry->write->GetStatus() == GrantStatus::kAsk) {
    grant = entry->write;
  }
  if (!grant) {
    std::move(done).Run(std::nullopt);
    return;
  }
  grant->RequestPermission(
      frame_id_,
      activation_required
          ? content::FileSystemAccessPermissionGrant::kActivationRequired
          : 1,
      base::BindOnce(
          [](base::WeakPtr<FileSystemAccessHost> self, std::string id,
             bool write, bool activation_required,
             base::OnceCallback<void(std::optional<Answer>)> done,
             FileAccessPermissionStore::Outcome outcome) {
            // With the host gone, done is dropped without being run.
            if (!self) {
              return;
            }
            if (outcome ==
                FileAccessPermissionStore::Outcome::kNoUserActivation) {
              std::move(done).Run(
                  Fail(Host::kStatusSecurity,
                       "User activation is required to request permissions."));
              return;
            }
            if (outcome != FileAccessPermissionStore::Outcome::kUserGranted) {
              std::move(done).Run(std::nullopt);
              return;
            }
            // The next grant the mode needs, if any.
            self->RequestGrants(id, write, activation_required,
                                std::move(done));
          },
          weak_factory_.GetWeakPtr(), id, write, activation_required,
          std::move(done)));
}

void FileSystemAccessHost::Call(uint32_t operation,
                                std::vector<std::string> arguments,
                                std::vector<uint8_t> data,
                                Callback callback) {
  // Arguments are positional and optional ones may be absent; a missing argument reads as an empty
  // string, which no flag test below takes for "1".
  auto arg = [&](size_t index) {
    return index < arguments.size() ? arguments[index] : std::string();
  };
  // This uses up the callback, so every use must be followed by a return.
  auto fail = [&](uint32_t status, const std::string& message) {
    std::move(callback).Run(status, {message}, {});
  };
  if (!Live() || !Store()) {
    fail(Host::kStatusInvalidState, "The document is in an invalid state.");
    return;
  }
  // The flag covers both kinds of worker. Neither has a window or a user gesture, but both may use
  // handles that were passed to them, through kRestore.
  if (service_worker_ &&
      (operation == Host::kPick || operation == Host::kDropped)) {
    fail(Host::kStatusSecurity, "The worker cannot ask the user.");
    return;
  }
  if (operation == Host::kPick) {
    StartPick({std::move(arguments), std::move(callback)});
    return;
  }
  if (operation == Host::kDropped) {
    AddDropped(arg(0), std::move(callback));
    return;
  }
  if (operation == Host::kRestore) {
    Restore(arg(0), arg(1), std::move(callback));
    return;
  }
  // Writers first: they name no handle.
  if (operation >= Host::kWrite && operation <= Host::kAbort) {
    // The range test above needs the writer operations to keep adjacent numbers from kWrite to
    // kAbort. An unrelated operation numbered between them would end up here, with its handle id
    // looked up among the writers.
    auto found = writers_.find(arg(0));
    if (found == writers_.end()) {
      fail(Host::kStatusInvalidState, "The stream is closed.");
      return;
    }
    const int fd = found->second.fd;
    if (operation == Host::kAbort || operation == Host::kClose) {
      // The writer leaves the table before the work is posted. A second close then finds a closed
      // stream, and the destructor cannot touch a descriptor that the pool task is about to close.
      Writer writer = found->second;
      writers_.erase(found);
      const bool close = operation == Host::kClose;
      RunOnPool(
          base::BindOnce(
              [](Writer writer, bool close) {
                // Syncing before the rename puts the bytes on disk before the target's name points
                // at them. Until the rename the target is untouched, so an abort or a failure only
                // has to delete the swap file.
                const bool synced = ::fsync(writer.fd) == 0;
                ::close(writer.fd);
                if (!close) {
                  ::unlink(writer.swap.value().c_str());
                  return Answer();
                }
                // A link put in the target's place meanwhile is
                // replaced, never followed.
                if (!synced || ::rename(writer.swap.value().c_str(),
                                        writer.target.value().c_str()) != 0) {
                  ::unlink(writer.swap.value().c_str());
                  return Fail(Host::kStatusInvalidState,
                              "The file could not be written.");
                }
                return Answer();
              },
              std::move(writer), close),
          std::move(callback));
      return;
    }
    // "12" is accepted; "", "12x" and "-1" are not, the second because parsing stops before the
    // end of the text. A write without a usable position goes on from the current one, while seek
    // and truncate cannot do without the number.
    const std::string number = arg(1);
    char* end = nullptr;
    const long long value = std::strtoll(number.c_str(), &end, 10);
    const bool has_value = !number.empty() && end && *end == '\0' && value >= 0;
    if (operation != Host::kWrite && !has_value) {
      fail(Host::kStatusTypeError, "The position or size is not valid.");
      return;
    }
    RunOnPool(
        base::BindOnce(
            [](uint32_t operation, int fd, bool has_value, long long value,
               std::vector<uint8_t> data) {
              const Answer failed = Fail(Host::kStatusInvalidState,
                                         "The file could not be written.");
              if (operation == Host::kTruncate) {
                // The position is pulled back only when it lies past the new end. At 100,
                // truncating to 40 moves it to 40, so the next write follows on without a gap; at
                // 20 it stays. A size above the present one extends the file with zeros.
                const off_t at = ::lseek(fd, 0, SEEK_CUR);
                if (::ftruncate(fd, value) != 0) {
                  return failed;
                }
                if (at > value) {
                  ::lseek(fd, value, SEEK_SET);
                }
                return Answer();
              }
              if (has_value) {
                // Past the end: the gap reads as zeros.
                if (::lseek(fd, value, SEEK_SET) < 0) {
                  return failed;
                }
              }
              if (operation == Host::kSeek) {
                return Answer();
              }
              return WriteAll(fd, data.data(), data.size()) ? Answer() : failed;
            },
            operation, fd, has_value, value, std::move(data)),
        std::move(callback));
    return;
  }
  // From here on the first argument names a handle, and the checks run in a fixed manner: the kind
  // of handle, the names given, the grants, then the state on disk.
  Entry* entry = Find(arg(0));
  if (!entry) {
    fail(Host::kStatusNotFound, kNotFound);
    return;
  }
  const bool directory = entry->kind == HandleKind::kDirectory;
  switch (operation) {
    case Host::kQueryPermission:
      std::move(callback).Run(Host::kStatusOk,
                              {StateOf(*entry, arg(1) == "readwrite")}, {});
      return;
    case Host::kRequestPermission: {
      const bool write = arg(1) == "readwrite";
      RequestGrants(
          arg(0), write, true,
          base::BindOnce(
              [](base::WeakPtr<FileSystemAccessHost> self, std::string id,
                 bool write, Callback callback, std::optional<Answer> refused) {
                // The user may have taken any time to answer, so the entry is looked up afresh.
                // The status sent back is the one that holds now, which can be "denied" although
                // the call itself succeeded.
                Entry* entry = self ? self->Find(id) : nullptr;
                if (refused || !entry) {
                  Answer answer = refused
                                      ? *refused
                                      : Fail(Host::kStatusNotFound, kNotFound);
                  std::move(callback).Run(answer.status, answer.values, {});
                  return;
                }
                std::move(callback).Run(Host::kStatusOk,
                                        {self->StateOf(*entry, write)}, {});
              },
              weak_factory_.GetWeakPtr(), arg(0), write, std::move(callback)));
      return;
    }
    case Host::kGetFile:
      if (directory) {
        fail(Host::kStatusTypeMismatch, "The handle is not a file.");
        return;
      }
      // Nothing is asked here: a grant still at kAsk is refused until the page requests
      // permission. The entry on disk is checked later, in ReadFile.
      if (!Granted(*entry, false)) {
        fail(Host::kStatusNotAllowed, kNotAllowed);
        return;
      }
      RunOnPool(base::BindOnce(&ReadFile, entry->path, entry->name),
                std::move(callback));
      return;
    case Host::kCreateWritable: {
      if (directory) {
        fail(Host::kStatusTypeMismatch, "The handle is not a file.");
        return;
      }
      const bool keep = arg(1) == "1";
      RequestGrants(
          arg(0), true, true,
          base::BindOnce(
              [](base::WeakPtr<FileSystemAccessHost> self, std::string id,
                 bool keep, Callback callback,
                 std::optional<Answer> /*refused*/) {
                // The refusal is not needed, because the grants tested next tell the same:
                // whatever ended the asking, the writer opens only when both read and write are
                // granted now.
                Entry* entry = self ? self->Find(id) : nullptr;
                if (!entry) {
                  std::move(callback).Run(Host::kStatusNotFound, {kNotFound},
                                          {});
                  return;
                }
                if (!self->Granted(*entry, true)) {
                  std::move(callback).Run(Host::kStatusNotAllowed,
                                          {kNotAllowed}, {});
                  return;
                }
                // OpenSwap fills this pair from a pool thread. It lives on the heap and the reply
                // owns it, so the two addresses stay valid until the reply has run. The raw
                // pointer is taken beforehand because moving the owner into the reply empties it.
                auto opened = std::make_unique<std::pair<int, base::FilePath>>(
                    -1, base::FilePath());
                auto* slot = opened.get();
                base::ThreadPool::PostTaskAndReplyWithResult(
                    FROM_HERE, {base::MayBlock()},
                    base::BindOnce(&OpenSwap, entry->path, keep, &slot->first,
                                   &slot->second),
                    base::BindOnce(
                        [](base::WeakPtr<FileSystemAccessHost> self,
                           base::FilePath target,
                           std::unique_ptr<std::pair<int, base::FilePath>>
                               opened,
                           Callback callback, Answer answer) {
                          if (answer.status != Host::kStatusOk) {
                            std::move(callback).Run(answer.status,
                                                    answer.values, {});
                            return;
                          }
                          // The swap file was never entered in the table, so the destructor did
                          // not know of it and it has to be removed here.
                          if (!self) {
                            ::close(opened->first);
                            ::unlink(opened->second.value().c_str());
                            return;
                          }
                          // Writers and handles draw from one counter and the "w" keeps their ids
                          // apart. The writer remembers the target's path and not the handle it
                          // came from.
                          const std::string writer =
                              "w" + std::to_string(self->next_id_++);
                          self->writers_[writer] = {opened->first,
                                                    opened->second, target};
                          std::move(callback).Run(Host::kStatusOk, {writer},
                                                  {});
                        },
                        self, entry->path, std::move(opened),
                        std::move(callback)));
              },
              weak_factory_.GetWeakPtr(), arg(0), keep, std::move(callback)));
      return;
    }
    case Host::kEntries: {
      if (!directory) {
        fail(Host::kStatusTypeMismatch, "The handle is not a directory.");
        return;
      }
      if (!Granted(*entry, false)) {
        fail(Host::kStatusNotAllowed, kNotAllowed);
        return;
      }
      if (std::optional<Answer> refused = Recheck(entry->path, true)) {
        std::move(callback).Run(refused->status, refused->values, {});
        return;
      }
      std::vector<std::string> values;
      // Every listing makes new handles, with the grants the store gives for entries found without
      // a user action. A read grant on the folder is enough.
      for (const Listed& child : ListDirectory(entry->path)) {
        const std::string id = AddEntry(
            child.path,
            child.directory ? HandleKind::kDirectory : HandleKind::kFile,
            child.name, FileAccessPermissionStore::kNoUserAction);
        for (std::string& value : Describe(id, entries_[id])) {
          values.push_back(std::move(value));
        }
      }
      std::move(callback).Run(Host::kStatusOk, std::move(values), {});
      return;
    }
    case Host::kGetChild: {
      const std::string name = arg(1);
      const bool want_directory = arg(2) == "directory";
      const bool create = arg(3) == "1";
      if (!directory) {
        fail(Host::kStatusTypeMismatch, "The handle is not a directory.");
        return;
      }
      if (!IsValidName(name)) {
        fail(Host::kStatusTypeError, kBadName);
        return;
      }
      // Asking to create needs the write grant even when the child turns out to exist, so the
      // outcome does not depend on what is on disk.
      if (!Granted(*entry, create)) {
        fail(Host::kStatusNotAllowed, kNotAllowed);
        return;
      }
      if (std::optional<Answer> refused = Recheck(entry->path, true)) {
        std::move(callback).Run(refused->status, refused->values, {});
        return;
      }
      const base::FilePath parent = entry->path;
      const base::FilePath child = parent.Append(name);
      struct stat status;
      // lstat counts a dangling link as present. Nothing is then created through it, and the
      // failed resolve below refuses it.
      if (::lstat(child.value().c_str(), &status) != 0) {
        if (!create) {
          fail(Host::kStatusNotFound, kNotFound);
          return;
        }
        // Both ways refuse a name that has been taken since the look above, and both modes are
        // narrowed by the process's umask. mkdir returns 0, which is no descriptor, so only the
        // file case closes the result.
        const int made =
            want_directory
                ? ::mkdir(child.value().c_str(), 0777)
                : ::open(child.value().c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                         0666);
        if (made < 0) {
          fail(Host::kStatusInvalidModification,
               "The entry could not be created.");
          return;
        }
        if (!want_directory) {
          ::close(made);
        }
      }
      std::optional<base::FilePath> resolved = Resolve(child);
      // A link is followed only to a place below this folder. The handle then gets the resolved
      // path but keeps the name the page asked for.
      if (!resolved || !parent.IsParent(*resolved) ||
          ::stat(resolved->value().c_str(), &status) != 0) {
        fail(Host::kStatusNotAllowed, kNotAllowed);
        return;
      }
      if (want_directory != S_ISDIR(status.st_mode) ||
          !(S_ISDIR(status.st_mode) || S_ISREG(status.st_mode))) {
        fail(Host::kStatusTypeMismatch,
             "The path supplied exists, but was not an entry of requested "
             "type.");
        return;
      }
      const std::string id =
          AddEntry(*resolved,
                   want_directory ? HandleKind::kDirectory : HandleKind::kFile,
                   name, FileAccessPermissionStore::kNoUserAction);
      std::move(callback).Run(Host::kStatusOk, Describe(id, entries_[id]), {});
      return;
    }
    case Host::kRemoveEntry: {
      const std::string name = arg(1);
      if (!directory) {
        fail(Host::kStatusTypeMismatch, "The handle is not a directory.");
        return;
      }
      if (!IsValidName(name)) {
        fail(Host::kStatusTypeError, kBadName);
        return;
      }
      if (!Granted(*entry, true)) {
        fail(Host::kStatusNotAllowed, kNotAllowed);
        return;
      }
      if (std::optional<Answer> refused = Recheck(entry->path, true)) {
        std::move(callback).Run(refused->status, refused->values, {});
        return;
      }
      // The child itself is not resolved: RemoveChild removes a link as a link. The third
      // argument, "1", allows a folder that still has entries to go with its content.
      RunOnPool(
          base::BindOnce(&RemoveChild, entry->path.Append(name), arg(2) == "1"),
          std::move(callback));
      return;
    }
    case Host::kMove:
      // Without the flag "1" in the third argument the entry keeps its name and only the folder
      // changes. An empty second argument means its present folder, so a plain rename passes the
      // flag and no folder.
      Move(arg(0), arg(1), arg(2) == "1" ? arg(3) : entry->name,
           std::move(callback));
      return;
    case Host::kRemove:
      if (!Granted(*entry, true)) {
        fail(Host::kStatusNotAllowed, kNotAllowed);
        return;
      }
      // For a folder this also covers writers on files below it, whose close would otherwise
      // rename into a folder that is gone.
      if (Writing(entry->path)) {
        fail(Host::kStatusNoModificationAllowed, kBusy);
        return;
      }
      if (std::optional<Answer> refused = Recheck(entry->path, directory)) {
        std::move(callback).Run(refused->status, refused->values, {});
        return;
      }
      RunOnPool(base::BindOnce(&RemoveChild, entry->path, arg(1) == "1"),
                std::move(callback));
      return;
    case Host::kResolve:
    case Host::kIsSameEntry: {
      Entry* other = Find(arg(1));
      if (!other) {
        fail(Host::kStatusNotFound, kNotFound);
        return;
      }
      if (operation == Host::kIsSameEntry) {
        std::move(callback).Run(
            Host::kStatusOk,
            {other->path == entry->path && other->kind == entry->kind ? "1"
                                                                      : "0"},
            {});
        return;
      }
      // The first value says whether the other entry is this one or lies below it, and the path
      // parts follow. From /d to /d/a/b.txt the answer is "1", "a", "b.txt"; for the same entry
      // just "1"; outside the folder "0".
      std::vector<std::string> values;
      base::FilePath relative;
      if (other->path == entry->path) {
        values.push_back("1");
      } else if (directory &&
                 entry->path.AppendRelativePath(other->path, &relative)) {
        values.push_back("1");
        for (std::string& part : relative.GetComponents()) {
          values.push_back(std::move(part));
        }
      } else {
        values.push_back("0");
      }
      std::move(callback).Run(Host::kStatusOk, std::move(values), {});
      return;
    }
  }
  fail(Host::kStatusTypeError, "Unknown call.");
}

void FileSystemAccessHost::AddDropped(const std::string& token,
                                      Callback callback) {
  // Only what the user dropped on this frame's document, by its token.
  std::optional<content::DroppedEntries::Entry> dropped =
      content::DroppedEntries::Find(frame_id_, origin_, token);
  // Without a matching token there is no dropped entry and so no resolved path. The test below
  // stops at that first condition, before it would read from the missing entry.
  std::optional<base::FilePath> resolved =
      dropped ? Resolve(dropped->path) : std::nullopt;
  struct stat status;
  if (!resolved || ::stat(resolved->value().c_str(), &status) != 0 ||
      S_ISDIR(status.st_mode) != dropped->directory ||
      !(S_ISDIR(status.st_mode) || S_ISREG(status.st_mode))) {
    std::move(callback).Run(Host::kStatusNotFound, {kNotFound}, {});
    return;
  }
  FileAccessPermissionStore* store = Store();
  if (!store) {
    std::move(callback).Run(Host::kStatusInvalidState,
                            {"The document is in an invalid state."}, {});
    return;
  }
  // A drop in a sensitive place asks the application, as a pick does.
  store->ConfirmSensitiveAccess(
      origin_,
      {FileAccessPermissionStore::PathKind::kLocal, dropped->path,
       dropped->path.BaseName().value()},
      dropped->directory ? HandleKind::kDirectory : HandleKind::kFile,
      FileAccessPermissionStore::kDragAndDropAction,
      base::BindOnce(&FileSystemAccessHost::OnDropAnswer,
                     weak_factory_.GetWeakPtr(), *dropped, *resolved,
                     std::move(callback)));
}

void FileSystemAccessHost::OnDropAnswer(content::DroppedEntries::Entry dropped,
                                        base::FilePath resolved,
                                        Callback callback,
                                        int32_t answer) {
  // Nothing to pick again: only "allow" gives the handle.
  if (answer != FileAccessPermissionStore::kSensitiveAllow || !Live()) {
    std::move(callback).Run(Host::kStatusAbort, {kAborted}, {});
    return;
  }
  const std::string id = AddEntry(
      resolved, dropped.directory ? HandleKind::kDirectory : HandleKind::kFile,
      dropped.path.BaseName().value(),
      FileAccessPermissionStore::kDragAndDropAction);
  if (id.empty()) {
    std::move(callback).Run(Host::kStatusInvalidState,
                            {"The document is in an invalid state."}, {});
    return;
  }
  std::move(callback).Run(Host::kStatusOk, Describe(id, entries_[id]), {});
}

bool FileSystemAccessHost::Writing(const base::FilePath& path) const {
  // A writer on /d/a.txt makes both /d/a.txt and /d busy, but not /d/b.txt. Only writers opened
  // through this host are counted.
  return std::any_of(writers_.begin(), writers_.end(), [&](const auto& item) {
    return item.second.target == path || path.IsParent(item.second.target);
  });
}

void FileSystemAccessHost::Move(const std::string& id,
                                const std::string& into_id,
                                const std::string& name,
                                Callback callback) {
  auto fail = [&](uint32_t status, const std::string& message) {
    std::move(callback).Run(status, {message}, {});
  };
  Entry* entry = Find(id);
  // Null with an empty id means the entry stays in its folder. An id that was given but is unknown
  // is an error and must not be taken for a rename in place.
  Entry* into = into_id.empty() ? nullptr : Find(into_id);
  if (!entry || (!into_id.empty() && !into)) {
    fail(Host::kStatusNotFound, kNotFound);
    return;
  }
  if (into && into->kind != HandleKind::kDirectory) {
    fail(Host::kStatusTypeMismatch, "The destination is not a directory.");
    return;
  }
  if (!IsValidName(name)) {
    fail(Host::kStatusTypeError, kBadName);
    return;
  }
  // Both ends are written: the entry, and the folder it goes to.
  if (!Granted(*entry, true) || (into && !Granted(*into, true))) {
    fail(Host::kStatusNotAllowed, kNotAllowed);
    return;
  }
  const bool directory = entry->kind == HandleKind::kDirectory;
  const base::FilePath folder = into ? into->path : entry->path.DirName();
  if (Writing(entry->path)) {
    fail(Host::kStatusNoModificationAllowed, kBusy);
    return;
  }
  std::optional<Answer> refused = Recheck(entry->path, directory);
  if (!refused) {
    refused = Recheck(folder, true);
  }
  if (refused) {
    std::move(callback).Run(refused->status, refused->values, {});
    return;
  }
  const base::FilePath target = folder.Append(name);
  // Nothing to do, but the answer has the same form as after a real move: the name, then pairs of
  // handle id and token.
  if (target == entry->path) {
    std::move(callback).Run(Host::kStatusOk, {name, id, TokenOf(*entry)}, {});
    return;
  }
  // /d cannot go to /d/sub/d: the folder would have to lie below itself.
  if (directory && entry->path.IsParent(target)) {
    fail(Host::kStatusInvalidModification,
         "A directory cannot be moved into itself.");
    return;
  }
  // A renamed entry replaces a sibling only where the page may write
  // anyway: a folder it was given for writing.
  bool may_replace = into != nullptr;
  if (!may_replace) {
    scoped_refptr<FileAccessGrant> folder_write = Store()->WriteGrantFor(
        origin_, {FileAccessPermissionStore::PathKind::kLocal, folder, ""},
        HandleKind::kDirectory, FileAccessPermissionStore::kNoUserAction);
    may_replace = folder_write->GetStatus() == GrantStatus::kGranted;
  }
  const base::FilePath from = entry->path;
  base::ThreadPool::PostTaskAndReplyWithResult(
      FROM_HERE, {base::MayBlock()},
      base::BindOnce(&MoveOnDisk, from, folder, name, directory, may_replace),
      base::BindOnce(
          [](base::WeakPtr<FileSystemAccessHost> self, base::FilePath from,
             base::FilePath target, std::string name, Callback callback,
             Answer answer) {
            // MoveOnDisk has put the new name first, and the id and token pairs are added behind
            // it. If the host is gone there are no handles left to update, but the move has
            // happened and is still reported.
            if (self && answer.status == Host::kStatusOk) {
              for (std::string& value : self->OnMoved(from, target, name)) {
                answer.values.push_back(std::move(value));
              }
            }
            std::move(callback).Run(answer.status, std::move(answer.values),
                                    {});
          },
          weak_factory_.GetWeakPtr(), from, target, name, std::move(callback)));
}

std::vector<std::string> FileSystemAccessHost::OnMoved(
    const base::FilePath& from,
    const base::FilePath& target,
    const std::string& name) {
  // Every handle of the entry, and of what lies below a moved folder,
  // follows it, with a token naming where it is now.
  std::vector<std::string> moved;
  // After moving /d to /e, a handle of /d becomes /e and takes the new name, while one of
  // /d/a/b.txt becomes /e/a/b.txt and keeps its own. Handles elsewhere are passed over and not
  // reported.
  for (auto& [id, entry] : entries_) {
    base::FilePath relative;
    if (entry.path == from) {
      entry.path = target;
      entry.name = name;
    } else if (from.AppendRelativePath(entry.path, &relative)) {
      entry.path = target.Append(relative);
    } else {
      continue;
    }
    moved.push_back(id);
    moved.push_back(TokenOf(entry));
  }
  // The store files grants under paths. Without this step a later lookup for the new place would
  // not find the permission the origin holds for the old one.
  if (FileAccessPermissionStore* store = Store()) {
    store->MovedGrantPaths(
        origin_, from,
        {FileAccessPermissionStore::PathKind::kLocal, target, name});
  }
  return moved;
}

// The arguments by position are: 0 kind, 1 "1" for several files, 2 access, 3 picker id, 4 start
// folder, 5 suggested name, 6 "1" to leave out the all-files filter, and from 7 the accepted
// types. The same Pick travels through the whole flow and comes back here when the picker is to
// open again.
void FileSystemAccessHost::StartPick(Pick pick) {
  content::RenderFrameHost* frame = Frame();
  content::RenderFrameHost* main_frame =
      frame ? frame->GetMainFrame() : nullptr;
  auto fail = [&](uint32_t status, const std::string& message) {
    std::move(pick.callback).Run(status, {message}, {});
  };
  if (origin_.opaque()) {
    fail(Host::kStatusSecurity,
         "Sandboxed documents aren't allowed to show a file picker.");
    return;
  }
  if (picking_) {
    fail(Host::kStatusNotAllowed, "File picker already active.");
    return;
  }
  if (!main_frame || !main_frame->HasTransientUserActivation()) {
    fail(Host::kStatusSecurity,
         "Must be handling a user gesture to show a file picker.");
    return;
  }
  // One gesture opens one picker. It is spent before the arguments are looked at, so a call
  // refused below for its id needs a new gesture too.
  main_frame->ConsumeTransientUserActivation();
  const std::vector<std::string>& args = pick.arguments;
  auto arg = [&](size_t index) {
    return index < args.size() ? args[index] : std::string();
  };
  const std::string kind = arg(0);
  const std::string picker_id = arg(3);
  if (picker_id.size() > 32 ||
      !std::all_of(picker_id.begin(), picker_id.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
               c == '-';
      })) {
    fail(Host::kStatusTypeError, "Invalid 'id' property.");
    return;
  }
  content::WebContents* contents =
      content::WebContents::FromRenderFrameHost(frame);
  WebContentsWrapper* wrapper = WebContentsWrapper::FindFor(contents);
  WindowRelay* window = wrapper ? wrapper->owner_window() : nullptr;
  if (!window) {
    fail(Host::kStatusAbort, kAborted);
    return;
  }
  FileAccessPermissionStore* store = Store();
  // Where the picker starts: the id's last folder, else `startIn` (a
  // well-known folder or a handle's), else the default picker's.
  base::FilePath start = store->GetLastPickedDirectory(origin_, picker_id).path;
  const std::string start_in = arg(4);
  // A named picker without a folder of its own falls back to the one remembered for the unnamed
  // picker.
  if (!picker_id.empty() && start.empty()) {
    start = store->GetLastPickedDirectory(origin_, std::string()).path;
  }
  // The page's start folder counts only while this picker has no memory of its own. With id
  // "photos" and a folder remembered for it, a start folder of "music" is ignored; on the first
  // use of that id it applies.
  if (!start_in.empty() &&
      (picker_id.empty() ||
       store->GetLastPickedDirectory(origin_, picker_id).path.empty())) {
    static constexpr const char* kWellKnown[] = {
        "desktop", "documents", "downloads", "music", "pictures", "videos"};
    // The position in the list is passed on as the number of the folder, so the order of the words
    // must match the store's numbering.
    for (int i = 0; i < 6; ++i) {
      if (start_in == kWellKnown[i]) {
        start = FileAccessPermissionStore::GetWellKnownDirectoryPath(i);
      }
    }
    if (Entry* entry =
            start_in.rfind("h:", 0) == 0 ? Find(start_in.substr(2)) : nullptr) {
      start = entry->kind == HandleKind::kDirectory ? entry->path
                                                    : entry->path.DirName();
    }
  }
  FileDialogSettings settings;
  settings.parent_window = window->GetAcceleratedWidget();
  FileAccessPermissionStore::PickerOptions options;
  if (kind == "directory") {
    options.kind = FileAccessPermissionStore::PickerKind::kDirectory;
    settings.properties = kOpenDirectoryProperty;
  } else if (kind == "save") {
    options.kind = FileAccessPermissionStore::PickerKind::kSaveFile;
  } else {
    settings.properties =
        kOpenFileProperty | (arg(1) == "1" ? kMultiSelectionsProperty : 0);
  }
  options.access = arg(2) == "readwrite"
                       ? FileAccessPermissionStore::PickerAccess::kReadWrite
                       : FileAccessPermissionStore::PickerAccess::kRead;
  settings.title =
      base::UTF16ToUTF8(FileAccessPermissionStore::GetPickerTitle(options));
  // Only a name: the page never names the folder.
  std::string suggested = base::FilePath(arg(5)).BaseName().value();
  // Taking the base name first turns "../../x.txt" into "x.txt". What is still not a plain name is
  // dropped, and the dialog opens without a suggestion.
  if (!IsValidName(suggested)) {
    suggested.clear();
  }
  settings.default_path = kind == "save" && !suggested.empty()
                              ? (start.empty() ? base::FilePath(suggested)
                                               : start.Append(suggested))
                              : start;
  // Types: "description", then its extensions, each list ended by "".
  for (size_t i = 7; i < args.size(); ++i) {
    // For "Images", ".png", ".jpg", "", "Text", ".txt", "" the inner loop stops at the first empty
    // string, the outer step skips it, and the next round starts at "Text".
    std::string description = args[i];
    std::vector<std::string> extensions;
    for (++i; i < args.size() && !args[i].empty(); ++i) {
      std::string extension = args[i];
      if (!extension.empty() && extension[0] == '.') {
        extension.erase(0, 1);
      }
      // The dialog gets extensions without their leading dot. Wildcards, separators and spaces
      // fail this test, so the page cannot build a pattern of its own, and a type left with no
      // extension is dropped.
      if (!extension.empty() &&
          std::all_of(extension.begin(), extension.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
                   c == '-' || c == '+' || c == '.';
          })) {
        extensions.push_back(extension);
      }
    }
    if (!extensions.empty()) {
      // The extensions themselves stand in for a missing description: "png" and "jpg" give
      // "*.png;*.jpg".
      if (description.empty()) {
        for (const std::string& extension : extensions) {
          description += (description.empty() ? "*." : ";*.") + extension;
        }
      }
      settings.filters.emplace_back(description, extensions);
    }
  }
  if (arg(6) != "1" && !settings.filters.empty()) {
    settings.filters.emplace_back(base::UTF16ToUTF8(win_names::kAllFilesName),
                                  std::vector<std::string>{"*"});
  }
  // Set only when nothing can return early any more, since OnPicked alone clears it. A flag set
  // sooner would stay after a refusal and block every later picker.
  picking_ = true;
  auto answered = base::BindOnce(&FileSystemAccessHost::OnPicked,
                                 weak_factory_.GetWeakPtr(), std::move(pick));
  if (kind == "save") {
    RunSaveFileDialogAsync(
        settings,
        base::BindOnce(
            [](base::OnceCallback<void(
                   std::optional<std::vector<base::FilePath>>)> answered,
               std::optional<base::FilePath> path) {
              // The save dialog gives one path or none; wrapped in a list, it continues through
              // the same OnPicked as the others.
              std::move(answered).Run(
                  path ? std::optional<std::vector<base::FilePath>>({*path})
                       : std::nullopt);
            },
            std::move(answered)));
    return;
  }
  RunOpenFileDialogAsync(settings, std::move(answered));
}

void FileSystemAccessHost::OnPicked(
    Pick pick,
    std::optional<std::vector<base::FilePath>> paths) {
  // Cleared before any return, so that a cancelled dialog does not stop the next pick.
  picking_ = false;
  if (!paths || paths->empty() || !Frame()) {
    std::move(pick.callback).Run(Host::kStatusAbort, {kAborted}, {});
    return;
  }
  // Only an open pick that asked for several files keeps more than the first path. The later steps
  // count on exactly one path for a folder or a save.
  if (pick.arguments.empty() || pick.arguments[0] != "open" ||
      pick.arguments.size() < 2 || pick.arguments[1] != "1") {
    paths->resize(1);
  }
  ConfirmPicked(std::move(pick), std::move(*paths), 0);
}

void FileSystemAccessHost::ConfirmPicked(Pick pick,
                                         std::vector<base::FilePath> paths,
                                         size_t next) {
  FileAccessPermissionStore* store = Store();
  if (!store || !Frame()) {
    std::move(pick.callback).Run(Host::kStatusAbort, {kAborted}, {});
    return;
  }
  // The paths are confirmed one after the other, each answer calling this again with the next
  // index. Three paths run with 0, 1 and 2, and index 3 finishes the pick. Any answer but allow
  // ends the chain for all of them, including those already confirmed.
  if (next >= paths.size()) {
    FinishPick(std::move(pick), std::move(paths));
    return;
  }
  const bool directory = pick.arguments[0] == "directory";
  const int32_t action = pick.arguments[0] == "save"
                             ? FileAccessPermissionStore::kSavePickerAction
                             : FileAccessPermissionStore::kOpenPickerAction;
  const base::FilePath path = paths[next];
  store->ConfirmSensitiveAccess(
      origin_,
      {FileAccessPermissionStore::PathKind::kLocal, path,
       path.BaseName().value()},
      directory ? HandleKind::kDirectory : HandleKind::kFile, action,
      base::BindOnce(
          [](base::WeakPtr<FileSystemAccessHost> self, Pick pick,
             std::vector<base::FilePath> paths, size_t index, int32_t answer) {
            if (!self) {
              return;
            }
            if (answer == FileAccessPermissionStore::kSensitiveAllow) {
              self->ConfirmPicked(std::move(pick), std::move(paths), index + 1);
              return;
            }
            self->OnRestrictedAnswer(std::move(pick), std::move(paths), answer);
          },
          weak_factory_.GetWeakPtr(), std::move(pick), std::move(paths), next));
}

// static
void FileSystemAccessHost::PromptRestricted(
    AppBrowserContext* context,
    const url::Origin& origin,
    const base::FilePath& path,
    bool directory,
    base::OnceCallback<void(int32_t)> done) {
  base::Value::Dict details;
  details.Set(kOriginKey, origin.Serialize());
  details.Set(kIsDirectoryKey, directory);
  details.Set(kPathKey, path.value());
  // The answer comes once: a prompt nobody hears is denied.
  using Done = base::OnceCallback<void(int32_t)>;
  // The application's callback can be called more than once and is copied, while done may run only
  // once. All copies share this one; running it moves it out and leaves it null, so later answers
  // do nothing.
  auto shared = std::make_shared<Done>(std::move(done));
  auto answer = [](std::shared_ptr<Done> done, int32_t answer) {
    if (*done) {
      std::move(*done).Run(answer);
    }
  };
  bool listened = false;
  SessionWrapper::EmitCancelable(
      context, kRestrictedEvent, std::move(details),
      base::BindRepeating(
          [](decltype(answer) run, std::shared_ptr<Done> done,
             gin::Arguments* args) {
            run(done, ConvertRestrictedPathAnswer(args));
          },
          answer, shared),
      &listened);
  // With no listener nobody will ever answer, so the refusal is given here. Otherwise the pick
  // waits for the callback above.
  if (!listened) {
    answer(shared, FileAccessPermissionStore::kSensitiveAbort);
  }
}

void FileSystemAccessHost::OnRestrictedAnswer(Pick pick,
                                              std::vector<base::FilePath> paths,
                                              int32_t answer) {
  if (answer == 0) {
    FinishPick(std::move(pick), std::move(paths));
    return;
  }
  if (answer == 1 && Frame()) {
    // The picker again, on the activation that opened the first.
    if (content::RenderFrameHost* main_frame = Frame()->GetMainFrame()) {
      main_frame->NotifyTransientUserActivation();
    }
    // StartPick tests for a gesture, and the first picker has used it up, so without the renewal
    // above it would refuse. The Pick still has all its arguments, so the same dialog appears.
    StartPick(std::move(pick));
    return;
  }
  std::move(pick.callback).Run(Host::kStatusAbort, {kAborted}, {});
}

void FileSystemAccessHost::FinishPick(Pick pick,
                                      std::vector<base::FilePath> paths) {
  FileAccessPermissionStore* store = Store();
  if (!store || !Frame()) {
    std::move(pick.callback).Run(Host::kStatusAbort, {kAborted}, {});
    return;
  }
  const std::string kind = pick.arguments[0];
  const bool directory = kind == "directory";
  const bool save = kind == "save";
  // The file has to exist before the loop below, because Resolve fails for a missing path. An
  // existing file the user chose is emptied, and a link in its place makes the open fail.
  if (save) {
    // The save picker gives an empty file, made now.
    const int fd =
        ::open(paths[0].value().c_str(),
               O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
      std::move(pick.callback).Run(Host::kStatusNotAllowed, {kNotAllowed}, {});
      return;
    }
    ::close(fd);
  }
  std::vector<std::string> values;
  std::string first_id;
  for (const base::FilePath& picked : paths) {
    // A path that has vanished since the dialog is skipped. The pick fails only when none is left.
    std::optional<base::FilePath> resolved = Resolve(picked);
    if (!resolved) {
      continue;
    }
    const std::string id = AddEntry(
        *resolved, directory ? HandleKind::kDirectory : HandleKind::kFile,
        picked.BaseName().value(),
        save ? FileAccessPermissionStore::kSavePickerAction
             : FileAccessPermissionStore::kOpenPickerAction);
    if (first_id.empty()) {
      first_id = id;
    }
    for (std::string& value : Describe(id, entries_[id])) {
      values.push_back(std::move(value));
    }
  }
  if (first_id.empty()) {
    std::move(pick.callback).Run(Host::kStatusNotFound, {kNotFound}, {});
    return;
  }
  // StartPick reads this folder at the next pick with the same id. For a picked folder it is the
  // folder itself, for a file the one that holds it.
  const base::FilePath& first = entries_[first_id].path;
  store->SetLastPickedDirectory(
      origin_, pick.arguments.size() > 3 ? pick.arguments[3] : std::string(),
      {FileAccessPermissionStore::PathKind::kLocal,
       directory ? first : first.DirName(), std::string()});
  // A folder, or a file opened for writing, asks at once for what the
  // page's mode needs.
  const bool write =
      pick.arguments.size() > 2 && pick.arguments[2] == "readwrite";
  if (!directory && !write) {
    std::move(pick.callback).Run(Host::kStatusOk, std::move(values), {});
    return;
  }
  // No gesture is demanded, since StartPick has consumed the one that led here.
  RequestGrants(
      first_id, write, false,
      base::BindOnce(
          [](base::WeakPtr<FileSystemAccessHost> self, std::string id,
             bool write, Callback callback, std::vector<std::string> values,
             std::optional<Answer> refused) {
            Entry* entry = self ? self->Find(id) : nullptr;
            // The missing refusal alone proves nothing, as a denied grant also ends without one,
            // so the grants themselves decide.
            const bool granted =
                !refused && entry && self->Granted(*entry, write);
            if (self) {
              self->OnPickGranted(std::move(callback), std::move(values),
                                  granted);
            }
          },
          weak_factory_.GetWeakPtr(), first_id, write, std::move(pick.callback),
          std::move(values)));
}

void FileSystemAccessHost::OnPickGranted(Callback callback,
                                         std::vector<std::string> values,
                                         bool granted) {
  // A refusal turns the whole pick into an abort, and the page is not told the ids of the handles
  // already made.
  if (!granted) {
    std::move(callback).Run(Host::kStatusAbort, {kAborted}, {});
    return;
  }
  std::move(callback).Run(Host::kStatusOk, std::move(values), {});
}

}  // namespace vireo
