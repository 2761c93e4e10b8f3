#include "platform/network/net/base/filename_util.h"

#include <gtest/gtest.h>

#include <string>

namespace net {
namespace {

// Where a download's name comes from, in order, and what no file name may
// keep.
TEST(GenerateFileNameTest, TakesTheFirstUsableSource) {
  struct Case {
    const char* url;
    const char* disposition;
    const char* suggested;
    const char* expected;
  } cases[] = {
      {"http://a.test/dir/file.bin", "", "", "file.bin"},
      {"http://a.test/dir/file%20one.txt", "", "", "file one.txt"},
      {"http://a.test/x.bin", "attachment; filename=\"report.png\"", "",
       "report.png"},
      {"http://a.test/x.bin", "attachment; filename=plain.txt", "",
       "plain.txt"},
      // The extended form wins over the plain one.
      {"http://a.test/x.bin",
       "attachment; filename=\"a.txt\"; filename*=UTF-8''%C3%A9t%C3%A9.txt", "",
       "\xC3\xA9t\xC3\xA9.txt"},
      {"http://a.test/x.bin", "", "given.doc", "given.doc"},
      // A name that tries to leave its folder keeps its last part only.
      {"http://a.test/x", "attachment; filename=\"../../etc/passwd\"", "",
       "passwd"},
      {"http://a.test/x", "attachment; filename=\"..\\\\evil.exe\"", "",
       "evil.exe"},
      {"http://a.test/x", "attachment; filename=\"a<b>|c?.txt\"", "",
       "a_b__c_.txt"},
      {"http://a.test/x", "attachment; filename=\"..\"", "", "x"},
      {"http://a.test/", "", "", "a.test"},
      {"http://a.test/dir/", "", "", "a.test"},
      {"not a url", "", "", "download"},
      {"http://a.test/.hidden", "", "", "hidden"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url + std::string(" | ") + c.disposition);
    EXPECT_EQ(GenerateFileName(GURL(c.url), c.disposition, std::string(),
                               c.suggested, std::string(), "download")
                  .value(),
              c.expected);
  }
}

}  // namespace
}  // namespace net
