/*
 * Tables which command lines ValidateCommandLineUrls accepts. An argument is URL-like if its first
 * colon comes after two or more characters that start with a letter and hold no blank. Directly
 * after such an argument only "--" may follow, and what comes behind "--" is not checked. So
 * "ab:c" followed by "y" is refused, even when the follower is empty, while "1a:b" and "a b:c"
 * pass as plain text.
 */
#include "src/app/command_line_check.h"

#include <gtest/gtest.h>

namespace vireo {
namespace {

TEST(CommandLineCheckTest, RefusesArgumentsAfterUrlLikeArgument) {
  struct Case {
    std::vector<std::u16string> args;
    bool accepted;
  } cases[] = {
      {{u"vireo"}, true},
      {{u"vireo", u"https://a.example/x"}, true},
      {{u"vireo", u"https://a.example/x", u"extra"}, false},
      {{u"vireo", u"https://a.example/x", u"--"}, true},
      {{u"vireo", u"https://a.example/x", u"--", u"extra", u"x:y"}, true},
      // A switch the engine would move ahead of the URL still counts.
      {{u"vireo", u"myapp://open", u"--type=renderer"}, false},
      {{u"vireo", u"myapp://open", u"--inspect"}, false},
      // Drive paths: the colon at index 1 is not a scheme.
      {{u"vireo", u"C:\\x", u"y"}, true},
      {{u"vireo", u"a:b:c", u"y"}, true},
      {{u"vireo", u":x", u"y"}, true},
      {{u"vireo", u"ab:c", u"y"}, false},
      {{u"vireo", u"1a:b", u"y"}, true},
      {{u"vireo", u"a b:c", u"y"}, true},
      {{u"vireo", u"a\tb:c", u"y"}, true},
      {{u"vireo", u"no-colon", u"y"}, true},
      {{u"vireo", u"ab:c"}, true},
      {{u"vireo", u"ab:c", u""}, false},
      {{u"vireo", u"--", u"ab:c", u"y"}, true},
      {{u"vireo", u"x", u"ab:c", u"--", u"y"}, true},
      {{}, true},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::u16string& arg : c.args) {
      // Narrows each UTF-16 unit to one char, which loses nothing as long as the table holds only
      // ASCII.
      trace += std::string(arg.begin(), arg.end()) + " ";
    }
    SCOPED_TRACE(trace);
    EXPECT_EQ(ValidateCommandLineUrls(c.args), c.accepted);
  }
}

}  // namespace
}  // namespace vireo
