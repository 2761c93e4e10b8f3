/*
 * Exercises a data pipe through direct reads and writes, through a SimpleWatcher on its producer
 * end, and through DataPipeProducer, which copies a DataSource into it. In the copying tests a
 * Drainer reads the other end on the test's thread until the pipe closes or a byte limit is
 * reached. The pipe's capacity makes the two sides take turns, so a large copy finishes only while
 * a reader is running. Filters and completions run on different threads and record their order in
 * a locked Journal. The run loops have timeouts, so a lost signal fails the test instead of
 * hanging it.
 */
#include "platform/mojo/core/data_pipe.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/files/file.h"
#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/functional/bind.h"
#include "platform/base/run_loop.h"
#include "platform/base/test/task_environment.h"
#include "platform/base/test/test_timeouts.h"
#include "platform/mojo/core/data_pipe_producer.h"
#include "platform/mojo/core/simple_watcher.h"

namespace mojo {
namespace {

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) {
    // The i / 251 term shifts the letters by one every 251 bytes, so the text does not simply
    // repeat every 26 and a misplaced block is likely to show. Index 251 gives (1757 + 1) % 26 =
    // 16, a 'q', where the plain sequence would give 'p'.
    bytes[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  }
  return bytes;
}

// Returns the ends through references because ASSERT_EQ needs a void function. A failure leaves
// only this function, not the test that called it.
void MakePipe(uint32_t capacity,
              ScopedDataPipeProducerHandle& producer,
              ScopedDataPipeConsumerHandle& consumer) {
  MojoCreateDataPipeOptions options;
  options.capacity_num_bytes = capacity;
  // A capacity of 0 passes no options at all, which selects the default capacity.
  ASSERT_EQ(CreateDataPipe(capacity ? &options : nullptr, producer, consumer),
            MOJO_RESULT_OK);
}

// Reads a consumer to its end on the test's thread, noting the most bytes
// that ever waited unread.
class Drainer {
 public:
  explicit Drainer(ScopedDataPipeConsumerHandle consumer)
      : consumer_(std::move(consumer)),
        watcher_(SimpleWatcher::ArmingPolicy::MANUAL) {}

  // Reads at most `stop_after` bytes, then closes the consumer.
  void set_stop_after(size_t bytes) { stop_after_ = bytes; }

  // Returns false if the loop timed out before the pipe ended or the limit was reached.
  [[nodiscard]] bool Run() {
    base::RunLoop run_loop;
    quit_ = run_loop.QuitClosure();
    watcher_.Watch(
        consumer_.pipe(),
        MOJO_HANDLE_SIGNAL_READABLE | MOJO_HANDLE_SIGNAL_PEER_CLOSED,
        base::BindRepeating(&Drainer::OnReady, base::Unretained(this)));
    // Data or a close may have come before the watch began; ArmOrNotify() then notifies at once,
    // where a plain Arm() would fail.
    watcher_.ArmOrNotify();
    return base::test::RunLoopWithTimeout(run_loop);
  }

  const std::string& bytes() const { return bytes_; }
  size_t most_unread() const { return most_unread_; }

 private:
  // Ignores its arguments and learns the pipe's state from the reads: data, SHOULD_WAIT when it is
  // empty but still open, or another result once the producer has gone and the queue is drained.
  void OnReady(MojoResult, MojoHandleSignals) {
    for (;;) {
      size_t queued = 0;
      // Asks for the queued size without consuming anything, so the peak is noted before the read
      // lowers it. It must succeed on an empty or closed pipe too, because the read that finds
      // that out comes after it.
      ASSERT_EQ(consumer_.ReadData(nullptr, &queued, MOJO_READ_DATA_FLAG_QUERY),
                MOJO_RESULT_OK);
      most_unread_ = std::max(most_unread_, queued);
      char buffer[1 << 16];
      size_t size = sizeof(buffer);
      MojoResult result = consumer_.ReadData(buffer, &size);
      if (result == MOJO_RESULT_SHOULD_WAIT) {
        // A manual watcher reports once per arming, so it is armed again here. Bytes that arrived
        // since the empty read cause a new notification instead of being missed.
        watcher_.ArmOrNotify();
        return;
      }
      if (result != MOJO_RESULT_OK) {
        watcher_.Cancel();
        quit_.Run();
        return;
      }
      bytes_.append(buffer, size);
      // The check follows a whole read, so bytes_ can end above the limit: two reads of 1024 give
      // 2048 for a limit of 2000.
      if (bytes_.size() >= stop_after_) {
        // The watch ends before the handle it refers to is closed. That close is what the writing
        // side then sees as its failure.
        watcher_.Cancel();
        consumer_.reset();
        quit_.Run();
        return;
      }
    }
  }

