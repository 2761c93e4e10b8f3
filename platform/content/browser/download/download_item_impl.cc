/*
 * Runs one download from its request to the renamed file, keeping state on the UI thread while
 * blocking file work is posted to a sequence of its own. A request leads to a checked response, a
 * choice of target and an opened file; pieces are then written one at a time until the load ends
 * and the file is moved into place. The body may arrive, or even end, before the file is open, so
 * the steps that can come last each try to write or finish again, and flags decide whether that
 * may happen yet. Interrupted downloads may keep their partial file, from which a later request
 * can carry on.
 */
#include "platform/content/browser/download/download_item_impl.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "platform/base/files/file.h"
#include "platform/base/files/file_util.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/thread_pool.h"
#include "platform/base/uuid.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/content/public/browser/storage_partition.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/net/http/http_response_headers.h"
#include "platform/network/net/http/http_util.h"
#include "platform/network/public/mojom/network_context.h"

namespace content {

using download::DownloadInterruptReason;
using download::DownloadState;

// The item's open file, on its blocking sequence.
class DownloadFileSink {
 public:
  // Fresh: the file is made empty. Otherwise it must hold at least
  // `expected` bytes; any beyond are cut off.
  DownloadInterruptReason Open(const base::FilePath& path,
                               bool fresh,
                               int64_t expected) {
    // The same sink serves every attempt of an item, so a file left from an earlier one is closed
    // before the new path is opened.
    file_.Close();
    const uint32_t flags =
        base::File::FLAG_WRITE |
        (fresh ? base::File::FLAG_CREATE_ALWAYS : base::File::FLAG_OPEN);
    file_.Initialize(path, flags);
    if (!file_.IsValid()) {
      return file_.error_details() == base::File::FILE_ERROR_ACCESS_DENIED
                 ? download::kInterruptReasonFileAccessDenied
                 : download::kInterruptReasonFileFailed;
    }
    if (fresh) {
      return download::kInterruptReasonNone;
    }
    const int64_t length = file_.GetLength();
    // With `expected` 1000, a file of 800 bytes is refused here, since appending would leave a
    // hole; a file of 1200 is cut to 1000 below. The too-short reason makes `Resume` start over
    // from the first byte.
    if (length < expected) {
      file_.Close();
      return download::kInterruptReasonFileTooShort;
    }
    // The seek is needed even when the length already fits: a file opened without being emptied
    // starts at its beginning, and `Write` goes on from the current position.
    if ((length > expected && !file_.SetLength(expected)) ||
        file_.Seek(base::File::FROM_BEGIN, expected) != expected) {
      file_.Close();
      return download::kInterruptReasonFileFailed;
    }
    return download::kInterruptReasonNone;
  }

  // Writes the whole piece or reports failure, looping because one call may take only part: if 4
  // of 10 bytes go out, the next call starts at offset 4. Each call is capped at 1 << 30 bytes so
  // that the size fits an int. An empty piece succeeds without touching the file.
  bool Write(const std::string& piece) {
    size_t done = 0;
    while (done < piece.size()) {
      const int wrote = file_.WriteAtCurrentPos(
          piece.data() + done,
          static_cast<int>(std::min<size_t>(piece.size() - done, 1 << 30)));
      // Zero counts as a failure too; otherwise a file that takes no more bytes would keep this
      // loop running for ever.
      if (wrote <= 0) {
        return false;
      }
      done += static_cast<size_t>(wrote);
    }
    return true;
  }

  void Close() { file_.Close(); }

  // Replaces `to` only now, so a failed download never touches it.
  bool CloseAndRename(const base::FilePath& from, const base::FilePath& to) {
    file_.Close();
    // The paths are equal when the target came without an intermediate path; the bytes are then
    // already in place and there is nothing to move.
    return from == to || base::Move(from, to);
  }

  // The path is empty when the download stops before a target was chosen, in which case there is
  // no file to delete.
  void CloseAndDelete(const base::FilePath& path) {
    file_.Close();
    if (!path.empty()) {
      base::DeleteFile(path);
    }
  }

