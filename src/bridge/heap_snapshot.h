#ifndef SRC_BRIDGE_HEAP_SNAPSHOT_H_
#define SRC_BRIDGE_HEAP_SNAPSHOT_H_

namespace base {
class File;
}  // namespace base

namespace v8 {
class Isolate;
}  // namespace v8

namespace vireo {

// Writes a heap snapshot of `isolate` as V8's JSON into `file` at its
// current position. Returns true when the whole snapshot was written; false
// for an invalid file or a failed write, leaving what was written, with the
// system's error number of a failed write in `*os_error` (when given and
// known). Blocks the isolate's thread, on which it must run. `file` is not
// kept.
bool WriteHeapSnapshotToFile(v8::Isolate* isolate,
                             base::File* file,
                             int* os_error = nullptr);

}  // namespace vireo

#endif  // SRC_BRIDGE_HEAP_SNAPSHOT_H_
