/*
 * Lets a frame have files picked through the delegate of its contents and read them afterwards.
 * OpenFileChooser passes the request on with a Listener, which turns the answer into ChosenFile
 * records; OnChosen then grants the frame's process read access to each path and replies.
 * ReadChosenFile asks the same policy before it reads the whole file on the thread pool.
 * `choosing_` spans the time from request to answer and keeps a second chooser from opening
 * meanwhile.
 */
#include "platform/content/browser/file_chooser_host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/thread_pool.h"
#include "platform/content/public/browser/child_process_security_policy.h"
#include "platform/content/public/browser/file_select_listener.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/browser/web_contents_delegate.h"
#include "platform/network/net/base/mime_util.h"
#include "platform/network/net/base/net_errors.h"

namespace content {
namespace {

using blink::mojom::ChosenFile;

// The page's record of a chosen file, from what the file system says now.
ChosenFile Describe(const FileChooserFileInfo& info,
                    const base::FilePath& base_dir) {
  ChosenFile file;
  file.path = info.path.value();
  file.name = info.display_name.empty() ? info.path.BaseName().value()
                                        : base::UTF16ToUTF8(info.display_name);
  base::FilePath relative;
  // The result starts with the folder's own name: base /home/u/pics and file /home/u/pics/a/b.png
  // give "pics/a/b.png". Without a base folder, or for a file outside it, the field stays unset.
  if (!base_dir.empty() && base_dir.AppendRelativePath(info.path, &relative)) {
    file.relative_path = base_dir.BaseName().value() + "/" + relative.value();
  }
  if (!net::GetMimeTypeFromFile(info.path, &file.type)) {
    file.type.clear();
  }
  struct stat status;
  // A file that can't be measured is still reported, with size and time left at their defaults.
  // The time is in milliseconds, with the rest cut off: 5 s and 1999999 ns give 5001.
  if (::stat(file.path.c_str(), &status) == 0) {
    file.size = static_cast<int64_t>(status.st_size);
    file.last_modified = static_cast<double>(status.st_mtim.tv_sec) * 1000.0 +
                         static_cast<double>(status.st_mtim.tv_nsec / 1000000);
  }
  return file;
}

struct ReadResult {
  int32_t error = net::OK;
  std::vector<uint8_t> bytes;
};

ReadResult ReadWhole(const std::string& path) {
  ReadResult result;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status;
  // Only regular files are read; a directory that opens is refused with ERR_ACCESS_DENIED. `errno`
  // is consulted only when open itself failed, so a failed fstat can't pass for a missing file.
  if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    result.error = fd < 0 && errno == ENOENT ? net::ERR_FILE_NOT_FOUND
                                             : net::ERR_ACCESS_DENIED;
    if (fd >= 0) {
      ::close(fd);
    }
    return result;
  }
  result.bytes.resize(static_cast<size_t>(status.st_size));
  size_t done = 0;
  while (true) {
    // Growing a full buffer means read is not called with a length of 0, so a result of 0 marks
    // the end of the file. A 10-byte file fills its buffer, which grows to 65546, gets 0 from the
    // next read and is cut back to 10.
    if (done == result.bytes.size()) {
      // The file may have grown since it was measured.
      result.bytes.resize(done + 65536);
    }
    const ssize_t got =
        ::read(fd, result.bytes.data() + done, result.bytes.size() - done);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      result.error = net::ERR_FAILED;
      result.bytes.clear();
      break;
    }
    if (got == 0) {
      result.bytes.resize(done);
      break;
    }
    done += static_cast<size_t>(got);
  }
  ::close(fd);
  return result;
}

}  // namespace

// Hands the delegate's answer to its host, once; a listener the delegate
// drops unanswered cancels.
class FileChooserHostImpl::Listener : public FileSelectListener {
 public:
  using Answer = base::OnceCallback<void(bool, std::vector<ChosenFile>)>;
  explicit Listener(Answer answer) : answer_(std::move(answer)) {}