 private:
  base::File file_;
};

namespace {

// Maps a status outside 200 to 299 to a reason, which in turn decides whether the download can be
// resumed: 503 gives a server failure, which can, while 404 falls through to bad content, which
// cannot.
DownloadInterruptReason ReasonForStatus(int status) {
  if (status == 401 || status == 407) {
    return download::kInterruptReasonServerUnauthorized;
  }
  if (status == 403) {
    return download::kInterruptReasonServerForbidden;
  }
  if (status == 416) {
    return download::kInterruptReasonServerNoRange;
  }
  if (status >= 500) {
    return download::kInterruptReasonServerFailed;
  }
  return download::kInterruptReasonServerBadContent;
}

// All three results are resumable, so a load that breaks off in the network keeps its partial
// file. The split only tells the receivers of the reason what kind of break it was.
DownloadInterruptReason ReasonForNetError(int error) {
  switch (error) {
    case net::ERR_TIMED_OUT:
    case net::ERR_CONNECTION_TIMED_OUT:
      return download::kInterruptReasonNetworkTimeout;
    case net::ERR_CONNECTION_CLOSED:
    case net::ERR_CONNECTION_RESET:
    case net::ERR_CONTENT_LENGTH_MISMATCH:
    case net::ERR_INCOMPLETE_CHUNKED_ENCODING:
      return download::kInterruptReasonNetworkDisconnected;
    default:
      return download::kInterruptReasonNetworkFailed;
  }
}

// Decides the fate of the partial file as well: `Interrupt` deletes it when this is false. A
// reason that is not listed is final, so a new reason has to be added here if its downloads are to
// be resumable.
bool IsResumableReason(DownloadInterruptReason reason) {
  switch (reason) {
    case download::kInterruptReasonFileTooShort:
    case download::kInterruptReasonNetworkFailed:
    case download::kInterruptReasonNetworkTimeout:
    case download::kInterruptReasonNetworkDisconnected:
    case download::kInterruptReasonServerFailed:
    case download::kInterruptReasonServerNoRange:
    case download::kInterruptReasonUserShutdown:
      return true;
    default:
      return false;
  }
}

// "bytes <first>-<last>/<total>": the first byte and the total (0 for
// "*"); false when the text is not of that form.
bool ParseContentRange(const std::string& text,
                       int64_t* first,
                       int64_t* total) {
  constexpr std::string_view kUnit = "bytes ";
  // Comparing from position 0 also turns away text shorter than the unit, including the empty
  // value of an absent header, so the pointer arithmetic below stays within the text.
  if (text.compare(0, kUnit.size(), kUnit) != 0) {
    return false;
  }
  const char* begin = text.data() + kUnit.size();
  const char* end = text.data() + text.size();
  auto [after_first, error] = std::from_chars(begin, end, *first);
  if (error != std::errc() || after_first == end || *after_first != '-') {
    return false;
  }
  const char* slash = std::find(after_first, end, '/');
  if (slash == end) {
    return false;
  }
  if (std::string_view(slash + 1, end - slash - 1) == "*") {
    *total = 0;
    return true;
  }
  return std::from_chars(slash + 1, end, *total).ec == std::errc();
}

// Gives an empty string both for a response without headers and for a header that is absent, so
// callers need no separate check.
std::string HeaderValue(const network::mojom::URLResponseHead& head,
                        std::string_view name) {
  std::string value;
  if (head.headers) {
    head.headers->GetNormalizedHeader(name, &value);
  }
  return value;
}

}  // namespace

// A new item starts unannounced and with `restart_file_` at its default of true, so its first
// request asks for the whole body and its file is created empty.
DownloadItemImpl::DownloadItemImpl(DownloadManager* manager,
                                   uint32_t id,
                                   DownloadUrlParameters parameters)
    : manager_(manager),
      id_(id),
      guid_(base::Uuid::GenerateRandomV4().AsLowercaseString()),
      url_chain_({parameters.url}),
      request_headers_(std::move(parameters.request_headers)),
      referrer_(std::move(parameters.referrer)),
      traffic_annotation_(parameters.traffic_annotation),
      has_user_gesture_(parameters.has_user_gesture),
      suggested_name_(std::move(parameters.suggested_name)),
      web_contents_(std::move(parameters.web_contents)),
      start_time_(base::Time::Now()),
      file_runner_(
          base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()})),
      sink_(new DownloadFileSink()) {}

