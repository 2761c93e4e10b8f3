/*
 * Copies a DataSource into a data pipe without blocking the caller's sequence. DataPipeProducer
 * hands its pipe and the source to a SequenceState, which reads and writes on a pool sequence
 * until the source ends, a step fails or the producer is destroyed. When the pipe is full the copy
 * stops, and the pipe's listener posts it again. The result goes back as a task to the sequence
 * that started the write. String, file and filtered sources share one contract: a successful read
 * of zero bytes means the end.
 */
#include "platform/mojo/core/data_pipe_producer.h"

#include <errno.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/task/thread_pool.h"
#include "platform/mojo/core/pipe_core.h"

namespace mojo {
namespace {

// The most one write puts into the pipe: one chunk of the pipe's queue.
constexpr size_t kMaxWriteChunk = 64 * 1024;

}  // namespace

StringDataSource::StringDataSource(std::string_view data,
                                   AsyncWritingMode mode) {
  // In this mode the view points into the source's own copy. Otherwise it points at the caller's
  // bytes, which must stay alive and unchanged until the source is gone.
  if (mode == AsyncWritingMode::STRING_MAY_BE_INVALIDATED_BEFORE_COMPLETION) {
    copy_.assign(data);
    data_ = copy_;
  } else {
    data_ = data;
  }
}

StringDataSource::~StringDataSource() = default;

uint64_t StringDataSource::GetLength() const {
  return data_.size();
}

DataSource::ReadResult StringDataSource::Read(uint64_t offset,
                                              char* buffer,
                                              size_t size) {
  ReadResult result;
  // Reading at or past the end gives zero bytes, which the copy loop takes as the end. With 10
  // bytes of data, a read of 4 at offset 8 gives 2.
  if (offset >= data_.size()) {
    return result;
  }
  result.bytes_read = std::min<uint64_t>(size, data_.size() - offset);
  std::memcpy(buffer, data_.data() + offset, result.bytes_read);
  return result;
}

FileDataSource::FileDataSource(base::File file) : file_(std::move(file)) {}

FileDataSource::~FileDataSource() = default;

void FileDataSource::SetRange(uint64_t start, uint64_t end) {
  start_ = start;
  // Keeps `end_` from falling below `start_`, so that `end_ - start_` cannot wrap in Read. A
  // reversed range becomes empty.
  end_ = std::max(start, end);
}

uint64_t FileDataSource::GetLength() const {
  if (!file_.IsValid()) {
    return 0;
  }
  int64_t length = file_.GetLength();
  if (length < 0) {
    return 0;
  }
  // The range is cut to the file's real length: 40 to 200 in a file of 100 bytes gives 60, and a
  // range that starts past the end gives 0.
  uint64_t end = std::min<uint64_t>(end_, static_cast<uint64_t>(length));
  return end > start_ ? end - start_ : 0;
}

DataSource::ReadResult FileDataSource::Read(uint64_t offset,
                                            char* buffer,
                                            size_t size) {
  ReadResult result;
  if (!file_.IsValid()) {
    result.result = ConvertFileErrorToMojoResult(file_.error_details());
    return result;
  }
  // An offset equal to the range's length is allowed and reads zero bytes, so a copy that has read
  // the whole range ends normally.
  if (offset > end_ - start_) {
    result.result = MOJO_RESULT_INVALID_ARGUMENT;
    return result;
  }
  const uint64_t left = end_ - start_ - offset;
  // Offsets count from the range's start: in a range of 40 to 100, offset 50 leaves 10 bytes. The
  // limit of int keeps the cast in the call below from overflowing.
  size = static_cast<size_t>(std::min<uint64_t>(
      {size, left, static_cast<uint64_t>(std::numeric_limits<int>::max())}));
  if (size == 0) {
    return result;
  }
  int read = file_.Read(static_cast<int64_t>(start_ + offset), buffer,
                        static_cast<int>(size));
  // `errno` has to be read before another call can overwrite it. Zero is not an error: it means
  // the file ended before the range did.
  if (read < 0) {
    result.result =
        ConvertFileErrorToMojoResult(base::File::OSErrorToFileError(errno));
    return result;
  }
  result.bytes_read = static_cast<size_t>(read);
  return result;
}

// static
MojoResult FileDataSource::ConvertFileErrorToMojoResult(
    base::File::Error error) {
  switch (error) {
    case base::File::FILE_OK:
      return MOJO_RESULT_OK;
    case base::File::FILE_ERROR_NOT_FOUND:
      return MOJO_RESULT_NOT_FOUND;
    case base::File::FILE_ERROR_ACCESS_DENIED:
    case base::File::FILE_ERROR_SECURITY:
      return MOJO_RESULT_PERMISSION_DENIED;
    case base::File::FILE_ERROR_TOO_MANY_OPENED:
    case base::File::FILE_ERROR_NO_MEMORY:
      return MOJO_RESULT_RESOURCE_EXHAUSTED;
    case base::File::FILE_ERROR_ABORT:
      return MOJO_RESULT_ABORTED;
    default:
      // Errors without a counterpart above end up here, so callers cannot tell them apart.
      return MOJO_RESULT_UNKNOWN;
  }
}

FilteredDataSource::FilteredDataSource(std::unique_ptr<DataSource> source,
                                       std::unique_ptr<Filter> filter)
    : source_(std::move(source)), filter_(std::move(filter)) {}

FilteredDataSource::~FilteredDataSource() {
  // Runs before the members are destroyed, so the filter hears that it is done while the source
  // still exists. The filter must not be null.
  filter_->OnDone();
}

uint64_t FilteredDataSource::GetLength() const {
  return source_->GetLength();
}

DataSource::ReadResult FilteredDataSource::Read(uint64_t offset,
                                                char* buffer,
                                                size_t size) {
  ReadResult result = source_->Read(offset, buffer, size);
  // The filter gets the bytes in place and the result by pointer, before the caller sees either.
  // It is also called for failed reads and for the zero-byte read at the end.
  filter_->OnRead(buffer, &result);
  return result;
}

// The copy's state, shared by the producer (on the caller's sequence), the
// pool sequence that copies, and the pipe's notices of room.
class DataPipeProducer::SequenceState
    : public base::RefCountedThreadSafe<DataPipeProducer::SequenceState> {
 public:
  // With `keep_open` the pipe goes back to the caller with the result;
  // otherwise it closes before the result is posted.
  SequenceState(ScopedDataPipeProducerHandle producer,
                std::unique_ptr<DataSource> source,
                StateCallback callback,
                bool keep_open)
      : reply_runner_(base::SequencedTaskRunner::GetCurrentDefault()),
        runner_(
            base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()})),
        keep_open_(keep_open),
        producer_(std::move(producer)),
        source_(std::move(source)),
        callback_(std::move(callback)) {}

  void Start() {
    // The bound reference keeps the state alive until Begin runs, even if the producer goes first.
    // Begin is posted before any pump, so it runs first on `runner_`.
    runner_->PostTask(FROM_HERE,
                      base::BindOnce(&SequenceState::Begin,
                                     scoped_refptr<SequenceState>(this)));
  }

  // On the caller's sequence.
  void Cancel() {
    // The callback is dropped at once, so no completion runs after this even if a reply is already
    // posted. The flag is set before the pump is posted, so that pump is sure to see it.
    callback_.Reset();
    cancelled_.store(true);
    PostPump();
  }

 private:
  friend class base::RefCountedThreadSafe<SequenceState>;
  ~SequenceState() = default;

  void Begin() {
    if (!producer_.is_valid()) {
      Finish(MOJO_RESULT_INVALID_ARGUMENT);
      return;
    }
    // The listener keeps this state alive until `Finish` drops it.
    producer_.pipe().core()->SetListener(
        producer_.pipe().side(),
        base::BindRepeating(&SequenceState::PostPump,
                            scoped_refptr<SequenceState>(this)));
    Pump();
  }

  // Any thread.
  void PostPump() {
    // At most one pump waits at a time. Whoever finds the flag already set can rely on the waiting
    // pump, which has yet to look at the pipe and at `cancelled_`.
    if (!pump_posted_.exchange(true)) {
      runner_->PostTask(FROM_HERE,
                        base::BindOnce(&SequenceState::Pump,
                                       scoped_refptr<SequenceState>(this)));
    }
  }

  void Pump() {
    // Cleared first: room made from here on posts another pump.
    pump_posted_.store(false);
    // A pump posted before the end may still arrive, when the pipe and the source are already
    // gone.
    if (finished_) {
      return;
    }
    // Reads until the source says it ended (zero bytes) or failed.
    for (;;) {
      if (cancelled_.load()) {
        Finish(MOJO_RESULT_CANCELLED);
        return;
      }
      core::PipeCore* core = producer_.pipe().core();
      if (core->IsPeerClosed(producer_.pipe().side())) {
        Finish(MOJO_RESULT_FAILED_PRECONDITION);
        return;
      }
      const size_t room = producer_.WritableBytes();
      // Waits without holding the pool thread: the listener posts a new pump, which goes on from
      // `offset_`.
      if (room == 0) {
        return;
      }
      // Never asks the source for more than the pipe can take. A 100 KiB string with ample room
      // goes as 64 KiB, then 36 KiB, and a third read of zero bytes ends it.
      const size_t wanted = std::min(room, kMaxWriteChunk);
      buffer_.resize(wanted);
      DataSource::ReadResult read =
          source_->Read(offset_, buffer_.data(), wanted);
      if (read.result != MOJO_RESULT_OK) {
        Finish(read.result);
        return;
      }
      if (read.bytes_read == 0) {
        Finish(MOJO_RESULT_OK);
        return;
      }
      // Nothing else writes to this pipe, so the room measured above is still there and the bytes
      // go in whole.
      size_t written = read.bytes_read;
      if (producer_.WriteData(buffer_.data(), &written,
                              MOJO_WRITE_DATA_FLAG_ALL_OR_NONE) !=
          MOJO_RESULT_OK) {
        Finish(MOJO_RESULT_FAILED_PRECONDITION);
        return;
      }
      offset_ += written;
    }
  }

  void Finish(MojoResult result) {
    finished_ = true;
    if (producer_.is_valid()) {
      // Breaks a cycle: the state owns the pipe, whose listener holds a reference to the state.
      // The running task's own reference keeps the state alive through the rest of this method.
      producer_.pipe().core()->SetListener(producer_.pipe().side(), {});
    }
    // The source goes before the completion: its filter's last word is
    // said before anyone hears that the write ended.
    source_.reset();
    ScopedDataPipeProducerHandle kept;
    // A cancelled copy closes its pipe even with `keep_open_`, as there is no one left to take it
    // back.
    if (keep_open_ && result != MOJO_RESULT_CANCELLED) {
      kept = std::move(producer_);
    }
    // Closes the pipe unless it was moved to `kept`, and does so before the reply is posted.
    producer_.reset();
    // Assigning a new vector frees the memory, which `clear()` would keep for as long as the state
    // lives.
    buffer_ = std::vector<char>();
    if (result == MOJO_RESULT_CANCELLED) {
      return;
    }
    reply_runner_->PostTask(
        FROM_HERE, base::BindOnce(&SequenceState::Reply,
                                  scoped_refptr<SequenceState>(this), result,
                                  std::move(kept)));
  }

  // On the caller's sequence.
  void Reply(MojoResult result, ScopedDataPipeProducerHandle producer) {
    // Empty if Cancel ran after this reply was posted; a pipe that came along then closes with the
    // parameter.
    if (callback_) {
      std::move(callback_).Run(result, std::move(producer));
    }
  }

  // Taken from the constructing sequence, which must have a default task runner. Replies run
  // there, so `callback_` needs no lock.
  const scoped_refptr<base::SequencedTaskRunner> reply_runner_;
  const scoped_refptr<base::SequencedTaskRunner> runner_;
  const bool keep_open_;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> pump_posted_{false};

  // On `runner_`.
  ScopedDataPipeProducerHandle producer_;
  std::unique_ptr<DataSource> source_;
  uint64_t offset_ = 0;
  bool finished_ = false;
  std::vector<char> buffer_;

  // On the caller's sequence.
  StateCallback callback_;
};