  // Declared before watcher_, so that on destruction the watcher goes first, ahead of the handle
  // it watches.
  ScopedDataPipeConsumerHandle consumer_;
  SimpleWatcher watcher_;
  base::RepeatingClosure quit_;
  std::string bytes_;
  size_t most_unread_ = 0;
  // The default is never reached, so the drainer reads to the end of the pipe.
  size_t stop_after_ = SIZE_MAX;
};

// What a filter and the completion saw, in order; filled on two threads.
struct Journal {
  void Add(const std::string& entry) {
    std::lock_guard<std::mutex> lock(mutex);
    entries.push_back(entry);
  }
  // Returns a copy and leaves the entries in place.
  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> lock(mutex);
    return entries;
  }
  std::mutex mutex;
  std::vector<std::string> entries;
  size_t bytes_seen = 0;  // Touched on the producer's sequence only.
};

class RecordingFilter : public FilteredDataSource::Filter {
 public:
  explicit RecordingFilter(Journal* journal) : journal_(journal) {}
  void OnRead(const char*, DataSource::ReadResult* result) override {
    journal_->bytes_seen += result->bytes_read;
  }
  void OnDone() override {
    // The count is read on the sequence that updates it and leaves as text through the locked
    // Add(), so the test's thread never touches bytes_seen during a write.
    journal_->Add("done " + std::to_string(journal_->bytes_seen));
  }

 private:
  // Not owned. The filter lives as long as its source, so the journal has to outlive the write.
  Journal* journal_;
};

class DataPipeTest : public testing::Test {
 protected:
  // Writes `source` through a producer while a drainer reads; returns the
  // completion's result.
  MojoResult Produce(std::unique_ptr<DataSource> source,
                     ScopedDataPipeProducerHandle producer,
                     Drainer& drainer,
                     Journal* journal = nullptr) {
    // Starts as a result no test expects, so a completion that never ran cannot pass for success.
    MojoResult completion = MOJO_RESULT_UNKNOWN;
    bool completed = false;
    base::RunLoop done;
    // Stays alive until the completion has run, because destroying the producer drops the
    // completion.
    DataPipeProducer writer(std::move(producer));
    writer.Write(std::move(source),
                 base::BindOnce(
                     [](MojoResult* out, bool* completed, Journal* journal,
                        base::OnceClosure quit, MojoResult result) {
                       *out = result;
                       *completed = true;
                       if (journal) {
                         journal->Add("complete");
                       }
                       std::move(quit).Run();
                     },
                     &completion, &completed, journal, done.QuitClosure()));
    // Never inside the call that started it.
    EXPECT_FALSE(completed);
    // The drain comes first because a source larger than the pipe cannot finish without a reader.
    // The completion may run during it, in which case `done` has been told to quit before it
    // starts.
    EXPECT_TRUE(drainer.Run());
    EXPECT_TRUE(base::test::RunLoopWithTimeout(done));
    return completion;
  }

  base::test::TaskEnvironment task_environment_;
};