// Sends nothing by itself; a kept download that can go on does so through `Resume`. It counts as
// announced from the start, so observers get its updates at once and no announcement is run for
// it.
DownloadItemImpl::DownloadItemImpl(DownloadManager* manager,
                                   DownloadCreateInfo info)
    : manager_(manager),
      id_(info.id),
      guid_(std::move(info.guid)),
      url_chain_(std::move(info.url_chain)),
      mime_type_(std::move(info.mime_type)),
      etag_(std::move(info.etag)),
      last_modified_(std::move(info.last_modified)),
      start_time_(info.start_time),
      end_time_(info.end_time),
      received_bytes_(info.received_bytes),
      total_bytes_(info.total_bytes),
      state_(info.state),
      reason_(info.interrupt_reason),
      full_path_(std::move(info.current_path)),
      target_path_(std::move(info.target_path)),
      announced_(true),
      restart_file_(false),
      file_runner_(
          base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()})),
      sink_(new DownloadFileSink()) {}

DownloadItemImpl::~DownloadItemImpl() {
  // Replies still on their way from the file sequence are bound to weak pointers, so from here on
  // they are dropped instead of reaching a half-destroyed item.
  weak_factory_.InvalidateWeakPtrs();
  loader_.reset();
  for (Observer& observer : observers_) {
    observer.OnDownloadDestroyed(this);
  }
  // The sink is deleted by a task on its own sequence, behind every file task posted before. That
  // order is what lets those tasks hold the sink unretained.
  file_runner_->PostTask(
      FROM_HERE,
      base::BindOnce([](DownloadFileSink* sink) { delete sink; }, sink_));
  sink_ = nullptr;
}

// The closure is kept until `AnnounceOnce`, which runs when a response is accepted or the download
// is interrupted or cancelled. An invalid request header interrupts at once, so it can run before
// this method returns.
void DownloadItemImpl::Start(base::OnceClosure announce) {
  announce_ = std::move(announce);
  SendRequest();
}

void DownloadItemImpl::SendRequest() {
  auto request = std::make_unique<network::ResourceRequest>();
  // Each attempt asks for the first URL of the chain again, so redirects are followed anew and not
  // taken from the last attempt.
  request->url = url_chain_.front();
  request->referrer = referrer_;
  for (const auto& [name, value] : request_headers_) {
    if (!net::HttpUtil::IsValidHeaderName(name) ||
        !net::HttpUtil::IsValidHeaderValue(value)) {
      // Refused before anything is sent.
      Interrupt(download::kInterruptReasonNetworkFailed);
      return;
    }
    request->headers.SetHeader(name, value);
  }
  // With 1000 bytes on disk this asks for "bytes=1000-". If-Range makes the server send that part
  // only while the validator still matches, and the whole body otherwise; `TakeResponseFacts`
  // handles both. `Resume` leaves `restart_file_` false only if an ETag or a modification time is
  // known, so the validator is not empty here.
  if (!restart_file_) {
    const std::string& validator = etag_.empty() ? last_modified_ : etag_;
    request->headers.SetHeader(
        "Range", "bytes=" + std::to_string(received_bytes_) + "-");
    request->headers.SetHeader("If-Range", validator);
  }
  loader_ =
      network::SimpleURLLoader::Create(std::move(request), traffic_annotation_);
  // The status decides the download's fate, not the loader's.
  loader_->SetAllowHttpErrorResults(true);
  loader_->SetOnResponseStartedCallback(base::BindOnce(
      &DownloadItemImpl::HandleResponseStarted, weak_factory_.GetWeakPtr()));
  // A remote has to be unbound before it can be bound to a new pipe.
  factory_.reset();
  auto params = std::make_unique<network::mojom::URLLoaderFactoryParams>();
  params->process_id = 0;
  params->is_trusted = true;
  manager_->browser_context()
      ->GetDefaultStoragePartition()
      ->GetNetworkContext()
      ->CreateURLLoaderFactory(factory_.BindNewPipeAndPassReceiver(),
                               std::move(params));
  // The start time and byte count are taken per attempt, so that `CurrentSpeed` leaves out bytes
  // from earlier attempts.
  transfer_start_ = base::TimeTicks::Now();
  transfer_start_bytes_ = received_bytes_;
  loader_->DownloadAsStream(factory_.get(), this);
}

