/*
 * Checks that quotes, spaces, control characters and non-ASCII bytes are percent-encoded while
 * ordinary URL punctuation passes through.
 */
#include "platform/base/strings/escape.h"

#include <gtest/gtest.h>

namespace {

TEST(EscapeExternalHandlerValueTest, EscapesWhatCouldLeaveTheQuotes) {
  // An existing "%20" stays as it is, since the percent sign is not encoded again. Each byte is
  // encoded separately, so \xc3\xa9 becomes %C3%A9.
  struct Case {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"https://x.test/a b\"c", "https://x.test/a%20b%22c"},
      {"https://x.test/p?q=1&r=%20#f[0]", "https://x.test/p?q=1&r=%20#f[0]"},
      {"mailto:a@b.test,c@d.test", "mailto:a@b.test,c@d.test"},
      {"x:<>\\^`{|}", "x:%3C%3E%5C%5E%60%7B%7C%7D"},
      {"x:\t\r\n\x7f", "x:%09%0D%0A%7F"},
      {"x:\xc3\xa9", "x:%C3%A9"},
      {"-_.!~*'();/?:@&=+$,", "-_.!~*'();/?:@&=+$,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(base::EscapeExternalHandlerValue(c.text), c.escaped);
  }
}

}  // namespace