TEST_F(DataPipeTest, WritesStopAtCapacityUntilTheConsumerReads) {
  ScopedDataPipeProducerHandle producer;
  ScopedDataPipeConsumerHandle consumer;
  MakePipe(10, producer, consumer);
  const std::string bytes = Pattern(16);

  size_t size = 6;
  ASSERT_EQ(producer.WriteData(bytes.data(), &size), MOJO_RESULT_OK);
  EXPECT_EQ(size, 6u);
  // Only four fit; all-or-none takes none of six.
  size = 6;
  EXPECT_EQ(producer.WriteData(bytes.data() + 6, &size,
                               MOJO_WRITE_DATA_FLAG_ALL_OR_NONE),
            MOJO_RESULT_OUT_OF_RANGE);
  // Reuses `size` from the refused write, so that refusal must not have cleared it. The plain
  // write takes the 4 bytes left of 10 and reports them in `size`.
  ASSERT_EQ(producer.WriteData(bytes.data() + 6, &size), MOJO_RESULT_OK);
  EXPECT_EQ(size, 4u);
  size = 1;
  EXPECT_EQ(producer.WriteData(bytes.data() + 10, &size),
            MOJO_RESULT_SHOULD_WAIT);
  EXPECT_EQ(producer.WritableBytes(), 0u);

  char buffer[3];
  size = sizeof(buffer);
  ASSERT_EQ(consumer.ReadData(buffer, &size), MOJO_RESULT_OK);
  EXPECT_EQ(std::string(buffer, size), bytes.substr(0, 3));
  // Space comes back as soon as bytes are read: 3 bytes read from a full pipe leave 3 writable.
  EXPECT_EQ(producer.WritableBytes(), 3u);

  consumer.reset();
  // One byte would fit in the 3 free ones, so the failure comes from the closed consumer and not
  // from a full pipe.
  size = 1;
  EXPECT_EQ(producer.WriteData(bytes.data(), &size),
            MOJO_RESULT_FAILED_PRECONDITION);
}

TEST_F(DataPipeTest, DefaultCapacityHoldsAtLeast64KiB) {
  ScopedDataPipeProducerHandle producer;
  ScopedDataPipeConsumerHandle consumer;
  MakePipe(0, producer, consumer);
  EXPECT_GE(producer.WritableBytes(), 64u * 1024);
  // The default is large but still bounded.
  EXPECT_LT(producer.WritableBytes(), SIZE_MAX);
}

TEST_F(DataPipeTest, WritableSignalFollowsReadsAndTheConsumersClose) {
  ScopedDataPipeProducerHandle producer;
  ScopedDataPipeConsumerHandle consumer;
  MakePipe(4, producer, consumer);
  size_t size = 4;
  ASSERT_EQ(producer.WriteData("full", &size), MOJO_RESULT_OK);

  std::vector<MojoResult> results;
  base::RunLoop writable;
  SimpleWatcher watcher(SimpleWatcher::ArmingPolicy::MANUAL);
  // The callback holds the address of this variable, not a copy, so assigning to it later points
  // the same watch at the second run loop.
  base::RepeatingClosure quit = writable.QuitClosure();
  watcher.Watch(
      producer.pipe(),
      MOJO_HANDLE_SIGNAL_WRITABLE | MOJO_HANDLE_SIGNAL_PEER_CLOSED,
      base::BindRepeating(
          [](std::vector<MojoResult>* results, base::RepeatingClosure* quit,
             MojoResult result, MojoHandleSignals) {
            results->push_back(result);
            quit->Run();
          },
          &results, &quit));
  // Full: arming succeeds, nothing to report yet.
  EXPECT_EQ(watcher.Arm(), MOJO_RESULT_OK);
  char buffer[2];
  size = sizeof(buffer);
  ASSERT_EQ(consumer.ReadData(buffer, &size), MOJO_RESULT_OK);
  ASSERT_TRUE(base::test::RunLoopWithTimeout(writable));
  EXPECT_EQ(results, std::vector<MojoResult>{MOJO_RESULT_OK});

  base::RunLoop closed;
  quit = closed.QuitClosure();
  // Fills the 2 bytes just freed. With room left the pipe would already be writable and Arm()
  // would fail; now only the close remains to be reported.
  size = 2;
  ASSERT_EQ(producer.WriteData("up", &size), MOJO_RESULT_OK);
  EXPECT_EQ(watcher.Arm(), MOJO_RESULT_OK);
  consumer.reset();
  ASSERT_TRUE(base::test::RunLoopWithTimeout(closed));
  // The close arrives as FAILED_PRECONDITION and not OK, although the peer-closed signal is among
  // those watched.
  EXPECT_EQ(results.back(), MOJO_RESULT_FAILED_PRECONDITION);
}