void DownloadItemImpl::HandleResponseStarted(
    const GURL& final_url,
    const network::mojom::URLResponseHead& head) {
  // Only the final URL is added, not the hops between. A resumed download that is redirected to
  // the same place as before finds it at the end of the chain already and adds nothing.
  if (final_url.is_valid() && final_url != url_chain_.back()) {
    url_chain_.push_back(final_url);
  }
  if (!TakeResponseFacts(head)) {
    return;
  }
  base::WeakPtr<DownloadItemImpl> self = weak_factory_.GetWeakPtr();
  AnnounceOnce();
  // Announcing runs outside code that may cancel or destroy the item, so both are checked before
  // any member is used for the next step.
  if (!self || state_ != DownloadState::kInProgress) {
    return;
  }
  // Only a download without a target asks for one; a resumed one that has it goes straight to its
  // file. Data that arrives while the answer is awaited is held by `OnDataReceived`, since no file
  // is open yet.
  if (target_path_.empty()) {
    asking_target_ = true;
    manager_->DetermineTarget(this,
                              base::BindOnce(&DownloadItemImpl::HandleTarget,
                                             weak_factory_.GetWeakPtr()));
    return;
  }
  OpenFile();
}

bool DownloadItemImpl::TakeResponseFacts(
    const network::mojom::URLResponseHead& head) {
  // A response without headers has no status to judge and is treated like a 200.
  const int status = head.headers ? head.headers->response_code() : 200;
  if (status < 200 || status > 299) {
    Interrupt(ReasonForStatus(status));
    return false;
  }
  // A part is accepted only if one was asked for and it begins exactly where the file ends. With
  // 1000 bytes received, "bytes 1000-4999/5000" fits and sets the total to 5000, while a part
  // starting at 900 would corrupt the file and interrupts instead.
  if (status == 206) {
    int64_t first = 0;
    int64_t total = 0;
    if (restart_file_ ||
        !ParseContentRange(HeaderValue(head, "Content-Range"), &first,
                           &total) ||
        first != received_bytes_) {
      Interrupt(download::kInterruptReasonServerNoRange);
      return false;
    }
    // A total given as "*" is parsed as 0 and must not wipe out a size learned earlier.
    if (total > 0) {
      total_bytes_ = total;
    }
  } else {
    // The whole body again: the file starts over.
    restart_file_ = true;
    // This also happens on a resume whose validator no longer matched, so the count goes back to 0
    // to agree with the file, which `OpenFile` will empty. A total of 0 stands for an unknown
    // length.
    received_bytes_ = 0;
    transfer_start_bytes_ = 0;
    total_bytes_ = head.content_length > 0 ? head.content_length : 0;
  }
  if (!head.mime_type.empty()) {
    mime_type_ = head.mime_type;
  }
  content_disposition_ = HeaderValue(head, "Content-Disposition");
  // Validators are replaced even by empty values, so they belong to the latest accepted response;
  // if both are absent, a later `Resume` starts from the first byte.
  etag_ = HeaderValue(head, "ETag");
  last_modified_ = HeaderValue(head, "Last-Modified");
  return true;
}

// The flag is set before the closure runs, so a nested call does nothing and updates sent from
// within the announcement already reach observers.
void DownloadItemImpl::AnnounceOnce() {
  if (announced_) {
    return;
  }
  announced_ = true;
  if (announce_) {
    std::move(announce_).Run();
  }
}

