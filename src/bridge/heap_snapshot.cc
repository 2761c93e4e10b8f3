#include "src/bridge/heap_snapshot.h"

#include <v8-isolate.h>
#include <v8-profiler.h>

#include <algorithm>

#include "platform/base/check.h"
#include "platform/base/files/file.h"

namespace vireo {
namespace {

// Streams V8's JSON serialisation of a snapshot into a file, chunk by chunk;
// a short write aborts the serialisation.
class HeapSnapshotOutputStream final : public v8::OutputStream {
 public:
  explicit HeapSnapshotOutputStream(base::File* file) : file_(file) {
    CHECK(file_);
  }
  HeapSnapshotOutputStream(const HeapSnapshotOutputStream&) = delete;
  HeapSnapshotOutputStream& operator=(const HeapSnapshotOutputStream&) = delete;

  bool done() const { return done_; }

  // v8::OutputStream:
  void EndOfStream() override { done_ = true; }
  int GetChunkSize() override { return kChunkSize; }
  WriteResult WriteAsciiChunk(char* data, int size) override {
    size = std::max(size, 0);
    return file_->WriteAtCurrentPos(data, size) == size ? kContinue : kAbort;
  }

 private:
  static constexpr int kChunkSize = 65536;

  base::File* const file_;  // Outlives the stream.
  bool done_ = false;
};

}  // namespace

bool WriteHeapSnapshotToFile(v8::Isolate* isolate, base::File* file) {
  if (!file || !file->IsValid()) {
    return false;
  }
  v8::HandleScope handle_scope(isolate);
  const v8::HeapSnapshot* snapshot =
      isolate->GetHeapProfiler()->TakeHeapSnapshot();
  if (!snapshot) {
    return false;
  }
  HeapSnapshotOutputStream stream(file);
  snapshot->Serialize(&stream, v8::HeapSnapshot::kJSON);
  const_cast<v8::HeapSnapshot*>(snapshot)->Delete();
  return stream.done();
}

}  // namespace vireo
