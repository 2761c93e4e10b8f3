/*
 * Checks the record that reports on one process, and the plain mappings from a label number to an
 * integrity level, from a level to low or not, and from a level to its text. The record keeps its
 * own copy of the handle it is given and queries through that copy, so a caller may close the
 * original at once. Without a process, or after its exit, the memory figures are zeros.
 */
#include "src/api/app/process_metrics_record.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "platform/gin/converter.h"
#include "platform/win/process.h"
#include "src/api/app/app_converter_names.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

// F_GETFD changes nothing and fails on a closed descriptor. Numbers are reused, so the answer only
// holds if nothing was opened since the close.
bool IsOpenDescriptor(int fd) {
  return fcntl(fd, F_GETFD) != -1;
}

// A level covers a band of 0x1000 numbers and not just its first: 0x2100 lies between 0x2000 and
// 0x2FFF, so it is medium. From 0x4000 up the level is unknown.
TEST(ProcessMetricsRecordTest, MapsLabelRidsToLevels) {
  struct Case {
    uint32_t rid;
    IntegrityLevel level;
  } const cases[] = {
      {0x0000, IntegrityLevel::kUntrusted},
      {0x0FFF, IntegrityLevel::kUntrusted},
      {0x1000, IntegrityLevel::kLow},
      {0x1FFF, IntegrityLevel::kLow},
      {0x2000, IntegrityLevel::kMedium},
      {0x2100, IntegrityLevel::kMedium},
      {0x3000, IntegrityLevel::kHigh},
      {0x3FFF, IntegrityLevel::kHigh},
      {0x4000, IntegrityLevel::kUnknown},
      {0xFFFFFFFF, IntegrityLevel::kUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rid);
    EXPECT_EQ(c.level, IntegrityLevelFromRid(c.rid));
  }
}

// A level that is unknown, or outside the enum's range like 9, must not make a process count as
// sandboxed.
TEST(ProcessMetricsRecordTest, OnlyUntrustedAndLowAreSandboxed) {
  struct Case {
    IntegrityLevel level;
    bool low;
  } const cases[] = {
      {IntegrityLevel::kUnknown, false},
      {IntegrityLevel::kUntrusted, true},
      {IntegrityLevel::kLow, true},
      {IntegrityLevel::kMedium, false},
      {IntegrityLevel::kHigh, false},
      {static_cast<IntegrityLevel>(9), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.level));
    EXPECT_EQ(c.low, IsLowIntegrityLevel(c.level));
  }
}

TEST(ProcessMetricsRecordTest, LevelTextsWithUnknownForOutOfRange) {
  test::NodeTestEnvironment env;
  struct Case {
    int32_t level;
    const char* text;
  } const cases[] = {
      {0, app_converter_names::kIntegrityUnknown},
      {1, app_converter_names::kIntegrityUntrusted},
      {2, app_converter_names::kIntegrityLow},
      {3, app_converter_names::kIntegrityMedium},
      {4, app_converter_names::kIntegrityHigh},
      {5, app_converter_names::kIntegrityUnknown},
      {-1, app_converter_names::kIntegrityUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // The cast lets 5 and -1 overrun the range at both ends; they must give the unknown text.
    v8::Local<v8::String> text = ConvertIntegrityLevelToV8(
        env.isolate(), static_cast<IntegrityLevel>(c.level));
    EXPECT_EQ(c.text, gin::V8ToString(env.isolate(), text));
  }
}

TEST(ProcessMetricsRecordTest, KeepsItsOwnHandleUntilDestroyed) {
  HANDLE given = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE,
                             static_cast<DWORD>(getpid()));
  ASSERT_NE(given, nullptr);
  // Optional, so that the record can be destroyed in mid-test and its descriptor probed
  // afterwards.
  std::optional<ProcessStatsRecord> record;
  record.emplace(7, given, "service", "");
  // Closed before the first query, so the answers below can only come through the record's own
  // handle.
  CloseHandle(given);

  EXPECT_EQ(7, record->kind());
  EXPECT_EQ("service", record->service_name());
  EXPECT_EQ("", record->display_name());
  ASSERT_NE(record->process(), nullptr);
  EXPECT_NE(record->process(), given);
  EXPECT_EQ(static_cast<DWORD>(getpid()), record->GetProcessId());

  // Exact sizes change from run to run, so only their order is checked: private bytes <= working
  // set <= peak.
  const ProcessMemory memory = record->QueryMemory();
  EXPECT_GT(memory.working_set_size, 0u);
  EXPECT_LE(memory.working_set_size, memory.peak_working_set_size);
  EXPECT_GT(memory.private_bytes, 0u);
  EXPECT_LE(memory.private_bytes, memory.working_set_size);
  EXPECT_EQ(IntegrityLevel::kUnknown, record->QueryIntegrityLevel());

  // The number is taken while the record lives, as its handle is gone after the reset.
  const int fd = win::FdFromHandle(record->process());
  ASSERT_TRUE(IsOpenDescriptor(fd));
  record.reset();
  EXPECT_FALSE(IsOpenDescriptor(fd));
}

TEST(ProcessMetricsRecordTest, WithoutAProcessEveryQueryGivesNothing) {
  ProcessStatsRecord record(1, nullptr, "", "");
  EXPECT_EQ(nullptr, record.process());
  EXPECT_EQ(0u, record.GetProcessId());
  const ProcessMemory memory = record.QueryMemory();
  EXPECT_EQ(0u, memory.working_set_size);
  EXPECT_EQ(0u, memory.peak_working_set_size);
  EXPECT_EQ(0u, memory.private_bytes);
  EXPECT_EQ(IntegrityLevel::kUnknown, record.QueryIntegrityLevel());
}

TEST(ProcessMetricsRecordTest, ExitedChildHeldByHandleHasNoMemory) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // _exit skips the exit handlers and buffered output that the child inherited from the test
    // program.
    _exit(0);
  }
  // The child has not been reaped, so its pid still names it even if it has already exited.
  HANDLE given =
      OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, static_cast<DWORD>(pid));
  ASSERT_NE(given, nullptr);
  ProcessStatsRecord record(2, given, "", "child");
  CloseHandle(given);
  // Wait for the exit but leave the child unreaped.
  siginfo_t info = {};
  ASSERT_EQ(0, waitid(P_PID, pid, &info, WEXITED | WNOWAIT));

  // An unreaped child keeps its pid, so no other process can have taken it over, but its memory is
  // already released.
  const ProcessMemory memory = record.QueryMemory();
  EXPECT_EQ(0u, memory.working_set_size);
  EXPECT_EQ(0u, memory.peak_working_set_size);
  EXPECT_EQ(0u, memory.private_bytes);
  // Reaps the child, which would otherwise stay a zombie until the test program ends.
  waitpid(pid, nullptr, 0);
}

}  // namespace
}  // namespace vireo
