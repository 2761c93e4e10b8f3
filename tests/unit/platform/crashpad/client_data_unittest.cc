/*
 * Sends process ids through the text form of CrashClientData and checks that parsing opens a
 * handle to a live process, while refusing text that is not a plain decimal id of one.
 */
#include "platform/crashpad/client_data.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/win/process.h"
#include "tests/unit/platform/win/test_child.h"

namespace crash_reporter {
namespace {

TEST(CrashClientDataTest, OpensLiveProcessesByPid) {
  win::TestChild child;
  ASSERT_TRUE(child.started());
  for (DWORD pid : {GetCurrentProcessId(), static_cast<DWORD>(child.pid())}) {
    SCOPED_TRACE(pid);
    CrashClientData written;
    written.process_id = pid;
    std::optional<CrashClientData> data =
        CrashClientData::ParseFromString(written.ToString());
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->process_id, pid);
    EXPECT_EQ(GetProcessId(data->process_handle), pid);
    // The parsed data does not close its handle here; the test does.
    EXPECT_TRUE(CloseHandle(data->process_handle));
  }
}

TEST(CrashClientDataTest, RejectsMalformedTextAndMissingProcesses) {
  win::TestChild dead;
  ASSERT_TRUE(dead.started());
  dead.Exit(0);
  // An exited child keeps its pid until it is reaped, so the id is free only after this.
  dead.Reap();
  const std::string self = std::to_string(getpid());
  // Most entries decorate the test's own live pid, so that the form alone can be the reason for
  // refusal.
  const std::string kTexts[] = {
      "",
      " " + self,
      self + " ",
      "+" + self,
      "-" + self,
      "0" + self,
      "0",
      self + "x",
      self + ",12",
      "0x10",
      "4294967296",            // Past a DWORD.
      "2147483648",            // Past a process id.
      "99999999999999999999",  // Past everything.
      std::to_string(dead.pid()),
  };
  for (const std::string& text : kTexts) {
    SCOPED_TRACE("\"" + text + "\"");
    EXPECT_FALSE(CrashClientData::ParseFromString(text).has_value());
  }
}

}  // namespace
}  // namespace crash_reporter