  void FileSelected(std::vector<FileChooserFileInfo> files,
                    const base::FilePath& base_dir,
                    blink::mojom::FileChooserMode /*mode*/) override {
    if (!answer_) {
      return;
    }
    std::vector<ChosenFile> chosen;
    for (const FileChooserFileInfo& info : files) {
      chosen.push_back(Describe(info, base_dir));
    }
    // Running the answer empties it, so a second answer, or the cancel in the destructor, does
    // nothing.
    std::move(answer_).Run(true, std::move(chosen));
  }
  void FileSelectionCanceled() override {
    if (answer_) {
      std::move(answer_).Run(false, {});
    }
  }

 private:
  ~Listener() override { FileSelectionCanceled(); }

  Answer answer_;
};

FileChooserHostImpl::FileChooserHostImpl(
    RenderFrameHost* frame,
    mojo::PendingReceiver<blink::mojom::FileChooserHost> receiver)
    : process_id_(frame->GetProcess()->GetID()),
      routing_id_(frame->GetRoutingID()) {
  receiver_.Bind(std::move(receiver));
}

FileChooserHostImpl::~FileChooserHostImpl() = default;

void FileChooserHostImpl::OpenFileChooser(
    const blink::mojom::FileChooserParams& params,
    OpenCallback callback) {
  // Looked up by id on each call, as no frame pointer is kept. A missing frame, contents or
  // delegate ends like a cancelled chooser.
  RenderFrameHost* frame = RenderFrameHost::FromID(process_id_, routing_id_);
  WebContents* contents =
      frame ? WebContents::FromRenderFrameHost(frame) : nullptr;
  WebContentsDelegate* delegate = contents ? contents->GetDelegate() : nullptr;
  // The unsigned cast turns a negative mode into a large number, so one comparison refuses values
  // on either side of the range.
  if (!delegate || choosing_ ||
      static_cast<uint32_t>(params.mode) >=
          blink::mojom::kFileChooserModeCount) {
    std::move(callback).Run(false, {});
    return;
  }
  FileChooserParams chooser;
  chooser.mode = params.mode;
  chooser.title = params.title;
  // Only a name: the page never picks the folder.
  chooser.default_file_name =
      base::FilePath(params.default_file_name).BaseName();
  // BaseName turns "a/b.txt" into "b.txt", but these three can still come out of it, and they name
  // a folder, not a file.
  if (chooser.default_file_name.value() == "." ||
      chooser.default_file_name.value() == ".." ||
      chooser.default_file_name.value() == "/") {
    chooser.default_file_name = base::FilePath();
  }
  chooser.accept_types = params.accept_types;
  chooser.need_local_path = params.need_local_path;
  chooser.use_media_capture = params.use_media_capture;
  chooser.requestor = contents->GetLastCommittedURL();
  // Set before the call, since a delegate may answer inside RunFileChooser. Set afterwards, it
  // would undo the reset in OnChosen and have later choosers refused.
  choosing_ = true;
  delegate->RunFileChooser(
      frame,
      base::MakeRefCounted<Listener>(
          base::BindOnce(&FileChooserHostImpl::OnChosen,
                         weak_factory_.GetWeakPtr(), std::move(callback))),
      chooser);
}

void FileChooserHostImpl::OnChosen(OpenCallback callback,
                                   bool chosen,
                                   std::vector<ChosenFile> files) {
  choosing_ = false;
  ChildProcessSecurityPolicy* policy =
      ChildProcessSecurityPolicy::GetInstance();
  // Granted before the reply, as the page may ask for the bytes as soon as it has the paths. A
  // cancelled chooser brings no files and so grants nothing.
  for (const ChosenFile& file : files) {
    policy->GrantReadFile(process_id_, file.path);
  }
  std::move(callback).Run(chosen, std::move(files));
}

void FileChooserHostImpl::ReadChosenFile(const std::string& path,
                                         ReadCallback callback) {
  if (!ChildProcessSecurityPolicy::GetInstance()->CanReadFile(process_id_,
                                                              path)) {
    std::move(callback).Run(net::ERR_ACCESS_DENIED, {});
    return;
  }
  // Neither callback refers to the host, so a read under way can finish and reply after the host
  // is gone.
  base::ThreadPool::PostTaskAndReplyWithResult(
      FROM_HERE, {base::MayBlock()}, base::BindOnce(&ReadWhole, path),
      base::BindOnce(
          [](ReadCallback callback, ReadResult result) {
            std::move(callback).Run(result.error, std::move(result.bytes));
          },
          std::move(callback)));
}

}  // namespace content