void DownloadItemImpl::HandleTarget(DownloadTargetInfo target) {
  asking_target_ = false;
  // The answer can come long after the question, and the download may have been cancelled or
  // interrupted in between.
  if (state_ != DownloadState::kInProgress) {
    return;
  }
  // No path, or a reason of its own, ends the download as cancelled by the user; the given reason
  // is not kept.
  if (target.target_path.empty() ||
      target.interrupt_reason != download::kInterruptReasonNone) {
    Cancel(/*user_cancel=*/true);
    return;
  }
  target_path_ = target.target_path;
  full_path_ = target.intermediate_path.empty() ? target.target_path
                                                : target.intermediate_path;
  OpenFile();
}

// The path, the restart flag and the byte count are copied into the task, so later changes on the
// UI thread do not affect an opening already posted.
void DownloadItemImpl::OpenFile() {
  opening_file_ = true;
  file_runner_->PostTaskAndReplyWithResult(
      FROM_HERE,
      base::BindOnce(&DownloadFileSink::Open, base::Unretained(sink_),
                     full_path_, restart_file_, received_bytes_),
      base::BindOnce(&DownloadItemImpl::HandleFileOpened,
                     weak_factory_.GetWeakPtr()));
}

void DownloadItemImpl::HandleFileOpened(DownloadInterruptReason reason) {
  opening_file_ = false;
  if (state_ != DownloadState::kInProgress) {
    return;
  }
  if (reason != download::kInterruptReasonNone) {
    Interrupt(reason);
    return;
  }
  file_open_ = true;
  // The file now holds what `received_bytes_` says, so the restart has been carried out.
  restart_file_ = false;
  NotifyUpdated();
  // A piece may have been waiting for the file, and an empty body may have ended already with no
  // piece to trigger the finish, so both are tried here.
  WriteNextPiece();
  MaybeFinish();
}

void DownloadItemImpl::OnDataReceived(std::string_view data,
                                      base::OnceClosure resume) {
  // The bytes are copied because the view is good only during this call. One buffer is enough,
  // since the loader hands over the next piece only after `resume` has been run.
  pending_piece_.assign(data.data(), data.size());
  pending_resume_ = std::move(resume);
  WriteNextPiece();
}

void DownloadItemImpl::WriteNextPiece() {
  // A set `pending_resume_` marks a piece not yet fully dealt with. It stays set during the write,
  // so `write_in_flight_` is what keeps the same piece from being posted twice.
  if (!file_open_ || paused_ || write_in_flight_ || !pending_resume_ ||
      state_ != DownloadState::kInProgress) {
    return;
  }
  write_in_flight_ = true;
  // The size is noted before the piece is moved into the task, because `received_bytes_` grows
  // only once the write has succeeded.
  in_flight_size_ = static_cast<int64_t>(pending_piece_.size());
  file_runner_->PostTaskAndReplyWithResult(
      FROM_HERE,
      base::BindOnce(&DownloadFileSink::Write, base::Unretained(sink_),
                     std::move(pending_piece_)),
      base::BindOnce(&DownloadItemImpl::HandlePieceWritten,
                     weak_factory_.GetWeakPtr()));
  pending_piece_.clear();
}

void DownloadItemImpl::HandlePieceWritten(bool written) {
  write_in_flight_ = false;
  if (state_ != DownloadState::kInProgress) {
    return;
  }
  if (!written) {
    Interrupt(download::kInterruptReasonFileFailed);
    return;
  }
  received_bytes_ += in_flight_size_;
  in_flight_size_ = 0;
  // The closure is taken out of the member first, because running it may bring the next piece at
  // once, and `OnDataReceived` then stores a new closure there.
  base::OnceClosure resume = std::move(pending_resume_);
  base::WeakPtr<DownloadItemImpl> self = weak_factory_.GetWeakPtr();
  NotifyUpdated();
  if (!self) {
    return;
  }
  // This runs even if the download was paused during the write. One more piece may then come in,
  // but `WriteNextPiece` holds it and its closure, and the transfer stands still from there.
  if (resume && state_ == DownloadState::kInProgress) {
    std::move(resume).Run();
  }
  MaybeFinish();
}

void DownloadItemImpl::OnComplete(bool success) {
  // The result is only recorded, as the last piece may still be unwritten or the file unopened;
  // `MaybeFinish` is tried again after each of those steps.
  load_complete_ = true;
  load_success_ = success;
  MaybeFinish();
}