TEST_F(DataPipeTest, ProducerCopiesALargeSourceWithinCapacity) {
  ScopedDataPipeProducerHandle producer;
  ScopedDataPipeConsumerHandle consumer;
  // 1 MiB through 4096 bytes means filling the pipe at least 256 times, so the writer has to wait
  // and resume again and again. `bytes` outlives Produce(), as the chosen string mode requires.
  MakePipe(4096, producer, consumer);
  const std::string bytes = Pattern(1 << 20);
  Drainer drainer(std::move(consumer));
  EXPECT_EQ(Produce(std::make_unique<StringDataSource>(
                        bytes, StringDataSource::AsyncWritingMode::
                                   STRING_STAYS_VALID_UNTIL_COMPLETION),
                    std::move(producer), drainer),
            MOJO_RESULT_OK);
  EXPECT_EQ(drainer.bytes(), bytes);
  EXPECT_LE(drainer.most_unread(), 4096u);
}

TEST_F(DataPipeTest, FileRangeThroughAFilterEndsBeforeTheCompletion) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  const base::FilePath path = dir.GetPath().AppendASCII("body");
  const std::string bytes = Pattern(300000);
  ASSERT_TRUE(base::WriteFile(path, bytes));

  // Ranges exclude their end: 1000-1001 is one byte and 5-5 is empty. An end past the file is cut
  // to its size, so 250000-900000 yields 50000 bytes.
  struct Case {
    uint64_t start;
    uint64_t end;
  } cases[] = {
      {0, 300000}, {1000, 1001}, {70000, 299999}, {250000, 900000}, {5, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << "-" << c.end);
    ScopedDataPipeProducerHandle producer;
    ScopedDataPipeConsumerHandle consumer;
    MakePipe(8192, producer, consumer);
    auto file = std::make_unique<FileDataSource>(
        base::File(path, base::File::FLAG_OPEN | base::File::FLAG_READ));
    file->SetRange(c.start, c.end);
    Journal journal;
    auto filtered = std::make_unique<FilteredDataSource>(
        std::move(file), std::make_unique<RecordingFilter>(&journal));
    Drainer drainer(std::move(consumer));
    EXPECT_EQ(
        Produce(std::move(filtered), std::move(producer), drainer, &journal),
        MOJO_RESULT_OK);
    const uint64_t end = std::min<uint64_t>(c.end, bytes.size());
    const std::string expected = bytes.substr(c.start, end - c.start);
    EXPECT_EQ(drainer.bytes(), expected);
    // The filter's count must equal the bytes delivered, and OnDone() must come before the
    // completion, even for the empty range, which gives "done 0".
    EXPECT_EQ(journal.Take(),
              (std::vector<std::string>{
                  "done " + std::to_string(expected.size()), "complete"}));
  }
}

TEST_F(DataPipeTest, ConsumerGoingFirstFailsTheWriteAndReleasesTheSource) {
  ScopedDataPipeProducerHandle producer;
  ScopedDataPipeConsumerHandle consumer;
  MakePipe(1024, producer, consumer);
  const std::string bytes = Pattern(100000);
  Journal journal;
  auto filtered = std::make_unique<FilteredDataSource>(
      std::make_unique<StringDataSource>(
          bytes, StringDataSource::AsyncWritingMode::
                     STRING_MAY_BE_INVALIDATED_BEFORE_COMPLETION),
      std::make_unique<RecordingFilter>(&journal));
  Drainer drainer(std::move(consumer));
  // Far below the 100000 bytes of the source, and the pipe holds only 1024, so the copy is still
  // under way when the consumer closes.
  drainer.set_stop_after(2000);
  EXPECT_EQ(
      Produce(std::move(filtered), std::move(producer), drainer, &journal),
      MOJO_RESULT_FAILED_PRECONDITION);
  std::vector<std::string> entries = journal.Take();
  ASSERT_EQ(entries.size(), 2u);
  // Tests only the prefix, because how much the filter saw before the close depends on timing.
  EXPECT_EQ(entries[0].rfind("done ", 0), 0u);
  EXPECT_EQ(entries[1], "complete");
}

