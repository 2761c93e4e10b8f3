// Each page of docs/api begins with an example a reader can run: the code
// blocks before the page's first section are written out as files and the
// executable runs them, which must end by themselves with 0.

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

// Pages whose example cannot run here yet.
const std::set<std::string> kPagesNotRun = {};

std::vector<std::string> ApiPages() {
  std::vector<std::string> pages;
  const std::string folder = test::SourceDir() + "/docs/api";
  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    return pages;
  }
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() > 3 && name.ends_with(".md")) {
      pages.push_back(name);
    }
  }
  closedir(dir);
  std::sort(pages.begin(), pages.end());
  return pages;
}

// The page's leading example as file name -> text. A block whose first
// line is `// <name>` is that file; another is main.js.
std::map<std::string, std::string> LeadingExample(const std::string& page) {
  std::string text = test::ReadFileOrEmpty(page);
  const size_t section = text.find("\n## ");
  if (section != std::string::npos) {
    text.resize(section);
  }
  std::map<std::string, std::string> files;
  const std::string open = "\n```js\n";
  const std::string close = "\n```\n";
  for (size_t at = text.find(open); at != std::string::npos;
       at = text.find(open, at)) {
    const size_t begin = at + open.size();
    const size_t end = text.find(close, begin);
    if (end == std::string::npos) {
      break;
    }
    const std::string block = text.substr(begin, end - begin + 1);
    std::string name = "main.js";
    const std::string first = block.substr(0, block.find('\n'));
    if (first.starts_with("// ") && first.find(' ', 3) == std::string::npos &&
        first.find('.') != std::string::npos) {
      name = first.substr(3);
    }
    files[name] += block;
    at = end + close.size() - 1;
  }
  return files;
}

TEST(ApiPageExamplesTest, EachPageBeginsWithAnExampleThatRuns) {
  const std::vector<std::string> pages = ApiPages();
  ASSERT_FALSE(pages.empty());
  for (const std::string& page : pages) {
    SCOPED_TRACE(page);
    const std::map<std::string, std::string> files =
        LeadingExample(test::SourceDir() + "/docs/api/" + page);
    ASSERT_TRUE(files.count("main.js")) << "no example before the first "
                                           "section";
    if (kPagesNotRun.count(page)) {
      continue;
    }
    const std::string dir = test::MakeTempDir();
    for (const auto& [name, text] : files) {
      std::ofstream(dir + "/" + name) << text;
    }
    // The example's user data and temporary files stay in its folder.
    test::ChildOptions options;
    options.env["VIREO_NODE_MODE"] = std::nullopt;
    options.env["XDG_CONFIG_HOME"] = dir;
    options.env["TMPDIR"] = dir;
    test::ChildResult result =
        test::RunChild({test::VireoExecutable(), dir + "/main.js"}, options);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  }
}

}  // namespace
}  // namespace vireo