void DownloadItemImpl::OnRetry(base::OnceClosure /*start_retry*/) {}

// Can be called at any time and acts only when everything before it is done. `finishing_` keeps a
// second call from posting the rename twice.
void DownloadItemImpl::MaybeFinish() {
  if (!load_complete_ || finishing_ || state_ != DownloadState::kInProgress) {
    return;
  }
  // Every piece handed over is written first.
  if (write_in_flight_ || pending_resume_) {
    return;
  }
  // Checked before the file's opening, so a failed load interrupts the download even while a
  // target is still being chosen.
  if (!load_success_) {
    Interrupt(
        ReasonForNetError(loader_ ? loader_->NetError() : net::ERR_FAILED));
    return;
  }
  // A load can succeed and still be short: 4200 bytes of a total of 5000 count as a disconnection,
  // which can be resumed from byte 4200. An unknown total of 0 skips the check.
  if (total_bytes_ > 0 && received_bytes_ != total_bytes_) {
    Interrupt(download::kInterruptReasonNetworkDisconnected);
    return;
  }
  // Not placed yet: the file's opening comes back here.
  if (!file_open_) {
    return;
  }
  if (!manager_->GetDelegate() ||
      manager_->GetDelegate()->ShouldCompleteDownload(this, {})) {
    finishing_ = true;
    file_runner_->PostTaskAndReplyWithResult(
        FROM_HERE,
        base::BindOnce(&DownloadFileSink::CloseAndRename,
                       base::Unretained(sink_), full_path_, target_path_),
        base::BindOnce(&DownloadItemImpl::HandleRenamed,
                       weak_factory_.GetWeakPtr()));
  }
}

void DownloadItemImpl::HandleRenamed(bool renamed) {
  finishing_ = false;
  file_open_ = false;
  loader_.reset();
  factory_.reset();
  if (state_ != DownloadState::kInProgress) {
    return;
  }
  if (!renamed) {
    Interrupt(download::kInterruptReasonFileFailed);
    return;
  }
  // Until now this named the intermediate file; a failed rename leaves it so, and `Interrupt` then
  // deletes that file and not the target.
  full_path_ = target_path_;
  // With the length unknown until now, the bytes received become the total, so that
  // `PercentComplete` gives 100 for any file that is not empty.
  if (total_bytes_ == 0) {
    total_bytes_ = received_bytes_;
  }
  state_ = DownloadState::kComplete;
  end_time_ = base::Time::Now();
  NotifyUpdated();
}

// Resets what belongs to one attempt and leaves the byte count, paths and validators, which a
// resume needs.
void DownloadItemImpl::StopTransfer(bool delete_file) {
  loader_.reset();
  factory_.reset();
  pending_piece_.clear();
  pending_resume_.Reset();
  load_complete_ = false;
  load_success_ = false;
  file_open_ = false;
  // A pause does not outlast the attempt; otherwise a resumed download would receive data and
  // never write it.
  paused_ = false;
  // A write still in flight lands before the close: the sequence keeps
  // order. Its bytes were not counted, so a resume cuts them off.
  write_in_flight_ = false;
  in_flight_size_ = 0;
  if (delete_file) {
    file_runner_->PostTask(FROM_HERE,
                           base::BindOnce(&DownloadFileSink::CloseAndDelete,
                                          base::Unretained(sink_), full_path_));
  } else {
    file_runner_->PostTask(FROM_HERE, base::BindOnce(&DownloadFileSink::Close,
                                                     base::Unretained(sink_)));
  }
}

void DownloadItemImpl::Interrupt(DownloadInterruptReason reason) {
  if (state_ != DownloadState::kInProgress) {
    return;
  }
  // The state and reason must be set before `CanResume` is asked: for a running download it would
  // answer whether it is paused, not whether this reason allows a resume.
  state_ = DownloadState::kInterrupted;
  reason_ = reason;
  const bool resumable = CanResume();
  // A partial file no resume can use goes; a target never got one.
  StopTransfer(/*delete_file=*/!resumable);
  if (!resumable) {
    end_time_ = base::Time::Now();
  }
  base::WeakPtr<DownloadItemImpl> self = weak_factory_.GetWeakPtr();
  AnnounceOnce();
  if (self) {
    NotifyUpdated();
  }
}

