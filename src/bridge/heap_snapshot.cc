#include "src/bridge/heap_snapshot.h"

#include <errno.h>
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
    errno = 0;
    if (file_->WriteAtCurrentPos(data, size) == size) {
      return kContinue;
    }
    // A short write that set no error number ran out of room.
    os_error_ = errno != 0 ? errno : ENOSPC;
    return kAbort;
  }
  int os_error() const { return os_error_; }

 private:
  static constexpr int kChunkSize = 65536;

  base::File* const file_;  // Outlives the stream.
  bool done_ = false;
  int os_error_ = 0;
};

}  // namespace

bool WriteHeapSnapshotToFile(v8::Isolate* isolate,
                             base::File* file,
                             int* os_error) {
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
  if (os_error && stream.os_error() != 0) {
    *os_error = stream.os_error();
  }
  return stream.done();
}

}  // namespace vireo
