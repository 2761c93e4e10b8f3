/*
 * Checks the script-side reader of a chunked upload body against a producer that the test drives
 * by hand. SetUp() converts a request body whose one element is the fake getter's pipe, and keeps
 * the resulting reader in a script global. The script's read() starts a read and logs its outcome;
 * the test answers the size, writes bytes or disconnects, and Results() lets everything run and
 * returns the log. The size and the bytes arrive separately, so the tests cover different orders
 * of the two.
 */
#include "src/bridge/upload_body_reader.h"

#include <gtest/gtest.h>
#include <v8-microtask-queue.h>

#include <optional>
#include <string>
#include <variant>

#include "platform/mojo/bindings/receiver.h"
#include "src/bridge/converters/network_converters.h"
#include "tests/unit/src/bridge/converters/converter_test_util.h"

namespace vireo {
namespace {

// The producer side of a chunked body, driven by the test: it answers the
// size when told and writes what it is given.
class FakeGetter : public network::mojom::ChunkedDataPipeGetter {
 public:
  mojo::PendingRemote<network::mojom::ChunkedDataPipeGetter> Bind() {
    return receiver_.BindNewPipeAndPassRemote();
  }
  // As when the producer goes away: nothing of it is left.
  void Disconnect() {
    size_callback_.Reset();
    receiver_.reset();
  }

  void AnswerSize(int32_t status, uint64_t size) {
    // The callback is there only after a read has begun and its message was delivered, so tests
    // call Results() before this. Running it consumes it: the size can be answered once per
    // request.
    ASSERT_TRUE(size_callback_);
    std::move(size_callback_).Run(status, size);
  }
  void Write(std::string_view bytes) {
    ASSERT_TRUE(producer_.is_valid());
    size_t count = bytes.size();
    ASSERT_EQ(mojo::MOJO_RESULT_OK, producer_.WriteData(bytes.data(), &count));
  }
  void CloseProducer() { producer_.reset(); }
  bool started() const { return producer_.is_valid(); }

  // network::mojom::ChunkedDataPipeGetter:
  void GetSize(GetSizeCallback callback) override {
    size_callback_ = std::move(callback);
  }
  void StartReading(mojo::ScopedDataPipeProducerHandle pipe) override {
    producer_ = std::move(pipe);
  }

 private:
  GetSizeCallback size_callback_;
  mojo::ScopedDataPipeProducerHandle producer_;
  mojo::Receiver<network::mojom::ChunkedDataPipeGetter> receiver_{this};
};

class UploadBodyReaderTest : public testing::Test {
 protected:
  void SetUp() override {
    body_ = base::MakeRefCounted<network::ResourceRequestBody>();
    body_->SetToChunkedDataPipe(getter_.Bind());
    v8::Local<v8::Value> elements =
        ConvertRequestBodyToV8(env_.isolate(), body_);
    test::SetProbe(env_, elements);
    // Each outcome is logged as "count:bytes", or as the bare error message. The buffer is cut to
    // the count so unused zero bytes stay out, and "0:" marks the end of the body.
    env_.RunScript(
        "var reader = probe[0].body; var results = [];"
        "function read(size) {"
        "  const buffer = new Uint8Array(size);"
        "  reader.read(buffer).then("
        "      (n) => results.push(n + ':' +"
        "          Buffer.from(buffer.subarray(0, n)).toString()),"
        "      (e) => results.push(e.message));"
        "}");
  }

  // The reader goes with its wrapper, and with it the pipes and the body.
  void TearDown() override {
    // The script globals must go first, or the collection would find the reader still in use. The
    // loop then runs what its destruction leaves to do while the environment still exists.
    env_.RunScript("reader = probe = read = null;");
    env_.CollectGarbage();
    env_.RunUntilIdle();
  }

  // Results so far, after running every pending task and reaction.
  std::string Results() {
    // Tasks come first because they deliver the pipe messages that settle reads; the checkpoint
    // then runs the reactions that log them. The log is never cleared, so expected texts grow
    // through a test.
    env_.RunUntilIdle();
    env_.isolate()->PerformMicrotaskCheckpoint();
    return env_.RunScriptToString("results.join('|')");
  }