DataPipeProducer::DataPipeProducer(ScopedDataPipeProducerHandle producer)
    : producer_(std::move(producer)) {}

DataPipeProducer::~DataPipeProducer() {
  // After this the completion callback does not run. Cancelling a copy that has already finished
  // does nothing more.
  if (state_) {
    state_->Cancel();
  }
}

void DataPipeProducer::Write(std::unique_ptr<DataSource> source,
                             CompletionCallback callback) {
  // `state_` stays set after this kind of write, so it must be the producer's last.
  DCHECK(!state_);
  // The completion is bound without a pointer to this object, and the handle passed with the
  // result is dropped, since the pipe was closed before the reply.
  state_ = base::MakeRefCounted<SequenceState>(
      std::move(producer_), std::move(source),
      base::BindOnce(
          [](CompletionCallback callback, MojoResult result,
             ScopedDataPipeProducerHandle) { std::move(callback).Run(result); },
          std::move(callback)),
      /*keep_open=*/false);
  state_->Start();
}

void DataPipeProducer::WriteAndKeepOpen(std::unique_ptr<DataSource> source,
                                        CompletionCallback callback) {
  DCHECK(!state_);
  // The weak pointer makes the reply do nothing once this object is gone.
  state_ = base::MakeRefCounted<SequenceState>(
      std::move(producer_), std::move(source),
      base::BindOnce(&DataPipeProducer::OnKeptOpenWriteDone,
                     weak_factory_.GetWeakPtr(), std::move(callback)),
      /*keep_open=*/true);
  state_->Start();
}

void DataPipeProducer::OnKeptOpenWriteDone(
    CompletionCallback callback,
    MojoResult result,
    ScopedDataPipeProducerHandle producer) {
  // State and pipe are put back before the callback runs, so it may start the next write at once.
  // Nothing here touches a member afterwards, so it may also delete this object.
  state_ = nullptr;
  producer_ = std::move(producer);
  std::move(callback).Run(result);
}

}  // namespace mojo
