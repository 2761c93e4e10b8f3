// A network log the app quits with is a whole JSON document afterwards,
// whether it was running or its start was still making the file.

#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"
#include "platform/base/json/json_reader.h"
#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(NetLogQuitAppTest, QuittingFinishesTheLog) {
  for (const char* which : {"running", "pending"}) {
    SCOPED_TRACE(which);
    const std::string file = test::MakeTempDir() + "/log.json";
    test::ChildOptions options;
    options.env["VIREO_NODE_MODE"] = std::nullopt;
    options.env["XDG_CONFIG_HOME"] = test::MakeTempDir();
    options.env["NET_LOG_FILE"] = file;
    options.env["NET_LOG_CASE"] = which;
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
    std::string text;
    if (!base::ReadFileToString(base::FilePath(file), &text)) {
      // A start the quit overtook may leave no file; never a partial one.
      EXPECT_EQ(std::string(which), "pending");
      continue;
    }
    std::optional<base::Value> parsed = base::JSONReader::Read(text);
    ASSERT_TRUE(parsed && parsed->is_dict()) << text;
    EXPECT_TRUE(parsed->GetDict().FindDict("constants"));
    EXPECT_TRUE(parsed->GetDict().FindList("events"));
    std::cout << which << ": " << result.out << text.size() << " bytes\n";
  }
}

}  // namespace
}  // namespace vireo