// Keeps the partial file under a resumable reason, so the download can go on later. Observers are
// not told of this change.
void DownloadItemImpl::OnManagerShutdown() {
  if (state_ == DownloadState::kInProgress) {
    state_ = DownloadState::kInterrupted;
    reason_ = download::kInterruptReasonUserShutdown;
    StopTransfer(/*delete_file=*/false);
  }
}

void DownloadItemImpl::NotifyUpdated() {
  if (!announced_) {
    return;
  }
  base::WeakPtr<DownloadItemImpl> self = weak_factory_.GetWeakPtr();
  for (Observer& observer : observers_) {
    observer.OnDownloadUpdated(this);
    // An observer may remove the item, which destroys the list being walked along with it, so the
    // loop must end without touching a member.
    if (!self) {
      return;
    }
  }
}

void DownloadItemImpl::AddObserver(Observer* observer) {
  observers_.AddObserver(observer);
}

void DownloadItemImpl::RemoveObserver(Observer* observer) {
  observers_.RemoveObserver(observer);
}

void DownloadItemImpl::Pause() {
  if (state_ != DownloadState::kInProgress || paused_) {
    return;
  }
  // The request stays open; only writing stops, and with it the taking of new pieces. A load whose
  // pieces are all written can still finish while paused.
  paused_ = true;
  NotifyUpdated();
}

bool DownloadItemImpl::IsPaused() const {
  return paused_;
}

void DownloadItemImpl::Resume(bool /*user_resume*/) {
  if (state_ == DownloadState::kInProgress) {
    if (!paused_) {
      return;
    }
    paused_ = false;
    base::WeakPtr<DownloadItemImpl> self = weak_factory_.GetWeakPtr();
    NotifyUpdated();
    if (self) {
      // Takes up the piece held during the pause, if there is one; its write then lets the loader
      // go on.
      WriteNextPiece();
    }
    return;
  }
  if (!CanResume() || manager_->is_shut_down()) {
    return;
  }
  // Without a validator the server's bytes may have changed: start over.
  restart_file_ =
      received_bytes_ == 0 || (etag_.empty() && last_modified_.empty()) ||
      reason_ == download::kInterruptReasonFileTooShort ||
      reason_ == download::kInterruptReasonServerNoRange || full_path_.empty();
  // The count must match the file that is about to be emptied, or the new attempt would appear to
  // start part of the way through.
  if (restart_file_) {
    received_bytes_ = 0;
  }
  state_ = DownloadState::kInProgress;
  reason_ = download::kInterruptReasonNone;
  end_time_ = base::Time();
  base::WeakPtr<DownloadItemImpl> self = weak_factory_.GetWeakPtr();
  NotifyUpdated();
  // Observers were just told that the download runs again and may have cancelled or destroyed it,
  // in which case no request may go out.
  if (self && state_ == DownloadState::kInProgress) {
    SendRequest();
  }
}

// For a running download this means that it is paused. An interrupted one needs both a resumable
// reason and a URL to ask for, which a kept download may lack.
bool DownloadItemImpl::CanResume() const {
  if (state_ == DownloadState::kInProgress) {
    return paused_;
  }
  return state_ == DownloadState::kInterrupted && !url_chain_.empty() &&
         IsResumableReason(reason_);
}

// Also ends an interrupted download and deletes its partial file; a completed file is left alone.
void DownloadItemImpl::Cancel(bool /*user_cancel*/) {
  if (state_ == DownloadState::kComplete ||
      state_ == DownloadState::kCancelled) {
    return;
  }
  state_ = DownloadState::kCancelled;
  reason_ = download::kInterruptReasonUserCanceled;
  end_time_ = base::Time::Now();
  StopTransfer(/*delete_file=*/true);
  base::WeakPtr<DownloadItemImpl> self = weak_factory_.GetWeakPtr();
  AnnounceOnce();
  if (self) {
    NotifyUpdated();
  }
}

