#ifndef PLATFORM_MOJO_CORE_DATA_PIPE_PRODUCER_H_
#define PLATFORM_MOJO_CORE_DATA_PIPE_PRODUCER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/files/file.h"
#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/mojo/core/data_pipe.h"

namespace mojo {

// Bytes a producer copies into a data pipe. Read on the producer's own
// sequence, one read at a time.
class DataSource {
 public:
  struct ReadResult {
    size_t bytes_read = 0;
    MojoResult result = MOJO_RESULT_OK;
  };

  virtual ~DataSource() = default;
  // How many bytes the source holds.
  virtual uint64_t GetLength() const = 0;
  // Fills `buffer` with up to `size` bytes from `offset` (counted from the
  // source's start); zero bytes read at the end.
  virtual ReadResult Read(uint64_t offset, char* buffer, size_t size) = 0;
};

// The bytes of a string.
class StringDataSource : public DataSource {
 public:
  enum class AsyncWritingMode {
    // The source keeps a copy.
    STRING_MAY_BE_INVALIDATED_BEFORE_COMPLETION,
    // The caller keeps the bytes alive until the write completes.
    STRING_STAYS_VALID_UNTIL_COMPLETION,
  };
  StringDataSource(std::string_view data, AsyncWritingMode mode);
  ~StringDataSource() override;

  uint64_t GetLength() const override;
  ReadResult Read(uint64_t offset, char* buffer, size_t size) override;

 private:
  std::string copy_;
  std::string_view data_;
};

// The bytes of an open file, all of them or one range of them.
class FileDataSource : public DataSource {
 public:
  explicit FileDataSource(base::File file);
  ~FileDataSource() override;

  // Serves [start, end) of the file (clipped to its length); offsets of
  // reads count from `start`.
  void SetRange(uint64_t start, uint64_t end);

  uint64_t GetLength() const override;
  ReadResult Read(uint64_t offset, char* buffer, size_t size) override;

  // The result a failed file operation gives.
  static MojoResult ConvertFileErrorToMojoResult(base::File::Error error);

 private:
  base::File file_;
  uint64_t start_ = 0;
  uint64_t end_ = UINT64_MAX;
};

// Another source whose reads a filter sees: `OnRead` after every read,
// with the bytes read (it may change the result), and `OnDone` once, when
// this source is destroyed.
class FilteredDataSource : public DataSource {
 public:
  class Filter {
   public:
    virtual ~Filter() = default;
    virtual void OnRead(const char* buffer, ReadResult* result) = 0;
    virtual void OnDone() = 0;
  };

  FilteredDataSource(std::unique_ptr<DataSource> source,
                     std::unique_ptr<Filter> filter);
  ~FilteredDataSource() override;

  uint64_t GetLength() const override;
  ReadResult Read(uint64_t offset, char* buffer, size_t size) override;

 private:
  std::unique_ptr<DataSource> source_;
  std::unique_ptr<Filter> filter_;
};

// Copies a source into a data pipe as its consumer makes room, on a
// sequence of the thread pool of its own (reads may block), then closes the
// pipe. The completion is always posted to the caller's sequence, after the
// source is gone. Destroying the producer first stops the copy, and the
// completion never runs.
class DataPipeProducer {
 public:
  using CompletionCallback = base::OnceCallback<void(MojoResult result)>;

  explicit DataPipeProducer(ScopedDataPipeProducerHandle producer);
  DataPipeProducer(const DataPipeProducer&) = delete;
  DataPipeProducer& operator=(const DataPipeProducer&) = delete;
  ~DataPipeProducer();

  // Once per producer. OK when the whole source was written; the source's
  // read result when a read failed; FAILED_PRECONDITION when the consumer
  // went first.
  void Write(std::unique_ptr<DataSource> source, CompletionCallback callback);
  // Like `Write`, but the pipe stays open for the next write after this
  // one completes; it closes when the producer goes. One write at a time.
  void WriteAndKeepOpen(std::unique_ptr<DataSource> source,
                        CompletionCallback callback);

 private:
  class SequenceState;
  using StateCallback =
      base::OnceCallback<void(MojoResult, ScopedDataPipeProducerHandle)>;

  void OnKeptOpenWriteDone(CompletionCallback callback,
                           MojoResult result,
                           ScopedDataPipeProducerHandle producer);

  ScopedDataPipeProducerHandle producer_;
  scoped_refptr<SequenceState> state_;
  base::WeakPtrFactory<DataPipeProducer> weak_factory_{this};
};

}  // namespace mojo

#endif  // PLATFORM_MOJO_CORE_DATA_PIPE_PRODUCER_H_
