// A network log the app quits with is a whole JSON document afterwards,
// whether it was running or its start was still making the file; a start
// still pending settles with what became of its file.

#include <gtest/gtest.h>

#include <string>

#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"
#include "platform/base/json/json_reader.h"
#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(NetLogQuitAppTest, QuittingFinishesTheLog) {
  struct Case {
    const char* which;
    // Below a folder that does not exist: the file cannot be made.
    bool unwritable;
    const char* settled;
  } cases[] = {
      {"running", false, "quitting while logging"},
      {"pending", false, "start resolved"},
      {"pending", true, "start rejected: FILE_ERROR_NOT_FOUND"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settled);
    const std::string file =
        test::MakeTempDir() + (c.unwritable ? "/none/log.json" : "/log.json");
    test::ChildOptions options;
    options.env["VIREO_NODE_MODE"] = std::nullopt;
    options.env["XDG_CONFIG_HOME"] = test::MakeTempDir();
    options.env["NET_LOG_FILE"] = file;
    options.env["NET_LOG_CASE"] = c.which;
    for (const char* name :
         {"http_proxy", "https_proxy", "all_proxy", "no_proxy", "HTTP_PROXY",
          "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY"}) {
      options.env[name] = std::nullopt;
    }
    test::ChildResult result = test::RunChild(
        {test::VireoExecutable(), "--user-data-dir=" + test::MakeTempDir(),
         test::SourceDir() + "/tests/apps/net_log_quit"},
        options);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_NE(result.out.find(c.settled), std::string::npos)
        << result.out << result.err;
    std::string text;
    if (c.unwritable) {
      EXPECT_FALSE(base::PathExists(base::FilePath(file)));
      continue;
    }
    ASSERT_TRUE(base::ReadFileToString(base::FilePath(file), &text));
    std::optional<base::Value> parsed = base::JSONReader::Read(text);
    ASSERT_TRUE(parsed && parsed->is_dict()) << text;
    EXPECT_TRUE(parsed->GetDict().FindDict("constants"));
    EXPECT_TRUE(parsed->GetDict().FindList("events"));
  }
}

}  // namespace
}  // namespace vireo