TEST_F(DataPipeTest, KeptOpenWritesFollowOneAnotherUntilTheProducerGoes) {
  ScopedDataPipeProducerHandle producer;
  ScopedDataPipeConsumerHandle consumer;
  // Smaller than the second write, which then waits for the reader.
  MakePipe(4096, producer, consumer);
  // Held by pointer so that the last completion can destroy the producer, which closes the pipe
  // and lets the drainer finish.
  auto writer = std::make_unique<DataPipeProducer>(std::move(producer));
  const std::vector<std::string> chunks = {Pattern(1000), Pattern(20000)};
  std::vector<MojoResult> results;
  // Each write starts when the one before completed; the producer goes
  // after the last.
  std::function<void()> write_next = [&] {
    // The number of results is both the count of finished writes and the index of the next chunk.
    if (results.size() == chunks.size()) {
      writer.reset();
      return;
    }
    writer->WriteAndKeepOpen(
        std::make_unique<StringDataSource>(
            chunks[results.size()],
            StringDataSource::AsyncWritingMode::
                STRING_MAY_BE_INVALIDATED_BEFORE_COMPLETION),
        base::BindOnce(
            [](std::vector<MojoResult>* results,
               std::function<void()>* write_next, MojoResult result) {
              results->push_back(result);
              (*write_next)();
            },
            &results, &write_next));
  };
  // Only starts the chain. The drainer's run ends once the last completion has reset `writer`, so
  // both results are in by then.
  write_next();
  Drainer drainer(std::move(consumer));
  ASSERT_TRUE(drainer.Run());
  EXPECT_EQ(drainer.bytes(), chunks[0] + chunks[1]);
  EXPECT_EQ(results, (std::vector<MojoResult>{MOJO_RESULT_OK, MOJO_RESULT_OK}));
  EXPECT_FALSE(writer);
}

TEST_F(DataPipeTest, DestroyedProducerNeverCompletesButReleasesTheSource) {
  ScopedDataPipeProducerHandle producer;
  ScopedDataPipeConsumerHandle consumer;
  MakePipe(1024, producer, consumer);
  Journal journal;
  bool completed = false;
  {
    DataPipeProducer writer(std::move(producer));
    // The source string is a temporary that is gone once this statement ends, hence the mode that
    // does not rely on it staying valid.
    writer.Write(
        std::make_unique<FilteredDataSource>(
            std::make_unique<StringDataSource>(
                Pattern(100000),
                StringDataSource::AsyncWritingMode::
                    STRING_MAY_BE_INVALIDATED_BEFORE_COMPLETION),
            std::make_unique<RecordingFilter>(&journal)),
        base::BindOnce([](bool* completed, MojoResult) { *completed = true; },
                       &completed));
    // With no reader the copy fills the 1024 bytes and waits, so the producer is destroyed in the
    // middle of a write.
    task_environment_.RunUntilIdle();
  }
  // Gives a stray completion its chance to run, and lets the source's release finish before the
  // journal is read.
  task_environment_.RunUntilIdle();
  EXPECT_FALSE(completed);
  ASSERT_EQ(journal.Take().size(), 1u);
  // The pipe closes with the copy.
  Drainer drainer(std::move(consumer));
  ASSERT_TRUE(drainer.Run());
  // What was already in the pipe stays readable after the producer has gone, and nothing is added
  // to it.
  EXPECT_EQ(drainer.bytes().size(), 1024u);
}

TEST_F(DataPipeTest, FailedFileReadEndsTheWriteWithItsResult) {
  ScopedDataPipeProducerHandle producer;
  ScopedDataPipeConsumerHandle consumer;
  MakePipe(1024, producer, consumer);
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  // A directory opens but cannot be read.
  auto source = std::make_unique<FileDataSource>(
      base::File(dir.GetPath(), base::File::FLAG_OPEN | base::File::FLAG_READ));
  // A range that is not empty, so there are bytes to ask the directory for.
  source->SetRange(0, 10);
  Drainer drainer(std::move(consumer));
  MojoResult result = Produce(std::move(source), std::move(producer), drainer);
  // Any error will do, but it must reach the completion, and the pipe must still close so that the
  // drain inside Produce() ends.
  EXPECT_NE(result, MOJO_RESULT_OK);
  EXPECT_EQ(drainer.bytes(), "");
}

}  // namespace
}  // namespace mojo
