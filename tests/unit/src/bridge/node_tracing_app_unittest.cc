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
  // The second line gives the main script's Node and V8 versions.
  const size_t node_line = result.out.find("node: ");
  ASSERT_NE(node_line, std::string::npos) << result.out;
  const size_t node_end = result.out.find('\n', node_line);
  const std::string versions =
      result.out.substr(node_line + 6, node_end - node_line - 6);
  const std::string node_version = versions.substr(0, versions.find(' '));
  const std::string v8_version = versions.substr(versions.find(' ') + 1);
  EXPECT_EQ(result.out,
            "main: node.async_hooks\n"
            "node: " +
                versions +
                "\n"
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
  // The process metadata agrees with what the script sees.
  for (const std::string& piece :
       {std::string("\"cat\":\"__metadata\",\"name\":\"version\""),
        "\"args\":{\"node\":\"" + node_version + "\"}",
        std::string("\"name\":\"thread_name\""),
        std::string("\"args\":{\"name\":\"JavaScriptMainThread\"}"),
        "\"versions\":{\"node\":\"" + node_version + "\",\"v8\":\"" +
            v8_version + "\""}) {
    EXPECT_NE(trace.find(piece), std::string::npos) << piece;
  }
}

}  // namespace
}  // namespace vireo
