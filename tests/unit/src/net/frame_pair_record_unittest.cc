#include "src/net/frame_pair_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/platform_journal.h"
#include "platform/base/test/task_environment.h"

namespace vireo {
namespace {

std::vector<std::string> PrefetchEntries() {
  std::vector<std::string> entries;
  for (const std::string& entry : base::PlatformJournal::EntriesForTesting()) {
    if (entry.rfind("network_hints.PrefetchDns(", 0) == 0) {
      entries.push_back(entry);
    }
  }
  return entries;
}

// A record whose frame is gone (or never was) completes every host at once
// as not resolved, each on its own.
TEST(FramePairRecordTest, WithoutItsFrameEachHostFailsAtOnce) {
  base::test::TaskEnvironment task_environment;
  base::PlatformJournal::ClearForTesting();
  FramePairRecord record(/*render_process_id=*/4096, /*render_frame_id=*/7);
  record.PrefetchDns({url::SchemeHostPort("http", "a.test", 80),
                      url::SchemeHostPort("https", "b.test", 8443)});
  EXPECT_EQ(PrefetchEntries(),
            (std::vector<std::string>{
                "network_hints.PrefetchDns(a.test:80, -105)",
                "network_hints.PrefetchDns(b.test:8443, -105)"}));
}

}  // namespace
}  // namespace vireo