// Deletes the partial file of an unfinished download, while a completed file stays on disk. The
// manager is called last because it owns the item and may destroy it there.
void DownloadItemImpl::Remove() {
  if (state_ == DownloadState::kInProgress ||
      state_ == DownloadState::kInterrupted) {
    state_ = DownloadState::kInterrupted;
    reason_ = download::kInterruptReasonUserCanceled;
    StopTransfer(/*delete_file=*/true);
  }
  manager_->RemoveItem(this);
}

uint32_t DownloadItemImpl::GetId() const {
  return id_;
}
const std::string& DownloadItemImpl::GetGuid() const {
  return guid_;
}
DownloadState DownloadItemImpl::GetState() const {
  return state_;
}
DownloadInterruptReason DownloadItemImpl::GetLastReason() const {
  return reason_;
}
// An interrupted download counts as done only when it cannot be resumed: one that timed out is not
// done, one refused with 403 is.
bool DownloadItemImpl::IsDone() const {
  return state_ == DownloadState::kComplete ||
         state_ == DownloadState::kCancelled ||
         (state_ == DownloadState::kInterrupted && !CanResume());
}
bool DownloadItemImpl::IsSavePackageDownload() const {
  return false;
}

int64_t DownloadItemImpl::CurrentSpeed() const {
  if (state_ != DownloadState::kInProgress || paused_) {
    return 0;
  }
  // An average over the whole attempt, time spent paused included. A resume from 1000 bytes that
  // has reached 5000 after two seconds gives 2000 bytes per second.
  const double seconds =
      (base::TimeTicks::Now() - transfer_start_).InSecondsF();
  if (seconds <= 0) {
    return 0;
  }
  return static_cast<int64_t>(
      static_cast<double>(received_bytes_ - transfer_start_bytes_) / seconds);
}

int64_t DownloadItemImpl::GetReceivedBytes() const {
  return received_bytes_;
}
int64_t DownloadItemImpl::GetTotalBytes() const {
  return total_bytes_;
}
int DownloadItemImpl::PercentComplete() const {
  // An unknown total gives -1 and avoids a division by zero. Otherwise the result is rounded down:
  // 999 of 1000 bytes is 99.
  if (total_bytes_ <= 0) {
    return -1;
  }
  return static_cast<int>(received_bytes_ * 100 / total_bytes_);
}

const GURL& DownloadItemImpl::GetURL() const {
  // A reference is returned, so the empty URL has to outlive the call. A kept download may come
  // with an empty chain.
  static const GURL kEmpty;
  return url_chain_.empty() ? kEmpty : url_chain_.back();
}
const std::vector<GURL>& DownloadItemImpl::GetUrlChain() const {
  return url_chain_;
}
const std::string& DownloadItemImpl::GetMimeType() const {
  return mime_type_;
}
bool DownloadItemImpl::HasUserGesture() const {
  return has_user_gesture_;
}
const std::string& DownloadItemImpl::GetContentDisposition() const {
  return content_disposition_;
}
const std::string& DownloadItemImpl::GetSuggestedFilename() const {
  return suggested_name_;
}
const std::string& DownloadItemImpl::GetLastModifiedTime() const {
  return last_modified_;
}
const std::string& DownloadItemImpl::GetETag() const {
  return etag_;
}
base::Time DownloadItemImpl::GetStartTime() const {
  return start_time_;
}
base::Time DownloadItemImpl::GetEndTime() const {
  return end_time_;
}
download::DownloadDangerType DownloadItemImpl::GetDangerType() const {
  return 0;
}
const base::FilePath& DownloadItemImpl::GetFullPath() const {
  return full_path_;
}
const base::FilePath& DownloadItemImpl::GetTargetFilePath() const {
  return target_path_;
}
const base::FilePath& DownloadItemImpl::GetForcedFilePath() const {
  return forced_path_;
}
WebContents* DownloadItemImpl::GetWebContents() const {
  // Held weakly, so this becomes null once the contents are gone; it is also null for a download
  // made from kept facts.
  return web_contents_.get();
}

}  // namespace content
