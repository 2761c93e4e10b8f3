#include "src/api/net/chunked_upload_body_source.h"

#include <gtest/gtest.h>
#include <v8.h>

#include <optional>
#include <string>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/mojo/bindings/remote.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

// The network's side of one chunked body: asks for the size and the bytes
// as the network does, and reads what arrives.
class ChunkedUploadBodySourceTest : public testing::Test {
 protected:
  ChunkedUploadBodySourceTest() {
    // The body function keeps the source it is given, and counts calls;
    // `track` notes how each write's promise settled.
    v8::Local<v8::Value> function = env_.RunScript(
        "globalThis.calls = 0; globalThis.settled = [];"
        "globalThis.track = (name, promise) => promise.then("
        "    () => settled.push(name + ' ok'),"
        "    (e) => settled.push(name + ' ' + e.message));"
        "(source) => { globalThis.source = source; calls++; }");
    v8::Local<v8::Object> object;
    getter_.Bind(ChunkedUploadBodySource::Create(
        env_.isolate(), function.As<v8::Function>(), &object));
    // Held as the URL loader holds it while its request runs.
    pin_.Reset(env_.isolate(), object);
  }
  // The source goes with its script object, so the test lets both go
  // before the environment ends.
  ~ChunkedUploadBodySourceTest() override {
    pin_.Reset();
    getter_.reset();
    env_.RunScript("globalThis.source = undefined;");
    env_.CollectGarbage();
    env_.RunUntilIdle();
  }

  void AskForSize() {
    getter_->GetSize(base::BindOnce(
        [](std::optional<std::pair<int32_t, uint64_t>>* out, int32_t status,
           uint64_t size) { *out = std::make_pair(status, size); },
        &size_));
  }
  // Asks for the size (unless `size_later`), then for the bytes.
  void StartReading(bool size_later = false) {
    if (!size_later) {
      AskForSize();
    }
    mojo::ScopedDataPipeProducerHandle producer;
    ASSERT_EQ(mojo::CreateDataPipe(nullptr, producer, consumer_),
              mojo::MOJO_RESULT_OK);
    getter_->StartReading(std::move(producer));
    Settle();
  }

  void Settle() {
    env_.RunUntilIdle();
    env_.isolate()->PerformMicrotaskCheckpoint();
  }
  std::string Run(std::string_view script) {
    std::string result = env_.RunScriptToString(script);
    Settle();
    return result;
  }

  // The bytes waiting in the pipe, and whether its writer closed it.
  std::string Drain(bool* closed) {
    std::string bytes;
    char buffer[4096];
    for (;;) {
      size_t size = sizeof(buffer);
      mojo::MojoResult result = consumer_.ReadData(buffer, &size);
      if (result != mojo::MOJO_RESULT_OK) {
        *closed = result == mojo::MOJO_RESULT_FAILED_PRECONDITION;
        return bytes;
      }
      bytes.append(buffer, size);
    }
  }

  test::NodeTestEnvironment env_;
  mojo::Remote<network::mojom::ChunkedDataPipeGetter> getter_;
  v8::Global<v8::Object> pin_;
  std::optional<std::pair<int32_t, uint64_t>> size_;
  mojo::ScopedDataPipeConsumerHandle consumer_;
};

TEST_F(ChunkedUploadBodySourceTest, WritesArriveInOrderAndDoneTellsTheSize) {
  StartReading();
  ASSERT_EQ(Run("calls"), "1");
  Run("(async () => {"
      "  await track('a', source.write(new Uint8Array([97, 98])));"
      "  await track('b', source.write(Buffer.from('cd')));"
      "  track('c', source.write(new DataView(new ArrayBuffer(1))));"
      "  source.done();"
      "  source.done();"
      "})()");
  Settle();
  EXPECT_EQ(Run("settled.join()"), "a ok,b ok,c ok");
  ASSERT_TRUE(size_);
  EXPECT_EQ(size_->first, 0);
  EXPECT_EQ(size_->second, 5u);
  bool closed = false;
  EXPECT_EQ(Drain(&closed), std::string("abcd\0", 5));
  // The write pending at `done` went out before the pipe closed.
  EXPECT_TRUE(closed);
}

TEST_F(ChunkedUploadBodySourceTest, ASizeAskedForAfterTheBytesIsToldOnAsking) {
  StartReading(/*size_later=*/true);
  Run("track('a', source.write(new Uint8Array([97]))); source.done()");
  Settle();
  EXPECT_EQ(Run("settled.join()"), "a ok");
  EXPECT_FALSE(size_);
  AskForSize();
  Settle();
  ASSERT_TRUE(size_);
  EXPECT_EQ(size_->second, 1u);
  bool closed = false;
  EXPECT_EQ(Drain(&closed), "a");
  EXPECT_TRUE(closed);
}

TEST_F(ChunkedUploadBodySourceTest, MisusedWritesReject) {
  StartReading();
  Run("track('first', source.write(new Uint8Array([1])));"
      "track('second', source.write(new Uint8Array([2])));"
      "track('string', source.write('s'));"
      "track('none', source.write());");
  Settle();
  Run("source.done(); track('after done', source.write(new Uint8Array(1)))");
  EXPECT_EQ(Run("settled.join()"),
            "second Only one write can be pending at a time,"
            "string Expected an ArrayBufferView,"
            "none Expected an ArrayBufferView,"
            "first ok,"
            "after done The upload body is already done.");
}

TEST_F(ChunkedUploadBodySourceTest, AReaderThatLeavesFailsTheWriteThenAll) {
  StartReading();
  consumer_.reset();
  // The next write comes from the failure's own reaction, which runs
  // before the failure returns.
  Run("track('cut', source.write(new Uint8Array(8)))"
      "    .then(() => track('later', source.write(new Uint8Array(1))))");
  Settle();
  EXPECT_EQ(Run("settled.join()"),
            "cut Write failed, code: 9,"
            "later The upload body is already done.");
  EXPECT_FALSE(size_);
}

TEST_F(ChunkedUploadBodySourceTest, ABodyAskedForAgainAfterDoneGetsNothing) {
  StartReading();
  Run("source.done()");
  ASSERT_TRUE(size_);
  EXPECT_EQ(size_->second, 0u);
  StartReading();
  EXPECT_EQ(Run("calls"), "1");
  bool closed = false;
  EXPECT_EQ(Drain(&closed), "");
  EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace vireo
