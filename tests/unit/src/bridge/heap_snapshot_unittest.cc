/*
 * Checks that a heap snapshot written to a file is one complete JSON document, and that writing
 * reports failure for a file that cannot take it. A host isolate supplies the heap, a temporary
 * directory holds the file, and the result is read back from disk.
 */
#include "src/bridge/heap_snapshot.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/base/files/file.h"
#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/json/json_reader.h"
#include "platform/base/values.h"
#include "tests/unit/src/bridge/isolate_host_test_util.h"

namespace vireo {
namespace {

TEST(HeapSnapshotTest, WritesOneJsonDocument) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  base::FilePath path = dir.GetPath().Append("heap.heapsnapshot");
  test::IsolateHostForTesting host;
  // Held by the global object, so the marker string is still reachable when the heap is walked.
  host.Run("globalThis.kept = { marker: 'heap-snapshot-marker' }");
  {
    // The inner scope closes the file before its path is read back.
    base::File file(path,
                    base::File::FLAG_CREATE_ALWAYS | base::File::FLAG_WRITE);
    ASSERT_TRUE(file.IsValid());
    EXPECT_TRUE(WriteHeapSnapshotToFile(host.isolate(), &file));
  }
  std::string json;
  ASSERT_TRUE(base::ReadFileToString(path, &json));
  // Larger than one chunk, so the stream wrote several.
  EXPECT_GT(json.size(), 65536u);
  std::optional<base::Value> snapshot = base::JSONReader::Read(json);
  ASSERT_TRUE(snapshot && snapshot->is_dict());
  EXPECT_TRUE(snapshot->GetDict().FindDict("snapshot"));
  EXPECT_NE(json.find("heap-snapshot-marker"), std::string::npos);
}

TEST(HeapSnapshotTest, FailsForAFileItCannotWrite) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  base::FilePath path = dir.GetPath().Append("heap.heapsnapshot");
  // `FLAG_OPEN` needs an existing file, so an empty one is made first. The handle is then valid
  // and only the write can fail.
  ASSERT_TRUE(base::WriteFile(path, ""));
  test::IsolateHostForTesting host;
  base::File read_only(path, base::File::FLAG_OPEN | base::File::FLAG_READ);
  ASSERT_TRUE(read_only.IsValid());
  EXPECT_FALSE(WriteHeapSnapshotToFile(host.isolate(), &read_only));
  base::File invalid;
  EXPECT_FALSE(WriteHeapSnapshotToFile(host.isolate(), &invalid));
}

}  // namespace
}  // namespace vireo