  test::NodeTestEnvironment env_;
  FakeGetter getter_;
  scoped_refptr<network::ResourceRequestBody> body_;
};

TEST_F(UploadBodyReaderTest, TakesTheGetterOnFirstRead) {
  EXPECT_EQ("\"stream\"",
            env_.RunScriptToString("JSON.stringify(probe[0].type)"));
  EXPECT_TRUE(body_->elements()[0].Is<network::DataElementChunkedDataPipe>());
  env_.RunScript("read(4)");
  EXPECT_EQ("", Results());
  EXPECT_TRUE(getter_.started());
  // The first read takes the getter out of the body and leaves a bytes element in its place.
  EXPECT_TRUE(body_->elements()[0].Is<network::DataElementBytes>());
}

TEST_F(UploadBodyReaderTest, EmptyBodyOfKnownSizeEndsAtOnce) {
  env_.RunScript("read(4)");
  Results();
  getter_.AnswerSize(0, 0);
  EXPECT_EQ("0:", Results());
  env_.RunScript("read(4)");
  EXPECT_EQ("0:|0:", Results());
}

TEST_F(UploadBodyReaderTest, ReadsNoMoreThanTheSize) {
  env_.RunScript("read(1)");
  Results();
  getter_.AnswerSize(0, 10);
  getter_.Write("0123456789");
  // One byte of ten is taken, so nine are left for the 16-byte read. The third read then ends at
  // once with "0:", although the producer is still open, because the known size has been reached.
  EXPECT_EQ("1:0", Results());
  env_.RunScript("read(16)");
  EXPECT_EQ("1:0|9:123456789", Results());
  env_.RunScript("read(16)");
  EXPECT_EQ("1:0|9:123456789|0:", Results());
}

TEST_F(UploadBodyReaderTest, WaitingReadEndsWhenBytesArrive) {
  env_.RunScript("read(8)");
  EXPECT_EQ("", Results());
  // No size has been answered here: bytes are passed on without waiting for it.
  getter_.Write("abc");
  EXPECT_EQ("3:abc", Results());
}

TEST_F(UploadBodyReaderTest, SecondReadWhileOneWaitsIsRejected) {
  env_.RunScript("read(8); read(8)");
  // The refusal is logged first, as the earlier read is still waiting; it stays intact and gets
  // the byte written next.
  EXPECT_EQ("A read of this upload body is already waiting", Results());
  getter_.Write("x");
  EXPECT_EQ("A read of this upload body is already waiting|1:x", Results());
}

TEST_F(UploadBodyReaderTest, GetterGoneWhileReadWaitsRejects) {
  env_.RunScript("read(8)");
  Results();
  getter_.Disconnect();
  EXPECT_EQ("net::ERR_FAILED", Results());
  // The failure is kept, so a later read is rejected as well.
  env_.RunScript("read(8)");
  EXPECT_EQ("net::ERR_FAILED|net::ERR_FAILED", Results());
}

TEST_F(UploadBodyReaderTest, ProducerClosingEarlyWaitsForTheSize) {
  env_.RunScript("read(8)");
  Results();
  getter_.Write("ab");
  EXPECT_EQ("2:ab", Results());
  getter_.CloseProducer();
  env_.RunScript("read(8)");
  // An unchanged log means this read is still waiting. Until the size is known, a closed pipe may
  // mean a finished body or a cut one; the answer of 2 matches the two bytes read and ends it
  // normally.
  EXPECT_EQ("2:ab", Results());
  // The set-up does not run again on the replaced element.
  env_.RunScript("read(8)");
  EXPECT_EQ("2:ab|A read of this upload body is already waiting", Results());
  getter_.AnswerSize(0, 2);
  EXPECT_EQ("2:ab|A read of this upload body is already waiting|0:", Results());
}

TEST_F(UploadBodyReaderTest, SizeSmallerThanWhatWasReadFails) {
  env_.RunScript("read(8)");
  Results();
  getter_.Write("abcd");
  EXPECT_EQ("4:abcd", Results());
  // Four bytes were already handed out, more than the two now declared, so the next read fails
  // instead of reporting an end.
  getter_.AnswerSize(0, 2);
  env_.RunScript("read(8)");
  EXPECT_EQ("4:abcd|net::ERR_FAILED", Results());
}

TEST_F(UploadBodyReaderTest, SizeErrorRejectsTheWaitingRead) {
  env_.RunScript("read(8)");
  Results();
  // A negative status is a net error code, and its name becomes the rejection's message.
  getter_.AnswerSize(-3, 0);
  EXPECT_EQ("net::ERR_ABORTED", Results());
}

TEST_F(UploadBodyReaderTest, PipeCreationFailureRejectsEveryRead) {
  mojo::SetDataPipeCreationFailsForTesting(true);
  env_.RunScript("read(8)");
  EXPECT_EQ("net::ERR_INSUFFICIENT_RESOURCES", Results());
  // Pipes can be made again from here, yet the second read fails the same way: the first failure
  // is remembered. Resetting the switch also keeps it from reaching later tests.
  mojo::SetDataPipeCreationFailsForTesting(false);
  env_.RunScript("read(8)");
  EXPECT_EQ("net::ERR_INSUFFICIENT_RESOURCES|net::ERR_INSUFFICIENT_RESOURCES",
            Results());
}

TEST_F(UploadBodyReaderTest, ReadTakesOnlyBufferViews) {
  // The wrong argument type throws from the call itself, so try/catch sees it without a promise.
  EXPECT_EQ("TypeError",
            env_.RunScriptToString("try { reader.read(5); 'none' } catch (e) "
                                   "{ e.name }"));
}

}  // namespace
}  // namespace vireo
