// Node's trace events through the real executable: the process's agent
// records the main script's events into Node's trace file, a Node-enabled
// page traces in its own process, and a page's worker is refused tracing
// rather than touching the page's thread. With async hooks on, windows made
// in promise reactions keep Node's async bookkeeping whole.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(NodeTracingAppTest, TraceEventsReachNodesTraceFile) {
  const std::string folder = test::MakeTempDir();
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  options.env["NODE_TRACING_DIR"] = folder;
  test::ChildResult result = test::RunChild(
      {test::VireoExecutable(), test::SourceDir() + "/tests/apps/node_tracing"},
      options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out,
            "main: node.async_hooks\n"
            "page: v8\n"
            "worker: ERR_TRACE_EVENTS_UNAVAILABLE\n"
            "store: 1\n")
      << result.err;

  std::ifstream file(folder + "/node_trace.1.log");
  ASSERT_TRUE(file.good()) << "no trace file";
  std::stringstream text;
  text << file.rdbuf();
  const std::string trace = text.str();
  EXPECT_EQ(trace.rfind("{\"traceEvents\":[", 0), 0u) << trace.substr(0, 80);
  EXPECT_NE(trace.find("\"cat\":\"node,node.async_hooks\""), std::string::npos);
  EXPECT_EQ(trace.substr(trace.find_last_not_of("\n ") - 1, 2), "]}");
}

}  // namespace
}  // namespace vireo
